#include "game_fixture.h"

namespace gametest {

void GameTest::SetUp() {
  LuaTest::SetUp();
  WriteFile(CGameManager::kInitScript, "");
}

void GameTest::TearDown() {
  if (CGameManager* manager = CSingleton<CGameManager>::PeekInstance()) manager->DetachScreens();
  ShutDown();
  CSingleton<CGameManager>::DestroyInstance();
  // Script globals outlive the test; a later test's screens must not reach
  // this one's handler.
  Run("ScreenDidFinish = nil");
  LuaTest::TearDown();
}

void GameTest::StepGame(int frames, float dt) {
  for (int i = 0; i < frames; ++i) {
    Step(1, dt);
    Timer& timer = GM().GetTimer();
    if (!timer.IsPaused()) timer.Update(dt);
  }
}

}  // namespace gametest
