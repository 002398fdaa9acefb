// What the entry function does, run in this process: a headless start in a
// fresh current folder and data folder, through the real frame loop, until
// the scripts end it.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "Base/GameManager/game_manager.h"
#include "framework/log.h"
#include "engine/kite_impl.h"
#include "game_app.h"
#include "platform/system.h"
#include "platform/termination.h"
#include "tests/framework/temp_folder.h"
#include "tests/platform/process_ended.h"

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

  // A case of a table starts from the fixture's fresh state, with no save
  // folder yet.
  void StartAfresh() {
    TearDown();
    SetUp();
    std::filesystem::remove_all(dir_ / "xdg");
  }

  std::string Saved(const std::string& name) const { return dir_ / ("xdg/Tolvane/Quillbury/" + name); }

  // RunGame in a process of its own, as each start of the program is: what
  // one run leaves in this process's singletons never reaches the next.
  // The run's result, or -1 when the process did not end by itself.
  static int RunGameApart(const std::function<void(GameApp&)>& beforeStart = nullptr,
                          const std::function<bool()>& alsoHolds = nullptr) {
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child == 0) {
      const int result = RunGame(beforeStart);
      _exit(alsoHolds && !alsoHolds() ? 100 : result);
    }
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
  }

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

// A link planted at each name the game writes in its save folder points
// at a file outside it: none of them is written through. (One at the lock's
// name keeps the game from saving at all: see below.)
TEST_F(GameRunTest, LinksPlantedAtTheWrittenNamesAreNotFollowed) {
  std::filesystem::create_directories(Saved("data"));
  const std::string victim = dir_ / "victim.txt";
  WriteFile(victim, "[SYSTEM]\r\nkept=1\r\n");
  const char* names[] = {"Log.html", "app.log", "app.ini", "data/users.xml", "data/Ann_state.xml"};
  for (const char* name : names) std::filesystem::create_symlink(victim, Saved(name));
  EXPECT_EQ(RunGame(), 0);
  EXPECT_EQ(ReadFile(victim), "[SYSTEM]\r\nkept=1\r\n");
  // What the game saves took the links' places.
  for (const char* name : {"Log.html", "app.ini", "data/users.xml", "data/Ann_state.xml"}) {
    SCOPED_TRACE(name);
    EXPECT_TRUE(std::filesystem::is_regular_file(std::filesystem::symlink_status(Saved(name))));
  }
  EXPECT_NE(ReadFile(Saved("Log.html")).find("Lua: exit"), std::string::npos);
}

