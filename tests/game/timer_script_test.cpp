// Delayed script calls and texts, and the global timer, from scripts.
#include <gtest/gtest.h>

#include "Base/Screen/screen_ex.h"
#include "game_fixture.h"
#include "tests/leak_check.h"

namespace gametest {
namespace {

class TimerScriptTest : public GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    GM();
    ASSERT_TRUE(Run("calls = 0 function Count() calls = calls + 1 end"));
  }
};

TEST_F(TimerScriptTest, GlobalTextWaitsWhileTheGlobalTimerIsPausedAndCountsFromContinue) {
  ASSERT_TRUE(Run("GTimerPause() GTimerDoString('calls = calls + 1', 0.25)"));
  EXPECT_TRUE(Bool("GTimerPaused()"));
  StepGame(4);
  EXPECT_EQ(Number("calls"), 0);
  ASSERT_TRUE(Run("GTimerContinue()"));
  EXPECT_FALSE(Bool("GTimerPaused()"));
  // The delay of 0.25 counts 0.125, 0, and the third frame runs the text.
  StepGame(2);
  EXPECT_EQ(Number("calls"), 0);
  StepGame();
  EXPECT_EQ(Number("calls"), 1);
  StepGame(2);
  EXPECT_EQ(Number("calls"), 1);
  EXPECT_EQ(GM().GetTimer().GetActionCount(), 0u);
}

TEST_F(TimerScriptTest, GTimerClearDropsTheGlobalActionsUnrun) {
  ASSERT_TRUE(Run("GTimerDoString('calls = calls + 1', 0) Timer('Count', 0, nil) GTimerClear()"));
  StepGame(2);
  EXPECT_EQ(Number("calls"), 0);
}

TEST_F(TimerScriptTest, ADelayedCallThatClearsItsTimerStopsTheOneDueInTheSameFrame) {
  ASSERT_TRUE(Run("function ClearAll() GTimerClear() end "
                  "Timer('ClearAll', 0.25, nil) TimerDoString('Count()', 0.25, nil) Timer('Count', 0.25, nil)"));
  StepGame(6);
  EXPECT_EQ(Number("calls"), 0);
  EXPECT_EQ(GM().GetTimer().GetActionCount(), 0u);
}

TEST_F(TimerScriptTest, NilTimerMeansTheCurrentScreensTimerOrElseTheGlobalOne) {
  // No screen is current: the calls go to the global timer.
  ASSERT_TRUE(Run("Timer('Count', 0, nil) TimerDoString('Count()', 0, nil)"));
  EXPECT_EQ(GM().GetTimer().GetActionCount(), 2u);
  StepGame(2);
  EXPECT_EQ(Number("calls"), 2);

  // With a current screen they go to its timer, and die with it.
  ASSERT_TRUE(Run("screen = CreateScreen() GM:SetCurrentScreen(screen) "
                  "Timer('Count', 0.5, nil) TimerDoString('Count()', 0.5, nil)"));
  CScreenEx* screen = GM().GetCurrentScreen();
  ASSERT_NE(screen, nullptr);
  EXPECT_EQ(screen->GetTimer().GetActionCount(), 2u);
  EXPECT_EQ(GM().GetTimer().GetActionCount(), 0u);
  screen->Destroy();
  StepGame(8);
  EXPECT_EQ(Number("calls"), 2);
  Run("screen = nil");
}

TEST_F(TimerScriptTest, ExplicitTimerRunsTheFunctionByTheNameItHadWhenScheduled) {
  ASSERT_TRUE(Run("screen = CreateScreen() "
                  "local name = 'Count' Timer(name, 0.125, screen:GetTimer()) name = 'Other'"));
  // Admitted at the end of the first frame, the screen steps its timer from
  // the second on: 0.125 of delay, then the call.
  StepGame(3);
  EXPECT_EQ(Number("calls"), 1);
  Run("screen = nil");
}

TEST_F(TimerScriptTest, ScriptErrorInADelayedCallIsReportedAndTheActionFinishes) {
  ASSERT_TRUE(Run("GTimerDoString('error(\"late failure\")', 0) Timer('NoSuchFunction', 0, nil)"));
  StepGame(2);
  const std::vector<std::string> errors = LuaErrors();
  ASSERT_EQ(errors.size(), 2u);
  EXPECT_NE(errors[0].find("late failure"), std::string::npos);
  EXPECT_EQ(GM().GetTimer().GetActionCount(), 0u);
}

// A screen popped off the stack takes its timer with it: a script that kept
// the timer meets one script error per use, nothing runs on the freed list,
// and the screen below goes on.
TEST_F(TimerScriptTest, ATimerKeptPastItsScreenIsAScriptErrorOnEachUse) {
  ASSERT_TRUE(Run("under = CreateScreen() GM:SetCurrentScreen(under) "
                  "top = CreateScreen() GM:SetCurrentScreen(top) kept = top:GetTimer() top:Destroy() top = nil"));
  StepGame(2);
  CScreenEx* under = GM().GetCurrentScreen();
  ASSERT_NE(under, nullptr);
  for (const char* use : {"kept:Clear()", "TimerDoString('calls = calls + 1', 0, kept)", "Timer('Count', 0, kept)"})
    EXPECT_TRUE(FailsWithOneError(use, "Timer: the object no longer exists")) << use;
  ASSERT_TRUE(Run("Timer('Count', 0, under:GetTimer())"));
  StepGame(2);
  EXPECT_EQ(Number("calls"), 1);
  EXPECT_EQ(GM().GetCurrentScreen(), under);
  Run("under = nil kept = nil");
}

TEST_F(TimerScriptTest, TenThousandDelayedCallsLeaveNoActionBehind) {
  const int liveBefore = IAction::GetLiveCount();
  ASSERT_TRUE(Run("for i = 1, 10000 do Timer('Count', 0, nil) end"));
  EXPECT_EQ(IAction::GetLiveCount(), liveBefore + 10000);
  StepGame(2);
  EXPECT_EQ(Number("calls"), 10000);
  EXPECT_EQ(IAction::GetLiveCount(), liveBefore);
  if (testleaks::CheckerPresent()) {
    EXPECT_EQ(testleaks::Found(), 0);
  }
}

}  // namespace
}  // namespace gametest
