// The sample game on its real data/, headless: through the logo, the loading
// screen and the players screen to the menu, "Play" into the study (two
// comics clicked through, some objects sparkling, wind and music playing, a
// pause opened from the panel and closed by a key), a click on every hidden
// object, then the rope mini-game won by dragging the rope's end onto a hook,
// and back to the menu; the rope skipped once its countdown has run out; and
// the menu's options screen changing the player's preferences.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "Screens/Level/PlayField/play_field.h"
#include "framework/audio_manager.h"
#include "framework/track.h"
#include "Screens/Level/game_object.h"
#include "Screens/Level/level_screen.h"
#include "Screens/Level/panel.h"
#include "Screens/comic_screen.h"
#include "Screens/load_screen.h"
#include "Screens/menu_screen.h"
#include "Screens/pause_screen.h"
#include "Screens/players_screen.h"
#include "Screens/screen_ex.h"
#include "game_app.h"
#include "tests/game/game_fixture.h"

namespace e2etest {
namespace {

using Rows = std::vector<std::string>;

// The study's hidden objects with where the level places them.
struct Hidden {
  const char* name;
  int x;
  int y;
};
constexpr Hidden kStudy[] = {{"Book", 170, 210},      {"Camera", 430, 160},     {"Globe", 770, 230},
                             {"Clock", 900, 430},     {"Scissors", 300, 470},   {"Paperclip1", 560, 390},
                             {"Paperclip2", 650, 540}, {"Paperclip3", 120, 560}};

class LevelPlaythroughTest : public gametest::GameTest {
 protected:
  std::unique_ptr<CApplication> MakeApplication() override { return std::make_unique<GameApp>(); }

  void PrepareStart(CApplication& app) override {
    // The fixture's window is small; the game's is the size its screens are laid out for.
    app.m_width = 1024;
    app.m_height = 768;
    std::filesystem::copy(QB_GAME_DATA, dir_ / "data", std::filesystem::copy_options::recursive);
    std::filesystem::copy_file(std::string(QB_GAME_DATA) + "/app.ini", dir_ / "app.ini",
                               std::filesystem::copy_options::overwrite_existing);
  }
  void TearDown() override {
    Run("PLAYERS = nil NAME_FIELD = nil MENU = nil OPTIONS = nil play_field = nil AMBIENT = nil THEME = nil "
        "ROPE = nil");
    GameTest::TearDown();
  }

