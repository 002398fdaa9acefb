// The screen root: its fades at 0.125 s steps, destruction after a fade and
// its hot keys.
#include <gtest/gtest.h>

#include "Entities/screen_entity.h"
#include "control_fixture.h"
#include "framework/entity_manager.h"

namespace entitytest {
namespace {

// Counts live instances through *live and journals each ButtonPress, so tests can see when the
// manager deletes the screen and which hot keys fire.
class JournalScreen : public CScreenEntity {
 public:
  JournalScreen(Journal* journal, int* live) : CScreenEntity("screen"), m_journal(journal), m_live(live) { ++*m_live; }
  ~JournalScreen() override { --*m_live; }
  void ButtonPress(const std::string& name) override { m_journal->push_back("press:" + name); }

 private:
  Journal* m_journal;
  int* m_live;
};

class ScreenTest : public ControlTest {
 protected:
  JournalScreen* MakeScreen() {
    // Add hands the screen to the control fixture. The Step below has the manager admit it so the
    // next step updates it.
    auto* screen = Add(new JournalScreen(&journal_, &live_));
    Step();  // admitted
    return screen;
  }
  int live_ = 0;
};

// Each 0.125 s step lowers the opacity by 0.25: 1, 0.75, 0.5, 0.25, then 0 at the fourth update.
// The screen pauses only then, while its children pause at once.
TEST_F(ScreenTest, AFadeOutEndsInItsFourthUpdateHiddenAndPausedWithItsChildrenStopped) {
  JournalScreen* screen = MakeScreen();
  auto* child = Add(new CGUIControl);
  child->AttachTo(screen);
  screen->ScreenHide();
  EXPECT_TRUE(child->IsPaused()) << "children stop at once";
  Step(3);
  EXPECT_FLOAT_EQ(screen->GetOpacity(), 0.25f);
  EXPECT_FALSE(screen->IsPaused());
  Step();
  EXPECT_EQ(screen->GetOpacity(), 0.0f);
  EXPECT_TRUE(screen->IsHiddenInChain());
  EXPECT_TRUE(screen->IsPaused());
  EXPECT_FALSE(screen->IsFadingOut());
}

TEST_F(ScreenTest, ShowingDuringAFadeOutClimbsBackFromWhereItWas) {
  JournalScreen* screen = MakeScreen();
  auto* child = Add(new CGUIControl);
  child->AttachTo(screen);
  screen->ScreenHide();
  Step(2);
  ASSERT_FLOAT_EQ(screen->GetOpacity(), 0.5f);
  // Shown at 0.5, the screen climbs from there to 0.75 and then 1, instead of jumping to full. Its
  // children are unpaused at once.
  screen->ScreenShow();
  EXPECT_FALSE(child->IsPaused());
  Step();
  EXPECT_FLOAT_EQ(screen->GetOpacity(), 0.75f);
  Step();
  EXPECT_FLOAT_EQ(screen->GetOpacity(), 1.0f);
  EXPECT_FALSE(screen->IsFadingIn());
}

TEST_F(ScreenTest, AStepLongerThanTheFadeEndsItInOneUpdate) {
  JournalScreen* screen = MakeScreen();
  screen->ScreenHide();
  // A 0.75 s step covers more than the 0.5 s fade seen above. The opacity stops at 0 and the fade
  // ends in this single update.
  screen->Update(0.75f);
  EXPECT_EQ(screen->GetOpacity(), 0.0f);
  EXPECT_TRUE(screen->IsPaused());
  EXPECT_FALSE(screen->IsFadingOut());
}

TEST_F(ScreenTest, ScreenDestroyDeletesTheScreenAtTheSweepAfterItsFadeOut) {
  JournalScreen* screen = MakeScreen();
  screen->ScreenDestroy();
  // After four steps the fade is over and the screen is marked destroyed but still alive. The
  // following step's sweep deletes it.
  Step(4);
  EXPECT_TRUE(screen->IsDestroyed());
  EXPECT_EQ(live_, 1);
  Step();
  EXPECT_EQ(live_, 0);
}

// A screen that cannot fade any further (transparent, or hidden and paused
// and so no longer updated) is destroyed at once rather than left alive and
// focused for ever.
TEST_F(ScreenTest, ScreenDestroyOnAScreenThatCannotFadeDestroysItAtTheNextSweep) {
  struct Case {
    const char* what;
    void (*prepare)(ScreenTest&, JournalScreen*);
  };
  // Each case leaves a screen whose fade can make no further progress.
  const Case cases[] = {
      {"transparent", [](ScreenTest&, JournalScreen* s) { s->SetOpacity(0); }},
      {"hidden and paused", [](ScreenTest& t, JournalScreen* s) {
         s->ScreenHide();
         // Four steps complete the fade, leaving the screen hidden and paused.
         t.Step(4);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Every pass makes a new screen, and the previous one has already been deleted, so live_ is 1
    // again.
    JournalScreen* screen = MakeScreen();
    c.prepare(*this, screen);
    ASSERT_EQ(live_, 1);
    screen->ScreenDestroy();
    Step();
    EXPECT_EQ(live_, 0);
  }
}

// By contrast with ScreenDestroy, hiding a transparent screen does not end anything: it keeps
// fading out and stays unpaused.
TEST_F(ScreenTest, ScreenHideOnATransparentScreenLeavesItFadingAndUnpaused) {
  JournalScreen* screen = MakeScreen();
  screen->SetOpacity(0);
  screen->ScreenHide();
  Step(2);
  EXPECT_TRUE(screen->IsFadingOut());
  EXPECT_FALSE(screen->IsPaused());
}

TEST_F(ScreenTest, HotKeysPressTheirButtonsInAscendingOrderOnlyWhileFocused) {
  JournalScreen* screen = MakeScreen();
  screen->SetHotKey(80, "SelectPlayer");
  screen->SetHotKey(13, "YES");
  // Pressed before the screen has focus, the keys reach no button.
  PressKey(80);
  PressKey(13);
  Step();
  EXPECT_TRUE(journal_.empty()) << "not focused";
  app_->GetEntityManager()->SetFocusTo(screen);
  // The held keys are released and pressed again after focus is given, so the check rests on fresh
  // presses.
  ReleaseKey(80);
  ReleaseKey(13);
  Step();
  PressKey(80);
  PressKey(13);
  Step();
  // YES, on key 13, is pressed before SelectPlayer, on key 80, although it was set and pressed
  // second: the order follows the key codes.
  EXPECT_EQ(journal_, (Journal{"press:YES", "press:SelectPlayer"}));
}

}  // namespace
}  // namespace entitytest
