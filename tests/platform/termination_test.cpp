// The request to end the program that SIGTERM, SIGINT and SIGHUP make: taken
// exactly once however many threads ask, and never failing a call that
// another thread was blocked in when the signal came.
#include "platform/termination.h"

#include <gtest/gtest.h>

#include <pthread.h>
#include <signal.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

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

// A save's read or write on another thread goes on through the signal.
TEST(TerminationTest, AnEndingSignalRestartsTheCallItInterrupts) {
  InstallTerminationHandlers();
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
    while (reader == 0 || !BlockedInRead(reader)) std::this_thread::yield();
    ASSERT_EQ(::pthread_kill(thread.native_handle(), signal), 0);
    while (!TerminationRequested()) std::this_thread::yield();
    ASSERT_EQ(::write(pipe[1], "x", 1), 1);
    thread.join();
    EXPECT_EQ(got, 1) << std::strerror(error);
    EXPECT_TRUE(TakeTerminationRequest());
    ::close(pipe[0]);
    ::close(pipe[1]);
  }
}

// Threads that take the request at the same moment: exactly one gets it.
TEST(TerminationTest, ARequestIsTakenOnceWhenThreadsTakeItTogether) {
  InstallTerminationHandlers();
  constexpr int kThreads = 4, kRounds = 20000;
  std::atomic<int> round{0}, ready{0}, taken{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&] {
      for (int r = 1; r <= kRounds; ++r) {
        while (round.load() != r) std::this_thread::yield();
        if (TakeTerminationRequest()) ++taken;
        ++ready;
      }
    });
  }
  int twice = 0;
  for (int r = 1; r <= kRounds; ++r) {
    std::raise(SIGTERM);
    taken = 0;
    ready = 0;
    round = r;
    while (ready.load() != kThreads) std::this_thread::yield();
    if (taken != 1) ++twice;
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(twice, 0) << "rounds whose request was not taken exactly once, of " << kRounds;
  EXPECT_FALSE(TerminationRequested());
}

}  // namespace
}  // namespace platform
