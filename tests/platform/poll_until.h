// A bounded wait on a descriptor, apart from the test framework: the
// virtual desktop (x_desktop.cpp), which a benchmark shares, waits with it
// too.
#pragma once

#include <poll.h>

#include <algorithm>
#include <cerrno>
#include <chrono>

namespace platformtest {

// Blocks until the descriptor is readable (or at its end) or the deadline
// has passed, through interruptions: poll's result, 0 at the deadline.
inline int PollUntil(int fd, std::chrono::steady_clock::time_point deadline) {
  for (;;) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    pollfd ready = {fd, POLLIN, 0};
    const int got = ::poll(&ready, 1, static_cast<int>(std::max<long long>(left.count(), 0)));
    if (got >= 0 || errno != EINTR) return got;
  }
}

}  // namespace platformtest
