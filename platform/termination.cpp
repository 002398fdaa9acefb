#include "platform/termination.h"

#include "platform/process_start.h"

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <utility>

namespace platform {
namespace {

// Set by the signal handler, taken by the pump: a lock-free atomic is safe
// to touch in a handler and is seen across threads.
std::atomic<bool> g_requested{false};
static_assert(std::atomic<bool>::is_always_lock_free, "the signal handler needs a lock-free flag");
// When the latest request's first signal came (kept once it is taken, so
// that a signal right behind it is the same request), and which signal began
// the end; 0 for none.
std::atomic<std::int64_t> g_firstSignalAt{0};
std::atomic<int> g_endingSignal{0};
// The times in nanoseconds; tests may change them.
std::atomic<std::int64_t> g_togetherNs{std::chrono::nanoseconds(kSignalsTogether).count()};
std::atomic<std::int64_t> g_boundNs{std::chrono::nanoseconds(kEndBound).count()};
static_assert(std::atomic<std::int64_t>::is_always_lock_free && std::atomic<int>::is_always_lock_free,
              "the signal handler needs lock-free values");

// Wakes a modal wait when a signal arrives.
int g_wake[2] = {-1, -1};

// Without a pidfd or the wake pipe, a modal wait looks this often whether
// its process has ended or the program was asked to end.
constexpr int kLookAgainMs = 50;

constexpr int kEndingSignals[] = {SIGTERM, SIGINT, SIGHUP};

sigset_t EndingSignalSet() {
  sigset_t set;
  sigemptyset(&set);
  for (const int signal : kEndingSignals) sigaddset(&set, signal);
  return set;
}

void Wake() {
  if (g_wake[1] < 0) return;
  const char byte = 1;
  // Full (many signals, nobody waiting): the waiter wakes anyway.
  const ssize_t put = ::write(g_wake[1], &byte, 1);
  (void)put;
}

// Ends the program as the signal does by default, from a handler on any
// thread: unblocked here, it is delivered before raise returns.
void EndAsByDefault(int signal) {
  struct sigaction byDefault;
  std::memset(&byDefault, 0, sizeof byDefault);
  byDefault.sa_handler = SIG_DFL;
  sigemptyset(&byDefault.sa_mask);
  sigaction(signal, &byDefault, nullptr);
  sigset_t only;
  sigemptyset(&only);
  sigaddset(&only, signal);
  pthread_sigmask(SIG_UNBLOCK, &only, nullptr);
  ::raise(signal);
}

// The bound is a one-shot timer of the program's own on the monotonic clock:
// it counts on while the program is stuck anywhere, in a script, a library
// or its own exit. It sends SIGALRM, which others may send too, so the
// handler goes by the time the bound is due, in SteadyNanoseconds (0 while it
// is not armed), and not by who sent the signal.
timer_t g_boundTimer{};
bool g_haveBoundTimer = false;
std::atomic<std::int64_t> g_boundDue{0};

void CreateBoundTimer() {
  sigevent event;
  std::memset(&event, 0, sizeof event);
  event.sigev_notify = SIGEV_SIGNAL;
  event.sigev_signo = SIGALRM;
  g_haveBoundTimer = timer_create(CLOCK_MONOTONIC, &event, &g_boundTimer) == 0;
}

// A process forked from this one inherits no timer: it gets one of its own,
// not armed, as a child's real-time timer would be.
void AfterFork() {
  g_boundDue.store(0);
  CreateBoundTimer();
}

// Sets the bound ns from now; 0 stops it. The time it is due is set before
// the timer, so a signal of the timer as it was, caught in between, finds
// the time not yet come. timer_settime may be called in a handler.
void SetBoundTimer(std::int64_t ns) {
  g_boundDue.store(ns > 0 ? SteadyNanoseconds() + ns : 0);
  if (!g_haveBoundTimer) return;
  itimerspec when;
  std::memset(&when, 0, sizeof when);
  when.it_value.tv_sec = static_cast<time_t>(ns / 1000000000);
  when.it_value.tv_nsec = static_cast<long>(ns % 1000000000);
  timer_settime(g_boundTimer, 0, &when, nullptr);
}

void ArmBound() {
  const std::int64_t bound = g_boundNs.load();
  if (bound > 0) SetBoundTimer(bound);
}

// Ends the program once the bound's own time has come, and says so. A
// SIGALRM before that, from whoever (also one made to look like the timer's),
// changes nothing. One that comes after it may stand for the timer's own: a
// SIGALRM already pending takes the place of the timer's.
void OnBound(int, siginfo_t*, void*) {
  const int saved = errno;
  const int signal = g_endingSignal.load();
  const std::int64_t due = g_boundDue.load();
  if (signal != 0 && due != 0 && SteadyNanoseconds() >= due) {
    const ssize_t told = ::write(STDERR_FILENO, kBoundTold, sizeof kBoundTold - 1);
    (void)told;
    EndAsByDefault(signal);
  }
  errno = saved;
}

// Where the run's first exit save is, the only one that gives the end time.
enum ExitSaveState : int { kNotBegun, kUnderWay, kOver };
std::atomic<int> g_exitSave{kNotBegun};

void OnTerminate(int signal) {
  const int saved = errno;
  const std::int64_t now = SteadyNanoseconds();
  const std::int64_t first = g_firstSignalAt.load();
  if (first != 0 && now - first < g_togetherNs.load()) {
    // Sent with the first: the same request, pending or taken.
  } else if (g_requested.load()) {
    // Asked again while the first request waits: whatever holds the program
    // up, the one asking will not wait for it.
    EndAsByDefault(signal);
  } else {
    g_firstSignalAt.store(now);
    g_requested.store(true);
    int none = 0;
    if (g_endingSignal.compare_exchange_strong(none, signal)) ArmBound();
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
  // A save on another thread never sees a read or write fail with EINTR.
  action.sa_flags = SA_RESTART | SA_SIGINFO;
  // One handler at a time: a signal sent with another finds the request the
  // other made.
  action.sa_mask = EndingSignalSet();
  sigaddset(&action.sa_mask, SIGALRM);
  // The bound is ready before the first signal can arm it, and is the
  // program's own whatever it was started with: SIGALRM handled (whoever
  // ignored it) and unblocked below.
  CreateBoundTimer();
  pthread_atfork(nullptr, nullptr, &AfterFork);
  action.sa_sigaction = OnBound;
  sigaction(SIGALRM, &action, nullptr);
  sigset_t handled;
  sigemptyset(&handled);
  sigaddset(&handled, SIGALRM);
  action.sa_flags = SA_RESTART;
  action.sa_handler = OnTerminate;
  for (const int signal : kEndingSignals) {
    // Ignored by whoever started the program (nohup ignores SIGHUP, a shell
    // SIGINT for a job in the background): it was asked not to end on it.
    struct sigaction inherited;
    if (sigaction(signal, nullptr, &inherited) == 0 && !(inherited.sa_flags & SA_SIGINFO) &&
        inherited.sa_handler == SIG_IGN)
      continue;
    sigaction(signal, &action, nullptr);
    sigaddset(&handled, signal);
  }
  // Blocked where the program was started (a launcher's thread that blocks
  // them), the signals it handles would never come to it. This thread takes
  // them, the bound's too; SDL's threads block every signal.
  pthread_sigmask(SIG_UNBLOCK, &handled, nullptr);
}

bool TerminationRequested() { return g_requested.load(); }

bool TakeTerminationRequest() { return g_requested.exchange(false); }

std::int64_t TerminationRequestTime() { return g_requested.load() ? g_firstSignalAt.load() : 0; }

std::int64_t SteadyNanoseconds() {
  timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<std::int64_t>(now.tv_sec) * 1000000000 + now.tv_nsec;
}

void SetEndingTimesForTests(std::chrono::milliseconds together, std::chrono::milliseconds bound) {
  g_togetherNs.store(std::chrono::nanoseconds(together).count());
  g_boundNs.store(std::chrono::nanoseconds(bound).count());
}

void ResetTerminationForTests() {
  SetBoundTimer(0);
  g_endingSignal.store(0);
  g_requested.store(false);
  g_firstSignalAt.store(0);
  g_exitSave.store(kNotBegun);
  SetEndingTimesForTests(kSignalsTogether, kEndBound);
  Drain();
}

ExitSave::ExitSave() {
  int notBegun = kNotBegun;
  counts_ = g_exitSave.compare_exchange_strong(notBegun, kUnderWay);
}

ExitSave::~ExitSave() {
  if (counts_) g_exitSave.store(kOver);
}

void SaveStepDone() {
  if (g_exitSave.load() == kUnderWay && g_boundDue.load() != 0) ArmBound();
}

std::thread StartThread(std::function<void()> run) {
  const sigset_t ending = EndingSignalSet();
  sigset_t previous;
  pthread_sigmask(SIG_BLOCK, &ending, &previous);
  std::thread thread(std::move(run));
  pthread_sigmask(SIG_SETMASK, &previous, nullptr);
  return thread;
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
