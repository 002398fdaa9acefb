// A short run of the sample game on its real data/, headless: through the
// logo, the loading screen and the players screen to the menu, whose options
// screen changes the player's preferences.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Screens/load_screen.h"
#include "Screens/menu_screen.h"
#include "Screens/players_screen.h"
#include "Screens/screen_ex.h"
#include "game_app.h"
#include "sample_game.h"
#include "tests/game/game_fixture.h"

namespace e2etest {
namespace {

using Rows = std::vector<std::string>;

class OptionsRunTest : public gametest::GameTest {
 protected:
  std::unique_ptr<CApplication> MakeApplication() override { return std::make_unique<GameApp>(); }

  void PrepareStart(CApplication& app) override { PrepareSampleGame(app, dir_); }
  void TearDown() override {
    Run("PLAYERS = nil NAME_FIELD = nil MENU = nil OPTIONS = nil play_field = nil AMBIENT = nil THEME = nil");
    GameTest::TearDown();
  }

  // Through the logo, the loading screen and the players screen, where a
  // new player "Ann" is made and chosen, to the menu.
  void ReachMenuAsNewPlayer() {
    CLoadScreen* loading = StepUntilCurrent<CLoadScreen>(40);
    ASSERT_NE(loading, nullptr);
    for (int i = 0; i < 400 && !loading->IsPromptShown(); ++i) Step();
    ASSERT_TRUE(loading->IsPromptShown());
    PressKey(32);
    Step();
    ReleaseKey(32);

    ASSERT_NE(StepUntilCurrent<CPlayersScreen>(8), nullptr);
    Step();
    for (char c : std::string("Ann")) {
      TypeChar(c);
      Step();
    }
    ASSERT_EQ(Text("NAME_FIELD:GetText()"), "Ann");
    ClickAt(150, 446);  // New
    ASSERT_EQ(Text("PLAYERS:GetSelectedPlayer()"), "Ann");
    ClickAt(150, 706);  // OK
    ASSERT_NE(StepUntilCurrent<CMenuScreen>(8), nullptr);
    Step(4);
  }
  void ExpectCleanLog() {
    EXPECT_EQ(LuaErrors(), Rows{});
    EXPECT_EQ(Starting(LogRows(), "Error: "), Rows{});
    EXPECT_EQ(Starting(LogRows(), "Warning: "), Rows{});
  }
  static Rows Starting(const Rows& rows, const std::string& prefix) {
    Rows kept;
    for (const std::string& row : rows)
      if (row.compare(0, prefix.size(), prefix) == 0) kept.push_back(row);
    return kept;
  }
};

TEST_F(OptionsRunTest, OptionsSliderAndCursorBoxChangeThePlayersPreferencesAndBackReturnsToTheMenu) {
  ASSERT_NO_FATAL_FAILURE(ReachMenuAsNewPlayer());
  CMenuScreen* menu = dynamic_cast<CMenuScreen*>(GM().GetCurrentScreen());
  ClickAt(512, 446);  // Options
  ASSERT_NE(GM().GetCurrentScreen(), menu);
  ASSERT_NE(dynamic_cast<CScreenEx*>(GM().GetCurrentScreen()), nullptr);
  Step();
  // The controls start from the player's preferences.
  EXPECT_EQ(Number("MUSIC_SLIDER:GetValue()"), Number("GM:GetMusicVolume()"));
  const bool cursorBefore = Bool("GM:GetShowCustomCursor()");
  EXPECT_EQ(Number("CURSOR_BOX:GetState()"), cursorBefore ? 1 : 0);

  // The music track runs from x 660 to 960 with a 28-pixel knob: the
  // knob's centre at 810 is the middle.
  MoveMouse(674, 214);
  Step();
  PressMouse(1);
  Step();
  MoveMouse(810, 214);
  Step();
  ReleaseMouse(1);
  Step();
  EXPECT_NEAR(Number("GM:GetMusicVolume()"), 0.5, 0.01);
  EXPECT_NEAR(Number("MUSIC_SLIDER:GetValue()"), 0.5, 0.01);

  ClickAt(676, 496);  // the custom cursor box
  EXPECT_EQ(Bool("GM:GetShowCustomCursor()"), !cursorBefore);
  EXPECT_EQ(Number("APP:GetCursorMode()"), cursorBefore ? CursorSystem : CursorAnimated);

  ClickAt(890, 726);  // Back
  EXPECT_EQ(GM().GetCurrentScreen(), menu);
  EXPECT_TRUE(Bool("OPTIONS == nil"));
  Step(4);
  // The preferences stay with the player after the screen has gone.
  EXPECT_NEAR(Number("GM:GetMusicVolume()"), 0.5, 0.01);
  EXPECT_EQ(Bool("GM:GetShowCustomCursor()"), !cursorBefore);
  ExpectCleanLog();
}

}  // namespace
}  // namespace e2etest
