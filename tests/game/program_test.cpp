// The program binary run in an environment of the test's making: started
// where no desktop can be reached, it says so and fails instead of running
// where nobody sees it.
#include <gtest/gtest.h>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

namespace {

struct ProgramRun {
  bool exited = false;  // ended by itself, not by a signal or by us
  int exitCode = -1;
  std::string errors;   // everything written to stderr
};

// A program that does not stop by itself is ended after this long, so a
// program that fails to refuse shows as a failed test, not a stuck one.
constexpr int kLongestRunMs = 60000;

// Runs the program with exactly the given environment plus the sanitizers'
// options (leaks inside system libraries set aside), and collects what it writes to stderr until it ends.
ProgramRun RunProgram(std::vector<std::string> environment, const std::string& folder = std::string()) {
  for (const char* name : {"PATH", "ASAN_OPTIONS", "UBSAN_OPTIONS"}) {
    if (const char* value = std::getenv(name)) environment.push_back(std::string(name) + "=" + value);
  }
  environment.push_back("LSAN_OPTIONS=print_suppressions=0:suppressions=" QB_LEAK_SUPPRESSIONS);
  std::vector<char*> envp;
  for (std::string& entry : environment) envp.push_back(entry.data());
  envp.push_back(nullptr);
  std::string program = QB_PROGRAM_PATH;
  char* argv[] = {program.data(), nullptr};

  ProgramRun run;
  int fds[2];
  if (pipe(fds) != 0) return run;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, fds[1], STDERR_FILENO);
  posix_spawn_file_actions_addclose(&actions, fds[0]);
  posix_spawn_file_actions_addclose(&actions, fds[1]);
  if (!folder.empty()) posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv, envp.data());
  posix_spawn_file_actions_destroy(&actions);
  close(fds[1]);
  if (spawned != 0) {
    close(fds[0]);
    return run;
  }
  // stderr reaches its end when the program does.
  pollfd reader{fds[0], POLLIN, 0};
  char buffer[512];
  bool ended = false;
  while (!ended && poll(&reader, 1, kLongestRunMs) > 0) {
    const ssize_t got = read(fds[0], buffer, sizeof buffer);
    if (got > 0) run.errors.append(buffer, static_cast<std::size_t>(got));
    ended = got <= 0;
  }
  close(fds[0]);
  if (!ended) kill(pid, SIGKILL);
  int status = 0;
  waitpid(pid, &status, 0);
  run.exited = ended && WIFEXITED(status);
  run.exitCode = run.exited ? WEXITSTATUS(status) : -1;
  return run;
}

class TempFolder {
 public:
  TempFolder() {
    char templ[] = "/tmp/qb_program_test_XXXXXX";
    if (mkdtemp(templ)) path_ = templ;
  }
  ~TempFolder() {
    if (!path_.empty()) rmdir(path_.c_str());
  }
  const std::string& Path() const { return path_; }

 private:
  std::string path_;
};

TEST(ProgramTest, RefusesToRunWhereNoDesktopCanBeReached) {
  // An empty runtime folder: no Wayland server answers there, and SDL's
  // Wayland driver has nothing of its own to complain about.
  TempFolder runtime;
  ASSERT_FALSE(runtime.Path().empty());
  const std::string runtimeDir = "XDG_RUNTIME_DIR=" + runtime.Path();
  struct Case {
    std::vector<std::string> environment;
    const char* says;
  };
  const Case cases[] = {
      {{}, "neither DISPLAY nor WAYLAND_DISPLAY is set"},
      {{"DISPLAY=:7391", runtimeDir}, "cannot reach DISPLAY=:7391"},
      {{"WAYLAND_DISPLAY=qb-no-such-server", runtimeDir}, "cannot reach WAYLAND_DISPLAY=qb-no-such-server"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.says);
    const ProgramRun run = RunProgram(c.environment);
    EXPECT_TRUE(run.exited) << "the program had to be ended";
    EXPECT_EQ(run.exitCode, 1);
    // One line, naming the program and the reason.
    EXPECT_EQ(run.errors.rfind("quillbury: no desktop to show the window on: ", 0), 0u) << run.errors;
    EXPECT_NE(run.errors.find(c.says), std::string::npos) << run.errors;
    EXPECT_EQ(run.errors.find('\n'), run.errors.size() - 1) << run.errors;
  }
}

