// The objects a game screen lists, in the order they were added, and the
// map that finds them by name. An object may be listed by screens other than
// its owning one (the play field enters its objects into the level screen's
// list, the inventory takes tools into its own), so every live list is
// known here: an object that is deleted leaves each list that holds it,
// whatever order the entity manager deletes the object and the screens in.
#pragma once

#include <map>
#include <string>
#include <vector>

class CGameObject;
class CScreenEx;

class CGameObjectList {
 public:
  // The owner is the screen the list belongs to: an object whose owning
  // screen it is leaves the list as the screen's own removal takes it out.
  explicit CGameObjectList(const CScreenEx* owner);
  ~CGameObjectList();
  CGameObjectList(const CGameObjectList&) = delete;
  CGameObjectList& operator=(const CGameObjectList&) = delete;

  // Appends the object; the name map gets it only when no object holds its
  // name yet (the first one added under a name stays findable).
  void Add(CGameObject* object);
  // Erases the map entry under the object's name, whatever object it holds,
  // and the first occurrence of the object in the list.
  void Remove(CGameObject* object);
  // Null for an unknown name; nothing is entered into the map.
  CGameObject* Find(const std::string& name) const;
  const std::vector<CGameObject*>& Objects() const { return m_objects; }

  // Run by the object's destructor: its owning screen's list removes it as
  // Remove does, then no list keeps an entry of it.
  static void ObjectDeleted(CGameObject* object, const CScreenEx* owningScreen);

 private:
  // Drops every list entry and every map entry of the object.
  void Forget(const CGameObject* object);

  const CScreenEx* m_owner;
  std::vector<CGameObject*> m_objects;
  std::map<std::string, CGameObject*> m_names;
};
