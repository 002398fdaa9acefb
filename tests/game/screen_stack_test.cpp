// The game manager's screen stack and its start-up: which screen holds the
// focus as screens are made current and deleted, what the scripts hear, and
// the start-up script.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game_fixture.h"

namespace gametest {
namespace {

class ScreenStackTest : public GameTest {
 protected:
  CScreenEx* MakeScreen(const std::string& name) {
    auto* screen = new CScreenEx(name);
    Step();
    return screen;
  }
  // A frame is stepped after Destroy so the deletion has taken effect before the stack and focus
  // are checked.
  void Delete(CScreenEx* screen) {
    screen->Destroy();
    Step();
  }
  std::vector<CScreenEx*> Stack() { return GM().GetScreenStack(); }
  // The focused entity is the top of the entity manager's focus stack, or null when that stack is
  // empty.
  ROZOFramework::CEntity* Focused() {
    const auto& focus = Entities().GetFocusStack();
    return focus.empty() ? nullptr : focus.back();
  }
};

TEST_F(ScreenStackTest, ScreenMadeCurrentTwiceLeavesWithBothEntries) {
  CScreenEx* a = MakeScreen("A");
  CScreenEx* b = MakeScreen("B");
  GM().SetCurrentScreen(a);
  GM().SetCurrentScreen(b);
  GM().SetCurrentScreen(a);
  // The stack gains one entry per SetCurrentScreen call, so a screen made current again is stacked
  // twice rather than moved up.
  EXPECT_EQ(Stack(), (std::vector<CScreenEx*>{a, b, a}));
  EXPECT_EQ(Focused(), a);
  EXPECT_TRUE(a->HasFocus());
  EXPECT_FALSE(b->HasFocus());

  Delete(a);
  // Deleting a screen removes every entry it has, and the screen left on top, b, becomes current
  // and gets the focus back.
  EXPECT_EQ(Stack(), std::vector<CScreenEx*>{b});
  EXPECT_EQ(GM().GetCurrentScreen(), b);
  EXPECT_EQ(Focused(), b);
  EXPECT_TRUE(b->HasFocus());

  Delete(b);
  EXPECT_TRUE(Stack().empty());
  EXPECT_EQ(GM().GetCurrentScreen(), nullptr);
}

TEST_F(ScreenStackTest, DeletingAScreenBelowTheTopKeepsTheCurrentOne) {
  CScreenEx* a = MakeScreen("A");
  CScreenEx* b = MakeScreen("B");
  GM().SetCurrentScreen(a);
  GM().SetCurrentScreen(b);
  Delete(a);
  EXPECT_EQ(Stack(), std::vector<CScreenEx*>{b});
  EXPECT_EQ(GM().GetCurrentScreen(), b);
  EXPECT_EQ(Focused(), b);
  EXPECT_TRUE(b->HasFocus());
}

TEST_F(ScreenStackTest, CurrentScreenAgainChangesNothingAndNilTakesTheFocusAway) {
  CScreenEx* a = MakeScreen("A");
  GM().SetCurrentScreen(a);
  const std::vector<ROZOFramework::CEntity*> focusBefore = Entities().GetFocusStack();
  GM().SetCurrentScreen(a);
  // Making the current screen current again neither pushes it nor touches the focus stack.
  EXPECT_EQ(Entities().GetFocusStack(), focusBefore);
  EXPECT_EQ(Stack(), std::vector<CScreenEx*>{a});

  // Passing nil clears the current screen and its focus, but the stack keeps its entry.
  ASSERT_TRUE(Run("GM:SetCurrentScreen(nil) current_is_nil = GM:GetCurrentScreen() == nil"));
  EXPECT_TRUE(Bool("current_is_nil"));
  EXPECT_EQ(GM().GetCurrentScreen(), nullptr);
  EXPECT_FALSE(a->HasFocus());
  EXPECT_EQ(Stack(), std::vector<CScreenEx*>{a});
  // Nothing is current: deleting the stacked screen only unstacks it.
  Delete(a);
  EXPECT_TRUE(Stack().empty());
  EXPECT_EQ(GM().GetCurrentScreen(), nullptr);
}

TEST_F(ScreenStackTest, ScriptsHearEachFinishedScreenOnceAsAScreen) {
  GM();
  ASSERT_TRUE(Run("heard = {} "
                  "function ScreenDidFinish(screen) "
                  "  screen:GetTimer() "
                  "  table.insert(heard, screen:GetName()) "
                  "end"));
  CScreenEx* a = MakeScreen("A");
  CScreenEx* b = MakeScreen("B");
  GM().SetCurrentScreen(a);
  GM().SetCurrentScreen(b);
  a->Finish();
  a->Finish();
  // A is finished twice and B finishes as its fade-out starts; the six frames see that fade
  // through. Deleting A afterwards brings no second report, and GetTimer in the handler would
  // raise a Lua error if the argument were not a screen.
  b->ScreenDestroy();
  Step(6);
  Delete(a);
  EXPECT_EQ(Text("table.concat(heard, ',')"), "A,B");
  EXPECT_TRUE(LuaErrors().empty());
}

TEST_F(ScreenStackTest, AfterDetachScreensNothingReportsToTheManager) {
  GM();
  ASSERT_TRUE(Run("heard = 0 function ScreenDidFinish(screen) heard = heard + 1 end"));
  CScreenEx* a = MakeScreen("A");
  CScreenEx* b = MakeScreen("B");
  GM().SetCurrentScreen(a);
  GM().SetCurrentScreen(b);
  GM().DetachScreens();
  // With the delegates cleared, neither finishing nor deleting b reaches the manager. The stack
  // and current screen stay as they were, deleted b included.
  EXPECT_EQ(a->GetDelegate(), nullptr);
  EXPECT_EQ(b->GetDelegate(), nullptr);
  b->Finish();
  Delete(b);
  EXPECT_EQ(Number("heard"), 0);
  EXPECT_EQ(Stack(), (std::vector<CScreenEx*>{a, b}));
  EXPECT_EQ(GM().GetCurrentScreen(), b);
  // The stack is stale now and must never be used again, as at shutdown:
  // the manager goes before the fixture would detach it once more.
  CSingleton<CGameManager>::DestroyInstance();
}

class GameStartTest : public GameTest {};

TEST_F(GameStartTest, StartUpScriptReachesTheManagerBeingBuilt) {
  WriteFile("data/Lua/GameInit.lua",
            "first_screen = CreateScreen()\n"
            "GetGameManager():SetCurrentScreen(first_screen)\n"
            "through_gm = GM:GetCurrentScreen() ~= nil\n"
            "GTimerDoString('started = true', 0)\n");
  // GameInit.lua runs while the manager is being built, yet GetGameManager and GM already reach
  // it.
  CGameManager& manager = GM();
  EXPECT_TRUE(LuaErrors().empty());
  EXPECT_TRUE(Bool("through_gm"));
  ASSERT_NE(manager.GetCurrentScreen(), nullptr);
  EXPECT_EQ(&manager, &GM());
  // The delay-0 GTimerDoString call is the manager timer's one action, and it runs only at the
  // next game step.
  EXPECT_EQ(manager.GetTimer().GetActionCount(), 1u);
  EXPECT_TRUE(Run("for _, name in ipairs({'CGameManager', 'GetGameManager', 'GTimerClear', 'GTimerPaused', "
                  "'GTimerContinue', 'GTimerPause', 'GTimerDoString', 'TimerDoString', 'Timer'}) do "
                  "  assert(_G[name], name) "
                  "end"));
  StepGame();
  EXPECT_TRUE(Bool("started"));
  // The script's hold on the first screen is dropped before teardown.
  Run("first_screen = nil");
}

TEST_F(GameStartTest, StartUpScriptErrorIsReportedAndTheManagerIsBuilt) {
  WriteFile("data/Lua/GameInit.lua", "before_error = true\nerror('start-up failed')\nafter_error = true\n");
  CGameManager& manager = GM();
  // The error stops the script where it is raised: one error is reported, the line before it has
  // run, and the manager is still built and usable.
  ASSERT_EQ(LuaErrors().size(), 1u);
  EXPECT_NE(LuaErrors()[0].find("start-up failed"), std::string::npos);
  EXPECT_TRUE(Bool("before_error"));
  EXPECT_TRUE(Run("after_error = nil GM:SetCurrentScreen(nil)"));
  EXPECT_EQ(&manager, &GM());
}

}  // namespace
}  // namespace gametest
