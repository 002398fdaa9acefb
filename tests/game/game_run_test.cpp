// What the entry function does, run in this process: a headless start in a
// fresh current folder and data folder, through the real frame loop, until
// the scripts end it.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "Base/GameManager/game_manager.h"
#include "framework/log.h"
#include "engine/kite_impl.h"
#include "game_app.h"
#include "platform/audio_mixer.h"
#include "platform/system.h"
#include "platform/termination.h"
#include "tests/framework/temp_folder.h"
#include "tests/platform/process_ended.h"

namespace gametest {
namespace {

using frameworktest::ReadFile;
using frameworktest::WriteFile;

// A pipe that a game's process writes a byte to whenever its scripts open a
// web address: the test waits on it to act while the game runs.
class Beacon {
 public:
  Beacon() { EXPECT_EQ(pipe(ends_), 0); }
  ~Beacon() {
    for (const int end : ends_)
      if (end >= 0) close(end);
  }
  Beacon(const Beacon&) = delete;
  Beacon& operator=(const Beacon&) = delete;

  // In the game's process, before its start: first runs, then the byte goes.
  void Install(GameApp& app, const std::function<void()>& first = nullptr) {
    app.SetUrlOpener([this, first](const std::string&) {
      if (first) first();
      return write(ends_[1], "x", 1) == 1;
    });
  }

  // In the test, once the game's process started: blocks until the byte
  // comes; false when the game ended without one, or did not send it within
  // the longest wait.
  bool Wait() {
    if (ends_[1] >= 0) close(ends_[1]);
    ends_[1] = -1;
    if (platformtest::PollUntil(ends_[0], std::chrono::steady_clock::now() + platformtest::kLongestWait) == 0) {
      ADD_FAILURE() << "the game did not tell the test it was ready";
      return false;
    }
    char byte = 0;
    ssize_t got = 0;
    while ((got = read(ends_[0], &byte, 1)) < 0 && errno == EINTR) {
    }
    return got == 1;
  }

 private:
  int ends_[2] = {-1, -1};
};

// A sound card that plays to nowhere and opens each sound as the real one
// does (a headless run has none).
class SilentSoundCard final : public platform::AudioDevice {
 public:
  std::shared_ptr<platform::AudioStream> OpenSound(const std::string& file, bool streaming) override {
    return mixer_->AddStream(platform::OpenSoundSource(platform::ResolvePath(file), streaming));
  }
  void SetPaused(bool paused) override { mixer_->SetPaused(paused); }

 private:
  std::shared_ptr<platform::Mixer> mixer_ = std::make_shared<platform::Mixer>(44100);
};

// What a writer puts in the FIFO, once it has opened it and closed it again;
// empty when none came within the longest wait.
std::string ReadFifo(const std::string& path) {
  const int fifo = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fifo < 0) return std::string();
  std::string text;
  const auto deadline = std::chrono::steady_clock::now() + platformtest::kLongestWait;
  for (;;) {
    if (platformtest::PollUntil(fifo, deadline) <= 0) {
      ADD_FAILURE() << "nothing came through " << path << " in time";
      break;
    }
    char buffer[256];
    const ssize_t got = read(fifo, buffer, sizeof buffer);
    if (got < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (got <= 0) break;  // the writer closed it
    text.append(buffer, static_cast<std::size_t>(got));
  }
  close(fifo);
  return text;
}

// A game's stderr, which the test reads once it has signalled the game:
// what the game said there (handed on to the test's own stderr), and when
// the line that the bound fired came.
class GameStderr {
 public:
  GameStderr() { EXPECT_EQ(pipe2(ends_, O_CLOEXEC), 0); }
  ~GameStderr() {
    for (const int end : ends_)
      if (end >= 0) close(end);
  }
  GameStderr(const GameStderr&) = delete;
  GameStderr& operator=(const GameStderr&) = delete;

  // In the game's process, before the game (or the program) starts.
  void TakeOver() const { dup2(ends_[1], STDERR_FILENO); }

  // In the test: reads until the game, and what it started, have closed
  // it, then collects the game; its status. A game that has not ended
  // within the longest wait is killed, and the test fails naming it (see
  // platformtest::AwaitEnd).
  int StatusAtEnd(pid_t game) {
    if (ends_[1] >= 0) close(ends_[1]);
    ends_[1] = -1;
    const auto deadline = std::chrono::steady_clock::now() + platformtest::kLongestWait;
    bool closed = false;
    while (!closed && platformtest::PollUntil(ends_[0], deadline) > 0) {
      char buffer[4096];
      const ssize_t got = read(ends_[0], buffer, sizeof buffer);
      if (got < 0 && errno == EINTR) continue;
      closed = got <= 0;
      if (closed) break;
      said_.append(buffer, static_cast<std::size_t>(got));
      if (!BoundTold() && said_.find(platform::kBoundTold) != std::string::npos)
        boundToldAt_ = std::chrono::steady_clock::now();
    }
    std::fputs(said_.c_str(), stderr);
    if (!closed) {
      kill(game, SIGKILL);
      ADD_FAILURE() << "the game (process " << game << ") did not end within " << platformtest::kLongestWait.count()
                    << " ms: killed";
    }
    return platformtest::StatusAtEnd(game, "the game");
  }

