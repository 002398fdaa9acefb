// The engine object's life and its frame loop: time steps, frames per
// second, how loops end, and the text log.
#include <fstream>
#include <functional>
#include <sstream>
#include <vector>

#include "engine_fixture.h"

namespace enginetest {
namespace {

TEST(EngineCreate, OnlyVersion0x180IsServedAndEveryCallAddsAReference) {
  EXPECT_EQ(kiteCreate(0x17F), nullptr);
  EXPECT_EQ(kiteCreate(0), nullptr);
  EXPECT_EQ(Kite_Impl::Instance(), nullptr);

  Kite* first = kiteCreate(KITE_VERSION);
  Kite* second = kiteCreate(KITE_VERSION);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first, second);
  // The second kiteCreate added a reference, so one Release leaves the instance alive; only the
  // second Release drops the last reference and Instance becomes null again.
  first->Release();
  EXPECT_NE(Kite_Impl::Instance(), nullptr);
  second->Release();
  EXPECT_EQ(Kite_Impl::Instance(), nullptr);
}

// One run: the frame rate to set, the milliseconds the fake clock moves before the loop starts,
// and the step in seconds the single frame must see.
struct StepCase {
  int frameRate;
  std::uint32_t elapsedMs;
  float expectedStep;
};

class TimeStepTest : public EngineTest, public ::testing::WithParamInterface<StepCase> {};

// With rate 0, 16 ms and 200 ms pass through as 0.016 and 0.2, but 250 ms is treated as a stall
// and becomes 0.01; a rate of -1 behaves like 0. With rate 300 the step is the fixed 3 ms (0.003),
// and with rate 3 it is the fixed 333 ms (0.333) although 400 ms passed.
TEST_P(TimeStepTest, ElapsedTimeBecomesTheStepWithStallsCapped) {
  const StepCase& c = GetParam();
  Initiate();
  engine->System_SetStateInt(FrameRate, c.frameRate);
  float seen = -1;
  Hooks().frame = [&] {
    seen = engine->Timer_GetDelta();
    return true;
  };
  // The clock moves before System_Start, so the first frame measures exactly this elapsed time;
  // one frame runs, so the total time equals that step.
  clock.Advance(c.elapsedMs);
  ASSERT_TRUE(engine->System_Start());
  EXPECT_FLOAT_EQ(seen, c.expectedStep);
  EXPECT_FLOAT_EQ(engine->Timer_GetTime(), c.expectedStep);
}

INSTANTIATE_TEST_SUITE_P(Steps, TimeStepTest,
                         ::testing::Values(StepCase{0, 16, 0.016f}, StepCase{0, 200, 0.2f},
                                           StepCase{0, 250, 0.01f}, StepCase{-1, 250, 0.01f},
                                           StepCase{300, 250, 0.003f},
                                           StepCase{3, 400, 0.333f}));

// The fixed step is 1000 divided by the rate, truncated: 300 gives 3 (from 3.33), 3 gives 333, 60
// gives 16. Zero and negative rates give 0, yet the getter still returns the rate as it was set.
TEST_F(EngineTest, FrameRateGivesTheFixedStepInWholeMilliseconds) {
  struct Case {
    int rate;
    std::uint32_t step;
  } cases[] = {{300, 3}, {1000, 1}, {3, 333}, {60, 16}, {0, 0}, {-1, 0}, {-5, 0}};
  for (const Case& c : cases) {
    engine->System_SetStateInt(FrameRate, c.rate);
    EXPECT_EQ(engine->fixedDelta, c.step) << c.rate;
    EXPECT_EQ(engine->System_GetStateInt(FrameRate), c.rate);
  }
}

TEST_F(EngineTest, WithAFixedStepAFrameWaitsUntilTheStepHasPassed) {
  Initiate();
  engine->System_SetStateInt(FrameRate, 100);  // 10 ms
  // The fake clock moves on each read, so a loop waiting for the 10 ms step still sees time pass;
  // the 13 ms bound allows a few reads past the step.
  clock.SetStepPerRead(1);
  std::vector<float> steps;
  Hooks().frame = [&] {
    steps.push_back(engine->Timer_GetDelta());
    // Returning true on the third frame ends the loop, so exactly three steps are recorded.
    return steps.size() == 3;
  };
  ASSERT_TRUE(engine->System_Start());
  ASSERT_EQ(steps.size(), 3u);
  for (float step : steps) {
    EXPECT_GE(step, 0.010f);
    EXPECT_LT(step, 0.013f);
  }
}

TEST_F(EngineTest, FramesPerSecondIsPublishedAfterTheFirstFullSecond) {
  Initiate();
  std::vector<int> fps;
  Hooks().frame = [&] { fps.push_back(engine->Timer_GetFPS()); return false; };
  RunFrames(102, 10);
  ASSERT_EQ(fps.size(), 102u);
  EXPECT_EQ(fps[99], 0);   // 1000 ms after the start: not yet more than a second
  // At 10 ms a frame, the 101st frame is the first past a full second, and it publishes the 100
  // frames counted in that second; the next frame still reads the same value.
  EXPECT_EQ(fps[100], 100);
  EXPECT_EQ(fps[101], 100);
}

// Start checks for System_Initiate before it checks for a frame function, and each failure leaves
// its own message.
TEST_F(EngineTest, StartFailsWithoutInitiateOrFrameFunction) {
  EXPECT_FALSE(engine->System_Start());
  EXPECT_STREQ(engine->System_GetErrorMessage(), "System_Start: System_Initiate wasn't called");

  Initiate();
  engine->System_SetStateFunc(FrameCallback, nullptr);
  EXPECT_FALSE(engine->System_Start());
  EXPECT_STREQ(engine->System_GetErrorMessage(), "System_Start: No frame function defined");
}

TEST_F(EngineTest, FrameCallbackReturningTrueEndsTheLoopBeforeRenderAndClearsInput) {
  Initiate();
  // The key is posted before the loop starts, so the first frame's input already shows A as down.
  Post(platform::KeyMessage(platform::MessageKind::KeyDown, KITEK_A, 'a'));
  bool sawKey = false;
  Hooks().frame = [&] {
    sawKey = engine->Input_KeyDown(KITEK_A);
    return true;
  };
  clock.Advance(10);
  ASSERT_TRUE(engine->System_Start());
  EXPECT_TRUE(sawKey);
  // A frame returning true ends the loop before any render; the input is then cleared, the engine
  // is inactive and no loop is open.
  EXPECT_EQ(Hooks().renders, 0);
  EXPECT_FALSE(engine->Input_KeyDown(KITEK_A));
  EXPECT_EQ(engine->Input_GetKey(), 0);
  EXPECT_FALSE(engine->active);
  EXPECT_EQ(engine->loopDepth, 0);
}

TEST_F(EngineTest, AQuitEndingANestedLoopAlsoEndsTheOuterLoop) {
  Initiate();
  int outerFrames = 0, innerFrames = 0;
  Hooks().frame = [&] {
    // Inside the nested System_Start call the depth is 2, which separates inner frames from outer
    // ones.
    if (engine->loopDepth == 2) {
      ++innerFrames;
      clock.Advance(5);
      return false;
    }
    ++outerFrames;
    clock.Advance(5);
    // The nested loop runs one frame, then meets the quit.
    engine->window->PostQuit(0);
    engine->window->Post(platform::MouseMessage(platform::MessageKind::MouseMove, 3, 4));
    // The nested call returns true even though the quit ends it before any inner frame runs, as
    // innerFrames of 0 shows; the quit also ends the outer loop after this first frame.
    EXPECT_TRUE(engine->System_Start());
    return false;
  };
  clock.Advance(5);
  ASSERT_TRUE(engine->System_Start());
  EXPECT_EQ(outerFrames, 1);
  EXPECT_EQ(innerFrames, 0);
  EXPECT_EQ(engine->loopDepth, 0);
}

TEST_F(EngineTest, NestedLoopEndingByItsFrameCallbackLeavesTheOuterLoopRunning) {
  Initiate();
  int outerFrames = 0;
  Hooks().frame = [&] {
    clock.Advance(5);
    // The nested loop ends itself on its first frame; the outer loop stays active and runs on to
    // its third frame.
    if (engine->loopDepth == 2) return true;
    ++outerFrames;
    if (outerFrames == 1) {
      EXPECT_TRUE(engine->System_Start());
    }
    EXPECT_TRUE(engine->active);
    return outerFrames == 3;
  };
  clock.Advance(5);
  ASSERT_TRUE(engine->System_Start());
  EXPECT_EQ(outerFrames, 3);
}

// A clock whose sleeps can trigger something, to see what a suspended loop does.
class SleepWatchingClock final : public platform::Clock {
 public:
  // Reading this clock never moves it; only Sleep advances time, counts the sleep and then runs
  // onSleep.
  std::uint32_t Milliseconds() override { return now; }
  void Sleep(std::uint32_t ms) override {
    now += ms;
    ++sleeps;
    if (onSleep) onSleep();
  }
  std::uint32_t now = 100;
  int sleeps = 0;
  std::function<void()> onSleep;
};

TEST_F(EngineTest, InactiveWindowSuspendsFramesUntilActivatedAgain) {
  Initiate();
  SleepWatchingClock sleepy;
  platform::SetClock(&sleepy);
  // The reference time is reset to the new clock's reading, so steps are measured from this clock
  // rather than from the fixture clock.
  engine->frameRefTime = sleepy.now;
  Post(platform::ActivateMessage(false));
  int sleepsBeforeFrame = -1;
  sleepy.onSleep = [&] {
    // On the 50th sleep the window becomes active again; the frame that follows sees 50 sleeps, so
    // while the window was inactive the loop only slept and ran no frame.
    if (sleepy.sleeps == 50) Post(platform::ActivateMessage(true));
  };
  Hooks().frame = [&] {
    sleepsBeforeFrame = sleepy.sleeps;
    return true;
  };
  ASSERT_TRUE(engine->System_Start());
  // The fixture clock is put back before the checks, so later engine calls read it and not the
  // local one.
  platform::SetClock(&clock);
  EXPECT_EQ(sleepsBeforeFrame, 50);
  EXPECT_EQ(Hooks().focusLosts, 1);
  EXPECT_EQ(Hooks().focusGains, 1);
}

TEST_F(EngineTest, RunWhenInactiveKeepsFramesRunning) {
  Initiate();
  engine->System_SetStateBool(RunWhenInactive, true);
  Post(platform::ActivateMessage(false));
  clock.Advance(5);
  ASSERT_TRUE(engine->System_Start());
  // With RunWhenInactive set, the deactivation still reaches the focus-lost hook, but the frame
  // runs anyway.
  EXPECT_EQ(Hooks().frames, 1);
  EXPECT_EQ(Hooks().focusLosts, 1);
}

// A clock on which every reading costs a millisecond, as a loop spinning on
// it would; sleeping is counted apart, so what is not slept was spent.
class BusyClock final : public platform::Clock {
 public:
  // Each read returns the current time and then adds a millisecond, so polling in a loop costs
  // time just as sleeping does.
  std::uint32_t Milliseconds() override { return now++; }
  void Sleep(std::uint32_t ms) override {
    now += ms;
    slept += ms;
  }
  std::uint32_t now = 100;
  std::uint32_t slept = 0;
};

// The game lets frames run while it is inactive; a minimised or hidden window
// still shows nothing of them and must cost no more than one that only lost
// the focus.
TEST_F(EngineTest, AMinimisedWindowDrawsNothingAndSpendsNoMoreThanAFocusLoss) {
  Initiate();
  engine->System_SetStateBool(RunWhenInactive, true);
  engine->System_SetStateInt(FrameRate, 300);
  struct Second {
    int frames, renders;
    std::uint32_t busy;
  };
  // Each run resets the counters and the reference time, deactivates the window, minimised or not,
  // and runs frames until the clock reaches 1100, one second after its start at 100.
  auto runASecond = [&](bool minimized) {
    BusyClock busy;
    platform::SetClock(&busy);
    engine->frameRefTime = busy.now;
    Hooks().frames = Hooks().renders = 0;
    Post(platform::ActivateMessage(false, minimized));
    Hooks().frame = [&] { return busy.now >= 1100; };
    EXPECT_TRUE(engine->System_Start());
    platform::SetClock(&clock);
    // Busy time is the time that passed minus the time slept, which leaves only the milliseconds
    // spent reading the clock.
    return Second{Hooks().frames, Hooks().renders, busy.now - 100 - busy.slept};
  };
  const Second lostFocus = runASecond(false);
  const Second minimized = runASecond(true);
  // At 300 frames per second a window that only lost the focus still renders more than 100 times;
  // a minimised one renders nothing but still runs frames, with no more frames and no more busy
  // time.
  EXPECT_GT(lostFocus.renders, 100);
  EXPECT_EQ(minimized.renders, 0);
  EXPECT_GT(minimized.frames, 0);
  EXPECT_LE(minimized.frames, lostFocus.frames);
  EXPECT_LE(minimized.busy, lostFocus.busy);
}

TEST_F(EngineTest, LogStartsEmptyAndRecordsStartUpAndShutdown) {
  // Nothing is written, since no log file exists before Initiate.
  engine->System_Log("lost: no log file yet");
  Initiate();
  engine->System_Log("value %d", 42);
  engine->System_Shutdown();

  std::ifstream in(tempDir + "/app.log", std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  std::string log = text.str();
  EXPECT_EQ(log.find("lost"), std::string::npos);
  // rfind at position 0 checks that the log begins with the start line.
  EXPECT_EQ(log.rfind("Kite Started..\n\n", 0), 0u) << log;
  EXPECT_NE(log.find("Kite version: 1.80\n"), std::string::npos);
  EXPECT_NE(log.find("Application: Kite\n"), std::string::npos);
  EXPECT_NE(log.find("Init done.\n\n"), std::string::npos);
  EXPECT_NE(log.find("value 42\n"), std::string::npos);
  EXPECT_NE(log.find("\nFinishing..\n"), std::string::npos);
  EXPECT_EQ(log.substr(log.size() - 9), "The End.\n");
}

TEST_F(EngineTest, PostedErrorsAreKeptAsTextNeverUsedAsAFormat) {
  Initiate();
  // The message travels as the argument of "%s", so its percent sequences stay as literal text.
  engine->PostError("%s", "Can't load resource: %s%n%x.png");
  EXPECT_STREQ(engine->System_GetErrorMessage(), "Can't load resource: %s%n%x.png");
  std::string longName(400, 'x');
  // A 400-character message is cut to 255 characters.
  engine->PostError("%s", longName.c_str());
  EXPECT_EQ(std::string(engine->System_GetErrorMessage()).size(), 255u);
}

TEST_F(EngineTest, LogFileThatCannotBeCreatedMeansNoLog) {
  // A path whose folder does not exist cannot be created, so the setting reads back as null;
  // setting nullptr also clears it.
  engine->System_SetStateString(LogFile, "no-such-folder\\app.log");
  EXPECT_EQ(engine->System_GetStateString(LogFile), nullptr);
  engine->System_SetStateString(LogFile, "app.log");
  EXPECT_NE(engine->System_GetStateString(LogFile), nullptr);
  engine->System_SetStateString(LogFile, nullptr);
  EXPECT_EQ(engine->System_GetStateString(LogFile), nullptr);
}

}  // namespace
}  // namespace enginetest
