// The request to end the program that SIGTERM, SIGINT and SIGHUP make: taken
// exactly once however many threads ask, and never failing a call that
// another thread was blocked in when the signal came.
#include "platform/termination.h"

#include <gtest/gtest.h>

#include <pthread.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstring>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "tests/platform/process_ended.h"

namespace platform {
namespace {

// Whether the thread is blocked in read(): the system call it is in, or,
// where the kernel does not say, whether it sleeps.
bool BlockedInRead(pid_t thread) {
  const std::string task = "/proc/self/task/" + std::to_string(thread);
  std::ifstream call(task + "/syscall");
  std::string number;
  if (call >> number) return number == std::to_string(SYS_read);
  std::ifstream stat(task + "/stat");
  std::string line;
  std::getline(stat, line);
  const std::string::size_type close = line.rfind(')');
  return close != std::string::npos && close + 2 < line.size() && line[close + 2] == 'S';
}

constexpr std::chrono::microseconds kLookAgain{200};

// The tests in this process send it signal after signal, each a request of
// its own, and the process goes on after them: no bound, no signals taken
// together.
class TerminationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    InstallTerminationHandlers();
    SetEndingTimesForTests(std::chrono::milliseconds(0), std::chrono::milliseconds(0));
  }
  void TearDown() override { ResetTerminationForTests(); }
};

// The end of a child of the test: whether it exited with 0, or the signal
// that ended it.
std::string EndOf(pid_t child) {
  const int status = platformtest::StatusAtEnd(child, "the test's child");
  if (WIFEXITED(status)) return "exit " + std::to_string(WEXITSTATUS(status));
  if (WIFSIGNALED(status)) return strsignal(WTERMSIG(status));
  return "status " + std::to_string(status);
}

// A save's read or write on another thread goes on through the signal.
TEST_F(TerminationTest, AnEndingSignalRestartsTheCallItInterrupts) {
  for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
    SCOPED_TRACE(signal);
    int pipe[2];
    ASSERT_EQ(::pipe(pipe), 0);
    std::atomic<pid_t> reader{0};
    ssize_t got = 0;
    int error = 0;
    std::thread thread([&] {
      reader = static_cast<pid_t>(::syscall(SYS_gettid));
      char byte = 0;
      got = ::read(pipe[0], &byte, 1);
      error = errno;
    });
    // Nothing tells when a thread has blocked in a call or a handler has run:
    // these waits look again after a short sleep, never spinning.
    while (reader == 0 || !BlockedInRead(reader)) std::this_thread::sleep_for(kLookAgain);
    ASSERT_EQ(::pthread_kill(thread.native_handle(), signal), 0);
    while (!TerminationRequested()) std::this_thread::sleep_for(kLookAgain);
    ASSERT_EQ(::write(pipe[1], "x", 1), 1);
    thread.join();
    EXPECT_EQ(got, 1) << std::strerror(error);
    EXPECT_TRUE(TakeTerminationRequest());
    ::close(pipe[0]);
    ::close(pipe[1]);
  }
}

// A count that threads wait on to reach a value. The fault below shows only
// when threads run at once and leave their wait together, which a thread
// woken from a blocked wait never does: it leaves microseconds after the
// others, far longer than a take lasts. So a waiter first looks at the count,
// yielding between looks, for at most kLookAtMost, and only then waits
// blocked: threads that run at once line up, and on a busy machine a wait
// costs no more than that.
class Count {
 public:
  void Add(int n) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      value_ += n;
    }
    reached_.notify_all();
  }

  void AwaitAtLeast(int value) {
    const auto stopLooking = std::chrono::steady_clock::now() + kLookAtMost;
    for (int look = 1; value_.load() < value; ++look) {
      std::this_thread::yield();
      if (look % 16 == 0 && std::chrono::steady_clock::now() > stopLooking) {
        std::unique_lock<std::mutex> lock(mutex_);
        reached_.wait(lock, [&] { return value_.load() >= value; });
        return;
      }
    }
  }

 private:
  static constexpr std::chrono::milliseconds kLookAtMost{20};
  std::atomic<int> value_{0};
  std::mutex mutex_;
  std::condition_variable reached_;
};

