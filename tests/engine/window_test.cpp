// The window procedure: closing, focus, display-mode switches and the
// Win+Tab switch-back.
#include "engine_fixture.h"
#include "platform/machine.h"

namespace enginetest {
namespace {

using platform::MessageKind;

// The exit callback is asked once. Refusing it leaves the window standing, and all three frames
// still run.
TEST_F(EngineTest, CloseRefusedByTheExitCallbackKeepsTheWindowAndTheLoop) {
  Initiate();
  Hooks().exit = [] { return false; };
  Post(platform::CloseCommand());
  RunFrames(3);
  EXPECT_EQ(Hooks().exits, 1);
  EXPECT_EQ(Hooks().frames, 3);
  EXPECT_FALSE(engine->window->IsDestroyed());
}

TEST_F(EngineTest, CloseAcceptedDestroysTheWindowAndEndsTheLoop) {
  Initiate();
  Hooks().exit = [] { return true; };
  Post(platform::CloseCommand());
  clock.Advance(5);
  // With a frame callback that returns false, the loop would end after one frame. A frame count of
  // 0 shows that the accepted close ended it before any frame ran.
  Hooks().frame = [] { return false; };
  ASSERT_TRUE(engine->System_Start());
  EXPECT_EQ(Hooks().exits, 1);
  EXPECT_EQ(Hooks().frames, 0);
  EXPECT_TRUE(engine->window->IsDestroyed());
  EXPECT_FALSE(engine->active);
}

// With the default exit callback, Alt+F4 asks it twice: once for the key, then again for the close
// the key leads to. The window ends destroyed and no key event is queued.
TEST_F(EngineTest, AltF4AsksTheExitCallbackForTheKeyAndAgainForTheClose) {
  Initiate();
  Post(platform::KeyMessage(MessageKind::SysKeyDown, KITEK_F4));
  clock.Advance(5);
  Hooks().frame = [] { return false; };
  ASSERT_TRUE(engine->System_Start());
  EXPECT_EQ(Hooks().exits, 2);
  EXPECT_TRUE(engine->window->IsDestroyed());
  kiteInputEvent ev;
  EXPECT_FALSE(engine->Input_GetEvent(&ev));
}

TEST_F(EngineTest, AltF4RefusedIsSwallowed) {
  Initiate();
  Hooks().exit = [] { return false; };
  Post(platform::KeyMessage(MessageKind::SysKeyDown, KITEK_F4));
  // This starts as true, so the check below passes only if a frame really ran and saw F4 up.
  bool sawKey = true;
  Hooks().frame = [&] {
    sawKey = engine->Input_KeyDown(KITEK_F4);
    return true;
  };
  clock.Advance(5);
  ASSERT_TRUE(engine->System_Start());
  // One call only: once the key is refused, no close message follows it.
  EXPECT_EQ(Hooks().exits, 1);
  EXPECT_FALSE(sawKey);
  EXPECT_FALSE(engine->window->IsDestroyed());
}

// Trace: two false messages give one loss, and the next true gives one gain. The repeated true
// changes nothing. A true that is minimised counts as inactive, so it is a loss, and the last true
// is a gain again: 2 and 2.
TEST_F(EngineTest, FocusCallbacksRunOncePerChange) {
  Initiate();
  Post(platform::ActivateMessage(false));
  Post(platform::ActivateMessage(false));
  Post(platform::ActivateMessage(true));
  Post(platform::ActivateMessage(true));
  Post(platform::ActivateMessage(true, true));  // minimised counts as inactive
  Post(platform::ActivateMessage(true));
  RunFrames(1);
  EXPECT_EQ(Hooks().focusLosts, 2);
  EXPECT_EQ(Hooks().focusGains, 2);
}

// Minimised and shown again are told apart from the focus: a window that
// lost the focus first is still minimised, and one restored before it has
// the focus back shows again.
TEST_F(EngineTest, MinimiseAndRestoreCallbacksRunOncePerChange) {
  // Trace: false loses the focus. False-minimised minimises, and repeating it does nothing. False
  // alone shows the window again. True-minimised minimises again. True shows the window and
  // regains the focus. That gives 2 minimises, 2 shows and one focus change each way.
  Initiate();
  Post(platform::ActivateMessage(false));
  Post(platform::ActivateMessage(false, true));
  Post(platform::ActivateMessage(false, true));
  Post(platform::ActivateMessage(false));
  Post(platform::ActivateMessage(true, true));
  Post(platform::ActivateMessage(true));
  RunFrames(1);
  EXPECT_EQ(Hooks().minimizes, 2);
  EXPECT_EQ(Hooks().shows, 2);
  EXPECT_EQ(Hooks().focusLosts, 1);
  EXPECT_EQ(Hooks().focusGains, 1);
}

// The default before callback agrees. One Alt+Enter runs before, after and restore once each and
// queues no key event, and a second Alt+Enter switches back to windowed.
TEST_F(EngineTest, AltEnterSwitchesModeWhenTheBeforeCallbackAgrees) {
  Initiate(/*windowed=*/true);
  Post(platform::KeyMessage(MessageKind::SysKeyDown, KITEK_ENTER));
  RunFrames(1);
  EXPECT_FALSE(engine->System_GetStateBool(Windowed));
  EXPECT_TRUE(engine->window->IsFullScreen());
  EXPECT_EQ(Hooks().befores, 1);
  EXPECT_EQ(Hooks().afters, 1);
  EXPECT_EQ(Hooks().restores, 1);
  kiteInputEvent ev;
  EXPECT_FALSE(engine->Input_GetEvent(&ev));  // no key event for Alt+Enter

  Post(platform::KeyMessage(MessageKind::SysKeyDown, KITEK_ENTER));
  RunFrames(1);
  EXPECT_TRUE(engine->System_GetStateBool(Windowed));
  EXPECT_FALSE(engine->window->IsFullScreen());
  EXPECT_EQ(Hooks().afters, 2);
}

TEST_F(EngineTest, AltEnterRefusedByTheBeforeCallbackChangesNothing) {
  Initiate(/*windowed=*/true);
  Hooks().before = [] { return false; };
  // Send returns 0 for the handled key. A refused switch calls only the before callback, with no
  // after and no restore.
  EXPECT_EQ(engine->window->Send(platform::KeyMessage(MessageKind::SysKeyDown, KITEK_ENTER)), 0);
  EXPECT_TRUE(engine->System_GetStateBool(Windowed));
  EXPECT_EQ(Hooks().befores, 1);
  EXPECT_EQ(Hooks().afters, 0);
  EXPECT_EQ(Hooks().restores, 0);
}

// ToggleWindowed reports false while a scene is open and true once it is closed. The after
// callback runs only for the switch that happened.
TEST_F(EngineTest, ToggleReportsFailureWhenTheModeDidNotChange) {
  Initiate(/*windowed=*/true);
  ASSERT_TRUE(engine->Gfx_BeginScene());  // switching is not allowed mid-scene
  EXPECT_FALSE(engine->ToggleWindowed());
  EXPECT_TRUE(engine->System_GetStateBool(Windowed));
  EXPECT_EQ(Hooks().afters, 0);
  engine->Gfx_EndScene();
  EXPECT_TRUE(engine->ToggleWindowed());
  EXPECT_EQ(Hooks().afters, 1);
}

// Before initiation, the state is only stored and nothing is restored. Initiate's argument then
// decides the mode, since the window starts full screen although Windowed was set to true.
TEST_F(EngineTest, WindowedStateBeforeStartIsOnlyStored) {
  engine->System_SetStateBool(Windowed, true);
  EXPECT_TRUE(engine->System_GetStateBool(Windowed));
  EXPECT_EQ(Hooks().restores, 0);
  Initiate(/*windowed=*/false);
  EXPECT_TRUE(engine->window->IsFullScreen());
  EXPECT_EQ(engine->window->Title(), "Kite");
}

// The Windows keys are the desktop's, and Alt the window's (Alt+Enter,
// Alt+F4): none is a key press for the game, whichever way it comes.
TEST_F(EngineTest, WindowsKeysAndAltNeverReachTheGame) {
  Initiate();
  // Each Windows key and Alt is sent down and up as a plain key, and then Alt as a system key.
  // None of them may queue an event.
  for (int vk : {KITEK_LWIN, KITEK_RWIN, KITEK_ALT}) {
    Post(platform::KeyMessage(MessageKind::KeyDown, vk));
    Post(platform::KeyMessage(MessageKind::KeyUp, vk));
  }
  Post(platform::KeyMessage(MessageKind::SysKeyDown, KITEK_ALT));
  Post(platform::KeyMessage(MessageKind::SysKeyUp, KITEK_ALT));
  kiteInputEvent ev;
  // This starts as true, so the test fails unless a frame ran and found the queue empty.
  bool sawEvent = true;
  Hooks().frame = [&] {
    sawEvent = engine->Input_GetEvent(&ev);
    return true;
  };
  clock.Advance(5);
  engine->System_Start();
  EXPECT_FALSE(sawEvent);
}

// On a kernel before 6: every desktop has its task switcher all the same, so
// the gate must not read the kernel's version (it flipped between 5 and 6).
class WinTabTest : public EngineTest {
 protected:
  // The release is overridden before Initiate so that initiation sees it. Active is then forced
  // on, because the hook path below runs only for an active full-screen window.
  void SetUp() override {
    EngineTest::SetUp();
    platform::OverrideKernelRelease("5.15.0-91-generic");
    Initiate(/*windowed=*/false);
    engine->active = true;
  }
  void TearDown() override {
    platform::OverrideKernelRelease("");
    EngineTest::TearDown();
  }
  // Posts only the key down, so the left Windows key counts as held for the Tab that follows.
  void HoldWindowsKey() { Post(platform::KeyMessage(MessageKind::KeyDown, KITEK_LWIN)); }
  // True when the keyboard hook took the Tab, false when it passed the Tab on.
  bool Tab() { return engine->window->InjectHookKey({KITEK_TAB, true}); }
};

// In full screen, Win+Tab switches to windowed and marks a switch back as pending. It then sends
// Win and Tab again as key presses, so the desktop still gets its switcher.
TEST_F(WinTabTest, InFullScreenLeavesFullScreenAndHandsWinTabBack) {
  ASSERT_EQ(platform::GetOsVersion().major, 5);
  HoldWindowsKey();
  EXPECT_TRUE(Tab());
  EXPECT_TRUE(engine->System_GetStateBool(Windowed));
  EXPECT_TRUE(engine->switchBackPending);
  EXPECT_EQ(engine->window->SentKeyPresses(), (std::vector<int>{KITEK_LWIN, KITEK_TAB}));
}

TEST_F(WinTabTest, PassedOnWhenWindowedOrOnOlderSystemsOrWithoutWindowsKey) {
  EXPECT_FALSE(Tab());  // no Windows key held
  HoldWindowsKey();
  // The gate reads engine->osMajorVersion: 5 passes Tab on, and 6 lets the Windowed check decide.
  engine->osMajorVersion = 5;
  EXPECT_FALSE(Tab());
  engine->osMajorVersion = 6;
  engine->System_SetStateBool(Windowed, true);
  EXPECT_FALSE(Tab());
  // Only Tab is caught, so another key passes on even with the Windows key held. After all these
  // refusals, nothing was sent and no switch back is pending.
  EXPECT_FALSE(engine->window->InjectHookKey({KITEK_A, true}));
  EXPECT_TRUE(engine->window->SentKeyPresses().empty());
  EXPECT_FALSE(engine->switchBackPending);
}

TEST_F(WinTabTest, ReturnsToFullScreenOneSecondAfterTheUserComesBack) {
  HoldWindowsKey();
  ASSERT_TRUE(Tab());
  Post(platform::ActivateMessage(false));
  Post(platform::ActivateMessage(true));
  std::vector<bool> windowedPerFrame;
  Hooks().frame = [&] {
    windowedPerFrame.push_back(engine->System_GetStateBool(Windowed));
    return false;
  };
  // Twelve frames of 100 ms each. The ninth still sees windowed and the twelfth sees full screen,
  // which brackets the one-second wait after the focus comes back.
  RunFrames(12, 100);
  ASSERT_EQ(windowedPerFrame.size(), 12u);
  EXPECT_TRUE(windowedPerFrame[8]);
  EXPECT_FALSE(windowedPerFrame[11]);
  EXPECT_FALSE(engine->switchBackPending);
  EXPECT_FALSE(engine->window->IsMinimized());
}

TEST_F(WinTabTest, LeavingAgainWithinTheSecondMinimisesInstead) {
  HoldWindowsKey();
  ASSERT_TRUE(Tab());
  Post(platform::ActivateMessage(true));
  RunFrames(2, 100);
  Post(platform::ActivateMessage(false));
  // RunWhenInactive keeps frames running after the window loses the focus, so the minimise can be
  // watched.
  engine->System_SetStateBool(RunWhenInactive, true);
  RunFrames(15, 100);
  EXPECT_TRUE(engine->System_GetStateBool(Windowed));
  EXPECT_TRUE(engine->window->IsMinimized());
  EXPECT_TRUE(engine->switchBackPending);
  // The pending flag stays set, but the switch-back time is negative, so no return to full screen
  // is scheduled.
  EXPECT_LT(engine->switchBackTime, 0);
}

TEST_F(EngineTest, PaintWithADeviceRendersOnlyWhenWindowed) {
  Initiate(/*windowed=*/true);
  platform::Message paint;
  paint.kind = MessageKind::Paint;
  // With a device, a paint message renders once when windowed. After the switch to full screen,
  // another paint does not render.
  engine->window->Send(paint);
  EXPECT_EQ(Hooks().renders, 1);
  engine->System_SetStateBool(Windowed, false);
  engine->window->Send(paint);
  EXPECT_EQ(Hooks().renders, 1);
}

TEST_F(EngineTest, CursorIsHiddenOnlyOverTheClientAreaWhileActive) {
  Initiate();
  platform::Message cursor;
  cursor.kind = MessageKind::SetCursor;
  engine->active = true;
  // Active and over the client area with the default settings, the system cursor is hidden.
  engine->window->Send(cursor);
  EXPECT_FALSE(engine->window->IsSystemCursorShown());

  cursor.overClient = false;  // caption and border show the window cursor
  engine->window->Send(cursor);
  EXPECT_TRUE(engine->window->IsSystemCursorShown());
  // Outside the client area, the arrow shows.
  EXPECT_EQ(engine->window->CurrentCursor(), platform::SystemCursor(platform::SystemCursorId::Arrow));

  const platform::Cursor* hand = platform::SystemCursor(platform::SystemCursorId::Hand);
  // A custom cursor with HideMouse off is shown over the client area as well.
  engine->System_SetCursor(hand);
  engine->System_SetStateBool(HideMouse, false);
  cursor.overClient = true;
  engine->window->Send(cursor);
  EXPECT_TRUE(engine->window->IsSystemCursorShown());
  EXPECT_EQ(engine->window->CurrentCursor(), hand);
}

}  // namespace
}  // namespace enginetest
