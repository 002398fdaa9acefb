// The sample game on a copy of its data/ with one file broken, as a content
// author meets it: each failure is told once ("Log.html" Warning row, or the
// script error on the console), and a broken level does not flood the log.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "App/script_manager.h"
#include "Screens/Level/PlayField/play_field.h"
#include "Screens/Level/level_screen.h"
#include "Screens/menu_screen.h"
#include "framework/log.h"
#include "tests/e2e/sample_game_fixture.h"

namespace e2etest {
namespace {

struct Breakage {
  const char* testName;
  const char* name;
  const char* file;         // below data/
  const char* replacement;  // null: the file is removed; otherwise its new text
  bool appended;            // the replacement goes at the file's end
};

std::string TestName(const ::testing::TestParamInfo<Breakage>& info) { return info.param.testName; }

class BrokenContentTest : public SampleGameTest, public ::testing::WithParamInterface<Breakage> {
 protected:
  void PrepareStart(CApplication& app) override {
    SampleGameTest::PrepareStart(app);
    // A real device refuses a sound file that is not there.
    Audio().RefuseMissingFiles(true);
    const Breakage& breakage = GetParam();
    const std::filesystem::path file = dir_ / (std::string("data/") + breakage.file);
    ASSERT_TRUE(std::filesystem::exists(file)) << file;
    if (!breakage.replacement) {
      std::filesystem::remove(file);
    } else {
      std::ofstream out(file, breakage.appended ? std::ios::binary | std::ios::app : std::ios::binary);
      out << breakage.replacement;
    }
  }

  Rows RowsWith(const std::string& text) const {
    Rows found;
    for (const std::string& row : WrittenRows())
      if (row.find(text) != std::string::npos) found.push_back(row);
    return found;
  }
};

// A resource that fails to load is one Warning row naming the file and why;
// the game goes on to its menu.
using BrokenResourceTest = BrokenContentTest;

TEST_P(BrokenResourceTest, IsOneWarningRowNamingTheFileAndWhy) {
  ASSERT_NO_FATAL_FAILURE(ReachMenuAsNewPlayer());
  Step(20);
  const std::string expected = std::string("Warning: Cannot load ") + GetParam().name;
  const Rows warnings = Starting(LogRows(), "Warning: ");
  EXPECT_EQ(warnings, Rows{expected}) << "every row:\n" << ::testing::PrintToString(LogRows());
}

INSTANTIATE_TEST_SUITE_P(
    SampleGame, BrokenResourceTest,
    ::testing::Values(Breakage{"MissingPicture", "data\\Resource\\cursors.png: missing", "Resource/cursors.png",
                               nullptr, false},
                      Breakage{"MissingSound", "data\\Sound\\MouseOver.wav: missing", "Sound/MouseOver.wav", nullptr,
                               false},
                      Breakage{"DamagedFont", "data/Font/options.fnt: damaged (not a font file)", "Font/options.fnt",
                               "this is no font\n", false},
                      Breakage{"DamagedPicture",
                               "data\\Texture\\Screens\\Menu.jpg: damaged, of a kind the engine cannot read, or "
                               "refused by a limit",
                               "Texture/Screens/Menu.jpg", "this is no picture\n", false}),
    TestName);

// A level whose script is missing, or fails in its update every frame: the
// error reaches the console and the log once, the level stays on screen, and
// 600 frames add fewer than ten rows.
using BrokenLevelTest = BrokenContentTest;

TEST_P(BrokenLevelTest, IsToldOnceAndDoesNotFloodTheLog) {
  ASSERT_NO_FATAL_FAILURE(ReachMenuAsNewPlayer());
  std::vector<std::string> reported;
  CScriptManager::GetInstance()->SetConsoleSink(
      [&reported](const std::string& message) { reported.push_back(message); });
  ClickAt(512, 366);  // Play
  auto* level = StepUntilCurrent<CLevelScreen>(4);
  ASSERT_NE(level, nullptr);
  const std::size_t rowsBefore = WrittenRows().size();
  // Past the comics, where the level has them, then left alone: 600 frames
  // in all.
  constexpr int kFrames = 600, kClickFrames = 3, kComicClicks = 10, kBetweenClicks = 7;
  int frames = 0;
  for (int click = 0; click < kComicClicks && level->GetPlayField()->IsScriptLoaded(); ++click) {
    if (!RowsWith("Info: Lua: OnComicsEnd").empty()) break;
    ClickAt(600, 80);
    Step(kBetweenClicks);
    frames += kClickFrames + kBetweenClicks;
  }
  Step(kFrames - frames);
  EXPECT_EQ(GM().GetCurrentScreen(), level);
  const Rows rows = WrittenRows();
  EXPECT_LT(rows.size() - rowsBefore, 10u) << ::testing::PrintToString(Rows(rows.begin() + rowsBefore, rows.end()));
  ASSERT_FALSE(reported.empty());
  EXPECT_NE(reported.front().find(GetParam().name), std::string::npos) << reported.front();
  const Rows written = Starting(WrittenRows(), "Error: Lua error: ");
  EXPECT_EQ(written.size(), 1u) << ::testing::PrintToString(written);
  if (!level->GetPlayField()->IsScriptLoaded()) {
    // Nothing of the level ran after its script failed, and the in-game
    // menu still leads back to the menu.
    EXPECT_EQ(reported.size(), 1u) << ::testing::PrintToString(reported);
    PressKey(27);
    Step();
    ReleaseKey(27);
    Step();
    ASSERT_TRUE(Bool("INGAME_MENU ~= nil"));
    ClickAt(512, 422);  // Exit to menu
    Step(4);
    EXPECT_NE(dynamic_cast<CMenuScreen*>(GM().GetCurrentScreen()), nullptr);
  } else {
    // The error met every frame is counted, and the count written when
    // the log is flushed (at exit).
    ROZOFramework::CLog::GetInstance()->Flush();
    const Rows counted = RowsWith(" (repeated ");
    ASSERT_EQ(counted.size(), 1u);
    EXPECT_NE(counted[0].find(GetParam().name), std::string::npos) << counted[0];
  }
}

INSTANTIATE_TEST_SUITE_P(
    SampleGame, BrokenLevelTest,
    ::testing::Values(Breakage{"MissingLevelScript", "cannot open data\\Lua\\Levels\\Study.lua",
                               "Lua/Levels/Study.lua", nullptr, false},
                      Breakage{"LevelUpdateError", "attempt to index local 'broken' (a nil value)",
                               "Lua/Levels/Study.lua",
                               "\nfunction OnUpdate(dt)\n  local broken\n  broken.dt = dt\nend\n", true}),
    TestName);

}  // namespace
}  // namespace e2etest
