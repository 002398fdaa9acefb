// A short second run of the sample game on a desktop smaller than its
// window: the start forces full screen, and neither the options' full-screen
// box nor Alt+Enter can take the game back to windowed mode. The refusal
// reaches the game's "DisplayMessage" with code 57, which logs it and shows
// it in a window over the screen; a click, Enter or Escape closes the
// window. The box and the player's preference stay with the screen, the
// screen under the message stands still and takes no input until it is
// closed, and the game plays on; a paused level stays paused.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "App/localized_strings.h"
#include "App/resource_manager.h"
#include "Screens/Level/PlayField/play_field.h"
#include "Screens/Level/level_screen.h"
#include "Screens/menu_screen.h"
#include "Screens/pause_screen.h"
#include "engine/kite.h"
#include "engine/kite_font.h"
#include "platform/window.h"
#include "tests/e2e/sample_game_fixture.h"

namespace e2etest {
namespace {

// Where the message's window puts its texts on the 1024 x 768 screen: the
// caption and the two lines of the refusal, in rows that hold the middle of
// each line's letters.
struct Band {
  const char* font;
  int top, bottom;
};
constexpr Band kCaptionBand{"data/Font/main.fnt", 290, 302};
constexpr Band kLineBands[] = {{"data/Font/options.fnt", 326, 339}, {"data/Font/options.fnt", 353, 366}};
constexpr int kMiddle = 512;
constexpr int kEnterKey = 13;
constexpr int kEscapeKey = 27;
constexpr int kSpaceKey = 32;
// The panel's pause button.
constexpr int kPauseX = 876;
constexpr int kPauseY = 704;

class SmallDesktopRunTest : public SampleGameTest {
 protected:
  void PrepareStart(CApplication& app) override {
    SampleGameTest::PrepareStart(app);
    platform::OverrideDesktopMode(&desktop_);
  }

  static std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines{""};
    for (char c : text) {
      if (c == '\n') {
        lines.emplace_back();
      } else {
        lines.back() += c;
      }
    }
    return lines;
  }

  static float Width(const char* font, const std::string& text) {
    CResourceManager::FontHandle held = CResourceManager::GetInstance()->GetFont(font, true);
    return held.IsEmpty() || !held.GetValue() ? 0 : held.GetValue()->GetStringWidth(text.c_str(), false);
  }

  // The window's dark brown letters, not its beige ground nor the blue
  // pictures of the screens.
  bool IsInk(int x, int y) const {
    const std::uint32_t pixel = Pixel(x, y);
    const int r = static_cast<int>((pixel >> 16) & 0xFF);
    const int g = static_cast<int>((pixel >> 8) & 0xFF);
    const int b = static_cast<int>(pixel & 0xFF);
    return r < 160 && r > b + 25 && g < r;
  }
  bool IsBeige(int x, int y) const {
    const std::uint32_t pixel = Pixel(x, y);
    return ((pixel >> 16) & 0xFF) > 200 && ((pixel >> 8) & 0xFF) > 180;
  }

  // Whether the band holds the text drawn centred, in ink, as wide as the
  // font makes it, with the window's ground on both sides of it.
  ::testing::AssertionResult TextDrawn(const Band& band, const std::string& text) const {
    const int half = static_cast<int>(Width(band.font, text) / 2);
    if (half <= 0) return ::testing::AssertionFailure() << "no width for \"" << text << "\"";
    int left = 1024;
    int right = -1;
    for (int y = band.top; y <= band.bottom; ++y) {
      for (int x = kMiddle - half - 20; x <= kMiddle + half + 20; ++x) {
        if (!IsInk(x, y)) continue;
        left = std::min(left, x);
        right = std::max(right, x);
      }
    }
    const int middle = (band.top + band.bottom) / 2;
    // The letters' own margins keep the ink a little inside the advance.
    const bool leftFits = left >= kMiddle - half - 2 && left <= kMiddle - half + 8;
    const bool rightFits = right <= kMiddle + half + 2 && right >= kMiddle + half - 8;
    if (!leftFits || !rightFits)
      return ::testing::AssertionFailure() << "\"" << text << "\" spans " << kMiddle - half << " to " << kMiddle + half
                                           << ", the ink in rows " << band.top << " to " << band.bottom << " "
                                           << left << " to " << right;
    if (!IsBeige(kMiddle - half - 12, middle) || !IsBeige(kMiddle + half + 12, middle))
      return ::testing::AssertionFailure() << "\"" << text << "\" is not on the window's ground";
    return ::testing::AssertionSuccess();
  }

