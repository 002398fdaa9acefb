// Waiting for a process that a test had ended, which need not be the test's
// child: blocked on a pidfd, which is readable once the process has ended
// (gone, or a zombie that nobody collected yet). The wait has a limit of its
// own, far above any ordinary end, so a process that does not end fails the
// test that waited, by name, instead of holding it until the test runner's
// timeout.
#pragma once

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/syscall.h>
#include <sys/types.h>
#include <sys/wait.h>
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

}  // namespace platformtest