// Started where its content is broken, the program says what failed in one
// line and ends with 1 by itself: no window is left running.
TEST(ProgramTest, ABrokenStartEndsWithOneLineAndOne) {
  struct Case {
    const char* name;
    const char* startScript;  // null: no data folder at all
    const char* says;
  };
  const Case cases[] = {
      {"no data folder", nullptr, "Quillbury cannot start: The data folder is missing: "},
      {"a syntax error in the start-up script", "Log('GameInit')\nlocal = 3\n",
       "Quillbury cannot start: Script error: data/Lua/GameInit.lua:2: "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    char pattern[] = "/tmp/qb_program_test_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::filesystem::path folder = pattern;
    if (c.startScript) {
      std::filesystem::create_directories(folder / "data/Lua");
      std::ofstream(folder / "data/Lua/GameInit.lua", std::ios::binary) << c.startScript;
    }
    const ProgramRun run = RunProgram({"SDL_VIDEODRIVER=dummy", "SDL_AUDIODRIVER=dummy",
                                       "XDG_DATA_HOME=" + (folder / "xdg").string()},
                                      folder.string());
    std::filesystem::remove_all(folder);
    EXPECT_TRUE(run.exited) << "the program had to be ended";
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.errors.find(c.says), std::string::npos) << run.errors;
  }
}

// Disks of the test's making: the test process takes mounts of its own
// once, so that what it mounts is seen by it and the programs it starts
// only, and goes with it. False where the system allows no such mounts.
bool OwnMounts() {
  static const bool own = unshare(CLONE_NEWNS) == 0 && mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
  return own;
}

// A program folder holding a start-up script that makes Ann on the first
// start; later starts say on stderr how many players they found and give Ann
// far more progress than a small disk holds. Each start ends at once.
class SaveFolderRun {
 public:
  SaveFolderRun() {
    char pattern[] = "/tmp/qb_program_test_XXXXXX";
    if (!mkdtemp(pattern)) return;
    folder_ = pattern;
    std::filesystem::create_directories(folder_ / "data/Lua");
    std::filesystem::create_directories(folder_ / "xdg");
    std::ofstream(folder_ / "data/Lua/GameInit.lua", std::ios::binary)
        << "function PreloadSounds() end\n"
           "function StartApplication()\n"
           "  local ann = GM:GetPlayer('Ann')\n"
           "  if ann then\n"
           "    io.stderr:write('players ' .. GM:GetProfilesCount() .. '\\n')\n"
           "    ann.m_gameState:AddState('more', string.rep('x', 400000))\n"
           "  else\n"
           "    GM:AddPlayer('Ann')\n"
           "    GM:GetPlayer('Ann').m_gameState:AddState('kept', '1')\n"
           "  end\n"
           "  GTimerDoString('APP:Exit()', 0)\n"
           "end\n";
  }
  ~SaveFolderRun() {
    if (folder_.empty()) return;
    umount2(SaveFolder().c_str(), MNT_DETACH);
    umount2((folder_ / "xdg").c_str(), MNT_DETACH);
    std::filesystem::remove_all(folder_);
  }

  ProgramRun Start() const {
    return RunProgram({"SDL_VIDEODRIVER=dummy", "SDL_AUDIODRIVER=dummy", "XDG_DATA_HOME=" + (folder_ / "xdg").string()},
                      folder_.string());
  }
  const std::filesystem::path& Folder() const { return folder_; }
  // As the game names it to the player.
  std::string SaveFolder() const { return (folder_ / "xdg/Tolvane/Quillbury/").string(); }

