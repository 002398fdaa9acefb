/*
 * Follows the mouse and both buttons for a GUI entity in each update, using the owner engine's
 * input of the frame. Each GUI entity enters a shared list when constructed and leaves it when
 * destroyed, so that an entity can tell whether another one under the mouse lies above it. Update
 * then drives the mouse-over and button handlers, whose bodies here do nothing.
 */
#include "framework/gui_entity.h"

#include <algorithm>

#include "framework/engine.h"
#include "framework/entity_drawing.h"

namespace ROZOFramework {

CGUIEntity::CGUIEntity() { s_entities.push_back(this); }

// An entity leaves the list by its own address: a pointer left behind would
// be walked by every other GUI entity's next update.
CGUIEntity::~CGUIEntity() {
  auto found = std::find(s_entities.begin(), s_entities.end(), this);
  if (found != s_entities.end()) s_entities.erase(found);
}

void CGUIEntity::Update(float) {
  Kite* kite = GetKite();
  // Without an owner engine there is no input to read, so the over and pressed states stay as they
  // were.
  if (!kite) return;
  const float x = GetMouseX();
  const float y = GetMouseY();
  if (TestPoint(x, y)) {
    if (IsCoveredAt(x, y)) {
      // A button-up missed here is not replayed: the press lasts until an
      // up-event arrives while the entity is uncovered.
      SetOver(false);
      return;
    }
    SetOver(true);
    ReportPress(*kite, KITEK_LBUTTON, m_leftPressed, &CGUIEntity::OnLeftButton);
    ReportPress(*kite, KITEK_RBUTTON, m_rightPressed, &CGUIEntity::OnRightButton);
  } else {
    SetOver(false);
  }
  // Releases are checked even when the mouse is outside the rectangle, so a press that drags off
  // the entity still ends when the button comes up.
  ReportRelease(*kite, KITEK_LBUTTON, m_leftPressed, &CGUIEntity::OnLeftButton);
  ReportRelease(*kite, KITEK_RBUTTON, m_rightPressed, &CGUIEntity::OnRightButton);
}

bool CGUIEntity::IsCoveredAt(float x, float y) const {
  for (const CGUIEntity* other : s_entities) {
    if (other == this || !other->TestPoint(x, y)) continue;
    if (other->IsPaused() || !other->IsVisible()) continue;
    // Paused or hidden entities were skipped above, so they never take the mouse from this one.
    if (other->LiesAbove(*this)) return true;
  }
  return false;
}

bool CGUIEntity::LiesAbove(const CGUIEntity& other) const {
  const float layer = GetLayer();
  const float otherLayer = other.GetLayer();
  // Equal layer and equal depth make neither entity lie above the other, so both keep the mouse.
  if (layer != otherLayer) return layer > otherLayer;
  return GetScrZ() > other.GetScrZ();
}

void CGUIEntity::SetOver(bool over) {
  // Only a change is reported, and m_over still holds the old value while OnMouseOver runs.
  if (m_over == over) return;
  OnMouseOver(over);
  m_over = over;
}

// Every button-down is reported, also while the press is still held.
void CGUIEntity::ReportPress(Kite& kite, int button, bool& pressed, ButtonHandler handler) {
  if (!kite.Input_KeyDown(button)) return;
  (this->*handler)(true);
  pressed = true;
}

void CGUIEntity::ReportRelease(Kite& kite, int button, bool& pressed, ButtonHandler handler) {
  if (!pressed || !kite.Input_KeyUp(button)) return;
  (this->*handler)(false);
  pressed = false;
}

void CGUIEntity::OnPositionChanged() {
  CEntity::OnPositionChanged();
  SetSize(m_rect.x2 - m_rect.x1, m_rect.y2 - m_rect.y1);
}

void CGUIEntity::OnMouseOver(bool) {}
void CGUIEntity::OnLeftButton(bool) {}
void CGUIEntity::OnRightButton(bool) {}

bool CGUIEntity::TestPoint(float x, float y) const { return m_rect.TestPoint(x, y); }

void CGUIEntity::SetRect(float x, float y, float w, float h) { m_rect.Set(x, y, x + w, y + h); }

void CGUIEntity::SetSize(float w, float h) {
  float x = 0, y = 0;
  GetScrPosition(x, y);
  // For a screen position (100, 50) and size 40 by 20, the rectangle runs from (80, 40) to (120,
  // 60).
  m_rect.Set(x - w / 2, y - h / 2, x + w / 2, y + h / 2);
}

Kite* CGUIEntity::GetKite() const { return m_owner ? m_owner->GetKite() : nullptr; }

kiteResourceManager* CGUIEntity::GetResources() const {
  return m_owner ? m_owner->GetResourceManager() : nullptr;
}

float CGUIEntity::GetMouseX() const { return m_owner ? m_owner->GetMouseX() : 0; }
float CGUIEntity::GetMouseY() const { return m_owner ? m_owner->GetMouseY() : 0; }


}  // namespace ROZOFramework