  bool BoundTold() const { return boundToldAt_ != std::chrono::steady_clock::time_point(); }
  std::chrono::steady_clock::time_point BoundToldAt() const { return boundToldAt_; }

 private:
  int ends_[2] = {-1, -1};
  std::string said_;
  std::chrono::steady_clock::time_point boundToldAt_;
};

// When a file was last changed (a save renames its new file into place), on
// the steady clock, to a few milliseconds.
std::chrono::steady_clock::time_point ChangedAt(const std::string& path) {
  struct stat st;
  if (stat(path.c_str(), &st) != 0) return std::chrono::steady_clock::time_point();
  const auto ago = std::chrono::system_clock::now() - (std::chrono::system_clock::from_time_t(st.st_ctim.tv_sec) +
                                                       std::chrono::nanoseconds(st.st_ctim.tv_nsec));
  return std::chrono::steady_clock::now() - std::chrono::duration_cast<std::chrono::steady_clock::duration>(ago);
}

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
    platform::ResetTerminationForTests();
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

  // Each save file there is whole: whatever ended the game, none is torn.
  void ExpectSavesWhole() const {
    for (const char* name : {"data/Ann_state.xml", "data/users.xml"}) {
      const std::string saved = ReadFile(Saved(name));
      if (!saved.empty()) {
        EXPECT_TRUE(std::regex_search(saved, std::regex("</[A-Za-z]+>\\s*$"))) << name << ": " << saved;
      }
    }
  }

  // The progress the scripts made, Ann and her level, is saved.
  void ExpectProgressSaved() const {
    const std::string ann = ReadFile(Saved("data/Ann_state.xml"));
    const std::string users = ReadFile(Saved("data/users.xml"));
    EXPECT_NE(ann.find("<State Name=\"level\" Value=\"2\"/>"), std::string::npos) << ann;
    EXPECT_NE(users.find("Name=\"Ann\""), std::string::npos) << users;
  }

  // Scripts that never exit: they make progress (Ann's level), and in the
  // first frame open the web address the test's opener stands for, then run
  // then.
  void WriteScriptsThatOpenAnAddress(const std::string& then) {
    WriteFile(dir_ / "raise.txt", "https://example.invalid/\n");
    WriteFile(dir_ / "data/Lua/GameInit.lua", "function PreloadSounds() end\n"
                                              "function StartApplication()\n"
                                              "  GM:AddPlayer('Ann')\n"
                                              "  GM:GetPlayer('Ann').m_gameState:AddState('level', '2')\n"
                                              "  GTimerDoString([[APP:OpenUrlFromFile('raise.txt') " +
                                                  then + "]], 0)\nend\n");
  }

  // RunGame in a process of its own, as each start of the program is: what
  // one run leaves in this process's singletons never reaches the next.
  // The run's result, or -1 when the process did not end by itself.
  static int RunGameApart(const std::function<void(GameApp&)>& beforeStart = nullptr,
                          const std::function<bool()>& alsoHolds = nullptr) {
    return ResultOf(StartGameApart(beforeStart, alsoHolds));
  }

  // The same, started for the test to act on while it runs: the process's id.
  static pid_t StartGameApart(const std::function<void(GameApp&)>& beforeStart,
                              const std::function<bool()>& alsoHolds = nullptr) {
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child == 0) {
      const int result = RunGame(beforeStart);
      _exit(alsoHolds && !alsoHolds() ? 100 : result);
    }
    return child;
  }

  // Waits for the run to end: its result, or -1 when it did not end by
  // itself (see platformtest::AwaitEnd).
  static int ResultOf(pid_t game) {
    if (game < 0) return -1;
    const int status = platformtest::StatusAtEnd(game, "the game");
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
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
  // This process goes on after the game: the signal's bound would end it.
  platform::SetEndingTimesForTests(platform::kSignalsTogether, std::chrono::minutes(10));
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
    int alsoSent = 0;  // a signal sent with the first, as a service manager does
  };
  const char* const atStart = "  APP:OpenUrlFromFile('raise.txt')\n";
  const char* const whileRunning = "  GTimerDoString(\"APP:OpenUrlFromFile('raise.txt')\", 0)\n";
  const Case cases[] = {{SIGHUP, atStart},
                        {SIGHUP, whileRunning},
                        {SIGTERM, whileRunning},
                        {SIGINT, whileRunning},
                        {SIGTERM, whileRunning, true},
                        {SIGTERM, whileRunning, false, SIGHUP},
                        {SIGTERM, atStart, false, SIGTERM}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(strsignal(c.signal)) + (c.raiseIt == atStart ? " at start" : " while running") +
                 (c.inBackground ? " in the background" : "") +
                 (c.alsoSent ? std::string(" with ") + strsignal(c.alsoSent) : ""));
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
            return std::raise(c.signal) == 0 && (!c.alsoSent || std::raise(c.alsoSent) == 0);
          });
        },
        // Raised once, and the request taken.
        [&] { return raised == 1 && !platform::TerminationRequested(); });
    EXPECT_EQ(result, 0);
    ExpectProgressSaved();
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

