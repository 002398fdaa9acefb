// What the entry function does, run in this process: a headless start in a
// fresh current folder and data folder, through the real frame loop, until
// the scripts end it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "Base/GameManager/game_manager.h"
#include "framework/log.h"
#include "game_app.h"
#include "platform/window.h"
#include "tests/framework/temp_folder.h"

namespace gametest {
namespace {

using frameworktest::ReadFile;
using frameworktest::WriteFile;

class GameRunTest : public ::testing::Test {
 protected:
  void SetUp() override {
    previous_ = std::filesystem::current_path();
    std::filesystem::current_path(dir_.Path());
    setenv("XDG_DATA_HOME", (dir_ / "xdg").c_str(), 1);
    std::filesystem::create_directories(dir_ / "data/Lua");
    WriteFile(dir_ / "app.ini", "[SYSTEM]\r\nWindowed=1\r\n");
    WriteFile(dir_ / "data/Lua/GameInit.lua",
              "Log('GameInit')\n"
              "function PreloadSounds() Log('PreloadSounds') end\n"
              "function StartApplication()\n"
              "  Log('StartApplication')\n"
              "  GM:AddPlayer('Ann')\n"
              "  GTimerDoString(\"Log('exit') APP:Exit()\", 0)\n"
              "end\n");
  }
  void TearDown() override {
    CSingleton<CGameManager>::DestroyInstance();
    ROZOFramework::CLog::GetInstance()->SetPath("");
    unsetenv("XDG_DATA_HOME");
    std::filesystem::current_path(previous_);
  }

  std::string Saved(const std::string& name) const { return dir_ / ("xdg/Tolvane/Quillbury/" + name); }

  frameworktest::TempFolder dir_;
  std::string previous_;
};

TEST_F(GameRunTest, RunsUntilTheScriptsExitAndSavesOnTheWay) {
  EXPECT_EQ(RunGame(), 0);
  const std::string log = ReadFile(Saved("Log.html"));
  std::size_t at = 0;
  for (const char* row : {"Lua: GameInit", "Lua: PreloadSounds", "Lua: StartApplication", "Lua: exit"}) {
    SCOPED_TRACE(row);
    const std::size_t found = log.find(row, at);
    ASSERT_NE(found, std::string::npos);
    at = found;
  }
  // The display mode of the end, whichever it was.
  EXPECT_NE(ReadFile(Saved("app.ini")).find("Windowed="), std::string::npos);
  EXPECT_TRUE(std::filesystem::exists(Saved("data/users.xml")));
  EXPECT_TRUE(std::filesystem::exists(Saved("data/Ann_state.xml")));
}

TEST_F(GameRunTest, AnEngineThatCannotStartRunsNothingAndFails) {
  // A resource pack that cannot be attached stops the engine's start.
  const int result = RunGame([](GameApp& app) { app.m_packFile = "no-such-pack.pak"; });
  EXPECT_EQ(result, 1);
  EXPECT_EQ(ReadFile(Saved("Log.html")).find("Lua: "), std::string::npos);
  EXPECT_EQ(CSingleton<CGameManager>::PeekInstance(), nullptr);
}

// A start that cannot reach the first screen says what failed and where, in
// one message box (seen here through the platform's observer) and the same
// line on stderr, and ends with 1 instead of leaving a black window.
TEST_F(GameRunTest, ABrokenStartShowsOneMessageAndFails) {
  struct Case {
    const char* name;
    std::function<void(const std::string& dir)> breakIt;
    std::string says;  // the start of the box's text, after the folder's path is put in for %
  };
  const std::string script = "data/Lua/GameInit.lua";
  const Case cases[] = {
      {"no data folder", [](const std::string& dir) { std::filesystem::remove_all(dir + "data"); },
       "The data folder is missing: %data"},
      {"no start-up script", [&](const std::string& dir) { std::filesystem::remove(dir + script); },
       "Script error: cannot open " + script},
      {"a syntax error in the start-up script",
       [&](const std::string& dir) { WriteFile(dir + script, "Log('GameInit')\nlocal = 3\n"); },
       "Script error: " + script + ":2: "},
      {"a runtime error in the start-up script",
       [&](const std::string& dir) { WriteFile(dir + script, "Log('GameInit')\nNoSuchFunction()\n"); },
       "Script error: " + script + ":2: attempt to call global 'NoSuchFunction' (a nil value)"},
      {"a runtime error in StartApplication",
       [&](const std::string& dir) {
         WriteFile(dir + script,
                   "function PreloadSounds() end\nfunction StartApplication()\n  local screen\n  screen.x = 1\nend\n");
       },
       "Script error: " + script + ":4: attempt to index local 'screen' (a nil value)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    c.breakIt(dir_.Path());

    std::vector<std::string> boxes;
    platform::SetMessageBoxObserver(
        [&boxes](const std::string& caption, const std::string& text) { boxes.push_back(caption + "|" + text); });
    testing::internal::CaptureStderr();
    const int result = RunGame();
    const std::string errors = testing::internal::GetCapturedStderr();
    platform::SetMessageBoxObserver(nullptr);

    std::string says = c.says;
    const std::string::size_type folderMark = says.find('%');
    if (folderMark != std::string::npos)
      says.replace(folderMark, 1, std::filesystem::canonical(dir_.Path()).string() + "/");
    EXPECT_EQ(result, 1);
    // Other boxes (no sound card here) may come before it.
    const std::string caption = "Quillbury cannot start|";
    std::vector<std::string> startBoxes;
    for (const std::string& box : boxes)
      if (box.rfind(caption, 0) == 0) startBoxes.push_back(box.substr(caption.size()));
    ASSERT_EQ(startBoxes.size(), 1u) << errors;
    EXPECT_EQ(startBoxes[0].rfind(says, 0), 0u) << startBoxes[0];
    EXPECT_NE(errors.find("Quillbury cannot start: " + startBoxes[0] + "\n"), std::string::npos) << errors;
    // Not a frame was run: the scripts' timers never fired.
    EXPECT_EQ(ReadFile(Saved("Log.html")).find("Lua: exit"), std::string::npos);
  }
}

}  // namespace
}  // namespace gametest
