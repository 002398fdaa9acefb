/*
 * Creates scene objects into the screen's own CGameObjectList and unlists them, but never deletes
 * them.
 */
#include "Screens/Level/game_screen.h"

#include "Screens/Level/game_object.h"

CGameScreen::CGameScreen(const std::string& name) : CScreenEx(name), m_objects(this) {}

CGameScreen::~CGameScreen() {
  // Each pass removes the last object, so the loop ends. Clearing the owning screen means the
  // object's later destructor matches no owner and only purges entries.
  while (!m_objects.Objects().empty()) {
    CGameObject* object = m_objects.Objects().back();
    RemoveObject(object);
    object->SetScreen<CScreenEx>(nullptr);
  }
}

void CGameScreen::AddObject(CGameObject* object) { m_objects.Add(object); }

void CGameScreen::RemoveObject(CGameObject* object) { m_objects.Remove(object); }

CGameObject* CGameScreen::GetObject(const std::string& name) const { return m_objects.Find(name); }

CGameObject* CGameScreen::CreateObject(const std::string& name, CAnimation* animation, float x, float y, float z,
                                       float angleDegrees, float scaleX, float scaleY) {
  CGameObject* object = CreateGameObject(name, animation, x, y, z, angleDegrees, scaleX, scaleY);
  // A missing animation yields null and nothing is listed.
  if (!object) return nullptr;
  AddObject(object);
  object->SetScreen(this);
  return object;
}