// Whatever holds the game up when a desktop asks it to end with a signal,
// it ends. A script stuck in a loop is stopped with a script error, also
// one that catches errors and goes on, and the progress is saved. An exit
// save that fails (the save folder gone after the start) is told, and no
// box holds the end up.
TEST_F(GameRunTest, AnEndingSignalEndsTheGameWhateverHoldsItUp) {
  struct Case {
    const char* what;
    int signal;
    const char* thenRun;  // Lua run once the test was told, while it signals
    bool saveFails;
  };
  const char* const loop = "while true do end";
  const Case cases[] = {
      {"a script stuck in a loop", SIGTERM, loop, false},
      {"a script stuck in a loop", SIGINT, loop, false},
      {"a script stuck in a loop", SIGHUP, loop, false},
      {"a script that goes on after errors", SIGTERM, "while true do pcall(function() while true do end end) end",
       false},
      {"a failed exit save, with a box to show", SIGTERM, "", true},
  };
  // The box that tells of the failed save stays up until it is ended; others
  // (a screen too small for a window) are closed at once.
  const std::string box = dir_ / "box.sh";
  WriteFile(box, "#!/bin/sh\ncase \"$2\" in *progress*) exec sleep 1000 ;; esac\n");
  ASSERT_EQ(chmod(box.c_str(), 0755), 0);
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.what) + ", " + strsignal(c.signal));
    StartAfresh();
    WriteScriptsThatOpenAnAddress(c.thenRun);
    Beacon told;
    const pid_t game = StartGameApart([&](GameApp& app) {
      platform::SetMessageBoxProgram(box);
      app.SetAudioDeviceOpener([](const std::string&) { return std::make_shared<SilentSoundCard>(); });
      told.Install(app, [&] {
        if (!c.saveFails) return;
        std::filesystem::rename(Saved("data"), Saved("data-gone"));
        WriteFile(Saved("data"), "");
      });
    });
    ASSERT_TRUE(told.Wait());
    ASSERT_EQ(kill(game, c.signal), 0);
    EXPECT_EQ(ResultOf(game), 0);
    const std::string log = ReadFile(Saved("Log.html"));
    if (c.saveFails) {
      EXPECT_NE(log.find("The profile could not be saved to"), std::string::npos) << log;
      continue;
    }
    // Named where it was stopped, when that was in a script.
    EXPECT_TRUE(std::regex_search(log, std::regex("Lua error: [^<]*stopped: the game is asked to end"))) << log;
    const std::string ann = ReadFile(Saved("data/Ann_state.xml"));
    EXPECT_NE(ann.find("<State Name=\"level\" Value=\"2\"/>"), std::string::npos) << ann;
  }
}

