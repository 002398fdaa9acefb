// A short second run of the sample game on a desktop smaller than its
// window: the start forces full screen, and the options' full-screen box
// cannot take the game back to windowed mode. The refusal reaches the
// game's "DisplayMessage" with code 57; the box and the player's preference
// stay with the screen, and the game plays on.
#include <gtest/gtest.h>

#include <string>

#include "App/localized_strings.h"
#include "Screens/Level/level_screen.h"
#include "Screens/menu_screen.h"
#include "platform/window.h"
#include "tests/e2e/sample_game_fixture.h"

namespace e2etest {
namespace {

class SmallDesktopRunTest : public SampleGameTest {
 protected:
  void PrepareStart(CApplication& app) override {
    SampleGameTest::PrepareStart(app);
    platform::OverrideDesktopMode(&desktop_);
  }

  platform::DisplayMode desktop_{800, 600, 32};
};

TEST_F(SmallDesktopRunTest, OptionsWindowedSwitchIsRefusedThroughDisplayMessageAndTheGamePlaysOn) {
  ASSERT_TRUE(App().IsFullScreen());  // forced at the start
  ASSERT_NO_FATAL_FAILURE(ReachMenuAsNewPlayer());
  CMenuScreen* menu = dynamic_cast<CMenuScreen*>(GM().GetCurrentScreen());
  ClickAt(512, 446);  // Options
  ASSERT_NE(GM().GetCurrentScreen(), menu);
  Step();
  ASSERT_EQ(Number("FULL_SCREEN_BOX:GetState()"), 1);

  const std::string refusal = "DisplayMessage 57 Warning!: " + CLocalizedStrings::GetInstance()->GetString("CANNOT_SWITCH_WINDOWED");
  // Off is refused and the box shows full screen again; every try is told.
  for (int attempt = 1; attempt <= 2; ++attempt) {
    ClickAt(378, 416);  // the full-screen box
    EXPECT_TRUE(App().IsFullScreen());
    EXPECT_EQ(Number("FULL_SCREEN_BOX:GetState()"), 1);
    EXPECT_TRUE(Bool("GM:GetFullScreen()"));
    EXPECT_EQ(Starting(LuaRows(), "DisplayMessage"), Rows(attempt, refusal));
  }

  // Back to the menu and into the level: the game runs on in full screen.
  ClickAt(890, 726);  // Back
  ASSERT_EQ(GM().GetCurrentScreen(), menu);
  Step(4);
  ClickAt(512, 366);  // Play
  ASSERT_NE(StepUntilCurrent<CLevelScreen>(4), nullptr);
  Step(20);
  EXPECT_TRUE(App().IsFullScreen());
  EXPECT_EQ(Starting(LuaRows(), "DisplayMessage").size(), 2u);
  ExpectCleanLog();
}

}  // namespace
}  // namespace e2etest
