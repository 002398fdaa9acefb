// The real millisecond clock (the multimedia timer's stand-in) and the
// process-wide clock switch that lets tests install a ManualClock.
#include "platform/clock.h"

#include <atomic>
#include <chrono>
#include <thread>

namespace platform {
namespace {

class RealClock final : public Clock {
 public:
  // Milliseconds of the monotonic clock (time since boot on Linux), cut to
  // 32 bits so that it wraps like the multimedia timer.
  std::uint32_t Milliseconds() override {
    const auto now = std::chrono::steady_clock::now().time_since_epoch();
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now).count();
    return static_cast<std::uint32_t>(static_cast<std::uint64_t>(ms));
  }

  void Sleep(std::uint32_t ms) override {
    if (ms == 0) {
      std::this_thread::yield();  // Sleep(0): give up the rest of the time slice
      return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
  }
};

RealClock& TheRealClock() {
  static RealClock clock;
  return clock;
}

std::atomic<Clock*> installedClock{nullptr};

}  // namespace

Clock& CurrentClock() {
  Clock* clock = installedClock.load(std::memory_order_acquire);
  return clock ? *clock : TheRealClock();
}

void SetClock(Clock* clock) { installedClock.store(clock, std::memory_order_release); }

}  // namespace platform