// While another copy of the game holds the save folder, or its lock cannot
// be taken at all (a link or a folder stands at its name), the folder is not
// this copy's: it saves nothing and removes nothing, so that no other copy's
// saves are ever lost to it, and the player is told why.
TEST_F(GameRunTest, ACopyThatDoesNotHoldTheSaveFolderSavesNothing) {
  struct Case {
    const char* what;
    std::function<void(const std::string& lock)> takeLock;
    std::string logged;
    std::string told;  // the start of the box's text
  };
  const std::string victim = dir_ / "victim.txt";
  int held = -1;
  const Case cases[] = {
      {"another copy holds it",
       [&held](const std::string& lock) { ASSERT_EQ(platform::LockFile(lock, held), platform::FileLock::kTaken); },
       "is in use by another copy of the game", "Another copy of the game is using the saved games."},
      {"a link at the lock's name",
       [&victim](const std::string& lock) {
         WriteFile(victim, "kept");
         std::filesystem::create_symlink(victim, lock);
       },
       "cannot be taken", "The saved games cannot be locked for this copy of the game"},
      {"a folder at the lock's name", [](const std::string& lock) { std::filesystem::create_directory(lock); },
       "cannot be taken", "The saved games cannot be locked for this copy of the game"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    StartAfresh();
    // The scripts stay loaded from one run to the next in this process: the
    // second run is the one that finds Ann.
    WriteFile(dir_ / "data/Lua/GameInit.lua",
              "function PreloadSounds() end\n"
              "function StartApplication()\n"
              "  if GM:GetPlayer('Ann') then\n"
              "    GM:AddPlayer('Bob')\n"
              "    GM:GetPlayer('Ann').m_gameState:AddState('lost', '1')\n"
              "    GM:DeletePlayer('Ann')\n"
              "  else\n"
              "    GM:AddPlayer('Ann')\n"
              "    GM:GetPlayer('Ann').m_gameState:AddState('kept', '1')\n"
              "  end\n"
              "  GTimerDoString('APP:Exit()', 0)\n"
              "end\n");
    ASSERT_EQ(RunGame(), 0);
    const std::string list = ReadFile(Saved("data/users.xml"));
    const std::string ann = ReadFile(Saved("data/Ann_state.xml"));
    ASSERT_NE(ann.find("kept"), std::string::npos);
    // A save of a copy that is gone, which only the folder's holder removes.
    const pid_t gone = fork();
    if (gone == 0) _exit(0);
    ASSERT_EQ(waitpid(gone, nullptr, 0), gone);
    const std::string leftOver = Saved("data/.users.xml.tmp" + std::to_string(gone) + ".0");
    WriteFile(leftOver, "<Players>");
    // The lock file the first run left gives way to the case's.
    std::filesystem::remove(Saved("save.lock"));
    ASSERT_NO_FATAL_FAILURE(c.takeLock(Saved("save.lock")));

    std::vector<std::string> boxes;
    platform::SetMessageBoxShower([&boxes](const std::string&, const std::string& text) { boxes.push_back(text); });
    EXPECT_EQ(RunGame(), 0);
    platform::SetMessageBoxShower(nullptr);
    platform::UnlockFile(held);
    held = -1;
    EXPECT_EQ(ReadFile(Saved("data/users.xml")), list);
    EXPECT_EQ(ReadFile(Saved("data/Ann_state.xml")), ann);
    EXPECT_FALSE(std::filesystem::exists(Saved("data/Bob_state.xml")));
    EXPECT_TRUE(std::filesystem::exists(leftOver));
    EXPECT_NE(ReadFile(Saved("Log.html")).find(c.logged), std::string::npos);
    // Other boxes (no sound card here) may come before it; of saving, it
    // is the only one.
    std::vector<std::string> ofSaving;
    for (const std::string& box : boxes)
      if (box.find("progress") != std::string::npos) ofSaving.push_back(box);
    ASSERT_EQ(ofSaving.size(), 1u) << ::testing::PrintToString(boxes);
    EXPECT_EQ(ofSaving[0].rfind(c.told, 0), 0u) << ofSaving[0];
    if (std::filesystem::exists(victim)) {
      EXPECT_EQ(ReadFile(victim), "kept");
    }
  }
}

// A save killed mid-write leaves its temporary file beside the file it was
// replacing; the next start that holds the save folder removes those of
// writers that are gone, in the save folder and beside the profiles.
TEST_F(GameRunTest, AStartRemovesTheTemporaryFilesOfKilledSaves) {
  const pid_t gone = fork();
  if (gone == 0) _exit(0);
  ASSERT_EQ(waitpid(gone, nullptr, 0), gone);
  std::filesystem::create_directories(Saved("data"));
  const std::string id = std::to_string(gone);
  const std::string leftOvers[] = {Saved(".Log.html.tmp" + id + ".0"), Saved("data/.users.xml.tmp" + id + ".3"),
                                   Saved("data/.Ann_state.xml.tmp" + id + ".2")};
  for (const std::string& path : leftOvers) WriteFile(path, "<Players>");
  // A copy that finds the folder in use leaves them to the copy that holds it.
  int held = -1;
  ASSERT_EQ(platform::LockFile(Saved("save.lock"), held), platform::FileLock::kTaken);
  EXPECT_EQ(RunGame(), 0);
  platform::UnlockFile(held);
  for (const std::string& path : leftOvers) EXPECT_TRUE(std::filesystem::exists(path)) << path;

  EXPECT_EQ(RunGame(), 0);
  for (const std::string& path : leftOvers) EXPECT_FALSE(std::filesystem::exists(path)) << path;
  EXPECT_TRUE(std::filesystem::exists(Saved("data/Ann_state.xml")));
}

// A program stands in for the box's own, shown at start-up (no sound card):
// it asks the game to end, as a logout does, and waits with a process it
// started (a box may be shown by one) until it is ended. Both end, and the
// game ends with the profile saved.
TEST_F(GameRunTest, SigtermWhileAMessageBoxIsUpEndsTheGameWithTheProfileSaved) {
  WriteFile(dir_ / "data/Lua/GameInit.lua",
            "function PreloadSounds() end\n"
            "function StartApplication()\n"
            "  GM:AddPlayer('Ann')\n"
            "  GM:SetCurrPlayer('Ann')\n"
            "  GM:GetCurrPlayer().m_gameState:AddState('level', '2')\n"
            "end\n");
  const std::string box = dir_ / "box.sh";
  WriteFile(box,
            "#!/bin/sh\n"
            "cd \"${0%/*}\"\n"
            "echo \"$2\" >> shown\n"
            "sleep 1000 & echo $! > box-child\n"
            "echo $$ > box\n"
            "kill -TERM $PPID\n"
            "wait\n");
  ASSERT_EQ(chmod(box.c_str(), 0755), 0);
  platform::SetMessageBoxProgram(box);
  // The scripts never exit: the signal alone ends the run.
  const int result = RunGame([](GameApp& app) { app.SetAudioDeviceOpener([](const std::string&) { return nullptr; }); });
  platform::SetMessageBoxProgram("");
  EXPECT_EQ(result, 0);
  // One box: those that would follow find the request and are not shown.
  const std::string shown = ReadFile(dir_ / "shown");
  EXPECT_EQ(std::count(shown.begin(), shown.end(), '\n'), 1) << shown;
  EXPECT_FALSE(platform::TerminationRequested());
  for (const char* name : {"box", "box-child"}) {
    SCOPED_TRACE(name);
    const std::string pid = ReadFile(dir_ / name);
    ASSERT_FALSE(pid.empty());
    platformtest::WaitUntilProcessEnded(static_cast<pid_t>(std::stol(pid)));
  }
  const std::string ann = ReadFile(Saved("data/Ann_state.xml"));
  EXPECT_NE(ann.find("<State Name=\"level\" Value=\"2\"/>"), std::string::npos) << ann;
  EXPECT_NE(ReadFile(Saved("data/users.xml")).find("CurrentPlayer=\"Ann\""), std::string::npos);
}

// A desktop ends the game with a signal: a logout (SIGTERM), Ctrl+C in its
// terminal (SIGINT), a closed terminal or an ended session (SIGHUP). Each
// ends it as its window's close button does, whether it comes while the
// scripts start the game or while frames run, in front or in the
// background (another window active) while the game stops when inactive,
// as it does while a movie plays; and the progress made is saved.
// The scripts raise it through the desktop opener, which the test replaces.
TEST_F(GameRunTest, EndingSignalsEndTheGameWithTheProgressSaved) {
  struct Case {
    int signal;
    const char* raiseIt;  // Lua run at the end of StartApplication
    bool inBackground = false;
  };
  const char* const atStart = "  APP:OpenUrlFromFile('raise.txt')\n";
  const char* const whileRunning = "  GTimerDoString(\"APP:OpenUrlFromFile('raise.txt')\", 0)\n";
  const Case cases[] = {{SIGHUP, atStart},
                        {SIGHUP, whileRunning},
                        {SIGTERM, whileRunning},
                        {SIGINT, whileRunning},
                        {SIGTERM, whileRunning, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(strsignal(c.signal)) + (c.raiseIt == atStart ? " at start" : " while running") +
                 (c.inBackground ? " in the background" : ""));
    StartAfresh();
    WriteFile(dir_ / "raise.txt", "https://example.invalid/\n");
    // The scripts never exit: the signal alone ends the run.
    WriteFile(dir_ / "data/Lua/GameInit.lua", std::string("function PreloadSounds() end\n"
                                                          "function StartApplication()\n"
                                                          "  GM:AddPlayer('Ann')\n"
                                                          "  GM:GetPlayer('Ann').m_gameState:AddState('level', '2')\n") +
                                                  c.raiseIt + "end\n");
    int raised = 0;
    const int result = RunGameApart(
        [&](GameApp& app) {
          app.SetUrlOpener([&](const std::string&) {
            ++raised;
            if (c.inBackground) {
              // As while a movie plays: the game stops while inactive.
              app.GetKite()->System_SetStateBool(RunWhenInactive, false);
              static_cast<Kite_Impl*>(app.GetKite())->GetWindow().Post(platform::ActivateMessage(false));
            }
            return std::raise(c.signal) == 0;
          });
        },
        // Raised once, and the request taken.
        [&] { return raised == 1 && !platform::TerminationRequested(); });
    EXPECT_EQ(result, 0);
    const std::string ann = ReadFile(Saved("data/Ann_state.xml"));
    EXPECT_NE(ann.find("<State Name=\"level\" Value=\"2\"/>"), std::string::npos) << ann;
    EXPECT_NE(ReadFile(Saved("data/users.xml")).find("Name=\"Ann\""), std::string::npos);
  }
}

// A FIFO planted where the game reads and writes its files would hold the
// start in open() for a writer that never comes. The game takes it for a
// missing file instead, names it once in the log and runs to its end.
TEST_F(GameRunTest, AFifoAtAFileTheGameReadsIsTakenForAMissingFile) {
  struct Case {
    const char* name;
    bool afterAFirstRun;  // the file is a FIFO on the next start
  };
  const Case cases[] = {
      {"data/users.xml", false}, {"data/Ann_state.xml", true}, {"Log.html", false}, {"app.ini", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StartAfresh();
    WriteFile(dir_ / "data/Lua/GameInit.lua",
              "function PreloadSounds() end\n"
              "function StartApplication()\n"
              "  if not GM:GetPlayer('Ann') then GM:AddPlayer('Ann') end\n"
              "  GTimerDoString('APP:Exit()', 0)\n"
              "end\n");
    std::filesystem::create_directories(Saved("data"));
    if (c.afterAFirstRun) {
      ASSERT_EQ(RunGameApart(), 0);
      ASSERT_TRUE(std::filesystem::remove(Saved(c.name)));
    }
    ASSERT_EQ(mkfifo(Saved(c.name).c_str(), 0600), 0);
    EXPECT_EQ(RunGameApart(), 0);
    const std::string log = ReadFile(Saved("Log.html"));
    const std::string row = "Not a regular file, taken as missing: " + Saved(c.name);
    const std::size_t told = log.find(row);
    EXPECT_NE(told, std::string::npos) << log;
    EXPECT_EQ(log.find(row, told + 1), std::string::npos) << "told once";
  }
}

TEST_F(GameRunTest, AnEngineThatCannotStartRunsNothingAndFails) {
  // A resource pack that cannot be attached stops the engine's start.
  const int result = RunGame([](GameApp& app) { app.SetResourcePack("no-such-pack.pak"); });
  EXPECT_EQ(result, 1);
  EXPECT_EQ(ReadFile(Saved("Log.html")).find("Lua: "), std::string::npos);
  EXPECT_EQ(CSingleton<CGameManager>::PeekInstance(), nullptr);
}

// A start that cannot reach the first screen says what failed and where, in
// one message box (seen here through the platform's stand-in for the box) and the same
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
    platform::SetMessageBoxShower(
        [&boxes](const std::string& caption, const std::string& text) { boxes.push_back(caption + "|" + text); });
    testing::internal::CaptureStderr();
    const int result = RunGame();
    const std::string errors = testing::internal::GetCapturedStderr();
    platform::SetMessageBoxShower(nullptr);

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
    // Not a frame was run: the scripts' timers never fired. Nor was anything
    // asked of the scripts that failed: only the failure is logged.
    const std::string log = ReadFile(Saved("Log.html"));
    EXPECT_EQ(log.find("Lua: exit"), std::string::npos);
    EXPECT_EQ(log.find("attempt to call a nil value"), std::string::npos);
  }
}

}  // namespace
}  // namespace gametest