  // The refusal's caption and both its lines are on the screen.
  void ExpectRefusalShown() {
    EXPECT_TRUE(TextDrawn(kCaptionBand, CLocalizedStrings::GetInstance()->GetString("WARNING")));
    const std::vector<std::string> lines = Lines(CLocalizedStrings::GetInstance()->GetString("CANNOT_SWITCH_WINDOWED"));
    ASSERT_EQ(lines.size(), std::size(kLineBands));
    for (std::size_t i = 0; i < lines.size(); ++i) EXPECT_TRUE(TextDrawn(kLineBands[i], lines[i])) << i;
  }

  void Press(int key) {
    PressKey(key);
    Step();
    ReleaseKey(key);
    Step();
  }

  void AltEnter() {
    Post(platform::KeyMessage(platform::MessageKind::SysKeyDown, KITEK_ENTER));
    Step();
    Post(platform::KeyMessage(platform::MessageKind::SysKeyUp, KITEK_ENTER));
    Step();
  }

  // The frame's rows from top to bottom, as the last step drew them.
  std::vector<std::uint32_t> PixelRows(int top, int bottom) const {
    std::vector<std::uint32_t> rows;
    for (int y = top; y <= bottom; ++y)
      for (int x = 0; x < 1024; ++x) rows.push_back(Pixel(x, y));
    return rows;
  }

  // The rows where the message's texts go.
  std::vector<std::uint32_t> TextRows() const { return PixelRows(kCaptionBand.top, kLineBands[1].bottom); }

  // The whole frame.
  std::vector<std::uint32_t> Frame() const { return PixelRows(0, 767); }

  // The pause screen that holds the focus, or null.
  CPauseScreen* FocusedPause() {
    const auto& focus = Entities().GetFocusStack();
    return focus.empty() ? nullptr : dynamic_cast<CPauseScreen*>(focus.back());
  }