  // Every file below the program's folder, the save folder's among them,
  // with its bytes.
  std::map<std::string, std::string> Files() const {
    std::map<std::string, std::string> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder_)) {
      if (!entry.is_regular_file()) continue;
      std::ifstream in(entry.path(), std::ios::binary);
      files[entry.path().string()] = std::string(std::istreambuf_iterator<char>(in), {});
    }
    return files;
  }

 private:
  std::filesystem::path folder_;
};

std::size_t Occurrences(const std::string& text, const std::string& part) {
  std::size_t count = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
  return count;
}

// A save folder the game cannot write to: the box says which folder and that
// nothing will be saved; the players saved there are read from it, and not
// a file is written, there or in the program's own folder.
TEST(ProgramTest, AReadOnlySaveFolderIsNamedAndNothingIsWrittenAnywhere) {
  if (!OwnMounts()) GTEST_SKIP() << "this system lets the test mount no disk of its own";
  SaveFolderRun game;
  ASSERT_FALSE(game.Folder().empty());
  ASSERT_EQ(game.Start().exitCode, 0);
  const std::string save = game.SaveFolder();
  ASSERT_EQ(mount(save.c_str(), save.c_str(), nullptr, MS_BIND, nullptr), 0);
  ASSERT_EQ(mount(nullptr, save.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr), 0);
  const std::map<std::string, std::string> before = game.Files();

  const ProgramRun run = game.Start();
  EXPECT_EQ(run.exitCode, 0) << run.errors;
  EXPECT_EQ(Occurrences(run.errors,
                        "Storage path error: Unable to find suitable folder to save data.\n"
                        "The game cannot write to this folder:\n" +
                            save + "\nYour progress will not be saved.\n"),
            1u)
      << run.errors;
  EXPECT_EQ(Occurrences(run.errors, "players 1\n"), 1u) << run.errors;
  // No other word of saving: not of a folder in use, nor of a save that
  // failed.
  EXPECT_EQ(Occurrences(run.errors, "will not save your progress"), 0u) << run.errors;
  EXPECT_EQ(Occurrences(run.errors, "could not be saved"), 0u) << run.errors;
  umount2(save.c_str(), MNT_DETACH);
  EXPECT_EQ(game.Files(), before);
}

// A disk that fills up: the exit save fails, the player is told once, in
// the game's words and with the folder, and the last good save stays.
TEST(ProgramTest, AFullDiskAtTheExitSaveIsToldOnceAndKeepsTheLastSave) {
  if (!OwnMounts()) GTEST_SKIP() << "this system lets the test mount no disk of its own";
  SaveFolderRun game;
  ASSERT_FALSE(game.Folder().empty());
  const std::string disk = (game.Folder() / "xdg").string();
  ASSERT_EQ(mount("qb_full_disk", disk.c_str(), "tmpfs", 0, "size=256k"), 0);
  ASSERT_EQ(game.Start().exitCode, 0);
  const std::string state = game.SaveFolder() + "data/Ann_state.xml";
  std::ifstream saved(state, std::ios::binary);
  const std::string ann(std::istreambuf_iterator<char>(saved), {});
  ASSERT_NE(ann.find("kept"), std::string::npos);

  const ProgramRun run = game.Start();
  EXPECT_EQ(run.exitCode, 0) << run.errors;
  EXPECT_EQ(Occurrences(run.errors, "players 1\n"), 1u) << run.errors;
  EXPECT_EQ(Occurrences(run.errors,
                        "Warning!: Your progress could not be saved. The disk may be full, or this folder cannot be "
                        "written:\n" +
                            game.SaveFolder() + "\n"),
            1u)
      << run.errors;
  std::ifstream after(state, std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(after), {}), ann);
}

}  // namespace
