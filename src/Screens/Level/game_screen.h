// A screen that holds scene objects and finds them by name.
#pragma once

#include <string>
#include <vector>

#include "Screens/Level/game_object_list.h"
#include "Screens/screen_ex.h"

class CAnimation;
class CGameObject;

class CGameScreen : public CScreenEx {
 public:
  explicit CGameScreen(const std::string& name);
  ~CGameScreen() override;

  void AddObject(CGameObject* object) { m_objects.Add(object); }
  void RemoveObject(CGameObject* object) { m_objects.Remove(object); }
  CGameObject* GetObject(const std::string& name) const { return m_objects.Find(name); }
  const std::vector<CGameObject*>& GetObjects() const { return m_objects.Objects(); }
  CGameObject* CreateObject(const std::string& name, CAnimation* animation, float x, float y, float z, float angle,
                            float scaleX, float scaleY);

 private:
  CGameObjectList m_objects;
};
