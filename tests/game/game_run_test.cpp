// What the entry function does, run in this process: a headless start in a
// fresh current folder and data folder, through the real frame loop, until
// the scripts end it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "Base/GameManager/game_manager.h"
#include "framework/log.h"
#include "game_app.h"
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

}  // namespace
}  // namespace gametest
