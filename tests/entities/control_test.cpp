// The control base: the covering rule over the one list of controls, clicks,
// the action with its sound and handler, key equivalents and the rect.
#include <gtest/gtest.h>

#include "App/notification.h"
#include "App/notification_center.h"
#include "App/pointer.h"
#include "control_fixture.h"
#include "framework/entity_manager.h"

namespace entitytest {
namespace {

constexpr int kEnter = 13;

// A control whose action and right button are noted in the journal.
class ProbeControl : public CGUIControl {
 public:
  ProbeControl(Journal* journal, const std::string& name) : m_journal(journal) {
    SetName(name);
    // A 50-pixel square at (100,100), so the clicks at (120,120) in these tests land on it.
    SetRect(100, 100, 50, 50);
    SetAction(new JournalHandler(journal, "fire"));
  }
  // Notes the right button in the journal without firing the action.
  void OnRightMouseButton(bool down) override { m_journal->push_back((down ? "right-down:" : "right-up:") + GetName()); }

 private:
  Journal* m_journal;
};

struct CoverCase {
  const char* what;
  float upperLayer, upperZ;
  bool upperHidden, upperPaused;
  Journal fired;
};

TEST_F(ControlTest, OverlappingControlsShareOrLoseTheClickByLayerAndDepth) {
  // The lower control "a" is on layer 1 at depth 0, and each case changes only "b"; with equal
  // layer and depth both fire, in the order they were made.
  const CoverCase cases[] = {
      {"equal layer and depth", 1, 0, false, false, {"fire:a", "fire:b"}},
      {"higher layer, lower depth", 2, -5, false, false, {"fire:b"}},
      {"same layer, higher depth", 1, 1, false, false, {"fire:b"}},
      {"hidden above still clicks, covers nothing", 1, 1, true, false, {"fire:a", "fire:b"}},
      {"paused above neither clicks nor covers", 1, 1, false, true, {"fire:a"}},
  };
  for (const CoverCase& c : cases) {
    SCOPED_TRACE(c.what);
    journal_.clear();
    auto* lower = Add(new ProbeControl(&journal_, "a"));
    lower->SetLayer(1);
    auto* upper = Add(new ProbeControl(&journal_, "b"));
    upper->SetLayer(c.upperLayer);
    upper->SetZ(c.upperZ);
    if (c.upperHidden) upper->Hide();
    if (c.upperPaused) upper->Stop();
    ClickAt(120, 120);
    EXPECT_EQ(journal_, c.fired);
    // Both controls are destroyed and the Step removes them, so the next case starts with no
    // controls over the point.
    lower->Destroy();
    upper->Destroy();
    Step();
  }
}

TEST_F(ControlTest, APressKeptUnderACoverIsReleasedAtTheNextUncoveredUpdate) {
  auto* lower = Add(new ProbeControl(&journal_, "a"));
  auto* upper = Add(new ProbeControl(&journal_, "b"));
  upper->SetZ(1);
  upper->Stop();
  MoveMouse(120, 120);
  Step();
  PressMouse();
  Step();
  // Resumed before the release, "b" covers "a" when the release arrives, so "a" keeps its press
  // and loses the mouse-over.
  upper->Go();
  ReleaseMouse();
  Step();
  EXPECT_TRUE(lower->IsLeftPressed()) << "covered: no release handled";
  EXPECT_FALSE(lower->IsMouseOver());
  EXPECT_TRUE(journal_.empty());
  // Paused again, "b" covers nothing; the next update, with no new input, handles the kept release
  // and fires once.
  upper->Stop();
  Step();
  EXPECT_EQ(journal_, (Journal{"fire:a"}));
  EXPECT_FALSE(lower->IsLeftPressed());
}

TEST_F(ControlTest, APressAndReleaseMustBothHappenOnTheControl) {
  Add(new ProbeControl(&journal_, "a"));
  // Down on it, up outside.
  MoveMouse(120, 120);
  PressMouse();
  Step();
  MoveMouse(300, 300);
  ReleaseMouse();
  Step();
  // Down outside, up on it.
  PressMouse();
  Step();
  MoveMouse(120, 120);
  ReleaseMouse();
  Step();
  EXPECT_TRUE(journal_.empty());
}

TEST_F(ControlTest, TheRightButtonIsReportedDownAndUpWithoutAnAction) {
  Add(new ProbeControl(&journal_, "a"));
  MoveMouse(120, 120);
  Step();
  PressMouse(KITEK_RBUTTON);
  Step();
  ReleaseMouse(KITEK_RBUTTON);
  Step();
  EXPECT_EQ(journal_, (Journal{"right-down:a", "right-up:a"}));
}

TEST_F(ControlTest, TheActionPlaysItsSoundOnceBeforeItsHandlerAndNothingWhileDisabled) {
  auto* control = Add(new ProbeControl(&journal_, "a"));
  control->SetActionSound("Click");
  auto* handler = new JournalHandler(&journal_, "fire");
  // Runs after the handler notes itself, so it sees how often the sound had started by then.
  handler->then = [this](CGUIControl*) { journal_.push_back("sounds " + std::to_string(SoundPlays("click.wav"))); };
  control->SetAction(handler);
  ClickAt(120, 120);
  EXPECT_EQ(journal_, (Journal{"fire:a", "sounds 1"}));

  // While disabled, a click neither fires nor plays the sound again.
  control->SetEnabled(false);
  ClickAt(120, 120);
  EXPECT_EQ(journal_.size(), 2u);
  EXPECT_EQ(SoundPlays("click.wav"), 1);
  EXPECT_TRUE(control->IsMouseOver()) << "the mouse is still tracked while disabled";
}

// A toggle swaps its own handler from inside the call; the running handler
// must outlive its replacement (AddressSanitizer watches).
TEST_F(ControlTest, AHandlerReplacedDuringItsOwnCallFinishesAndTheNextClickCallsTheNewOne) {
  auto* control = Add(new ProbeControl(&journal_, "a"));
  auto* first = new JournalHandler(&journal_, "first");
  // The handler replaces itself from inside its own call; the entry pushed after SetAction shows
  // the old handler still runs to its end.
  first->then = [this](CGUIControl* self) {
    self->SetAction(new JournalHandler(&journal_, "second"));
    journal_.push_back("first returns");
  };
  control->SetAction(first);
  ClickAt(120, 120);
  ClickAt(120, 120);
  EXPECT_EQ(journal_, (Journal{"first:a", "first returns", "second:a"}));
}

struct KeyCase {
  const char* what;
  int keyEquivalent;
  bool hidden, paused, enabled;
  std::size_t fires;
};

TEST_F(ControlTest, AKeyEquivalentFiresWhereverTheMouseIsButNotPausedOrDisabled) {
  const KeyCase cases[] = {
      {"shown", kEnter, false, false, true, 1},   {"hidden", kEnter, true, false, true, 1},
      {"paused", kEnter, false, true, true, 0},   {"disabled", kEnter, false, false, false, 0},
      {"key 0 is none", 0, false, false, true, 0}, {"key -1 is none", -1, false, false, true, 0},
  };
  // The mouse stays far outside the rect, so only the key can fire the action.
  MoveMouse(500, 500);
  for (const KeyCase& c : cases) {
    SCOPED_TRACE(c.what);
    journal_.clear();
    auto* control = Add(new ProbeControl(&journal_, "a"));
    control->SetKeyEquivalent(c.keyEquivalent);
    control->SetEnabled(c.enabled);
    if (c.hidden) control->Hide();
    if (c.paused) control->Stop();
    // Admits the control before the key is pressed.
    Step();
    PressKey(kEnter);
    Step();
    ReleaseKey(kEnter);
    Step();
    EXPECT_EQ(journal_.size(), c.fires);
    // The next case's first Step removes it.
    control->Destroy();
  }
}

TEST_F(ControlTest, TheRectFollowsTheLocalPositionNotTheParents) {
  auto* parent = Add(new CGUIControl);
  parent->SetXY(100, 0);
  auto* control = Add(new ProbeControl(&journal_, "a"));
  control->SetRect(0, 0, 20, 20);
  control->AttachTo(parent);
  control->SetXY(10, 10);
  // The rect moves with the local position to x 10, so it covers 10 to 30; the parent's 100 is not
  // added, and a click at 115 misses.
  EXPECT_FLOAT_EQ(control->GetRect().x, 10);
  EXPECT_FLOAT_EQ(control->GetRect().w, 20);
  ClickAt(115, 15);
  EXPECT_TRUE(journal_.empty());
  ClickAt(15, 15);
  EXPECT_EQ(journal_, (Journal{"fire:a"}));
}

TEST_F(ControlTest, TheRectIncludesItsEdges) {
  CGUIControl control;
  control.SetRect(10, 20, 30, 40);
  // Both edges count: 10 to 40 across and 20 to 60 down.
  EXPECT_TRUE(control.HitTest(10, 20));
  EXPECT_TRUE(control.HitTest(40, 60));
  EXPECT_FALSE(control.HitTest(40.01f, 60));
  EXPECT_FALSE(control.HitTest(9.99f, 20));
}

// Posting a notification takes a reference on its sender and lets go of it
// afterwards; for a control that must not be the end.
TEST_F(ControlTest, ANotificationNamingAControlLeavesItAlive) {
  auto* control = Add(new ProbeControl(&journal_, "a"));
  CNotificationCenter::GetInstance()->PostNotification(CNotification::Create("Anything", control));
  // The reference taken for the post is let go again, leaving the count at 0, yet the control
  // still answers its key.
  EXPECT_EQ(control->GetRefCount(), 0);
  control->SetKeyEquivalent(kEnter);
  Step();
  PressKey(kEnter);
  Step();
  EXPECT_EQ(journal_, (Journal{"fire:a"}));
}

TEST_F(ControlTest, EveryControlIsListedInConstructionOrderUntilItIsDeleted) {
  // Other tests may leave controls in the static list, so positions are counted from this size.
  const std::size_t before = CGUIControl::GetControls().size();
  auto* first = Add(new CGUIControl);
  auto* second = Add(new CGUIControl);
  ASSERT_EQ(CGUIControl::GetControls().size(), before + 2);
  EXPECT_EQ(CGUIControl::GetControls()[before], first);
  EXPECT_EQ(CGUIControl::GetControls()[before + 1], second);
  Step();
  // Destroy takes effect in the next update, which also removes the control from the list.
  first->Destroy();
  Step();
  ASSERT_EQ(CGUIControl::GetControls().size(), before + 1);
  EXPECT_EQ(CGUIControl::GetControls().back(), second);
}

}  // namespace
}  // namespace entitytest