// After the first ending signal the game is gone within the bound, whatever
// its scripts do. Where they let the frame return, it ends as on Exit, with
// the progress saved; where a script (one the stop cannot reach) or a long
// library call still holds it at the bound, it ends as the signal does by
// default, says so on stderr, and every file it saved is whole. The bound
// is the program's own also when it was started with SIGALRM blocked, or
// with every signal blocked, as a launcher may start it. The game tells the
// test through a FIFO when it is about to run the case, and the test
// signals it then.
TEST_F(GameRunTest, TheFirstEndingSignalEndsTheGameWithinTheBoundWhateverTheScriptsDo) {
  enum class End { kAsOnExit, kByTheBound, kByTheBoundAfterTheSave };
  enum class Blocked { kNothing, kSigalrm, kEverything };
  struct Case {
    const char* what;
    const char* before;  // Lua run before the test is told
    const char* then;    // Lua run once the test was told, while it signals
    const char* alsoDue;  // Lua due in the same frame, after the case
    bool program;       // run the program itself
    End end;
    bool atLoad = false;  // the case runs as the start-up script loads
    Blocked blockedAtStart = Blocked::kNothing;  // the program's, by its launcher
  };
  const char* const loopInAnErrorHandler = "xpcall(error, function() while true do end end)";
  const Case cases[] = {
      {"a loop in an error handler", "", loopInAnErrorHandler, "", false, End::kByTheBound},
      {"a second call that never returns in the frame", "", "while true do end", "while true do end", false,
       End::kAsOnExit},
      {"hooks switched off by the script's error handler", "",
       "while true do xpcall(function() while true do end end, function() debug.sethook() end) end", "", false,
       End::kAsOnExit},
      {"a loop in a coroutine made before the signal",
       "local loop = coroutine.wrap(function() coroutine.yield() while true do end end) loop()", "loop()", "", false,
       End::kAsOnExit},
      {"a long library call", "", "string.find(string.rep('a', 40), string.rep('a*', 40) .. 'b')", "", false,
       End::kByTheBound},
      {"a loop in a finaliser run at the close, after the save",
       "KEPT = newproxy(true) getmetatable(KEPT).__gc = function() while true do end end", "", "", true,
       End::kByTheBoundAfterTheSave},
      {"a loop in the start-up script as it loads", "", "while true do end", "", false, End::kAsOnExit, true},
      {"a loop in an error handler, the program started with SIGALRM blocked", "", loopInAnErrorHandler, "", true,
       End::kByTheBound, false, Blocked::kSigalrm},
      {"a loop in an error handler, the program started with every signal blocked", "", loopInAnErrorHandler, "",
       true, End::kByTheBound, false, Blocked::kEverything},
  };
  // What a busy machine may add to the bound before the test sees its line:
  // the game taking the signal late, the line's way through the pipe.
  constexpr std::chrono::milliseconds kLate{1000};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    StartAfresh();
    std::filesystem::remove(dir_ / "told");
    ASSERT_EQ(mkfifo((dir_ / "told").c_str(), 0600), 0);
    const std::string run = std::string(c.before) + " local told = io.open('told', 'w') told:write('x') told:close() " +
                            c.then;
    WriteFile(dir_ / "data/Lua/GameInit.lua",
              std::string("function PreloadSounds() end\n"
                          "function StartApplication()\n"
                          "  GM:AddPlayer('Ann')\n"
                          "  GM:SetCurrPlayer('Ann')\n"
                          "  GM:GetPlayer('Ann').m_gameState:AddState('level', '2')\n"
                          "  GTimerDoString([[") +
                  (c.atLoad ? "" : run) + "]], 0)\n  GTimerDoString([[" + c.alsoDue + "]], 0)\nend\n" +
                  (c.atLoad ? run : "") + "\n");
    GameStderr said;
    pid_t game = -1;
    if (c.program) {
      std::fflush(nullptr);
      game = fork();
      if (game == 0) {
        said.TakeOver();
        sigset_t blocked;
        sigemptyset(&blocked);
        if (c.blockedAtStart == Blocked::kEverything) sigfillset(&blocked);
        if (c.blockedAtStart == Blocked::kSigalrm) sigaddset(&blocked, SIGALRM);
        pthread_sigmask(SIG_BLOCK, &blocked, nullptr);
        execl(QB_PROGRAM_PATH, QB_PROGRAM_PATH, static_cast<char*>(nullptr));
        _exit(127);
      }
    } else {
      game = StartGameApart([&said](GameApp& app) {
        said.TakeOver();
        app.SetAudioDeviceOpener([](const std::string&) { return std::make_shared<SilentSoundCard>(); });
      });
    }
    // A game that does not tell goes, and the case with it.
    if (ReadFifo(dir_ / "told") != "x") {
      kill(game, SIGKILL);
      platformtest::StatusAtEnd(game, "the game");
      ADD_FAILURE() << "the game did not tell the test that it was about to run the case: killed";
      continue;
    }
    const auto signalled = std::chrono::steady_clock::now();
    EXPECT_EQ(kill(game, SIGTERM), 0) << std::strerror(errno);
    const int status = said.StatusAtEnd(game);
    const auto msSince = [signalled](std::chrono::steady_clock::time_point then) {
      return std::chrono::duration_cast<std::chrono::milliseconds>(then - signalled);
    };
    std::printf("[ ended in %lld ms%s ] %s\n", static_cast<long long>(msSince(std::chrono::steady_clock::now()).count()),
                said.BoundTold()
                    ? (", the bound told at " + std::to_string(msSince(said.BoundToldAt()).count()) + " ms").c_str()
                    : "",
                c.what);
    if (c.end == End::kAsOnExit) {
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
      // And so before the bound, which would have said so.
      EXPECT_FALSE(said.BoundTold());
    } else {
      EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << status;
      // Timed by the game's own line, not by its end: a process killed on a
      // busy machine may take its time to go. Never before the bound, which
      // counts from the game taking the signal, after the test sent it; and
      // at most the bound after the later of that and the exit save's last
      // file (a save that moves puts the bound off), give or take kLate.
      EXPECT_TRUE(said.BoundTold());
      const auto lastSaved = std::max(ChangedAt(Saved("data/users.xml")), ChangedAt(Saved("data/Ann_state.xml")));
      EXPECT_GE(msSince(said.BoundToldAt()), platform::kEndBound);
      EXPECT_LT(said.BoundToldAt() - std::max(signalled, lastSaved), platform::kEndBound + kLate);
    }
    // What was saved is whole; the exit save, where it ran, saved the progress.
    ExpectSavesWhole();
    if (c.end != End::kByTheBound) ExpectProgressSaved();
  }
}

