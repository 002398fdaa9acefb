// A screen that holds scene objects and finds them by name: the base of the
// level screen, the task panel and the inventory. Scripts make objects on it
// with "CreateObject" and look them up with "GetObject"; the panel and the
// inventory pick from its list. The screen never deletes an object: the
// entity manager does, once the object is destroyed, and the object then
// leaves the screen's list and map.
#pragma once

#include <string>
#include <vector>

#include "Base/Screen/screen_ex.h"
#include "Screens/Level/game_object_list.h"

class CAnimation;
class CGameObject;

class CGameScreen : public CScreenEx {
 public:
  explicit CGameScreen(const std::string& name);
  // Takes each listed object out, last first, and clears its owning screen;
  // the objects themselves live on.
  ~CGameScreen() override;

  // Appends the object; the name map keeps the first object added under a
  // name.
  void AddObject(CGameObject* object);
  // Erases the map entry under the object's name, whatever object it holds,
  // and the object's first place in the list. The object is not touched.
  void RemoveObject(CGameObject* object);
  // Null for an unknown name.
  CGameObject* GetObject(const std::string& name) const;
  const std::vector<CGameObject*>& GetObjects() const { return m_objects.Objects(); }

  // A new object of this screen, its owning screen and parent; the angle is
  // in degrees and the object takes the animation. A second object of a
  // name already known is listed and drawn but not found by the name.
  // Without an animation nothing is made (see CreateGameObject).
  CGameObject* CreateObject(const std::string& name, CAnimation* animation, float x, float y, float z,
                            float angleDegrees, float scaleX, float scaleY);

 private:
  CGameObjectList m_objects;
};
