// The sample game on its real data/, headless: through the logo, the loading
// screen and the players screen to the menu, "Play" into the study (some
// objects sparkling, wind and music playing), a click on every hidden object,
// and back to the menu once all are found.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "Screens/Level/PlayField/play_field.h"
#include "framework/audio_manager.h"
#include "framework/track.h"
#include "Screens/Level/game_object.h"
#include "Screens/Level/level_screen.h"
#include "Screens/load_screen.h"
#include "Screens/menu_screen.h"
#include "Screens/players_screen.h"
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
    Run("PLAYERS = nil NAME_FIELD = nil MENU = nil play_field = nil AMBIENT = nil THEME = nil");
    GameTest::TearDown();
  }

  template <class Screen>
  Screen* StepUntilCurrent(int frames) {
    for (int i = 0; i < frames; ++i) {
      if (auto* screen = dynamic_cast<Screen*>(GM().GetCurrentScreen())) return screen;
      Step();
    }
    return dynamic_cast<Screen*>(GM().GetCurrentScreen());
  }
  void ClickAt(int x, int y) {
    MoveMouse(x, y);
    Step();
    PressMouse(1);
    Step();
    ReleaseMouse(1);
    Step();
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
  static Rows Starting(const Rows& rows, const std::string& prefix) {
    Rows kept;
    for (const std::string& row : rows)
      if (row.compare(0, prefix.size(), prefix) == 0) kept.push_back(row);
    return kept;
  }
};

TEST_F(LevelPlaythroughTest, FromTheMenuIntoTheStudyFindingEveryObjectEndsBackAtTheMenu) {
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

  ClickAt(512, 366);  // Play
  auto* level = StepUntilCurrent<CLevelScreen>(4);
  ASSERT_NE(level, nullptr);
  Step(2);
  ASSERT_EQ(level->GetNTasks(), 6u);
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
  Step(40);

  const Rows lua = LuaRows();
  EXPECT_EQ(Starting(lua, "OnObjectFound "), expectedFinds);
  EXPECT_EQ(Starting(lua, "OnObjectReachPanel ").size(), std::size(kStudy));
  EXPECT_EQ(Starting(lua, "OnAllItemsFound"), Rows{"OnAllItemsFound"});
  EXPECT_NE(dynamic_cast<CMenuScreen*>(GM().GetCurrentScreen()), nullptr);
  EXPECT_FALSE(theme->IsPlaying());  // the theme and the wind end with the level
  EXPECT_FALSE(App().GetAudioManager()->GetSound("Wind")->GetStream().IsPlaying());
  EXPECT_EQ(LuaErrors(), Rows{});
  EXPECT_EQ(Starting(LogRows(), "Error: "), Rows{});
  EXPECT_EQ(Starting(LogRows(), "Warning: "), Rows{});
}

}  // namespace
}  // namespace e2etest