// Syncs on a disk slower than a quarter of the bound, and on one that does
// not answer (for far longer than the bound).
int SlowSync(int fd) {
  platformtest::SleepThrough(platform::kEndBound / 4 + std::chrono::milliseconds(200));
  return fsync(fd);
}

int StuckSync(int fd) {
  platformtest::SleepThrough(platformtest::kLongestWait);
  return fsync(fd);
}

// After one ending signal, the bound ends what is stuck and nothing else. A
// save on a slow disk, every sync longer than a quarter of the bound, moves,
// and runs to its end: the game ends as on Exit, with the progress saved,
// later than the bound alone would have let it. A SIGALRM that another
// process sends after the signal ends nothing either. A sync that does not
// return, or a script that saves again and again from a loop that nothing
// stops, is ended by the bound, which says so, every file whole.
TEST_F(GameRunTest, AfterTheSignalTheBoundEndsOnlyWhatIsStuck) {
  struct Case {
    const char* what;
    platform::FileSync sync;  // from the signal on
    bool alarmAfter;          // a SIGALRM from another process after the signal
    const char* then;         // Lua run after the signal
    bool endsAsOnExit;
  };
  const Case cases[] = {
      {"every sync slower than a quarter of the bound", &SlowSync, false, "", true},
      {"a SIGALRM from another process after the signal", nullptr, true, "", true},
      {"a sync that does not return", &StuckSync, false, "", false},
      {"a script that saves again and again from a loop nothing stops", nullptr, false,
       "xpcall(error, function() while true do APP:Exit() end end)", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    StartAfresh();
    WriteScriptsThatOpenAnAddress(c.then);
    GameStderr said;
    Beacon told;
    const pid_t game = StartGameApart([&](GameApp& app) {
      said.TakeOver();
      told.Install(app, [&c] {
        platform::SetFileSyncForTests(c.sync);
        std::raise(SIGTERM);
        if (c.alarmAfter && !platformtest::SendFromAnotherProcess(SIGALRM)) _exit(4);
      });
    });
    // A game that does not tell has ended already, or is ended below, and is
    // judged all the same.
    EXPECT_TRUE(told.Wait()) << "the game did not tell the test that it took the signal";
    const auto signalled = std::chrono::steady_clock::now();
    const int status = said.StatusAtEnd(game);
    const auto took =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - signalled);
    std::printf("[ ended in %lld ms ] %s\n", static_cast<long long>(took.count()), c.what);
    if (c.endsAsOnExit) {
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
      EXPECT_FALSE(said.BoundTold());
      ExpectProgressSaved();
      // The case is what it says: the save outlived the bound it had at
      // the signal.
      if (c.sync) {
        EXPECT_GT(took, platform::kEndBound);
      }
      continue;
    }
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << status;
    EXPECT_TRUE(said.BoundTold());
    ExpectSavesWhole();
  }
}

// A script call that ends in ordinary time is never cut by an ending signal:
// a change made in two steps is saved whole, whether the signal comes
// between the steps or at any moment of a game that makes the change frame
// after frame.
TEST_F(GameRunTest, AnEndingSignalNeverLeavesAScriptsChangeHalfMade) {
  const auto scripts = [](const std::string& start) {
    return "function Move(raise)\n"
           "  local state = GM:GetPlayer('Ann').m_gameState\n"
           "  state:SetState('a', tostring(tonumber(state:GetState('a'):Get(0)) - 1))\n"
           "  if raise then APP:OpenUrlFromFile('raise.txt') end\n"
           "  for i = 1, 1000000 do end\n"
           "  state:SetState('b', tostring(tonumber(state:GetState('b'):Get(0)) + 1))\n"
           "end\n"
           "function MoveEachFrame() Move(false) GTimerDoString('MoveEachFrame()', 0) end\n"
           "function PreloadSounds() end\n"
           "function StartApplication()\n"
           "  GM:AddPlayer('Ann')\n"
           "  GM:SetCurrPlayer('Ann')\n"
           "  local state = GM:GetPlayer('Ann').m_gameState\n"
           "  state:AddState('a', '1000')\n"
           "  state:AddState('b', '0')\n"
           "  GTimerDoString([[" +
           start + "]], 0)\nend\n";
  };
  const auto savedValue = [this](const char* name) {
    const std::string ann = ReadFile(Saved("data/Ann_state.xml"));
    std::smatch value;
    const std::regex state(std::string("<State Name=\"") + name + "\" Value=\"(-?[0-9]+)\"/>");
    return std::regex_search(ann, value, state) ? std::stoi(value[1]) : -1;
  };
  // The signal raised between the two steps.
  WriteFile(dir_ / "raise.txt", "https://example.invalid/\n");
  WriteFile(dir_ / "data/Lua/GameInit.lua", scripts("Move(true)"));
  EXPECT_EQ(RunGameApart([](GameApp& app) {
              app.SetUrlOpener([](const std::string&) { return std::raise(SIGTERM) == 0; });
            }),
            0);
  EXPECT_EQ(savedValue("a"), 999);
  EXPECT_EQ(savedValue("b"), 1);
  // Sent by the system at moments the test picks at random, from the first
  // move on.
  std::mt19937 random(std::random_device{}());
  for (int run = 0; run < 10; ++run) {
    const long after = std::uniform_int_distribution<long>(0, 20000000)(random);
    SCOPED_TRACE("signalled " + std::to_string(after) + " ns after the first move");
    StartAfresh();
    WriteFile(dir_ / "raise.txt", "https://example.invalid/\n");
    WriteFile(dir_ / "data/Lua/GameInit.lua", scripts("APP:OpenUrlFromFile('raise.txt') MoveEachFrame()"));
    EXPECT_EQ(RunGameApart([after](GameApp& app) {
                app.SetUrlOpener([after](const std::string&) {
                  sigevent event{};
                  event.sigev_notify = SIGEV_SIGNAL;
                  event.sigev_signo = SIGTERM;
                  timer_t timer;
                  itimerspec when{};
                  when.it_value.tv_nsec = after + 1;
                  return timer_create(CLOCK_MONOTONIC, &event, &timer) == 0 &&
                         timer_settime(timer, 0, &when, nullptr) == 0;
                });
              }),
              0);
    EXPECT_EQ(savedValue("a") + savedValue("b"), 1000) << savedValue("a") << " and " << savedValue("b");
  }
}