// Threads that take the request at the same moment: exactly one gets it.
// A take that read the flag and cleared it in two steps let two threads have
// it in 3 to 20 rounds of a hundred on eight cores loaded about twice over,
// so a thousand rounds find it. Loaded near three times over, where the
// threads seldom run at once, it was from none to 5 in a hundred, and most
// runs found it.
TEST_F(TerminationTest, ARequestIsTakenOnceWhenThreadsTakeItTogether) {
  constexpr int kThreads = 4, kRounds = 1000;
  Count round, ready;
  std::atomic<int> taken{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&] {
      for (int r = 1; r <= kRounds; ++r) {
        round.AwaitAtLeast(r);
        if (TakeTerminationRequest()) ++taken;
        ready.Add(1);
      }
    });
  }
  int twice = 0;
  for (int r = 1; r <= kRounds; ++r) {
    std::raise(SIGTERM);
    taken = 0;
    round.Add(1);
    ready.AwaitAtLeast(r * kThreads);
    if (taken != 1) ++twice;
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(twice, 0) << "rounds whose request was not taken exactly once, of " << kRounds;
  EXPECT_FALSE(TerminationRequested());
}

// Signals sent together (a service manager's SIGTERM and SIGHUP, two kills
// a millisecond apart) are one request. A further signal while the request
// is pending ends the program at once, as that signal does by default,
// whatever holds the program up; one after the request was taken asks
// again. Each case runs in a process of its own.
TEST_F(TerminationTest, SignalsSentTogetherAreOneRequestAndALaterOneEndsTheProgram) {
  using std::chrono::milliseconds;
  struct Case {
    int first, second;
    milliseconds together;  // 0: the second comes after the first's time
    bool takenBetween;
    std::string end;
  };
  const Case cases[] = {
      {SIGTERM, SIGHUP, kSignalsTogether, false, "exit 0"},
      {SIGTERM, SIGTERM, kSignalsTogether, false, "exit 0"},
      {SIGINT, SIGHUP, kSignalsTogether, false, "exit 0"},
      {SIGTERM, SIGTERM, milliseconds(0), false, strsignal(SIGTERM)},
      {SIGINT, SIGINT, milliseconds(0), false, strsignal(SIGINT)},
      {SIGHUP, SIGTERM, milliseconds(0), false, strsignal(SIGTERM)},
      {SIGTERM, SIGTERM, milliseconds(0), true, "exit 0"},
      // Right behind a request that was taken: the same request.
      {SIGTERM, SIGHUP, kSignalsTogether, true, "exit 1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(strsignal(c.first)) + ", then " + strsignal(c.second) +
                 (c.together.count() ? " together" : " later") + (c.takenBetween ? " after it was taken" : ""));
    std::fflush(nullptr);
    const pid_t child = ::fork();
    if (child == 0) {
      SetEndingTimesForTests(c.together, milliseconds(0));
      std::raise(c.first);
      if (c.takenBetween) TakeTerminationRequest();
      std::raise(c.second);
      _exit(TerminationRequested() ? 0 : 1);
    }
    EXPECT_EQ(EndOf(child), c.end);
  }
}

// Whatever holds the program up after the first ending signal (here it waits
// for nothing, forever), it ends as that signal does by default once the
// bound has passed, also after the request was taken, and also when the
// signal came to another thread.
TEST_F(TerminationTest, TheProgramEndsAtTheBoundWhateverHoldsItUp) {
  struct Case {
    int signal;
    bool taken;
    bool onAnotherThread;
  };
  for (const Case& c : {Case{SIGTERM, false, false}, Case{SIGHUP, true, false}, Case{SIGINT, false, true}}) {
    SCOPED_TRACE(std::string(strsignal(c.signal)) + (c.taken ? ", taken" : "") +
                 (c.onAnotherThread ? ", on another thread" : ""));
    std::fflush(nullptr);
    const pid_t child = ::fork();
    if (child == 0) {
      SetEndingTimesForTests(kSignalsTogether, std::chrono::milliseconds(100));
      if (c.onAnotherThread) {
        std::thread([&] { ::pthread_kill(::pthread_self(), c.signal); }).join();
      } else {
        std::raise(c.signal);
      }
      if (c.taken) TakeTerminationRequest();
      for (;;) ::pause();
    }
    EXPECT_EQ(EndOf(child), strsignal(c.signal));
  }
}

