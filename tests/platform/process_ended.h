// Waiting for a process that a test had ended, which need not be the test's
// child: blocked on a pidfd, which is readable once the process has ended
// (gone, or a zombie that nobody collected yet). A hang is left to the test
// runner's timeout.
#pragma once

#include <gtest/gtest.h>

#include <poll.h>
#include <sys/syscall.h>
#include <sys/types.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace platformtest {

inline void WaitUntilProcessEnded(pid_t pid) {
  const int ended = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
  if (ended < 0) {
    // No such process: it has ended and been collected.
    EXPECT_EQ(errno, ESRCH) << "pidfd_open: " << std::strerror(errno);
    return;
  }
  pollfd wait = {ended, POLLIN, 0};
  while (::poll(&wait, 1, -1) < 0 && errno == EINTR) {
  }
  ::close(ended);
}

}  // namespace platformtest