// However many script calls that never return a frame makes once the game
// is asked to end (timer actions, delayed calls), they share one grace: the
// frame returns, and the game ends as on Exit with the progress saved, well
// before the bound would end it unsaved.
TEST_F(GameRunTest, ManyCallsThatNeverReturnInOneFrameShareOneGraceAndTheGameEndsSaved) {
  WriteFile(dir_ / "raise.txt", "https://example.invalid/\n");
  WriteFile(dir_ / "data/Lua/GameInit.lua",
            "function PreloadSounds() end\n"
            "function RunOn() while true do end end\n"
            "function StartApplication()\n"
            "  GM:AddPlayer('Ann')\n"
            "  GM:SetCurrPlayer('Ann')\n"
            "  GM:GetPlayer('Ann').m_gameState:AddState('level', '2')\n"
            "  GTimerDoString(\"APP:OpenUrlFromFile('raise.txt') RunOn()\", 0)\n"
            "  for i = 1, 12 do GTimerDoString('RunOn()', 0) Timer('RunOn', 0, nil) end\n"
            "end\n");
  const auto started = std::chrono::steady_clock::now();
  const int result = RunGameApart([](GameApp& app) {
    app.SetUrlOpener([](const std::string&) { return std::raise(SIGTERM) == 0; });
  });
  const auto took =
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started);
  std::printf("[ ended in %lld ms ] 25 calls that never return\n", static_cast<long long>(took.count()));
  EXPECT_EQ(result, 0);
  const std::string ann = ReadFile(Saved("data/Ann_state.xml"));
  EXPECT_NE(ann.find("<State Name=\"level\" Value=\"2\"/>"), std::string::npos) << ann;
  EXPECT_NE(ReadFile(Saved("data/users.xml")).find("CurrentPlayer=\"Ann\""), std::string::npos);
}

