#include "Screens/Level/game_screen.h"

#include "Screens/Level/game_object.h"

CGameScreen::CGameScreen(const std::string& name) : CScreenEx(name), m_objects(this) {}

CGameScreen::~CGameScreen() {
  while (!m_objects.Objects().empty()) {
    CGameObject* object = m_objects.Objects().back();
    m_objects.Remove(object);
    object->SetScreen<CGameScreen>(nullptr);
  }
}

CGameObject* CGameScreen::CreateObject(const std::string& name, CAnimation* animation, float x, float y, float z,
                                       float angle, float scaleX, float scaleY) {
  CGameObject* object = CreateGameObject(name, animation, x, y, z, angle, scaleX, scaleY);
  if (!object) return nullptr;
  AddObject(object);
  object->SetScreen(this);
  return object;
}
