// The millisecond clock the engine times its frames with, and sleeping.
// Tests replace the process clock with a ManualClock so that no test waits
// in real time.
#pragma once

#include <cstdint>

namespace platform {

class Clock {
 public:
  virtual ~Clock() = default;
  // Milliseconds since an arbitrary start; wraps around like a 32-bit counter.
  virtual std::uint32_t Milliseconds() = 0;
  virtual void Sleep(std::uint32_t ms) = 0;
};

// A clock that moves only when told to. Sleeping advances it by the time
// slept; every reading advances it by the step per read (0 by default), so a
// loop that spins on the clock still finishes.
class ManualClock final : public Clock {
 public:
  explicit ManualClock(std::uint32_t start = 0) : now_(start) {}
  std::uint32_t Milliseconds() override {
    std::uint32_t t = now_;
    now_ += stepPerRead_;
    return t;
  }
  void Sleep(std::uint32_t ms) override { now_ += ms; }
  void Advance(std::uint32_t ms) { now_ += ms; }
  void Set(std::uint32_t ms) { now_ = ms; }
  void SetStepPerRead(std::uint32_t ms) { stepPerRead_ = ms; }
  std::uint32_t Now() const { return now_; }

 private:
  std::uint32_t now_;
  std::uint32_t stepPerRead_ = 0;
};

// The process clock: the real one unless a test installed another.
Clock& CurrentClock();
// Installs a clock (not owned); null goes back to the real clock.
void SetClock(Clock* clock);

}  // namespace platform