// Only the host's own stop of a start-up script passes while the game is
// asked to end (the start goes on to the first frame, which saves and ends):
// any other error of the start-up script or a start-up function fails the
// start as it does without a request, a script that raises the stop's text
// itself included.
TEST_F(GameRunTest, AStartUpScriptErrorFailsTheStartWhileARequestWaits) {
  struct Case {
    const char* what;
    const char* atLoad;            // the start-up script's last lines
    const char* startApplication;  // its body
  };
  const Case cases[] = {
      {"a syntax error", "x = = 1\n", ""},
      {"a run-time error", "local t = nil\nreturn t.field\n", ""},
      {"the stop's text raised by the script", "error('stopped: the game is asked to end')\n", ""},
      {"an error in a start-up function", "", "error('no start')"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    StartAfresh();
    WriteFile(dir_ / "data/Lua/GameInit.lua", std::string("function PreloadSounds() end\n"
                                                          "function StartApplication() ") +
                                                  c.startApplication + " end\n" + c.atLoad);
    const int result = RunGameApart([](GameApp&) {
      platform::InstallTerminationHandlers();
      std::raise(SIGTERM);
    });
    EXPECT_EQ(result, 1);
    const std::string log = ReadFile(Saved("Log.html"));
    EXPECT_NE(log.find("Start-up failed: Script error: "), std::string::npos) << log;
  }
}

// Started with an ending signal ignored, under nohup (SIGHUP) or as a job in
// the background (SIGINT), the game keeps ignoring it and plays on until
// its scripts exit, frames later. Started with it blocked (by a launcher's
// thread), the game still hears it, and ends at once with the progress
// saved. Each run is a new run of this test program in which nothing came
// before the game: a game run earlier in the same process would have
// handled the signals already.
TEST_F(GameRunTest, AnEndingSignalIgnoredAtTheStartStaysIgnoredAndOneBlockedIsHeard) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  struct Case {
    int signal;
    bool blocked;  // else ignored
  };
  for (const Case& c : {Case{SIGHUP, false}, Case{SIGINT, false}, Case{SIGTERM, true}, Case{SIGHUP, true}}) {
    SCOPED_TRACE(std::string(strsignal(c.signal)) + (c.blocked ? " blocked" : " ignored"));
    StartAfresh();
    WriteFile(dir_ / "raise.txt", "https://example.invalid/\n");
    WriteFile(dir_ / "data/Lua/GameInit.lua",
              "function PreloadSounds() end\n"
              "function ExitFramesLater(frames)\n"
              "  if frames > 0 then return GTimerDoString('ExitFramesLater(' .. (frames - 1) .. ')', 0) end\n"
              "  GM:GetPlayer('Ann').m_gameState:AddState('after', '1')\n"
              "  APP:Exit()\n"
              "end\n"
              "function StartApplication()\n"
              "  GM:AddPlayer('Ann')\n"
              "  GM:GetPlayer('Ann').m_gameState:AddState('level', '2')\n"
              "  GTimerDoString(\"APP:OpenUrlFromFile('raise.txt') ExitFramesLater(10)\", 0)\n"
              "end\n");
    sigset_t only, inheritedMask;
    sigemptyset(&only);
    sigaddset(&only, c.signal);
    const auto inherited = c.blocked ? std::signal(c.signal, SIG_DFL) : std::signal(c.signal, SIG_IGN);
    if (c.blocked) pthread_sigmask(SIG_BLOCK, &only, &inheritedMask);
    const auto play = [&] {
      const int result = RunGame([&c](GameApp& app) {
        app.SetUrlOpener([&c](const std::string&) { return std::raise(c.signal) == 0; });
      });
      const std::string ann = ReadFile(Saved("data/Ann_state.xml"));
      const bool after = ann.find("<State Name=\"after\" Value=\"1\"/>") != std::string::npos;
      const bool saved = ann.find("<State Name=\"level\" Value=\"2\"/>") != std::string::npos;
      if (result == 0 && saved && after != c.blocked) _exit(0);
      std::fprintf(stderr, "the game ended with %d %s its scripts exited; Ann's state: %s\n", result,
                   after ? "after" : "before", ann.c_str());
      _exit(1);
    };
    EXPECT_EXIT(play(), ::testing::ExitedWithCode(0), "");
    if (c.blocked) pthread_sigmask(SIG_SETMASK, &inheritedMask, nullptr);
    std::signal(c.signal, inherited);
  }
}

// The box's own program shows a box at start-up (no sound card) through
// SDL, which shows it in a process of its own; a dialog program stands in
// for that one here. When the game dies without being asked (killed, as the
// system's memory killer does), the box's program and its window go too;
// when the box's program alone is killed, its window goes, and the game
// plays on and ends when asked, with the progress saved.
TEST_F(GameRunTest, AMessageBoxGoesWithTheGameThatShowedIt) {
  for (const bool gameKilled : {true, false}) {
    SCOPED_TRACE(gameKilled ? "the game killed" : "the box's program killed");
    StartAfresh();
    // The dialog tells the ids of the box's program and its own through the
    // FIFO "up"; the first stays up, any later one is closed at once.
    std::filesystem::create_directories(dir_ / "bin");
    const std::string dialog = dir_ / "bin/zenity";
    WriteFile(dialog,
              "#!/bin/sh\n"
              "mkdir shown 2>/dev/null || exit 0\n"
              "echo \"$PPID $$\" > up\n"
              "exec sleep 1000\n");
    ASSERT_EQ(chmod(dialog.c_str(), 0755), 0);
    std::filesystem::remove_all(dir_ / "shown");
    std::filesystem::remove(dir_ / "up");
    ASSERT_EQ(mkfifo((dir_ / "up").c_str(), 0600), 0);
    WriteFile(dir_ / "raise.txt", "https://example.invalid/\n");
    WriteFile(dir_ / "data/Lua/GameInit.lua",
              "function PreloadSounds() end\n"
              "function StartApplication()\n"
              "  GM:AddPlayer('Ann')\n"
              "  GM:GetPlayer('Ann').m_gameState:AddState('level', '2')\n"
              "  APP:OpenUrlFromFile('raise.txt')\n"
              "end\n");
    const char* const inherited = std::getenv("PATH");
    const std::string path = dir_ / "bin:" + (inherited ? inherited : "/usr/bin:/bin");
    Beacon started;
    const pid_t game = StartGameApart([&](GameApp& app) {
      setenv("PATH", path.c_str(), 1);
      unsetenv("DISPLAY");
      unsetenv("WAYLAND_DISPLAY");
      platform::SetMessageBoxProgram(QB_MESSAGE_BOX_PROGRAM);
      app.SetAudioDeviceOpener([](const std::string&) { return nullptr; });
      started.Install(app);
    });
    pid_t boxId = 0, windowId = 0;
    std::istringstream(ReadFifo(dir_ / "up")) >> boxId >> windowId;
    if (boxId <= 0 || windowId <= 0) kill(game, SIGKILL);
    ASSERT_GT(boxId, 0);
    ASSERT_GT(windowId, 0);
    ASSERT_EQ(kill(gameKilled ? game : boxId, SIGKILL), 0);
    if (gameKilled) {
      EXPECT_EQ(ResultOf(game), -1);
    }
    platformtest::AwaitEnd(boxId, "the box's program");
    platformtest::AwaitEnd(windowId, "the box's window");
    if (gameKilled) continue;
    ASSERT_TRUE(started.Wait());
    ASSERT_EQ(kill(game, SIGTERM), 0);
    EXPECT_EQ(ResultOf(game), 0);
    const std::string ann = ReadFile(Saved("data/Ann_state.xml"));
    EXPECT_NE(ann.find("<State Name=\"level\" Value=\"2\"/>"), std::string::npos) << ann;
  }
}

