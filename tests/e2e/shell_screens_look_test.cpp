// What the sample game's shell screens show, read back from the frames: the
// loading bar filling inside its frame, the players list's row, the options
// drawn over the menu with the menu's buttons out of reach, and fonts whose
// letters stand apart as the game draws them.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "App/resource_manager.h"
#include "Entities/progress_bar.h"
#include "Screens/Level/level_screen.h"
#include "Screens/load_screen.h"
#include "Screens/menu_screen.h"
#include "Screens/players_screen.h"
#include "engine/kite_font.h"
#include "engine/kite_resource_manager.h"
#include "engine/kite_sprite.h"
#include "framework/listbox_entity.h"
#include "tests/e2e/sample_game_fixture.h"

namespace e2etest {
namespace {

struct Rgb {
  int r, g, b;
};
Rgb Channels(std::uint32_t pixel) {
  return {static_cast<int>((pixel >> 16) & 0xFF), static_cast<int>((pixel >> 8) & 0xFF),
          static_cast<int>(pixel & 0xFF)};
}

class ShellScreensLookTest : public SampleGameTest {
 protected:
  // The bar's orange fill, not the blue picture behind the bar.
  bool IsFill(int x, int y) const {
    const Rgb c = Channels(Pixel(x, y));
    return c.r > 190 && c.r > c.b + 80;
  }
  bool IsBlue(int x, int y) const {
    const Rgb c = Channels(Pixel(x, y));
    return c.b > c.r + 30;
  }
  bool IsWhite(int x, int y) const {
    const Rgb c = Channels(Pixel(x, y));
    return c.r > 200 && c.g > 200 && c.b > 200;
  }
  bool AnyWhiteIn(int left, int top, int right, int bottom) const {
    for (int y = top; y <= bottom; ++y)
      for (int x = left; x <= right; ++x)
        if (IsWhite(x, y)) return true;
    return false;
  }
};

TEST_F(ShellScreensLookTest, LoadingBarFillsInsideItsFrameAndThePlayersListShowsTheNewPlayer) {
  CLoadScreen* loading = StepUntilCurrent<CLoadScreen>(80);
  ASSERT_NE(loading, nullptr);
  CProgressBar* bar = loading->GetProgressBar();
  ASSERT_NE(bar, nullptr);
  for (int i = 0; i < 400 && bar->GetProgress() < 0.5f; ++i) Step();
  Step();
  // The bar spans x 312 to 712 at y 620 to 644; its fill grows inside 5-pixel
  // margins, in front of the screen's picture and under the frame's glass.
  EXPECT_TRUE(IsFill(330, 634));
  EXPECT_TRUE(IsFill(500, 634));
  EXPECT_FALSE(IsFill(690, 634));
  for (int i = 0; i < 400 && !loading->IsPromptShown(); ++i) Step();
  Step();
  EXPECT_TRUE(IsFill(690, 634));
  EXPECT_TRUE(AnyWhiteIn(440, 690, 590, 710));  // the prompt
  PressKey(32);
  Step();
  ReleaseKey(32);

  ASSERT_NE(StepUntilCurrent<CPlayersScreen>(8), nullptr);
  Step();
  ASSERT_NO_FATAL_FAILURE(NewPlayer("Ann"));
  Step(20);
  // The first row, from y 209, under the selection bar, holds the name.
  EXPECT_GT(Channels(Pixel(320, 216)).r, 60);
  EXPECT_TRUE(AnyWhiteIn(490, 209, 535, 224));
  ExpectCleanLog();
}

// Rows take their height from the main font's line: names on neighbouring
// rows stand apart, and the list's ten rows fit inside its 350 pixels.
TEST_F(ShellScreensLookTest, PlayersListRowsStandApartAndTenFitTheList) {
  ASSERT_NO_FATAL_FAILURE(ReachPlayers());
  CPlayersScreen* players = dynamic_cast<CPlayersScreen*>(GM().GetCurrentScreen());
  ASSERT_NE(players, nullptr);
  const float row = players->GetListBox()->GetRowHeight();
  EXPECT_GE(row, 28.0f);
  EXPECT_LE(row * 10, CPlayersScreen::kListHeight);
  ASSERT_NO_FATAL_FAILURE(NewPlayer("Ann"));
  Step(5);
  ASSERT_NO_FATAL_FAILURE(NewPlayer("Bob"));
  Step(20);
  // Which pixel lines of the list's middle carry letters: two bands, one a
  // row, with clear lines between them.
  std::vector<int> lines;
  for (int y = 200; y < 300; ++y)
    if (AnyWhiteIn(480, y, 545, y)) lines.push_back(y);
  ASSERT_FALSE(lines.empty());
  std::vector<std::pair<int, int>> bands{{lines.front(), lines.front()}};
  for (int y : lines) {
    if (y > bands.back().second + 1) bands.emplace_back(y, y);
    bands.back().second = y;
  }
  ASSERT_EQ(bands.size(), 2u);
  EXPECT_GE(bands[1].first - bands[0].second, 8);
  EXPECT_NEAR(bands[1].first - bands[0].first, row, 2.0f);
  ExpectCleanLog();
}

TEST_F(ShellScreensLookTest, OptionsAndCreditsCoverTheMenuWhoseButtonsTakeNoClickUntilItIsBack) {
  ASSERT_NO_FATAL_FAILURE(ReachMenuAsNewPlayer());
  CMenuScreen* menu = dynamic_cast<CMenuScreen*>(GM().GetCurrentScreen());
  ASSERT_NE(menu, nullptr);
  Step(30);
  EXPECT_FALSE(IsBlue(420, 380));  // the Play button, left of its caption

  ClickAt(512, 446);  // Options
  CScreenEx* options = GM().GetCurrentScreen();
  ASSERT_NE(options, menu);
  Step(30);
  EXPECT_TRUE(IsBlue(420, 380));
  EXPECT_GT(Channels(Pixel(366, 404)).r, 180);  // the full-screen box, beige
  ClickAt(512, 366);                            // where Play was
  Step(4);
  EXPECT_EQ(GM().GetCurrentScreen(), options);
  EXPECT_EQ(Starting(LuaRows(), "Lua error"), Rows{});

  ClickAt(890, 726);  // Back
  ASSERT_EQ(GM().GetCurrentScreen(), menu);
  Step(30);
  EXPECT_FALSE(IsBlue(420, 380));

  ClickAt(512, 526);  // Credits
  ASSERT_NE(GM().GetCurrentScreen(), menu);
  Step(30);
  ClickAt(512, 446);  // where Options was
  EXPECT_TRUE(Bool("OPTIONS == nil"));
  ClickAt(890, 726);  // Back
  ASSERT_EQ(GM().GetCurrentScreen(), menu);
  Step(30);
  ClickAt(512, 366);  // Play
  EXPECT_NE(StepUntilCurrent<CLevelScreen>(8), nullptr);
  ExpectCleanLog();
}

// The fonts the application keeps loaded are drawn with its tracking, and
// the players list's font with the tracking its resource gives: every
// letter must still move the pen on by at least half its own width.
TEST_F(ShellScreensLookTest, EveryLetterOfTheGamesFontsMovesThePenOnByAtLeastHalfItsWidth) {
  Step();
  const char* const files[] = {"default",   "options", "minion_pro_20", "comics", "Score", "default14",
                               "defaultcontourless", "Vuvodod_45_player_name", "numbers", "main",
                               "Vuvodod_bold_40"};
  std::vector<std::pair<std::string, kiteFont*>> fonts;
  std::vector<CResourceManager::FontHandle> held;
  for (const char* file : files) {
    held.push_back(CResourceManager::GetInstance()->GetFont(std::string("data/Font/") + file + ".fnt", true));
    fonts.emplace_back(file, held.back().IsEmpty() ? nullptr : held.back().GetValue());
  }
  fonts.emplace_back("IngameMenu", App().GetResourceManager()->GetFont("IngameMenu"));
  for (const auto& [name, font] : fonts) {
    ASSERT_NE(font, nullptr) << name;
    ASSERT_TRUE(font->GetTexture()) << name;
    std::string crowded;
    for (int code = 33; code < 127; ++code) {
      const kiteSprite* letter = font->GetSprite(static_cast<unsigned char>(code));
      if (!letter) continue;
      const float advance = font->GetPreWidth(static_cast<unsigned char>(code)) + letter->GetWidth() +
                            font->GetPostWidth(static_cast<unsigned char>(code)) + font->GetTracking();
      if (advance < letter->GetWidth() / 2) crowded += static_cast<char>(code);
    }
    EXPECT_EQ(crowded, "") << name;
  }
}

}  // namespace
}  // namespace e2etest