  // A point near the object's place where picking (by pixel) finds it.
  static bool PointOn(const CPlayField& field, const Hidden& object, int& x, int& y) {
    for (int radius = 0; radius <= 16; radius += 2) {
      for (int dy = -radius; dy <= radius; dy += 2) {
        for (int dx = -radius; dx <= radius; dx += 2) {
          const CGameObject* found = field.FindObjectByPos(static_cast<float>(object.x + dx),
                                                           static_cast<float>(object.y + dy));
          if (found && found->GetName() == object.name) {
            x = object.x + dx;
            y = object.y + dy;
            return true;
          }
        }
      }
    }
    return false;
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
  // Frames at the game's own rate: the rope's springs are stepped with the
  // frame time.
  void Frames(int frames) { Step(frames, 1.0f / 64); }
  float RopeEndX() { return static_cast<float>(Number("ROPE:GetPosition().x")); }
  float RopeEndY() { return static_cast<float>(Number("ROPE:GetPosition().y")); }
  // Takes the rope's end where it hangs and drags it, a few pixels a frame,
  // to (x, y), where it lets go.
  void DragRopeEndTo(float x, float y) {
    float fromX = RopeEndX();
    float fromY = RopeEndY();
    MoveMouse(static_cast<int>(fromX), static_cast<int>(fromY));
    Frames(1);
    PressMouse(1);
    Frames(1);
    const int steps = 60;
    for (int i = 1; i <= steps; ++i) {
      MoveMouse(static_cast<int>(fromX + (x - fromX) * i / steps), static_cast<int>(fromY + (y - fromY) * i / steps));
      Frames(1);
    }
    Frames(10);
    ReleaseMouse(1);
    Frames(1);
  }
  // A click at the rope's pace.
  void ClickRopeScene(int x, int y) {
    MoveMouse(x, y);
    Frames(1);
    PressMouse(1);
    Frames(1);
    ReleaseMouse(1);
    Frames(1);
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

TEST_F(LevelPlaythroughTest, FromTheMenuIntoTheStudyFindingEveryObjectEndsBackAtTheMenu) {
  ASSERT_NO_FATAL_FAILURE(ReachMenuAsNewPlayer());

  ClickAt(512, 366);  // Play
  auto* level = StepUntilCurrent<CLevelScreen>(4);
  ASSERT_NE(level, nullptr);
  Step(2);
  ASSERT_EQ(level->GetNTasks(), 6u);

  // Two comics come first, one after the other, each clicked through; a
  // character stands in each while it plays.
  CPlayField& field = *level->GetPlayField();
  ASSERT_EQ(field.GetQueuedComicsCount(), 2u);
  const std::pair<const char*, const char*> comics[] = {{"data/Comics/StudyIntro.xml", "Mira"},
                                                        {"data/Comics/StudyHint.xml", "Ziravoz"}};
  Rows comicsSeen;
  for (int i = 0; i < 60 && field.GetQueuedComicsCount() != 0; ++i) {
    for (const auto& [path, character] : comics) {
      auto* comic = dynamic_cast<ComicScreen*>(Entities().FindEntity(path));
      const bool standing = comic && std::any_of(comic->GetChildren().begin(), comic->GetChildren().end(),
                                                 [&](const auto* child) { return child->GetName() == character; });
      if (standing && (comicsSeen.empty() || comicsSeen.back() != path)) comicsSeen.push_back(path);
    }
    ClickAt(600, 80);
    Step(10);
  }
  EXPECT_EQ(comicsSeen, (Rows{comics[0].first, comics[1].first}));
  EXPECT_EQ(Starting(LuaRows(), "OnComicsEnd"), Rows{"OnComicsEnd"});
  EXPECT_EQ(Starting(LuaRows(), "OnObjectFound "), Rows{});
  // Sparkles on a few objects only; the wind loops and the theme plays.
  for (const Hidden& object : kStudy) {
    const bool sparkles = std::string(object.name) == "Globe" || std::string(object.name) == "Clock" ||
                          std::string(object.name) == "Paperclip2";
    CGameObject* found = level->GetPlayField()->GetObject(object.name);
    ASSERT_NE(found, nullptr) << object.name;
    EXPECT_EQ(found->HasParticleSystem(), sparkles) << object.name;
  }
  EXPECT_EQ(Text("tostring(AMBIENT:IsPlaying())"), "true");
  ROZOFramework::CMusicTrack* theme = App().GetAudioManager()->FindMusic("Theme");
  ASSERT_NE(theme, nullptr);
  EXPECT_TRUE(theme->IsPlaying());
  // The panel's pause button opens the pause screen over the level; a key
  // closes it and the search goes on.
  ClickAt(840, 704);
  ASSERT_NE(dynamic_cast<CPauseScreen*>(Entities().FindEntity(CPauseScreen::kName)), nullptr);
  EXPECT_TRUE(field.IsPaused());
  PressKey(32);
  Step();
  ReleaseKey(32);
  for (int i = 0; i < 120 && Entities().FindEntity(CPauseScreen::kName); ++i) Step();
  EXPECT_EQ(Entities().FindEntity(CPauseScreen::kName), nullptr);
  EXPECT_FALSE(field.IsPaused());
  ClickAt(936, 704);  // the ring of the hint button
  EXPECT_EQ(Starting(LuaRows(), "Hint"), Rows{"Hint"});

  Rows expectedFinds;
  for (const Hidden& object : kStudy) {
    int x = 0;
    int y = 0;
    ASSERT_TRUE(PointOn(*level->GetPlayField(), object, x, y)) << object.name;
    ClickAt(x, y);
    expectedFinds.push_back(std::string("OnObjectFound ") + object.name);
  }
  // The last flight arrives, and the rope mini-game follows the study.
  for (int i = 0; i < 64 * 5 && GM().GetCurrentScreen() == level; ++i) Frames(1);
  Frames(2);

  Rows lua = LuaRows();
  EXPECT_EQ(Starting(lua, "OnObjectFound "), expectedFinds);
  EXPECT_EQ(Starting(lua, "OnObjectReachPanel ").size(), std::size(kStudy));
  EXPECT_EQ(Starting(lua, "OnAllItemsFound"), Rows{"OnAllItemsFound"});
  EXPECT_FALSE(theme->IsPlaying());  // the theme and the wind end with the study
  EXPECT_FALSE(App().GetAudioManager()->GetSound("Wind")->GetStream().IsPlaying());

  auto* rope = dynamic_cast<CLevelScreen*>(GM().GetCurrentScreen());
  ASSERT_NE(rope, nullptr);
  EXPECT_EQ(rope->GetName(), "data\\Lua\\Levels\\Rope.lua");
  EXPECT_EQ(rope->GetPanel()->GetMode(), 3);
  Frames(60);
  // Let go beyond the hooks (and beyond its reach), the rope reels back in
  // toward the eyelet at (300, 150).
  DragRopeEndTo(820, 520);
  EXPECT_LT(RopeEndX(), 700);
  Frames(120);
  EXPECT_LT(std::hypot(RopeEndX() - 300, RopeEndY() - 150), 90);
  // Let go in the upper hook's bowl, the end stays there: won.
  DragRopeEndTo(626, 327);
  Frames(30);
  EXPECT_FLOAT_EQ(RopeEndX(), 640 - 11 * 1.25f);
  EXPECT_FLOAT_EQ(RopeEndY(), 300 + 22 * 1.25f);
  EXPECT_EQ(GM().GetCurrentScreen(), rope);
  EXPECT_EQ(Starting(LuaRows(), "Rope"),
            (Rows{"RopeTaken", "RopeLetGo", "RopeTaken", "RopeHooked HookHigh", "RopeWon"}));
  // A moment later, a fresh menu.
  for (int i = 0; i < 64 * 2 && GM().GetCurrentScreen() == rope; ++i) Frames(1);
  EXPECT_EQ(Starting(LuaRows(), "RopeLeave"), Rows{"RopeLeave"});
  EXPECT_NE(dynamic_cast<CMenuScreen*>(GM().GetCurrentScreen()), nullptr);
  ExpectCleanLog();
}

TEST_F(LevelPlaythroughTest, OptionsSliderAndCursorBoxChangeThePlayersPreferencesAndBackReturnsToTheMenu) {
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

TEST_F(LevelPlaythroughTest, AStalledRopeIsHungAnewAndTheRopeSkippedAfterItsCountdownEndsAtTheMenu) {
  ASSERT_NO_FATAL_FAILURE(ReachMenuAsNewPlayer());
  // Straight into the mini-game, as the study's end starts it.
  ASSERT_TRUE(Run(R"(MENU:ScreenDestroy() MENU = nil load_level('data\\Lua\\Levels\\Rope.lua'))"));
  CLevelScreen* rope = StepUntilCurrent<CLevelScreen>(4);
  ASSERT_NE(rope, nullptr);
  CPanel& panel = *rope->GetPanel();
  EXPECT_EQ(panel.GetMode(), 3);
  EXPECT_TRUE(panel.IsInMiniGame());
  // The skip button's faces stand in for the hint's: the waiting one while
  // the countdown runs, and a press then does nothing.
  const auto visible = [&panel](const char* name) { return panel.GetObject(name)->IsVisible(); };
  EXPECT_FALSE(visible("hint"));
  EXPECT_FALSE(visible("hint_mouse_pressed"));
  EXPECT_FALSE(visible("skip"));
  EXPECT_TRUE(visible("skip_mouse_pressed"));
  ClickRopeScene(936, 704);  // the ring of the skip button
  EXPECT_EQ(Starting(LuaRows(), "Skip"), Rows{});
  // Frames far longer than the springs can follow throw the rope apart; it
  // is hung anew and soon hangs from the eyelet again.
  Step(10, 0.2f);
  EXPECT_FALSE(Starting(LuaRows(), "RopeHungAnew").empty());
  Frames(120);
  EXPECT_LT(std::hypot(RopeEndX() - 300, RopeEndY() - 150), 90);

  // How long the countdown runs is the panel's business; here it runs out
  // in a few frames, to keep the run short.
  panel.SetDelayTimer(0.25f);
  for (int i = 0; i < 64 && !panel.IsHintEnabled(); ++i) Frames(1);
  ASSERT_TRUE(panel.IsHintEnabled());
  EXPECT_TRUE(visible("skip"));
  EXPECT_FALSE(visible("skip_mouse_pressed"));
  ClickRopeScene(936, 704);  // the ring of the skip button
  Frames(2);
  EXPECT_EQ(Starting(LuaRows(), "Skip"), Rows{"Skip"});
  EXPECT_EQ(Starting(LuaRows(), "RopeSkipped"), Rows{"RopeSkipped"});
  EXPECT_EQ(Starting(LuaRows(), "RopeLeave"), Rows{"RopeLeave"});
  EXPECT_NE(dynamic_cast<CMenuScreen*>(GM().GetCurrentScreen()), nullptr);
  ExpectCleanLog();
}

}  // namespace
}  // namespace e2etest
