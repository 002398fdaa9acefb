// Level play on the headless Lua fixture: animations cut from the fixture's
// own images and scene objects built on them.
#pragma once

#include <string>

#include "App/resource_manager.h"
#include "Entities/animation.h"
#include "Screens/Level/game_object.h"
#include "framework/engine.h"
#include "framework/entity_manager.h"
#include "tests/entities/lua_fixture.h"

namespace leveltest {

class LevelTest : public entitytest::LuaTest {
 protected:
  // One frame (w x h at x, y of the image), hot spot at its top left.
  static CAnimation* Frame(const std::string& image, float x, float y, float w, float h, float fps = 0) {
    return new CAnimation(CResourceManager::GetInstance()->GetTexture(image, false), 1, fps, x, y, w, h);
  }

  static CGameObject* Object(const std::string& name, CAnimation* animation, float x, float y, float z = 0) {
    return new CGameObject(name, animation, x, y, z, 0, 1, 1);
  }

  ROZOFramework::CEntityManager& Manager() { return *App().GetEntityManager(); }
  Kite* Engine() { return App().GetKite(); }
};

}  // namespace leveltest
