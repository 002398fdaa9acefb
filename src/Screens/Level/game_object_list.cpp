/*
 * Keeps a screen's objects in order of addition plus a name map, and keeps a static registry of
 * every live list so a deleted object can leave all of them. Lists join the registry when built
 * and leave it when destroyed. ObjectDeleted first removes the object from its owning screen's
 * list as Remove does, then Forget strips whatever entries remain in every list.
 */
#include "Screens/Level/game_object_list.h"

#include <algorithm>

#include "Screens/Level/game_object.h"

namespace {

std::vector<CGameObjectList*>& LiveLists() {
  static std::vector<CGameObjectList*> s_lists;
  return s_lists;
}

}  // namespace

CGameObjectList::CGameObjectList(const CScreenEx* owner) : m_owner(owner) { LiveLists().push_back(this); }

CGameObjectList::~CGameObjectList() {
  std::vector<CGameObjectList*>& lists = LiveLists();
  lists.erase(std::find(lists.begin(), lists.end(), this));
}

void CGameObjectList::Add(CGameObject* object) {
  // emplace leaves an existing entry untouched, so the first object added under a name stays the
  // one found.
  m_names.emplace(object->GetName(), object);
  m_objects.push_back(object);
}

void CGameObjectList::Remove(CGameObject* object) {
  m_names.erase(object->GetName());
  auto found = std::find(m_objects.begin(), m_objects.end(), object);
  if (found != m_objects.end()) m_objects.erase(found);
}

CGameObject* CGameObjectList::Find(const std::string& name) const {
  auto found = m_names.find(name);
  return found == m_names.end() ? nullptr : found->second;
}

void CGameObjectList::Forget(const CGameObject* object) {
  m_objects.erase(std::remove(m_objects.begin(), m_objects.end(), object), m_objects.end());
  for (auto entry = m_names.begin(); entry != m_names.end();) {
    if (entry->second == object)
      entry = m_names.erase(entry);
    else
      ++entry;
  }
}

void CGameObjectList::ObjectDeleted(CGameObject* object, const CScreenEx* owningScreen) {
  for (CGameObjectList* list : LiveLists()) {
    if (owningScreen && list->m_owner == owningScreen) list->Remove(object);
    // Forget runs on every list, the owner's too, because Remove erases only the first list
    // occurrence.
    list->Forget(object);
  }
}
