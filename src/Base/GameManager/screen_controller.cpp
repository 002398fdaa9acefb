/*
 * Keeps the screen stack and the entity manager's focus in step: SetCurrentScreen moves the focus
 * and pushes, OnScreenClosed removes a deleted screen and falls back to the new top, and
 * ScreenDidFinish forwards to the scripts. Every focus call is skipped when no engine exists.
 */
#include "Base/GameManager/screen_controller.h"

#include <algorithm>

#include "App/script_manager.h"
#include "framework/engine.h"
#include "framework/engine_pointer.h"
#include "framework/entity_manager.h"

namespace {

ROZOFramework::CEntityManager* EntityManager() {
  return ROZOFramework::g_pEngine ? ROZOFramework::g_pEngine->GetEntityManager() : nullptr;
}

}  // namespace

void CScreenController::ScreenDidFinish(CScreenEx* screen) {
  CScriptManager::GetInstance()->CallFunction("ScreenDidFinish", [screen](lua_State* L) {
    PushScriptArgument<CScreenEx*>(L, screen);
    return 1;
  });
}

void CScreenController::OnScreenClosed(CScreenEx* screen) {
  // Erase-remove drops every occurrence, because a screen made current again is pushed again.
  m_screenStack.erase(std::remove(m_screenStack.begin(), m_screenStack.end(), screen), m_screenStack.end());
  if (screen != m_currentScreen) return;
  if (!m_screenStack.empty()) {
    SetCurrentScreen(m_screenStack.back());
  } else {
    m_currentScreen = nullptr;
  }
}

void CScreenController::DetachScreens() {
  for (CScreenEx* screen : m_screenStack) screen->SetDelegate(nullptr);
}

void CScreenController::SetCurrentScreen(CScreenEx* screen) {
  // Returning here keeps the focus from being released and set again on the same screen.
  if (screen == m_currentScreen) return;
  ROZOFramework::CEntityManager* manager = EntityManager();
  if (m_currentScreen && manager) manager->ReleaseFocus(m_currentScreen);
  m_currentScreen = screen;
  if (!screen) return;
  // Only a screen already on top is not pushed, so returning to an older screen adds a second
  // entry for it.
  if (m_screenStack.empty() || m_screenStack.back() != screen) m_screenStack.push_back(screen);
  screen->SetDelegate(this);
  if (manager) manager->SetFocusTo(screen);
}
