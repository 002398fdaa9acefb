// The sample game on its real data/, headless: through the logo, the loading
// screen and the players screen to the menu, "Play" into the study (two
// comics clicked through, some objects sparkling, wind and music playing, a
// pause opened from the panel and closed by a key), a click on every hidden
// object, and back to the menu once all are found; and the menu's options
// screen changing the player's preferences.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Screens/Level/PlayField/play_field.h"
#include "framework/audio_manager.h"
#include "framework/track.h"
#include "Screens/Level/game_object.h"
#include "Screens/Level/level_screen.h"
#include "Screens/comic_screen.h"
#include "Screens/menu_screen.h"
#include "Screens/pause_screen.h"
#include "Screens/screen_ex.h"
#include "game_app.h"
#include "tests/e2e/sample_game_fixture.h"

namespace e2etest {
namespace {

// The study's hidden objects with where the level places them.
struct Hidden {
  const char* name;
  int x;
  int y;
};
constexpr Hidden kStudy[] = {{"Book", 170, 210},      {"Camera", 430, 160},     {"Globe", 770, 230},
                             {"Clock", 900, 430},     {"Scissors", 300, 470},   {"Paperclip1", 560, 390},
                             {"Paperclip2", 650, 540}, {"Paperclip3", 120, 560}};

class LevelPlaythroughTest : public SampleGameTest {
 protected:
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
  ClickAt(964, 704);  // the middle of the hint dial
  EXPECT_EQ(Starting(LuaRows(), "Hint"), Rows{"Hint"});

  Rows expectedFinds;
  for (const Hidden& object : kStudy) {
    int x = 0;
    int y = 0;
    ASSERT_TRUE(PointOn(*level->GetPlayField(), object, x, y)) << object.name;
    ClickAt(x, y);
    expectedFinds.push_back(std::string("OnObjectFound ") + object.name);
  }
  Step(40);

  const Rows lua = LuaRows();
  EXPECT_EQ(Starting(lua, "OnObjectFound "), expectedFinds);
  EXPECT_EQ(Starting(lua, "OnObjectReachPanel ").size(), std::size(kStudy));
  EXPECT_EQ(Starting(lua, "OnAllItemsFound"), Rows{"OnAllItemsFound"});
  EXPECT_NE(dynamic_cast<CMenuScreen*>(GM().GetCurrentScreen()), nullptr);
  EXPECT_FALSE(theme->IsPlaying());  // the theme and the wind end with the level
  EXPECT_FALSE(App().GetAudioManager()->GetSound("Wind")->GetStream().IsPlaying());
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

}  // namespace
}  // namespace e2etest