// The files the game reads through libraries are opened as its own are: a
// FIFO at a sound (read by the sound decoder) is a missing sound, and one at
// the resource pack (read by the archive reader) a missing pack, which stops
// the start; each is named once in the log.
TEST_F(GameRunTest, AFifoAtASoundOrAPackIsTakenForAMissingFile) {
  struct Case {
    const char* name;
    bool isPack;
    int result;
  };
  const Case cases[] = {{"data/click.wav", false, 0}, {"pack.zip", true, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StartAfresh();
    WriteFile(dir_ / "data/Lua/GameInit.lua",
              "function PreloadSounds() LoadSound('click', 'data/click.wav') end\n"
              "function StartApplication()\n"
              "  GM:AddPlayer('Ann')\n"
              "  GTimerDoString('APP:Exit()', 0)\n"
              "end\n");
    ASSERT_EQ(mkfifo((dir_ / c.name).c_str(), 0600), 0);
    const int result = RunGameApart([&](GameApp& app) {
      if (c.isPack) app.SetResourcePack(dir_ / c.name);
      app.SetAudioDeviceOpener([](const std::string&) { return std::make_shared<SilentSoundCard>(); });
    });
    EXPECT_EQ(result, c.result);
    const std::string log = ReadFile(Saved("Log.html"));
    // The sound's path is the one the scripts give, from the current folder.
    const std::string row = "Not a regular file, taken as missing: " + (c.isPack ? dir_ / c.name : c.name);
    const std::size_t told = log.find(row);
    EXPECT_NE(told, std::string::npos) << log;
    EXPECT_EQ(log.find(row, told + 1), std::string::npos) << "told once";
  }
}

// A Ctrl+C (SIGINT) that comes while a script waits for a command it ran
// with os.execute is heard: once the command returns, the game ends as on
// Exit, with the progress saved. os.execute returns what Lua 5.1's does.
// The command tells the test through a FIFO when it runs.
TEST_F(GameRunTest, ASigintWhileAScriptWaitsForACommandEndsTheGameWithTheProgressSaved) {
  ASSERT_EQ(mkfifo((dir_ / "told").c_str(), 0600), 0);
  // The scripts never exit: the signal alone ends the run.
  WriteFile(dir_ / "data/Lua/GameInit.lua",
            "function PreloadSounds() end\n"
            "function StartApplication()\n"
            "  GM:AddPlayer('Ann')\n"
            "  GM:SetCurrPlayer('Ann')\n"
            "  local state = GM:GetPlayer('Ann').m_gameState\n"
            "  state:AddState('level', '2')\n"
            "  state:AddState('shell', tostring(os.execute()))\n"
            "  state:AddState('status', tostring(os.execute('exit 3')))\n"
            "  GTimerDoString([[os.execute('echo x > told; sleep 1')]], 0)\n"
            "end\n");
  const pid_t game = StartGameApart([](GameApp& app) {
    app.SetAudioDeviceOpener([](const std::string&) { return std::make_shared<SilentSoundCard>(); });
  });
  const std::string told = ReadFifo(dir_ / "told");
  if (told != "x\n") {
    kill(game, SIGKILL);
    ResultOf(game);
    FAIL() << "the game's command did not start; it told \"" << told << "\"";
  }
  const auto signalled = std::chrono::steady_clock::now();
  ASSERT_EQ(kill(game, SIGINT), 0);
  EXPECT_EQ(ResultOf(game), 0);
  const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - signalled);
  std::printf("[ ended in %lld ms ]\n", static_cast<long long>(took.count()));
  const std::string ann = ReadFile(Saved("data/Ann_state.xml"));
  for (const char* state : {"<State Name=\"level\" Value=\"2\"/>", "<State Name=\"shell\" Value=\"1\"/>",
                            "<State Name=\"status\" Value=\"768\"/>"}) {
    EXPECT_NE(ann.find(state), std::string::npos) << state << " in " << ann;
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
