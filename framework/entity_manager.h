// The one collection of live entities. Each frame it deletes the entities
// that are no longer alive, updates the rest in insertion order and admits
// the entities added meanwhile; in the render callback it draws the listed
// ones by layer and then screen depth. It also keeps the focus stack: the
// entity on top has the input focus.
#pragma once

#include <string>
#include <vector>

namespace ROZOFramework {

class CEntity;

class CEntityManager {
 public:
  // The new manager becomes the one that entities report to.
  CEntityManager();
  // Deletes every entity it holds, admitted or pending, without focus
  // notifications.
  ~CEntityManager();
  CEntityManager(const CEntityManager&) = delete;
  CEntityManager& operator=(const CEntityManager&) = delete;

  // The manager that entities use for their render list, or null when none
  // exists.
  static CEntityManager* GetCurrent() { return s_current; }

  // The manager owns the entity from now on; it is admitted at the end of
  // the next update pass.
  void AddEntity(CEntity* entity);
  // Gives up an entity that was added but not yet admitted: the caller owns
  // it again. False, changing nothing, for any other entity.
  bool TakeBackPending(CEntity* entity);
  // True while the manager owns the entity, admitted or pending.
  bool Holds(const CEntity* entity) const;
  void Update(float dt);
  void Render();

  // Kept current by CEntity::UpdateRenderState and the entity's destructor.
  void AddToRenderList(CEntity* entity);
  void RemoveFromRenderList(CEntity* entity);
  void MarkForSort() { m_sortNeeded = true; }
  void SortRenderList();
  // True when a is drawn before b: smaller layer first, then smaller screen
  // depth.
  static bool CompareRenderOrder(const CEntity* a, const CEntity* b);

  void SetFocusTo(CEntity* entity);
  void ReleaseFocus(CEntity* entity);

  // The first admitted entity, in update order, whose full name is the
  // given one; null for the empty name.
  CEntity* FindEntity(const std::string& fullName) const;
  void DestroyEntity(const std::string& fullName);

  const std::vector<CEntity*>& GetEntities() const { return m_entities; }
  const std::vector<CEntity*>& GetRenderList() const { return m_renderList; }
  // Bottom first; the last entry has the focus.
  const std::vector<CEntity*>& GetFocusStack() const { return m_focusStack; }
  bool IsSortNeeded() const { return m_sortNeeded; }

 private:
  void Sweep();
  void UpdateEntities(float dt);
  void Admit();
  void DropFromFocusStack(CEntity* entity);

  static inline CEntityManager* s_current = nullptr;

  std::vector<CEntity*> m_entities;
  std::vector<CEntity*> m_renderList;
  std::vector<CEntity*> m_pending;
  std::vector<CEntity*> m_focusStack;
  bool m_sortNeeded = false;
  // The copy of the render list that Render walks.
  std::vector<CEntity*> m_renderWalk;
};

}  // namespace ROZOFramework