  platform::DisplayMode desktop_{800, 600, 32};
};

TEST_F(SmallDesktopRunTest, ARefusedWindowedSwitchIsShownUntilClosedAndTheGamePlaysOn) {
  ASSERT_TRUE(App().IsFullScreen());  // forced at the start
  ASSERT_NO_FATAL_FAILURE(ReachMenuAsNewPlayer());
  CMenuScreen* menu = dynamic_cast<CMenuScreen*>(GM().GetCurrentScreen());
  ClickAt(512, 446);  // Options
  CScreenEx* options = GM().GetCurrentScreen();
  ASSERT_NE(options, menu);
  Step(4);
  ASSERT_EQ(Number("FULL_SCREEN_BOX:GetState()"), 1);
  const std::vector<std::uint32_t> optionsShown = TextRows();

  const std::string refusal = "DisplayMessage 57 Warning!: " + CLocalizedStrings::GetInstance()->GetString("CANNOT_SWITCH_WINDOWED");
  // Off is refused, the box shows full screen again and every try is told.
  // The message closes each way; Back's place and Back's key (Escape) reach
  // the message, not the options under it.
  const struct {
    const char* way;
    std::function<void()> close;
  } closings[] = {
      {"a click", [&] { ClickAt(890, 726); }},
      {"Enter", [&] { Press(kEnterKey); }},
      {"Escape", [&] { Press(kEscapeKey); }},
      {"a click on OK", [&] { ClickAt(512, 460); }},
  };
  int attempt = 0;
  for (const auto& closing : closings) {
    SCOPED_TRACE(closing.way);
    ++attempt;
    ClickAt(378, 416);  // the full-screen box
    Step(4);
    EXPECT_TRUE(App().IsFullScreen());
    EXPECT_EQ(Number("FULL_SCREEN_BOX:GetState()"), 1);
    EXPECT_TRUE(Bool("GM:GetFullScreen()"));
    EXPECT_EQ(Starting(LuaRows(), "DisplayMessage"), Rows(attempt, refusal));
    ASSERT_NO_FATAL_FAILURE(ExpectRefusalShown());
    EXPECT_TRUE(options->IsPaused());

    closing.close();
    Step(4);
    EXPECT_EQ(GM().GetCurrentScreen(), options);
    EXPECT_FALSE(options->IsPaused());
    EXPECT_EQ(Number("FULL_SCREEN_BOX:GetState()"), 1);
    EXPECT_TRUE(TextRows() == optionsShown);
  }

  // Alt+Enter on the menu is refused the same way; a second one while the
  // message is up takes its place, and one click closes it.
  ClickAt(890, 726);  // Back
  ASSERT_EQ(GM().GetCurrentScreen(), menu);
  Step(4);
  AltEnter();
  AltEnter();
  Step(4);
  EXPECT_TRUE(App().IsFullScreen());
  ASSERT_NO_FATAL_FAILURE(ExpectRefusalShown());
  ClickAt(512, 366);  // the Play button's place, under the message
  Step(4);
  ASSERT_EQ(GM().GetCurrentScreen(), menu);
  EXPECT_FALSE(menu->IsPaused());
  EXPECT_TRUE(Bool("MESSAGE == nil"));

  // And in the level, whose play stands still under the message; Escape
  // closes the message without opening the level's own menu.
  ClickAt(512, 366);  // Play
  CLevelScreen* level = StepUntilCurrent<CLevelScreen>(4);
  ASSERT_NE(level, nullptr);
  Step(20);
  AltEnter();
  Step(4);
  ASSERT_NO_FATAL_FAILURE(ExpectRefusalShown());
  ASSERT_NE(level->GetPlayField(), nullptr);
  EXPECT_TRUE(level->GetPlayField()->IsPaused());
  Press(kEscapeKey);
  Step(4);
  EXPECT_EQ(GM().GetCurrentScreen(), level);
  EXPECT_FALSE(level->GetPlayField()->IsPaused());
  EXPECT_TRUE(Bool("INGAME_MENU == nil"));
  Press(kEscapeKey);  // the level answers its keys again
  EXPECT_TRUE(Bool("INGAME_MENU ~= nil"));

  EXPECT_TRUE(App().IsFullScreen());
  EXPECT_EQ(Starting(LuaRows(), "DisplayMessage").size(), std::size(closings) + 3);
  ExpectCleanLog();
}

// The pause screen holds the focus over the level without being the game
// manager's current screen. A message over it leaves it as it was: each
// way of closing the message closes only the message, and the pause goes on
// (the same picture, the level frozen under it) until a key of its own.
TEST_F(SmallDesktopRunTest, AMessageOverThePauseLeavesThePauseAsItWas) {
  ASSERT_NO_FATAL_FAILURE(ReachMenuAsNewPlayer());
  ClickAt(512, 366);  // Play
  CLevelScreen* level = StepUntilCurrent<CLevelScreen>(4);
  ASSERT_NE(level, nullptr);
  CPlayField* field = level->GetPlayField();
  ASSERT_NE(field, nullptr);
  // Through the level's comics into the search.
  for (int i = 0; i < 60 && (field->GetQueuedComicsCount() != 0 || field->IsPaused()); ++i) {
    ClickAt(600, 80);
    Step(10);
  }
  ASSERT_FALSE(field->IsPaused());
  ClickAt(kPauseX, kPauseY);
  Step(8);  // the fade-in
  CPauseScreen* pause = FocusedPause();
  ASSERT_NE(pause, nullptr);
  ASSERT_EQ(GM().GetCurrentScreen(), level);
  ASSERT_TRUE(field->IsPaused());
  const std::vector<std::uint32_t> paused = Frame();

  const struct {
    const char* way;
    std::function<void()> close;
  } closings[] = {
      {"Enter", [&] { Press(kEnterKey); }},
      {"Escape", [&] { Press(kEscapeKey); }},
      {"a click on the pause button's place", [&] { ClickAt(kPauseX, kPauseY); }},
      {"a click", [&] { ClickAt(200, 150); }},
      {"a click on OK", [&] { ClickAt(512, 460); }},
  };
  for (const auto& closing : closings) {
    SCOPED_TRACE(closing.way);
    AltEnter();
    Step(4);
    ASSERT_NO_FATAL_FAILURE(ExpectRefusalShown());
    closing.close();
    MoveMouse(kPauseX, kPauseY);  // where the cursor was drawn
    Step(8);
    // Still the same pause, neither closing nor closed, with the focus.
    ASSERT_EQ(FocusedPause(), pause);
    EXPECT_FALSE(pause->IsFadingOut());
    EXPECT_FALSE(pause->HasLostFocus());
    EXPECT_EQ(GM().GetCurrentScreen(), level);
    EXPECT_TRUE(field->IsPaused());
    EXPECT_TRUE(Bool("MESSAGE == nil"));
    EXPECT_TRUE(FrameNear([&](int x, int y) { return paused[static_cast<std::size_t>(y) * 1024 + x]; }, 0));
  }

  // A key of its own ends the pause as usual, and the search goes on.
  Press(kSpaceKey);
  EXPECT_TRUE(pause->IsFadingOut());
  for (int i = 0; i < 20 && Entities().FindEntity(CPauseScreen::kName); ++i) Step();
  EXPECT_EQ(Entities().FindEntity(CPauseScreen::kName), nullptr);
  EXPECT_EQ(GM().GetCurrentScreen(), level);
  EXPECT_FALSE(field->IsPaused());
  EXPECT_EQ(Starting(LuaRows(), "DisplayMessage").size(), std::size(closings));
  EXPECT_EQ(Starting(LuaRows(), "Wrong click"), Rows{});
  ExpectCleanLog();
}

}  // namespace
}  // namespace e2etest
