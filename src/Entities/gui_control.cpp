#include "Entities/gui_control.h"

#include <algorithm>

#include "engine/kite.h"
#include "framework/audio_manager.h"
#include "framework/engine.h"

// A control lives until the entity manager (or its button) deletes it; the
// count only tracks the references of notifications naming it as sender.
CGUIControl::CGUIControl() : CRefCounter(RefOwnership::OwnedElsewhere) { s_controls.push_back(this); }

// A pointer left behind would be walked by every other control's update.
CGUIControl::~CGUIControl() {
  auto found = std::find(s_controls.begin(), s_controls.end(), this);
  if (found != s_controls.end()) s_controls.erase(found);
}

void CGUIControl::Update(float) {
  // The key works wherever the mouse is, hidden or shown.
  if (m_keyEquivalent > 0 && KeyWentDown(m_keyEquivalent)) FireAction();
  UpdateMouseState();
}

void CGUIControl::UpdateMouseState() {
  Kite* kite = GetKite();
  if (!kite) return;
  const float x = GetMouseX();
  const float y = GetMouseY();
  const bool hit = HitTest(x, y);
  if (hit) {
    // Walked by index: a listener told of a leave may create controls, which
    // are appended and take part from their own first update on.
    for (std::size_t i = 0; i < s_controls.size(); ++i) {
      CGUIControl* other = s_controls[i];
      if (other == this) continue;
      // Hidden and paused controls never cover.
      if (!other->HitTest(x, y) || !other->IsVisible() || other->IsPaused()) continue;
      if (IsCoveredBy(*other)) {
        // Covered: no press and no release this frame, the press is kept.
        if (IsMouseOver()) {
          OnMouseOver(false);
          SetFlag(kMouseOver, false);
        }
        return;
      }
      // This control wins over the other at the mouse.
      other->OnMouseOver(false);
      other->SetFlag(kMouseOver, false);
    }
    if (!IsMouseOver()) {
      OnMouseOver(true);
      SetFlag(kMouseOver, true);
    }
    if (!IsLeftPressed() && kite->Input_KeyDown(KITEK_LBUTTON)) {
      OnMouseButton(true);
      SetFlag(kLeftPressed, true);
    }
    if (!IsRightPressed() && kite->Input_KeyDown(KITEK_RBUTTON)) {
      OnRightMouseButton(true);
      SetFlag(kRightPressed, true);
    }
  } else if (IsMouseOver()) {
    OnMouseOver(false);
    SetFlag(kMouseOver, false);
  }
  ReleaseButton(*kite, KITEK_LBUTTON, kLeftPressed, &CGUIControl::OnMouseButton);
  ReleaseButton(*kite, KITEK_RBUTTON, kRightPressed, &CGUIControl::OnRightMouseButton);
}

// The release handler runs before the flag is cleared, so it still sees the
// press.
void CGUIControl::ReleaseButton(Kite& kite, int button, std::uint32_t flag, void (CGUIControl::*handler)(bool)) {
  if (!(m_flags & flag)) return;
  if (!kite.Input_KeyUp(button) && kite.Input_GetKeyState(button)) return;
  (this->*handler)(false);
  SetFlag(flag, false);
}

// A higher layer covers; on one layer the greater screen depth does. Equal
// layer and depth cover neither.
bool CGUIControl::IsCoveredBy(const CGUIControl& other) const {
  const float layer = GetLayer();
  const float otherLayer = other.GetLayer();
  if (layer < otherLayer) return true;
  return layer == otherLayer && GetScrZ() < other.GetScrZ();
}

void CGUIControl::OnPositionChanged() {
  CEntity::OnPositionChanged();
  m_rect.x = m_x;
  m_rect.y = m_y;
}

void CGUIControl::OnMouseButton(bool down) {
  if (!down && IsLeftPressed() && IsMouseOver()) FireAction();
}

void CGUIControl::OnMouseOver(bool) {}
void CGUIControl::OnRightMouseButton(bool) {}

bool CGUIControl::HitTest(float x, float y) {
  const float right = m_rect.x + m_rect.w;
  const float bottom = m_rect.y + m_rect.h;
  return m_rect.x <= x && x <= right && m_rect.y <= y && y <= bottom;
}

void CGUIControl::FireAction() {
  if (!IsEnabled()) return;
  if (!m_actionSound.empty() && m_owner) {
    if (ROZOFramework::CAudioManager* audio = m_owner->GetAudioManager()) audio->PlaySound(m_actionSound, false);
  }
  // The call holds its own reference: a handler that installs another one
  // (SetAction inside the handler) is not freed under its own feet.
  CPointer<Handler> handler = m_handler;
  if (handler) handler->Invoke(this);
}

void CGUIControl::SetAction(Handler* handler) {
  if (handler == m_handler.Get()) return;
  m_handler = handler;
}

void CGUIControl::SetEnabled(bool enabled) { SetFlag(kEnabled, enabled); }

void CGUIControl::SetFlag(std::uint32_t flag, bool on) {
  if (on) {
    m_flags |= flag;
  } else {
    m_flags &= ~flag;
  }
}

Kite* CGUIControl::GetKite() const { return m_owner ? m_owner->GetKite() : nullptr; }
float CGUIControl::GetMouseX() const { return m_owner ? m_owner->GetMouseX() : 0; }
float CGUIControl::GetMouseY() const { return m_owner ? m_owner->GetMouseY() : 0; }

bool CGUIControl::KeyWentDown(int key) const {
  Kite* kite = GetKite();
  return kite && kite->Input_KeyDown(key);
}
