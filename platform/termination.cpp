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

// Read by the handler: each on its own, lock-free.
std::atomic<ScriptStopper> g_stopScript{nullptr};
std::atomic<void*> g_scriptState{nullptr};
static_assert(std::atomic<ScriptStopper>::is_always_lock_free && std::atomic<void*>::is_always_lock_free,
              "the signal handler needs lock-free pointers");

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

void OnTerminate(int signal) {
  const int saved = errno;
  if (g_requested.exchange(true)) {
    // Asked again before the first request was taken: whatever holds the
    // program up, the one asking will not wait for it. Delivered once this
    // handler returns, the signal ends the program as it does by default.
    struct sigaction byDefault;
    std::memset(&byDefault, 0, sizeof byDefault);
    byDefault.sa_handler = SIG_DFL;
    sigemptyset(&byDefault.sa_mask);
    sigaction(signal, &byDefault, nullptr);
    ::raise(signal);
  } else {
    void* const state = g_scriptState.load();
    const ScriptStopper stop = g_stopScript.load();
    if (stop && state) stop(state);
    Wake();
  }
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
  for (const int signal : kEndingSignals) {
    // Ignored by whoever started the program (nohup ignores SIGHUP, a shell
    // SIGINT for a job in the background): it was asked not to end on it.
    struct sigaction inherited;
    if (sigaction(signal, nullptr, &inherited) == 0 && !(inherited.sa_flags & SA_SIGINFO) &&
        inherited.sa_handler == SIG_IGN)
      continue;
    sigaction(signal, &action, nullptr);
  }
}

bool TerminationRequested() { return g_requested.load(); }

bool TakeTerminationRequest() { return g_requested.exchange(false); }

void SetScriptStopper(ScriptStopper stop, void* state) {
  // The handler calls the stopper only with a state: the state goes first
  // and comes last.
  g_scriptState.store(nullptr);
  g_stopScript.store(stop);
  g_scriptState.store(stop ? state : nullptr);
}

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
    // Looked at, not collected: only this thread collects the process, and
    // until it does, the group's number stays the process's own, so a signal
    // to the group reaches the box and what it started (a box shown by a
    // process of its own) and nothing else.
    siginfo_t info;
    info.si_pid = 0;
    if (::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) != 0) {
      // Collected by someone else: its number may be another's now.
      if (errno != EINTR) break;
      continue;
    }
    // Ended (killed on its own, or closed) or to be ended: what it started
    // goes with it.
    if (info.si_pid == pid || TerminationRequested()) {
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
