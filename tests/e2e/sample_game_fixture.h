// The sample game on a copy of its real data/, started as the program starts
// it (the game application at its own window size, the desktop opener
// replaced by a recorder of the addresses), with the way every e2e run
// begins: through the logo, the title movie, the loading screen and the
// players screen to the menu as a new player.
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

  // Through the logo, the title movie and the loading screen to the players
  // screen.
  void ReachPlayers();
  // Types the name and presses New on the players screen.
  void NewPlayer(const std::string& name);
  // On to the players screen, where a new player "Ann" is made and chosen,
  // and to the menu.
  void ReachMenuAsNewPlayer();
  // No script error and no Error or Warning row in "Log.html".
  void ExpectCleanLog();
  static Rows Starting(const Rows& rows, const std::string& prefix);
  // The sounds played so far, in order, each by its file's name without
  // folder and extension ("data\\Sound\\Door.wav" is "Door").
  Rows SoundsPlayed();

  Rows opened_;  // the addresses given to the desktop, in order
};

}  // namespace e2etest
