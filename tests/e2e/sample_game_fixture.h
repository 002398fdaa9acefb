// The sample game on a copy of its real data/, started as the program starts
// it (the game application at its own window size), with the way every e2e
// run begins: through the logo, the loading screen and the players screen to
// the menu as a new player.
#pragma once

#include <string>
#include <vector>

#include "tests/game/game_fixture.h"

namespace e2etest {

using Rows = std::vector<std::string>;

class SampleGameTest : public gametest::GameTest {
 protected:
  std::unique_ptr<CApplication> MakeApplication() override;
  void PrepareStart(CApplication& app) override;
  void TearDown() override;

  // Through the logo, the loading screen and the players screen, where a
  // new player "Ann" is made and chosen, to the menu.
  void ReachMenuAsNewPlayer();
  // No script error and no Error or Warning row in "Log.html".
  void ExpectCleanLog();
  static Rows Starting(const Rows& rows, const std::string& prefix);
};

}  // namespace e2etest
