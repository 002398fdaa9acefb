#include "platform/termination.h"

#include "platform/process_start.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>

namespace platform {
namespace {

// Set by the signal handler, taken by the pump: a lock-free atomic is safe
// to touch in a handler and is seen across threads.
std::atomic<bool> g_requested{false};
static_assert(std::atomic<bool>::is_always_lock_free, "the signal handler needs a lock-free flag");

// Wakes a modal wait when a signal arrives.
int g_wake[2] = {-1, -1};

// Without a pidfd or the wake pipe, a modal wait looks this often whether
// its process has ended or the program was asked to end.
constexpr int kLookAgainMs = 50;

constexpr int kEndingSignals[] = {SIGTERM, SIGINT, SIGHUP};

void Wake() {
  if (g_wake[1] < 0) return;
  const char byte = 1;
  // Full (many signals, nobody waiting): the waiter wakes anyway.
  const ssize_t put = ::write(g_wake[1], &byte, 1);
  (void)put;
}

void OnTerminate(int) {
  const int saved = errno;
  g_requested.store(true);
  Wake();
  errno = saved;
}

void Drain() {
  if (g_wake[0] < 0) return;
  char bytes[64];
  while (::read(g_wake[0], bytes, sizeof bytes) > 0) {
  }
}

MessageBoxShower& Shower() {
  static MessageBoxShower shower;
  return shower;
}

std::string& Program() {
  static std::string program;
  return program;
}

}  // namespace

void InstallTerminationHandlers() {
  static bool installed = false;
  if (installed) return;
  installed = true;
  if (::pipe2(g_wake, O_CLOEXEC | O_NONBLOCK) != 0) g_wake[0] = g_wake[1] = -1;
  struct sigaction action;
  std::memset(&action, 0, sizeof action);
  action.sa_handler = OnTerminate;
  // A save on another thread never sees a read or write fail with EINTR.
  action.sa_flags = SA_RESTART;
  sigemptyset(&action.sa_mask);
  for (const int signal : kEndingSignals) sigaction(signal, &action, nullptr);
}

bool TerminationRequested() { return g_requested.load(); }

bool TakeTerminationRequest() { return g_requested.exchange(false); }

bool RunModalProcess(const std::vector<std::string>& arguments) {
  InstallTerminationHandlers();
  if (arguments.empty()) return false;
  if (TerminationRequested()) return true;
  pid_t pid = -1;
  if (!StartProgram(arguments, ProgramSearch::kExactFile, ProcessGroup::kOwn, pid)) return false;
  // Readable once the process has ended; a kernel without pidfds leaves -1.
#ifdef SYS_pidfd_open
  const int ended = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
#else
  const int ended = -1;
#endif
  const int timeout = ended >= 0 && g_wake[0] >= 0 ? -1 : kLookAgainMs;
  int status = 0;
  for (;;) {
    pollfd waits[] = {{g_wake[0], POLLIN, 0}, {ended, POLLIN, 0}};
    ::poll(waits, 2, timeout);
    Drain();
    const pid_t collected = ::waitpid(pid, &status, WNOHANG);
    // Ended, or collected by someone else: its number may be another's now.
    if (collected == pid || (collected < 0 && errno != EINTR)) break;
    if (TerminationRequested()) {
      // Only this thread collects the process: until it does, the group's
      // number stays the process's own, so the signal reaches the box and
      // what it started (a box shown by a process of its own) and nothing else.
      ::kill(-pid, SIGKILL);
      while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
      }
      break;
    }
  }
  if (ended >= 0) ::close(ended);
  return true;
}

void SetMessageBoxShower(MessageBoxShower shower) { Shower() = std::move(shower); }

const MessageBoxShower& InjectedMessageBoxShower() { return Shower(); }

void SetMessageBoxProgram(const std::string& path) { Program() = path; }

const std::string& InjectedMessageBoxProgram() { return Program(); }

}  // namespace platform
