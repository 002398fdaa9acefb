#include "Entities/mouse_holder.h"

#include "framework/engine.h"
#include "framework/entity_manager.h"

namespace {

CMouseHolder* g_mouseHolder = nullptr;

}  // namespace

// Scripts and controls keep the holder's address for the whole run, so it
// may neither be destroyed nor be given a parent that could take it along.
CMouseHolder::CMouseHolder() {
  m_visible = false;
  MakePermanent("the mouse holder");
}

// Only the entity manager deletes it, when it goes; a later manager gets a
// holder of its own.
CMouseHolder::~CMouseHolder() {
  if (g_mouseHolder == this) g_mouseHolder = nullptr;
}

void CMouseHolder::Update(float) {
  m_follow = false;
  if (m_owner && m_owner->GetKite()) m_owner->GetKite()->Input_GetMousePos(&m_x, &m_y);
  OnPositionChanged();
  m_follow = true;
}

void CMouseHolder::OnPositionChanged() {
  if (!m_follow || !m_owner) return;
  if (Kite* kite = m_owner->GetKite()) kite->Input_SetMousePos(m_x, m_y);
  m_owner->m_mouseX = m_x;
  m_owner->m_mouseY = m_y;
}

CMouseHolder* GetMouseHolder() {
  if (g_mouseHolder) return g_mouseHolder;
  ROZOFramework::CEntityManager* manager = ROZOFramework::CEntityManager::GetCurrent();
  if (!manager) return nullptr;
  g_mouseHolder = new CMouseHolder();
  manager->AddEntity(g_mouseHolder);
  return g_mouseHolder;
}
