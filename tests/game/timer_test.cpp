// Timed actions stepped with fixed frame times, natively.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Base/Timer/timer.h"

namespace {

struct ScheduleCase {
  const char* name;
  bool timeDependent;  // the form that hands the frame time to its function
  float duration;      // of the time-dependent form
  float delay;
  bool repeat;
  float period;
  float lifetime;
  std::vector<float> steps;
  std::vector<int> runsAfter;     // the function's calls so far, after each update
  std::vector<int> listedAfter;   // actions in the timer, after each update
};

std::ostream& operator<<(std::ostream& out, const ScheduleCase& c) { return out << c.name; }

class TimerSchedule : public ::testing::TestWithParam<ScheduleCase> {};

TEST_P(TimerSchedule, RunsAndFinishesOnTheFramesItsSettingsGive) {
  const ScheduleCase& c = GetParam();
  ASSERT_EQ(c.steps.size(), c.runsAfter.size());
  ASSERT_EQ(c.steps.size(), c.listedAfter.size());
  const int liveBefore = IAction::GetLiveCount();
  {
    Timer timer;
    int runs = 0;
    std::vector<float> seen;
    if (c.timeDependent) {
      timer.Add([&](float dt) { ++runs, seen.push_back(dt); }, c.duration, c.delay, "case", c.repeat, c.period,
                c.lifetime, false);
    } else {
      timer.Add([&] { ++runs; }, c.delay, "case", c.repeat, c.period, c.lifetime, false);
    }
    for (std::size_t i = 0; i < c.steps.size(); ++i) {
      timer.Update(c.steps[i]);
      EXPECT_EQ(runs, c.runsAfter[i]) << "after update " << i + 1;
      EXPECT_EQ(timer.GetActionCount(), static_cast<std::size_t>(c.listedAfter[i])) << "after update " << i + 1;
    }
    for (std::size_t i = 0; i < seen.size(); ++i) EXPECT_EQ(seen[i], c.steps[0]) << "call " << i;
  }
  EXPECT_EQ(IAction::GetLiveCount(), liveBefore);
}

const float kForever = IAction::kForever;

INSTANTIATE_TEST_SUITE_P(
    Timer, TimerSchedule,
    ::testing::Values(
        // The delay counts 0.6, 0.2, -0.2: the fourth update runs it.
        ScheduleCase{"DelayOneInStepsOfPointFour", false, 0, 1.0f, false, 0, -1.0f,
                     {0.4f, 0.4f, 0.4f, 0.4f, 0.4f}, {0, 0, 0, 1, 1}, {1, 1, 1, 1, 0}},
        ScheduleCase{"OneShotGoneTheUpdateAfterItsRun", false, 0, 0, false, 0, -1.0f,
                     {0.125f, 0.125f, 0.125f}, {1, 1, 1}, {1, 0, 0}},
        ScheduleCase{"ForeverRunsEveryFrame", false, 0, 0, false, 0, kForever,
                     {0.125f, 0.125f, 0.125f, 0.125f}, {1, 2, 3, 4}, {1, 1, 1, 1}},
        // Runs while the lifetime is >= 0 before the step: 0.5, 0.25, 0.
        ScheduleCase{"PerFrameForAWhile", false, 0, 0, false, 0, 0.5f,
                     {0.25f, 0.25f, 0.25f, 0.25f, 0.25f}, {1, 2, 3, 3, 3}, {1, 1, 1, 0, 0}},
        ScheduleCase{"RepeatingWithPeriodZeroRunsOnceAndStays", false, 0, 0, true, 0, -1.0f,
                     {0.125f, 0.125f, 0.125f, 0.125f}, {1, 1, 1, 1}, {1, 1, 1, 1}},
        // The period counts 0.3, 0.1, -0.1 after the run; the next update
        // restarts the period and the one after runs the function again.
        ScheduleCase{"RepeatingRunsAgainAfterThePeriod", false, 0, 0, true, 0.5f, -1.0f,
                     {0.2f, 0.2f, 0.2f, 0.2f, 0.2f, 0.2f, 0.2f}, {1, 1, 1, 1, 1, 2, 2}, {1, 1, 1, 1, 1, 1, 1}},
        // A period that reaches exactly 0 only restarts itself: the lifetime
        // is not restored, so the action never runs again.
        ScheduleCase{"RepeatingPeriodLandingOnZeroWaitsAgain", false, 0, 0, true, 0.25f, -1.0f,
                     {0.125f, 0.125f, 0.125f, 0.125f, 0.125f, 0.125f}, {1, 1, 1, 1, 1, 1}, {1, 1, 1, 1, 1, 1}},
        // Lifetime -1 becomes the duration: it runs while both are >= 0.
        ScheduleCase{"TimeDependentRunsForItsDuration", true, 0.5f, 0, false, 0, -1.0f,
                     {0.25f, 0.25f, 0.25f, 0.25f, 0.25f}, {1, 2, 3, 3, 3}, {1, 1, 1, 0, 0}},
        ScheduleCase{"TimeDependentWaitsOutItsDelay", true, 0.125f, 0.25f, false, 0, -1.0f,
                     {0.125f, 0.125f, 0.125f, 0.125f, 0.125f}, {0, 0, 1, 2, 2}, {1, 1, 1, 1, 0}}),
    [](const ::testing::TestParamInfo<ScheduleCase>& info) { return std::string(info.param.name); });

TEST(Timer, ClearAndDestructionFinishEveryActionWithoutRunningIt) {
  const int liveBefore = IAction::GetLiveCount();
  int runs = 0;
  Timer::ActionRef kept;
  {
    Timer timer;
    timer.Add([&] { ++runs; }, 0, "", false, 0, kForever, false);
    timer.Add([&] { ++runs; }, 5.0f, "", false, 0, -1.0f, false);
    timer.Clear();
    EXPECT_EQ(timer.GetActionCount(), 0u);
    timer.Update(0.125f);
    EXPECT_EQ(runs, 0);

    kept = timer.Add([&] { ++runs; }, 0, "", false, 0, kForever, false);
    timer.Add([&] { ++runs; }, 0, "", false, 0, kForever, false);
  }
  // The holder's action outlived its timer, finished and unrun; finishing
  // it again finds nothing to do.
  EXPECT_EQ(runs, 0);
  ASSERT_TRUE(kept);
  EXPECT_TRUE(kept->IsFinished());
  kept->Finish();
  EXPECT_EQ(IAction::GetLiveCount(), liveBefore + 1);
  kept.Reset();
  EXPECT_EQ(IAction::GetLiveCount(), liveBefore);
}

TEST(Timer, FinishTwiceUnlinksOnce) {
  Timer timer;
  const Timer::ActionRef first = timer.Add([] {}, 1.0f, "", false, 0, -1.0f, false);
  const Timer::ActionRef second = timer.Add([] {}, 1.0f, "", false, 0, -1.0f, false);
  first->Finish();
  first->Finish();
  EXPECT_TRUE(first->IsFinished());
  EXPECT_FALSE(second->IsFinished());
  EXPECT_EQ(timer.GetActionCount(), 1u);
}

TEST(Timer, ActionFinishedOrClearedEarlierInTheWalkDoesNotRunInIt) {
  struct Case {
    const char* name;
    void (*end)(Timer& timer, IAction& later);
  };
  const Case cases[] = {
      {"finished", [](Timer&, IAction& later) { later.Finish(); }},
      {"cleared", [](Timer& timer, IAction&) { timer.Clear(); }},
  };
  for (const Case& c : cases) {
    const int liveBefore = IAction::GetLiveCount();
    {
      Timer timer;
      std::vector<std::string> calls;
      // Only the timer holds the later action: once it is ended, the walk's
      // copy alone keeps it alive for its turn.
      IAction* later = nullptr;
      timer.Add([&] { calls.push_back("first"), c.end(timer, *later); }, 0, "", false, 0, -1.0f, false);
      later = timer.Add([&] { calls.push_back("later"); }, 0, "", false, 0, kForever, false).Get();
      timer.Update(0.125f);
      EXPECT_EQ(calls, (std::vector<std::string>{"first"})) << c.name;
    }
    EXPECT_EQ(IAction::GetLiveCount(), liveBefore) << c.name;
  }
}

TEST(Timer, ActionThatFinishesItselfInItsFunctionLivesToTheEndOfTheWalk) {
  Timer timer;
  const int liveBefore = IAction::GetLiveCount();
  int runs = 0;
  // Nobody but the timer holds the action: finishing drops the list's
  // reference while its own function still runs.
  IAction* self = nullptr;
  self = timer.Add([&] { ++runs, self->Finish(); }, 0, "", false, 0, kForever, false).Get();
  timer.Update(0.125f);
  EXPECT_EQ(runs, 1);
  EXPECT_EQ(timer.GetActionCount(), 0u);
  EXPECT_EQ(IAction::GetLiveCount(), liveBefore);
  timer.Update(0.125f);
  EXPECT_EQ(runs, 1);
}

TEST(Timer, ActionsAddedDuringAWalkWaitForTheNextUpdate) {
  Timer timer;
  int added = 0;
  timer.Add([&] { timer.Add([&] { ++added; }, 0, "", false, 0, -1.0f, false); }, 0, "", false, 0, -1.0f, false);
  timer.Update(0.125f);
  EXPECT_EQ(added, 0);
  EXPECT_EQ(timer.GetActionCount(), 2u);
  timer.Update(0.125f);
  EXPECT_EQ(added, 1);
}

TEST(Timer, ActionThatDestroysItsTimerEndsTheWalkSafely) {
  auto timer = std::make_unique<Timer>();
  int laterRuns = 0;
  timer->Add([&] { timer.reset(); }, 0, "", false, 0, kForever, false);
  const Timer::ActionRef later = timer->Add([&] { ++laterRuns; }, 0, "", false, 0, kForever, false);
  timer->Update(0.125f);
  EXPECT_EQ(timer, nullptr);
  // Finished by the destruction before its turn: it does not run.
  EXPECT_EQ(laterRuns, 0);
  EXPECT_TRUE(later->IsFinished());
}

TEST(Timer, PausedFlagIsForTheOwnerOnly) {
  Timer timer;
  int runs = 0;
  timer.Add([&] { ++runs; }, 0, "", false, 0, -1.0f, false);
  timer.SetPaused(true);
  EXPECT_TRUE(timer.IsPaused());
  timer.Update(0.125f);
  EXPECT_EQ(runs, 1);
}

TEST(Timer, LabelNamesWhereTheActionWasMade) {
  Timer timer;
  const std::string label = timer.Add([] {}, 0, "", false, 0, -1.0f, false)->GetLabel();
  EXPECT_NE(label.find("timer.cpp("), std::string::npos) << label;
  EXPECT_EQ(label.substr(label.size() - 2), ": ");
}

}  // namespace
