// The headless Lua fixture with the game manager: built on demand (after a
// test has written its start-up script), detached and destroyed when the
// test ends, as the program does at shutdown, so each test starts with an
// empty screen stack.
#pragma once

#include <string>

#include "Base/GameManager/game_manager.h"
#include "framework/entity_manager.h"
#include "tests/entities/lua_fixture.h"

namespace gametest {

class GameTest : public entitytest::LuaTest {
 protected:
  // An empty start-up script, which a test may replace before the manager
  // is built.
  void SetUp() override;
  void TearDown() override;

  // The game manager, built by the first call.
  CGameManager& GM() { return *GetGameManager(); }
  ROZOFramework::CEntityManager& Entities() { return *App().GetEntityManager(); }

  // Frames as the game runs them: the engine's frame, then the global timer
  // unless it is paused.
  void StepGame(int frames = 1, float dt = 0.125f);

  // Frames until the current screen is of that class, at most the given
  // number.
  template <class Screen>
  Screen* StepUntilCurrent(int frames) {
    for (int i = 0; i < frames; ++i) {
      if (auto* screen = dynamic_cast<Screen*>(GM().GetCurrentScreen())) return screen;
      Step();
    }
    return dynamic_cast<Screen*>(GM().GetCurrentScreen());
  }
};

}  // namespace gametest
