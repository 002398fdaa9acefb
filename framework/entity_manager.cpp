#include "framework/entity_manager.h"

#include <algorithm>
#include <cmath>

#include "framework/entity.h"
#include "framework/unowned_script_objects.h"

namespace ROZOFramework {
namespace {

// Room for a frame of ordinary size, so that the lists never reallocate.
constexpr std::size_t kReservedEntities = 2048;

// A NaN key would make the comparison inconsistent, and the sort may then
// run past the ends of the list; such an entity sorts as 0.
float SortKey(float value) { return std::isnan(value) ? 0.0f : value; }

}  // namespace

CEntityManager::CEntityManager() {
  m_entities.reserve(kReservedEntities);
  m_renderList.reserve(kReservedEntities);
  m_pending.reserve(kReservedEntities);
  m_renderWalk.reserve(kReservedEntities);
  s_current = this;
}

CEntityManager::~CEntityManager() {
  // What scripts made and nobody took goes first, while the entities it may
  // hang from and the render list it may be in are still here.
  CUnownedScriptObjects::Instance().DeleteAll();
  m_focusStack.clear();
  // The entities are going; none needs to take itself out of the list.
  for (CEntity* entity : m_renderList) entity->m_inRenderList = false;
  m_renderList.clear();
  for (CEntity* entity : m_entities) delete entity;
  m_entities.clear();
  for (CEntity* entity : m_pending) delete entity;
  m_pending.clear();
  if (s_current == this) s_current = nullptr;
}

void CEntityManager::AddEntity(CEntity* entity) {
  CUnownedScriptObjects::Instance().Release(entity);
  m_pending.push_back(entity);
  entity->OnAdded();
}

bool CEntityManager::TakeBackPending(CEntity* entity) {
  auto found = std::find(m_pending.begin(), m_pending.end(), entity);
  if (found == m_pending.end()) return false;
  m_pending.erase(found);
  return true;
}

bool CEntityManager::Holds(const CEntity* entity) const {
  return std::find(m_entities.begin(), m_entities.end(), entity) != m_entities.end() ||
         std::find(m_pending.begin(), m_pending.end(), entity) != m_pending.end();
}

void CEntityManager::Update(float dt) {
  Sweep();
  UpdateEntities(dt);
  Admit();
}

void CEntityManager::Sweep() {
  std::size_t i = 0;
  while (i < m_entities.size()) {
    CEntity* entity = m_entities[i];
    if (entity->IsAlive()) {
      ++i;
      continue;
    }
    DropFromFocusStack(entity);
    if (entity->m_inRenderList) RemoveFromRenderList(entity);
    // The slot goes first: the entity's destructor may look through the list.
    m_entities.erase(m_entities.begin() + static_cast<std::ptrdiff_t>(i));
    delete entity;
  }
}

// Every copy leaves the stack, not only the first: a copy left behind would
// be called after the entity is freed. When the top was among them, the new
// top hears that it has the focus; the dead entity hears nothing.
void CEntityManager::DropFromFocusStack(CEntity* entity) {
  if (m_focusStack.empty()) return;
  const bool wasTop = m_focusStack.back() == entity;
  m_focusStack.erase(std::remove(m_focusStack.begin(), m_focusStack.end(), entity), m_focusStack.end());
  if (wasTop && !m_focusStack.empty()) m_focusStack.back()->OnFocusSet();
}

// Entities added during the pass wait in m_pending, so the count is fixed
// before the walk.
void CEntityManager::UpdateEntities(float dt) {
  const std::size_t count = m_entities.size();
  for (std::size_t i = 0; i < count; ++i) {
    CEntity* entity = m_entities[i];
    if (entity->m_updatable && !entity->m_destroyed && !entity->IsPaused()) entity->Update(dt);
  }
}

void CEntityManager::Admit() {
  for (std::size_t i = 0; i < m_pending.size(); ++i) {
    m_entities.push_back(m_pending[i]);
    m_pending[i]->UpdateRenderState();
  }
  m_pending.clear();
}

// An entity's Render may hide, show or re-attach entities, which changes the
// render list under the walk. The walk therefore goes over a copy, and draws
// an entry only while it is still listed: one taken out earlier in this walk
// is skipped, one put in is drawn from the next frame on. Entities are only
// deleted in Update, so every pointer of the copy stays valid.
void CEntityManager::Render() {
  if (m_sortNeeded) SortRenderList();
  m_renderWalk.assign(m_renderList.begin(), m_renderList.end());
  for (CEntity* entity : m_renderWalk) {
    if (entity->m_inRenderList && entity->IsAlive()) entity->Render();
  }
  m_renderWalk.clear();
}

void CEntityManager::AddToRenderList(CEntity* entity) {
  if (entity->m_inRenderList) return;
  m_renderList.push_back(entity);
  entity->m_inRenderList = true;
  m_sortNeeded = true;
}

void CEntityManager::RemoveFromRenderList(CEntity* entity) {
  auto found = std::find(m_renderList.begin(), m_renderList.end(), entity);
  if (found == m_renderList.end()) return;
  entity->m_inRenderList = false;
  m_renderList.erase(found);
}

// Stable: entities of equal layer and depth (a screen's picture and the
// controls over it) keep the order in which they entered the list, so they
// are drawn alike in every frame instead of as the sort happens to leave them.
void CEntityManager::SortRenderList() {
  std::stable_sort(m_renderList.begin(), m_renderList.end(), CompareRenderOrder);
  m_sortNeeded = false;
}

bool CEntityManager::CompareRenderOrder(const CEntity* a, const CEntity* b) {
  const float layerA = SortKey(a->GetLayer());
  const float layerB = SortKey(b->GetLayer());
  if (layerA != layerB) return layerA < layerB;
  return SortKey(a->GetScrZ()) < SortKey(b->GetScrZ());
}

// A null entity (a script passing nil) is ignored: it would be called as the
// new top.
void CEntityManager::SetFocusTo(CEntity* entity) {
  if (!entity) return;
  if (!m_focusStack.empty()) m_focusStack.back()->OnFocusReleased();
  m_focusStack.push_back(entity);
  entity->OnFocusSet();
}

void CEntityManager::ReleaseFocus(CEntity* entity) {
  if (!entity || m_focusStack.empty()) return;
  entity->OnFocusReleased();
  if (m_focusStack.empty()) return;
  if (m_focusStack.back() == entity) {
    m_focusStack.pop_back();
    if (!m_focusStack.empty()) m_focusStack.back()->OnFocusSet();
    return;
  }
  auto found = std::find(m_focusStack.begin(), m_focusStack.end(), entity);
  if (found != m_focusStack.end()) m_focusStack.erase(found);
}

CEntity* CEntityManager::FindEntity(const std::string& fullName) const {
  if (fullName.empty()) return nullptr;
  for (CEntity* entity : m_entities) {
    if (entity->GetFullName() == fullName) return entity;
  }
  return nullptr;
}

void CEntityManager::DestroyEntity(const std::string& fullName) {
  if (CEntity* entity = FindEntity(fullName)) entity->Destroy();
}

}  // namespace ROZOFramework
