/*
 * Registers each screen with the engine's entity manager, drives its timer during updates, and
 * routes destruction and teardown into a once-only Finish that calls OnFinish and tells the
 * delegate.
 */
#include "Screens/screen_ex.h"

#include "framework/engine.h"
#include "framework/entity_manager.h"
#include "framework/unowned_script_objects.h"

CScreenEx::CScreenEx(const std::string& name) : CScreenEntity(name) {
  ROZOFramework::CEntityManager* manager = m_owner ? m_owner->GetEntityManager() : nullptr;
  if (manager)
    manager->AddEntity(this);
  else
    // Without an engine nobody would ever free it.
    ROZOFramework::CUnownedScriptObjects::Instance().Keep(this);
}

CScreenEx::~CScreenEx() {
  Finish();
  if (m_delegate) m_delegate->OnScreenClosed(this);
  m_timer.Clear();
}

void CScreenEx::Update(float dt) {
  CScreenEntity::Update(dt);
  if (!m_timer.IsPaused()) m_timer.Update(dt);
}

void CScreenEx::Show() {
  OnShow();
  ScreenShow();
}

void CScreenEx::ScreenDestroy() {
  CScreenEntity::ScreenDestroy();
  if (!IsFinished()) Finish();
}

void CScreenEx::Finish() {
  // The kFinished flag makes repeat calls, from ScreenDestroy and the destructor, do nothing.
  if (IsFinished()) return;
  m_stateFlags |= kFinished;
  OnFinish();
  if (m_delegate) m_delegate->ScreenDidFinish(this);
}
