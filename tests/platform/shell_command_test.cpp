// A command line run through the shell, as the scripts' os.execute runs
// it: the same result as the C library's system(), a shell that starts as
// a shell expects, and the caller's signals left to the caller meanwhile.
#include "platform/process_start.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include "tests/framework/temp_folder.h"

namespace platform {
namespace {

TEST(RunShellCommandTest, ReturnsTheWaitStatusThatSystemReturns) {
  struct Case {
    const char* command;
    int status;
  };
  const Case cases[] = {
      {"exit 0", 0},
      {"true; exit 3", W_EXITCODE(3, 0)},
      {"exit 255", W_EXITCODE(255, 0)},
      {"no-such-command-anywhere 2>/dev/null", W_EXITCODE(127, 0)},
      {"kill -TERM $$", SIGTERM},
      {"kill -KILL $$", SIGKILL},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    EXPECT_EQ(RunShellCommand(c.command), c.status);
    EXPECT_EQ(std::system(c.command), c.status);
  }
}

// What a shell's signals were as it started: one number of the lines it
// copied from /proc ("SigIgn", "SigBlk"), a bit for each signal.
unsigned long long ShellSignals(const std::string& copy, const std::string& line) {
  std::ifstream status(copy);
  std::string text;
  while (std::getline(status, text)) {
    if (text.rfind(line + ":", 0) == 0) return std::stoull(text.substr(line.size() + 1), nullptr, 16);
  }
  ADD_FAILURE() << "the shell did not tell its " << line;
  return ~0ull;
}

unsigned long long Bit(int signal) { return 1ull << (signal - 1); }

// The shell starts as a shell expects, whatever this program ignores or
// blocks: SIGINT and SIGQUIT at their defaults, as system() gives them, the
// other signals this program ignores too, and nothing blocked. (dash
// unblocks everything itself as it starts; another shell may not.)
TEST(RunShellCommandTest, TheShellStartsWithDefaultSignalsWhateverTheCallerIgnoresOrBlocks) {
  frameworktest::TempFolder dir;
  const int ignored[] = {SIGINT, SIGQUIT, SIGHUP, SIGPIPE};
  const int blocked[] = {SIGTERM, SIGINT, SIGUSR1};
  struct sigaction ignore, inherited[4];
  std::memset(&ignore, 0, sizeof ignore);
  ignore.sa_handler = SIG_IGN;
  for (int i = 0; i < 4; ++i) sigaction(ignored[i], &ignore, &inherited[i]);
  sigset_t block, previous;
  sigemptyset(&block);
  for (const int signal : blocked) sigaddset(&block, signal);
  pthread_sigmask(SIG_BLOCK, &block, &previous);

  const std::string copy = dir / "status";
  const int status = RunShellCommand("grep ^Sig /proc/$$/status > '" + copy + "'");

  pthread_sigmask(SIG_SETMASK, &previous, nullptr);
  for (int i = 0; i < 4; ++i) sigaction(ignored[i], &inherited[i], nullptr);
  ASSERT_EQ(status, 0);
  EXPECT_EQ(ShellSignals(copy, "SigBlk"), 0u);
  const unsigned long long shellIgnores = ShellSignals(copy, "SigIgn");
  for (const int signal : ignored) EXPECT_EQ(shellIgnores & Bit(signal), 0u) << strsignal(signal);
}

volatile std::sig_atomic_t g_handled = 0;

void Count(int) { g_handled = g_handled + 1; }

// Where system() ignores SIGINT and SIGQUIT in the caller while the command
// runs, and a Ctrl+C or a `kill -INT` sent meanwhile is lost, the caller's
// handler takes them; the wait goes on, also when the handler does not ask
// for calls to restart, and returns the command's status.
TEST(RunShellCommandTest, ASignalToTheCallerWhileTheCommandRunsReachesTheCallersHandler) {
  for (const int signal : {SIGINT, SIGQUIT}) {
    for (const bool restart : {true, false}) {
      SCOPED_TRACE(std::string(strsignal(signal)) + (restart ? ", calls restart" : ", calls are interrupted"));
      struct sigaction handler, inherited;
      std::memset(&handler, 0, sizeof handler);
      handler.sa_handler = Count;
      handler.sa_flags = restart ? SA_RESTART : 0;
      sigemptyset(&handler.sa_mask);
      sigaction(signal, &handler, &inherited);
      g_handled = 0;

      const int status = RunShellCommand("sleep 0.1; kill -" + std::to_string(signal) + " $PPID; exit 5");

      const int handled = g_handled;
      struct sigaction after;
      sigaction(signal, &inherited, &after);
      EXPECT_EQ(handled, 1);
      EXPECT_EQ(status, W_EXITCODE(5, 0));
      EXPECT_EQ(after.sa_handler, &Count) << "the caller's handler was not left in place";
    }
  }
}

}  // namespace
}  // namespace platform
