// The script-driven key-frame effectors: start delay, life window, the
// self-registering kind and attaching by name.
#include <gtest/gtest.h>

#include <memory>

#include "Entities/animation_effector_ex.h"
#include "Entities/composition_sequence.h"
#include "native_fixture.h"

using ROZOFramework::CAnimationEffector;
using ROZOFramework::CEntity;

namespace entitiestest {
namespace {

// Adds an effector helper to NativeTest, whose Admit, Step and manager the tests below drive.
class EffectorExTest : public NativeTest {
 protected:
  // A self-registering effector on an admitted target, admitted itself.
  CAutoRegisterAnimationEffector* AdmittedEffector(CEntity* target) {
    auto* effector = new CAutoRegisterAnimationEffector;
    effector->AttachTo(target);
    // An update of zero time admits the new effector without moving any animation.
    manager->Update(0);
    return effector;
  }
};

// PlayAt applies the start keys at once, so X drops from 55 to 0. The delay of 0.5 then holds X at
// 0 for three steps. On the fourth step the animation moves by a whole step: 12.5 = 100 x 0.125,
// one step of time as these keys show.
TEST_F(EffectorExTest, PlayAtShowsTheStartKeysAtOnceAndMovesWithTheFullStepWhenTheDelayIsUsedUp) {
  CEntity* target = Admit("target");
  target->SetX(55);
  CAutoRegisterAnimationEffector* effector = AdmittedEffector(target);
  effector->SetKey(CAnimationEffector::kKeyX, 0, 0);
  effector->SetKey(CAnimationEffector::kKeyX, 1, 100);
  effector->PlayAt(0.5f);
  EXPECT_EQ(target->GetX(), 0);
  for (int update = 1; update <= 3; ++update) {
    Step(1);
    EXPECT_EQ(target->GetX(), 0) << "update " << update;
    EXPECT_TRUE(effector->IsDelayPending());
  }
  Step(1);
  EXPECT_EQ(target->GetX(), 12.5f);
  EXPECT_FALSE(effector->IsDelayPending());
}

// With no target the delay is only stored, and the effector stays paused.
TEST_F(EffectorExTest, PlayAtWithoutTargetStoresTheDelayOnly) {
  CAnimationEffectorEx effector;
  effector.SetKey(CAnimationEffector::kKeyX, 1, 100);
  effector.PlayAt(0.25f);
  EXPECT_TRUE(effector.IsDelayPending());
  EXPECT_EQ(effector.GetDelay(), 0.25f);
  EXPECT_TRUE(effector.IsPaused());
}

// The effector time to step to, and whether the target should be visible at that time.
struct WindowSample {
  float time;
  bool visible;
};

// The window is closed at both ends: 1.0 and 2.0 show the target, while 0.875 and 2.125 hide it.
// The animation keeps the length of its last key, 3.
TEST_F(EffectorExTest, LifeWindowShowsTheTargetFromExactlyItsStartToExactlyItsEnd) {
  CEntity* target = Admit("target");
  CAutoRegisterAnimationEffector* effector = AdmittedEffector(target);
  effector->SetKey(CAnimationEffector::kKeyX, 3, 30);
  effector->SetLifeTime(1, 2);
  EXPECT_EQ(effector->GetAnimationTime(), 3);

  // The rewind at the start already hides the target.
  effector->Play();
  effector->SetToStart();
  EXPECT_FALSE(target->IsVisible());
  effector->Go();
  for (const WindowSample& s : {WindowSample{0.875f, false}, WindowSample{1.0f, true},
                                WindowSample{1.5f, true}, WindowSample{2.0f, true},
                                WindowSample{2.125f, false}, WindowSample{3.0f, false}}) {
    while (effector->GetTime() < s.time) Step(1);
    // The steps must land exactly on each sample time, or the check at the window's edges would
    // mean nothing.
    ASSERT_EQ(effector->GetTime(), s.time);
    EXPECT_EQ(target->IsVisible(), s.visible) << "at " << s.time;
    // The window also adds the target to the render list and removes it, not just the visible
    // flag.
    EXPECT_EQ(target->IsInRenderList(), s.visible) << "at " << s.time;
  }

  // Backwards through the window, and the jumps to either end.
  effector->SetMode(CAnimationEffector::kModeReverse);
  effector->Play();
  EXPECT_FALSE(target->IsVisible());
  while (effector->GetTime() > 1.5f) Step(1);
  EXPECT_TRUE(target->IsVisible());
  effector->SetToFinish();
  EXPECT_FALSE(target->IsVisible());
}

// A window ending at 5, past the last key at 3, stretches the animation to 5. A later, shorter
// window does not shrink it back.
TEST_F(EffectorExTest, LifeWindowEndingAfterTheAnimationLengthensIt) {
  CAnimationEffectorEx effector;
  effector.SetKey(CAnimationEffector::kKeyX, 3, 30);
  effector.SetLifeTime(1, 5);
  EXPECT_EQ(effector.GetAnimationTime(), 5);
  effector.SetLifeTime(0, 4);
  EXPECT_EQ(effector.GetAnimationTime(), 5);
}

// Only the registered effector is updated by the manager: X reaches 4 = 8 x 0.5 after four steps.
// The plain effector's Y key never runs and its time stays 0.
TEST_F(EffectorExTest, OnlyTheSelfRegisteringEffectorAdvancesByItself) {
  CEntity* target = Admit("target");
  CAnimationEffectorEx plain;
  plain.AttachTo(target);
  plain.SetKey(CAnimationEffector::kKeyY, 0, 0);
  plain.SetKey(CAnimationEffector::kKeyY, 1, 8);
  plain.Play();
  CAutoRegisterAnimationEffector* registered = AdmittedEffector(target);
  registered->SetKey(CAnimationEffector::kKeyX, 0, 0);
  registered->SetKey(CAnimationEffector::kKeyX, 1, 8);
  registered->Play();
  EXPECT_FALSE(manager->Holds(&plain));
  EXPECT_TRUE(manager->Holds(registered));
  Step(4);
  EXPECT_EQ(target->GetX(), 4);
  EXPECT_EQ(target->GetY(), 0);
  EXPECT_EQ(plain.GetTime(), 0);
}

// An unknown name keeps the current parent and logs the warning once. A later valid name moves the
// effector without logging again.
TEST_F(EffectorExTest, AttachingToAMissingNameWarnsOnceAndKeepsTheTarget) {
  LogCapture log;
  CEntity* first = Admit("first");
  CEntity* second = Admit("second");
  CAutoRegisterAnimationEffector* effector = AdmittedEffector(first);
  effector->AttachToName("no.such");
  EXPECT_EQ(effector->GetParent(), first);
  EXPECT_EQ(log.Count("Attaching to a NULL object"), 1);

  effector->AttachToName("second");
  EXPECT_EQ(effector->GetParent(), second);
  EXPECT_EQ(log.Count("Attaching to a NULL object"), 1);
}

// An element's effector that a script attached to some other entity still
// runs its life window there, through the entity's own visible flag.
TEST_F(EffectorExTest, ElementEffectorOnAnotherEntityUsesThatEntitysVisibleFlag) {
  // The element is built with a null argument, and its effector is attached to an unrelated
  // entity. Rewind hides only that entity, while the element still counts as shown.
  CEntity* sprite = Admit("sprite");
  CCompositionElement element(nullptr);
  CAnimationEffectorEx* effector = element.GetEffector();
  effector->AttachTo(sprite);
  effector->SetKey(CAnimationEffector::kKeyX, 1, 10);
  effector->SetLifeTime(0.5f, 1);
  element.Rewind(false);
  EXPECT_FALSE(sprite->IsVisible());
  EXPECT_TRUE(element.IsShown());
  // Four updates of kStep reach the window start at 0.5, which shows the entity again.
  for (int i = 0; i < 4; ++i) element.Update(kStep);
  EXPECT_TRUE(sprite->IsVisible());
  EXPECT_TRUE(element.IsShown());
}

}  // namespace
}  // namespace entitiestest
