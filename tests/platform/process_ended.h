// Waiting for a process that a test had ended, which need not be the test's
// child: blocked on a pidfd, which is readable once the process has ended
// (gone, or a zombie that nobody collected yet). The wait has a limit of its
// own, far above any ordinary end, so a process that does not end fails the
// test that waited, by name, instead of holding it until the test runner's
// timeout. Beside it, what such tests do to the process they watch: a
// signal from another process, a call held up for a time.
#pragma once

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/syscall.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <string>

#include "tests/platform/poll_until.h"

namespace platformtest {

constexpr std::chrono::milliseconds kLongestWait{60000};

// Blocks until the process has ended, for at most the limit: one still
// running then is killed, with its process group when it leads one, and the
// test fails naming what did not end. Whether it ended by itself.
inline bool AwaitEnd(pid_t pid, const std::string& what, std::chrono::milliseconds limit = kLongestWait) {
  const int ended = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
  if (ended < 0) {
    // No such process: it has ended and been collected.
    EXPECT_EQ(errno, ESRCH) << "pidfd_open: " << std::strerror(errno);
    return true;
  }
  const int got = PollUntil(ended, std::chrono::steady_clock::now() + limit);
  ::close(ended);
  if (got > 0) return true;
  if (::getpgid(pid) == pid) ::kill(-pid, SIGKILL);
  ::kill(pid, SIGKILL);
  ADD_FAILURE() << what << " (process " << pid << ") did not end within " << limit.count() << " ms: killed";
  return false;
}

inline void WaitUntilProcessEnded(pid_t pid) { AwaitEnd(pid, "a process the test ended"); }

// The status of a child of the test once it has ended (see AwaitEnd); -1
// when it could not be collected.
inline int StatusAtEnd(pid_t child, const std::string& what, std::chrono::milliseconds limit = kLongestWait) {
  AwaitEnd(child, what, limit);
  int status = 0;
  while (::waitpid(child, &status, 0) < 0) {
    if (errno != EINTR) return -1;
  }
  return status;
}

// A signal that another process sends this one, or queues with the code of
// a timer's signal (a process may give another any code below zero): it is
// pending, or taken, once this returns. False when it could not be sent.
inline bool SendFromAnotherProcess(int signal, bool likeATimers = false) {
  const pid_t sender = ::fork();
  if (sender == 0) {
    siginfo_t info;
    std::memset(&info, 0, sizeof info);
    info.si_signo = signal;
    info.si_code = SI_TIMER;
    info.si_pid = ::getpid();
    const pid_t to = ::getppid();
    _exit((likeATimers ? ::syscall(SYS_rt_sigqueueinfo, to, signal, &info) : ::kill(to, signal)) == 0 ? 0 : 1);
  }
  const int status = StatusAtEnd(sender, "the process that sends the signal");
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Sleeps for the whole time, through the signals that interrupt the sleep:
// a call that holds a program up, in a test.
inline void SleepThrough(std::chrono::milliseconds time) {
  timespec until;
  clock_gettime(CLOCK_MONOTONIC, &until);
  const long long ns = until.tv_nsec + std::chrono::nanoseconds(time).count();
  until.tv_sec += static_cast<time_t>(ns / 1000000000);
  until.tv_nsec = static_cast<long>(ns % 1000000000);
  while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &until, nullptr) == EINTR) {
  }
}

}  // namespace platformtest
