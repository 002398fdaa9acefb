#include "counted_frames.h"

#include <algorithm>
#include <cstdint>

#include "App/application.h"
#include "engine/kite.h"
#include "platform/clock.h"

namespace testsupport {
namespace {

struct StepState {
  CApplication* app = nullptr;
  platform::ManualClock* clock = nullptr;
  int framesLeft = 0;
  std::uint32_t stepMs = 0;
};
StepState g_step;

bool CountedFrame() {
  if (g_step.framesLeft <= 0) return true;
  --g_step.framesLeft;
  g_step.app->Frame();
  // The next pass of the loop needs time to have passed: a whole step
  // before another frame, one millisecond before the pass that ends it.
  g_step.clock->Advance(g_step.framesLeft > 0 ? g_step.stepMs : 1);
  return false;
}

}  // namespace

void UseCountedFrames(CApplication& app) { app.GetKite()->System_SetStateFunc(FrameCallback, &CountedFrame); }

void RunCountedFrames(CApplication& app, platform::ManualClock& clock, int frames, float dt) {
  if (frames <= 0) return;
  // The loop runs a frame only once time has passed: a step rounding to
  // nothing would keep it waiting for ever on the manual clock.
  const auto stepMs = std::max<std::uint32_t>(1, static_cast<std::uint32_t>(dt * 1000.0f + 0.5f));
  g_step = StepState{&app, &clock, frames, stepMs};
  clock.Advance(g_step.stepMs);
  app.GetKite()->System_Start();
  g_step = StepState{};
}

}  // namespace testsupport
