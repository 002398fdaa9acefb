#include "Entities/screen_entity.h"

#include <vector>

CScreenEntity::CScreenEntity(const std::string& name) { SetName(name); }

void CScreenEntity::Update(float dt) {
  float opacity = GetScrOpacity();
  if (m_fadingIn && opacity < 1) {
    opacity += kFadeRate * dt;
    SetOpacity(opacity);
    if (opacity >= 1) m_fadingIn = false;
  }
  if (m_fadingOut && opacity > 0) {
    opacity -= kFadeRate * dt;
    SetOpacity(opacity);
    if (opacity <= 0) EndFadeOut();
  }
  // A press may change the table (a screen reacting by closing itself), so
  // the keys are walked from a copy.
  const std::map<int, std::string> hotKeys = m_hotKeys;
  for (const auto& [key, buttonName] : hotKeys) {
    if (KeyWentDown(key) && HasFocus()) ButtonPress(buttonName);
  }
}

void CScreenEntity::EndFadeOut() {
  m_fadingOut = false;
  m_hidden = true;
  UpdateRenderState();
  if (m_destroyAfterFade) {
    Destroy();
  } else {
    m_paused = true;
  }
}

// A child may detach itself when stopped or resumed, so the walks go over a
// copy of the child list.
void CScreenEntity::ScreenHide() {
  m_fadingOut = true;
  m_fadingIn = false;
  const std::vector<ROZOFramework::CEntity*> children = m_children;
  for (ROZOFramework::CEntity* child : children) child->Stop();
}

void CScreenEntity::ScreenShow() {
  m_fadingIn = true;
  m_fadingOut = false;
  m_hidden = false;
  UpdateRenderState();
  m_paused = false;
  const std::vector<ROZOFramework::CEntity*> children = m_children;
  for (ROZOFramework::CEntity* child : children) child->Go();
}

// A fade-out that cannot run, because the screen is already transparent or
// already hidden and paused (and so no longer updated), would leave the
// screen alive, focused and answering hot keys for ever: it ends at once.
void CScreenEntity::ScreenDestroy() {
  m_destroyAfterFade = true;
  ScreenHide();
  if (GetScrOpacity() <= 0 || (m_hidden && m_paused)) EndFadeOut();
}

void CScreenEntity::ButtonPress(const std::string&) {}