// The bound is the program's own, whatever the program was started with and
// whoever else sends SIGALRM: started with SIGALRM blocked (a launcher's
// thread, or one that blocks every signal) or ignored, the program still
// ends at the bound after one SIGTERM, and says so; a SIGALRM from another
// process, before the request or after it, also one that looks like the
// timer's, ends nothing. Each case is a new run of this test program that
// inherits the mask and the dispositions, as a program a launcher starts
// does. A run of the test program runs the test's body from its start, so
// the handlers are installed in the case, not before the body.
TEST(TerminationStartTest, TheBoundIsTheProgramsOwnWhateverItWasStartedWith) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  enum class Alarm { kNone, kBeforeTheRequest, kAfterIt, kLikeTheTimersAfterIt };
  struct Case {
    const char* what;
    bool alarmBlocked, everythingBlocked, alarmIgnored;
    Alarm alarm;
  };
  const Case cases[] = {
      {"started with SIGALRM blocked", true, false, false, Alarm::kNone},
      {"started with every signal blocked", false, true, false, Alarm::kNone},
      {"started with SIGALRM ignored", false, false, true, Alarm::kNone},
      {"a SIGALRM from another process before the request", false, false, false, Alarm::kBeforeTheRequest},
      {"a SIGALRM from another process after the request", false, false, false, Alarm::kAfterIt},
      {"a SIGALRM with a timer's code after the request", false, false, false, Alarm::kLikeTheTimersAfterIt},
  };
  constexpr std::chrono::milliseconds kBound{300};
  // Far beyond the bound: a program that is not ended by then says so.
  constexpr std::chrono::milliseconds kHeldUp{10000};
  constexpr char kAlive[] = "alive after the other SIGALRM\n";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    sigset_t blocked, inheritedMask;
    sigemptyset(&blocked);
    if (c.everythingBlocked) sigfillset(&blocked);
    if (c.alarmBlocked) sigaddset(&blocked, SIGALRM);
    ASSERT_EQ(::pthread_sigmask(SIG_BLOCK, &blocked, &inheritedMask), 0);
    struct sigaction ignored, inheritedAlarm;
    std::memset(&ignored, 0, sizeof ignored);
    ignored.sa_handler = SIG_IGN;
    ASSERT_EQ(::sigaction(SIGALRM, c.alarmIgnored ? &ignored : nullptr, &inheritedAlarm), 0);
    const auto run = [&] {
      InstallTerminationHandlers();
      SetEndingTimesForTests(kSignalsTogether, kBound);
      const auto alarm = [&](bool likeTheTimers) {
        if (!platformtest::SendFromAnotherProcess(SIGALRM, likeTheTimers)) _exit(4);
        const ssize_t said = ::write(STDERR_FILENO, kAlive, sizeof kAlive - 1);
        (void)said;
      };
      if (c.alarm == Alarm::kBeforeTheRequest) alarm(false);
      std::raise(SIGTERM);
      if (c.alarm == Alarm::kAfterIt || c.alarm == Alarm::kLikeTheTimersAfterIt)
        alarm(c.alarm == Alarm::kLikeTheTimersAfterIt);
      platformtest::SleepThrough(kHeldUp);
      _exit(3);
    };
    // The line holds nothing that a regular expression reads otherwise than
    // as itself (a full stop matches itself too).
    EXPECT_EXIT(run(), ::testing::KilledBySignal(SIGTERM),
                std::string(c.alarm == Alarm::kNone ? "" : kAlive) + kBoundTold);
    ::sigaction(SIGALRM, &inheritedAlarm, nullptr);
    ::pthread_sigmask(SIG_SETMASK, &inheritedMask, nullptr);
  }
}

// A thread the program starts never takes an ending signal: the main thread
// does. The thread that starts it keeps its own signals as they were.
TEST_F(TerminationTest, AStartedThreadLeavesTheEndingSignalsToTheMainThread) {
  sigset_t before, after, onThread;
  ASSERT_EQ(::pthread_sigmask(SIG_BLOCK, nullptr, &before), 0);
  std::thread thread = StartThread([&onThread] { ::pthread_sigmask(SIG_BLOCK, nullptr, &onThread); });
  thread.join();
  ASSERT_EQ(::pthread_sigmask(SIG_BLOCK, nullptr, &after), 0);
  for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
    SCOPED_TRACE(strsignal(signal));
    EXPECT_EQ(sigismember(&onThread, signal), 1);
    EXPECT_EQ(sigismember(&after, signal), sigismember(&before, signal));
  }
}

}  // namespace
}  // namespace platform
