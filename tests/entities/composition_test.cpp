// Compositions natively: transforms, drawing order and opacity, ownership of
// the elements, and the sequence's time line with its end action.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "App/render_context.h"
#include "Entities/animation_effector_ex.h"
#include "Entities/composition_sequence.h"
#include "native_fixture.h"

using ROZOFramework::CAnimationEffector;
using ROZOFramework::CEntity;

namespace entitiestest {
namespace {

constexpr float kQuarterTurn = 1.5707963f;

// An animation without a texture: the element draws it white.
std::unique_ptr<CAnimation> Picture(float width, float height) {
  // The default TextureHandle holds no texture, so an element made from this picture draws it
  // white.
  return std::make_unique<CAnimation>(CResourceManager::TextureHandle(), 1, 1.0f, 0, 0, width, height);
}

// Returned raw; ownership passes to whichever sequence or manager takes the element.
CCompositionElement* NewElement(const std::string& name, float size = 64) {
  auto* element = new CCompositionElement(Picture(size, size));
  element->SetName(name);
  return element;
}

// An end action that runs a native function.
class NativeEndAction : public CCompositionSequence::EndAction {
 public:
  // The wrapped function gets the sequence that ended, so an action can change that sequence from
  // inside its own call.
  explicit NativeEndAction(std::function<void(CCompositionSequence*)> run) : m_run(std::move(run)) {}
  void Invoke(CCompositionSequence* sequence) override { m_run(sequence); }

 private:
  std::function<void(CCompositionSequence*)> m_run;
};

class CompositionTest : public NativeTest {
 protected:
  // Each test gets its own render context, whose frame gates the once-per-frame transform rebuild;
  // advancing it once starts the test in a fresh frame.
  void SetUp() override {
    CRenderContext::SetCurrent(std::make_unique<CRenderContext>());
    NextFrame();
  }
  // Clears the current context, so no test sees one left over from another.
  void TearDown() override { CRenderContext::SetCurrent(nullptr); }

  static void NextFrame() { CRenderContext::GetCurrent()->AdvanceFrame(); }

  // A sequence attached to an admitted root, admitted itself.
  CCompositionSequence* AttachedSequence() {
    // The root is admitted; AttachTo registers the sequence, and Update(0) admits it without
    // moving any time line.
    CEntity* root = Admit("root");
    auto* sequence = new CCompositionSequence;
    sequence->AttachTo(root);
    manager->Update(0);
    return sequence;
  }

  // The end action counts its calls and the update it came in.
  void CountEndActions(CCompositionSequence* sequence) {
    // Frame bumps updates before it calls the manager, so endUpdate is the 1-based number of the
    // update that ran the action, e.g. 9 for the ninth Frame.
    sequence->SetEndAction(new NativeEndAction([this](CCompositionSequence*) {
      ++endActions;
      endUpdate = updates;
    }));
  }
  // One manager update of kStep, counted so an end action can note which update ran it.
  void Frame() {
    ++updates;
    manager->Update(kStep);
  }

  int endActions = 0;
  int endUpdate = 0;
  int updates = 0;
};

// Compares one quad corner within 0.001 and tags a failure with its index; in these tests corner 0
// is the top left and corner 2 the opposite one.
void ExpectCorner(const kiteQuad& quad, int corner, float x, float y) {
  EXPECT_NEAR(quad.v[corner].x, x, 1e-3) << "corner " << corner;
  EXPECT_NEAR(quad.v[corner].y, y, 1e-3) << "corner " << corner;
}

// ---- transforms ------------------------------------------------------------

TEST_F(CompositionTest, ParentLinkedElementFollowsTheTurnOfItsParent) {
  CCompositionElement parent(Picture(64, 64));
  parent.SetHotSpot(32, 32);
  parent.SetXY(100, 100);
  parent.SetAngle(kQuarterTurn);
  CCompositionElement child(Picture(16, 16));
  child.SetXY(40, 0);
  ASSERT_TRUE(child.SetParentElement(&parent));

  // Worked numbers: the parent's top left lies at (-32,-32) from its hot spot, and a quarter turn
  // maps (x,y) to (-y,x), giving (32,-32), so corner 0 lands at (132,68). The child's (40,0) is
  // (8,-32) from that hot spot and turns to (32,8), giving (132,108). Its far corner (56,16) is
  // (24,-16), which turns to (16,24), giving (116,124).
  child.UpdateTransform();
  // The parent's corners turn about its hot spot.
  ExpectCorner(parent.GetQuad(), 0, 132, 68);
  ExpectCorner(parent.GetQuad(), 2, 68, 132);
  // The child's position counts in the parent's picture, from its top left
  // corner, and turns with it.
  ExpectCorner(child.GetQuad(), 0, 132, 108);
  ExpectCorner(child.GetQuad(), 2, 116, 124);
}

TEST_F(CompositionTest, TransformIsRebuiltOncePerFrameAndOnlyWhenAnInputChanged) {
  CCompositionElement element(Picture(10, 10));
  element.SetXY(5, 5);
  element.UpdateTransform();
  ExpectCorner(element.GetQuad(), 0, 5, 5);

  // This move falls in the same frame as the last rebuild, so the quad keeps the old corner until
  // NextFrame.
  element.SetXY(50, 50);
  element.UpdateTransform();
  ExpectCorner(element.GetQuad(), 0, 5, 5);  // same frame: cached

  NextFrame();
  element.UpdateTransform();
  ExpectCorner(element.GetQuad(), 0, 50, 50);

  // A scaled entity parent scales the element; the position is its screen
  // position.
  CEntity* holder = Admit("holder");
  holder->SetScale(2);
  holder->SetXY(10, 0);
  element.AttachTo(holder);
  NextFrame();
  element.UpdateTransform();
  // The holder sits at (10,0) with scale 2, so the element's (50,50) becomes (10+2x50, 2x50) =
  // (110,100), and its 10-pixel side becomes 20, putting the far corner at (130,120).
  ExpectCorner(element.GetQuad(), 0, 110, 100);
  ExpectCorner(element.GetQuad(), 2, 130, 120);
  // Unhooks the stack element from the managed holder before the element goes out of scope.
  element.Detach();
}

TEST_F(CompositionTest, ParentLinksThatWouldCloseALoopAreRefused) {
  CCompositionElement a(Picture(8, 8)), b(Picture(8, 8)), c(Picture(8, 8));
  // A link to itself, or to any element below it in the chain, is refused and leaves the old
  // parent in place, here none.
  EXPECT_FALSE(a.SetParentElement(&a));
  ASSERT_TRUE(b.SetParentElement(&a));
  ASSERT_TRUE(c.SetParentElement(&b));
  EXPECT_FALSE(a.SetParentElement(&b));
  EXPECT_FALSE(a.SetParentElement(&c));
  EXPECT_EQ(a.GetParentElement(), nullptr);
  // The chain c, b, a has no loop, so walking it to build c's transform ends.
  c.UpdateTransform();

  // Names registered both ways round: the first link in name order stands.
  CCompositionSequence* sequence = AttachedSequence();
  sequence->AddElement(NewElement("a"));
  sequence->AddElement(NewElement("b"));
  sequence->RegisterParentInfo("a", "b");
  sequence->RegisterParentInfo("b", "a");
  // Render applies the registered links; "a" comes before "b", so a-under-b is set first, and
  // b-under-a would then close a loop and is refused.
  sequence->Render();
  EXPECT_EQ(sequence->GetElementByName("a")->GetParentElement(), sequence->GetElementByName("b"));
  EXPECT_EQ(sequence->GetElementByName("b")->GetParentElement(), nullptr);
}

TEST_F(CompositionTest, ElementsHangingOnAFreedElementHangOnNothing) {
  CCompositionElement child(Picture(8, 8));
  {
    CCompositionElement parent(Picture(8, 8));
    ASSERT_TRUE(child.SetParentElement(&parent));
  }
  // Freeing the parent cleared the child's link, so the UpdateTransform that follows walks no
  // parent.
  EXPECT_EQ(child.GetParentElement(), nullptr);
  child.UpdateTransform();
}

// ---- drawing ---------------------------------------------------------------

TEST_F(CompositionTest, OpacityOfElementSequenceAndParentMultiplyAndTruncate) {
  CCompositionSequence* sequence = AttachedSequence();
  CCompositionElement* element = NewElement("e");
  element->SetOpacity(0.5f);
  sequence->AddElement(element);
  sequence->SetOpacity(0.5f);
  sequence->Render();
  EXPECT_EQ(element->GetQuad().v[0].col, 0x3FFFFFFFu);  // trunc(255 x 0.25) = 63

  // Without the parent's opacity the element keeps what it had.
  sequence->SetConsiderParentOpacity(false);
  sequence->SetOpacity(1);
  sequence->Render();
  EXPECT_EQ(element->GetQuad().v[0].col >> 24, 63u);

  sequence->SetConsiderParentOpacity(true);
  sequence->SetBlendColor(0x80102030);
  sequence->Render();
  EXPECT_EQ(element->GetQuad().v[3].col, 0x40102030u);  // trunc(128 x 0.5) = 64
}

TEST_F(CompositionTest, RenderResolvesNamesAndDrawsOnlyShownElements) {
  CCompositionSequence* sequence = AttachedSequence();
  CCompositionElement* shown = NewElement("shown");
  CCompositionElement* hidden = NewElement("hidden");
  sequence->AddElement(shown);
  sequence->AddElement(hidden);
  hidden->SetVisible(false);
  sequence->SetOpacity(0.5f);
  sequence->Render();
  // 0.5 of 255 is 127.5, which truncates to 127.
  EXPECT_EQ(shown->GetQuad().v[0].col >> 24, 127u);
  EXPECT_EQ(hidden->GetQuad().v[0].col, 0u);  // never drawn
  EXPECT_TRUE(hidden->IsVisible());           // the entity flag is not touched
}

// ---- ownership -------------------------------------------------------------

TEST_F(CompositionTest, EveryElementHasOneOwner) {
  CCompositionSequence* sequence = AttachedSequence();
  auto other = std::make_unique<CCompositionSequence>();
  CCompositionElement* element = NewElement("e");
  ASSERT_TRUE(sequence->AddElement(element));
  // Refused: the same element twice, an element another sequence owns, the sequence itself, a
  // sequence the manager holds, and null; each refusal leaves the list at one element.
  EXPECT_FALSE(sequence->AddElement(element));
  EXPECT_FALSE(other->AddElement(element));
  EXPECT_FALSE(sequence->AddElement(sequence));
  EXPECT_FALSE(other->AddElement(sequence));  // held by the entity manager
  EXPECT_FALSE(sequence->AddElement(nullptr));
  EXPECT_EQ(sequence->GetElements().size(), 1u);

  // A sequence may not take in one that owns it.
  auto* inner = new CCompositionSequence;
  ASSERT_TRUE(other->AddElement(inner));
  // inner already belongs to other, so other becoming part of inner would make an ownership loop.
  EXPECT_FALSE(inner->AddElement(other.get()));

  // Given up, the element may go to another owner.
  EXPECT_TRUE(sequence->RemoveElement(element));
  EXPECT_FALSE(sequence->RemoveElement(element));
  EXPECT_EQ(element->GetSequence(), nullptr);
  EXPECT_TRUE(other->AddElement(element));
  EXPECT_EQ(element->GetSequence(), other.get());
}

TEST_F(CompositionTest, AddingAPendingEntityTakesItFromTheManager) {
  auto sequence = std::make_unique<CCompositionSequence>();
  CCompositionElement* element = NewElement("pending");
  // AddEntity only queues the element; until an update admits it, a sequence may take it out of
  // the manager's hands.
  manager->AddEntity(element);
  ASSERT_TRUE(sequence->AddElement(element));
  EXPECT_FALSE(manager->Holds(element));

  CCompositionElement* admitted = NewElement("admitted");
  manager->AddEntity(admitted);
  manager->Update(0);
  // Once admitted, the manager keeps the element and the add fails.
  EXPECT_FALSE(sequence->AddElement(admitted));
  EXPECT_TRUE(manager->Holds(admitted));
}

TEST_F(CompositionTest, SequenceRegistersOnItsFirstAttachmentUnlessItIsAnElement) {
  CEntity* root = Admit("root");
  auto* top = new CCompositionSequence;
  EXPECT_FALSE(manager->Holds(top));
  top->Play();
  // The first AttachTo registers the sequence, and from then on the manager holds it.
  top->AttachTo(root);
  EXPECT_TRUE(top->IsRegistered());
  EXPECT_TRUE(manager->Holds(top));
  top->AttachTo(Admit("other"));  // once only
  manager->Update(0);

  auto* nested = new CCompositionSequence;
  ASSERT_TRUE(top->AddElement(nested));
  // A sequence that is itself an element stays unregistered when it is attached.
  nested->AttachTo(root);
  EXPECT_FALSE(nested->IsRegistered());
  EXPECT_FALSE(manager->Holds(nested));
  nested->Detach();
}

TEST_F(CompositionTest, ElementAttachedToADrawnEntityLeavesTheRenderListWithItsSequence) {
  CEntity* drawn = Admit("drawn");
  CCompositionSequence* sequence = AttachedSequence();
  CCompositionElement* element = NewElement("e");
  sequence->AddElement(element);
  element->AttachTo(drawn);
  ASSERT_TRUE(element->IsInRenderList());
  const std::size_t listed = manager->GetRenderList().size();
  sequence->Destroy();
  manager->Update(0);
  // Destroying the sequence frees its element as well: both leave the render list and drawn's
  // children, so the manager's Render draws neither.
  EXPECT_EQ(manager->GetRenderList().size(), listed - 2);
  EXPECT_TRUE(drawn->GetChildren().empty());
  manager->Render();
}

// ---- time line -------------------------------------------------------------

TEST_F(CompositionTest, NeverAttachedSequenceNeverPlays) {
  auto sequence = std::make_unique<CCompositionSequence>();
  CCompositionElement* element = NewElement("e");
  element->GetEffector()->SetKey(CAnimationEffector::kKeyX, 0, 0);
  element->GetEffector()->SetKey(CAnimationEffector::kKeyX, 1, 100);
  sequence->AddElement(element);
  sequence->Play();
  // The sequence was never attached, so no update reaches it; its time stays 0 and X keeps its
  // first key.
  Step(4);
  EXPECT_EQ(element->GetX(), 0);
  EXPECT_EQ(sequence->GetCurrentTime(), 0);
}

TEST_F(CompositionTest, DefaultEndCallsTheEndActionOnceInTheNinthUpdateAndDestroysEverything) {
  const int before = ROZOFramework::CCountBase::GetLiveCount();
  CCompositionSequence* sequence = AttachedSequence();
  CCompositionElement* first = NewElement("first");
  CCompositionElement* second = NewElement("second");
  sequence->AddElement(first);
  sequence->AddElement(second);
  sequence->RegisterParentInfo("second", "first");
  first->GetEffector()->SetKey(CAnimationEffector::kKeyAngle, 0, 0);
  first->GetEffector()->SetKey(CAnimationEffector::kKeyAngle, 1, kQuarterTurn);
  sequence->SetDuration(2);
  sequence->SetSpeed(2);
  CountEndActions(sequence);
  sequence->Play();
  // Play applies the registered links and stretches each element's keys, here 0 to 1, to the
  // sequence's duration of 2.
  EXPECT_EQ(second->GetParentElement(), first);
  EXPECT_EQ(first->GetEffector()->GetAnimationTime(), 2);  // stretched to the sequence

  // At speed 2 the time moves 0.25 per update, reaching the duration 2 after eight updates; the
  // end is acted on in the update after that, the ninth.
  for (int i = 0; i < 9; ++i) Frame();
  EXPECT_EQ(endActions, 1);
  EXPECT_EQ(endUpdate, 9);
  // After the end the angle holds the last key, a quarter turn.
  EXPECT_NEAR(first->GetAngle(), kQuarterTurn, 1e-6);
  // A further update finds nothing left to end.
  Frame();
  EXPECT_EQ(endActions, 1);
  EXPECT_EQ(ROZOFramework::CCountBase::GetLiveCount(), before + 1);  // only the root is left
}

TEST_F(CompositionTest, CyclicSequenceRestartsWithoutItsEndAction) {
  CCompositionSequence* sequence = AttachedSequence();
  CCompositionElement* element = NewElement("e");
  element->GetEffector()->SetKey(CAnimationEffector::kKeyX, 0, 0);
  element->GetEffector()->SetKey(CAnimationEffector::kKeyX, 1, 100);
  sequence->AddElement(element);
  sequence->SetDuration(1);
  sequence->SetCyclic(true);
  CountEndActions(sequence);
  sequence->Play();
  // Eight updates of 0.125 bring the time to the duration 1 and X to its last key. The ninth wraps
  // both back to 0 and keeps playing. The tenth moves X by 12.5, one eighth of 100.
  for (int i = 0; i < 8; ++i) Frame();
  EXPECT_EQ(sequence->GetCurrentTime(), 1);
  EXPECT_EQ(element->GetX(), 100);
  Frame();
  EXPECT_EQ(sequence->GetCurrentTime(), 0);
  EXPECT_EQ(element->GetX(), 0);
  EXPECT_FALSE(sequence->IsPaused());
  Frame();
  EXPECT_EQ(element->GetX(), 12.5f);
  EXPECT_EQ(endActions, 0);
}

TEST_F(CompositionTest, SequenceKeptAtItsEndStopsCallsTheEndActionOnceAndPlaysAgain) {
  CCompositionSequence* sequence = AttachedSequence();
  sequence->AddElement(NewElement("e"));
  sequence->SetDuration(0.5f);
  sequence->SetDestroysOnEnd(false);
  CountEndActions(sequence);
  sequence->Play();
  for (int i = 0; i < 8; ++i) Frame();
  EXPECT_EQ(endActions, 1);
  // Duration 0.5 is reached after four updates, so the end falls in the fifth; the sequence then
  // pauses instead of being destroyed, and later updates call nothing.
  EXPECT_EQ(endUpdate, 5);
  EXPECT_TRUE(sequence->IsPaused());
  EXPECT_FALSE(sequence->IsDestroyed());

  // Play starts it again from 0, and five more updates reach a second end.
  sequence->Play();
  EXPECT_EQ(sequence->GetCurrentTime(), 0);
  for (int i = 0; i < 5; ++i) Frame();
  EXPECT_EQ(endActions, 2);
}

TEST_F(CompositionTest, PauseSurvivesPlayAndResumeEndsItOrRestarts) {
  CCompositionSequence* sequence = AttachedSequence();
  sequence->AddElement(NewElement("e"));
  sequence->SetDuration(10);
  sequence->Play();
  Step(2);
  // Two steps of 0.125 at the default speed.
  EXPECT_EQ(sequence->GetCurrentTime(), 0.25f);

  sequence->Pause();
  Step(2);
  EXPECT_EQ(sequence->GetCurrentTime(), 0.25f);
  sequence->Play();  // rewound, still paused
  EXPECT_EQ(sequence->GetCurrentTime(), 0);
  Step(2);
  EXPECT_EQ(sequence->GetCurrentTime(), 0);

  sequence->Resume();  // ends the pause only
  Step(2);
  EXPECT_EQ(sequence->GetCurrentTime(), 0.25f);
  sequence->Resume();  // running: from the beginning
  EXPECT_EQ(sequence->GetCurrentTime(), 0);
  Step(1);
  EXPECT_EQ(sequence->GetCurrentTime(), 0.125f);
}

TEST_F(CompositionTest, PlayAtWaitsAndSpeedScalesOnlyTheElementsTime) {
  CCompositionSequence* sequence = AttachedSequence();
  CCompositionElement* element = NewElement("e");
  element->GetEffector()->SetKey(CAnimationEffector::kKeyX, 0, 0);
  element->GetEffector()->SetKey(CAnimationEffector::kKeyX, 1, 100);
  sequence->GetEffector()->SetKey(CAnimationEffector::kKeyY, 0, 0);
  sequence->GetEffector()->SetKey(CAnimationEffector::kKeyY, 1, 100);
  sequence->AddElement(element);
  sequence->SetDuration(4);
  sequence->SetSpeed(2);
  sequence->PlayAt(0.25f);
  Step(1);
  // PlayAt(0.25) waits: the first step of 0.125 uses up only part of the delay, so X stays 0.
  EXPECT_EQ(element->GetX(), 0);
  Step(1);  // the delay is used up: this update counts in full
  EXPECT_EQ(element->GetX(), 25);
  // The sequence's own Y moves by the plain step, 12.5 of 100 for 0.125, while its current time is
  // that step times the speed 2.
  EXPECT_EQ(sequence->GetY(), 12.5f);
  EXPECT_EQ(sequence->GetCurrentTime(), 0.25f);
}

TEST_F(CompositionTest, LifeWindowOfAnElementWorksThroughItsCompositionVisibility) {
  CCompositionSequence* sequence = AttachedSequence();
  CCompositionElement* element = NewElement("e");
  element->GetEffector()->SetKey(CAnimationEffector::kKeyX, 1, 10);
  element->GetEffector()->SetLifeTime(0.25f, 0.5f);
  sequence->AddElement(element);
  sequence->SetDuration(2);
  sequence->Play();
  EXPECT_FALSE(element->IsShown());
  // Two steps bring the time to 0.25, the start of the window; the element is shown but is drawn
  // by the sequence, so it is not in the manager's render list.
  Step(2);
  EXPECT_TRUE(element->IsShown());
  EXPECT_FALSE(element->IsInRenderList());
  // At 0.625 the window, which ends at 0.5, is over; only the composition visibility drops, and
  // the entity flag stays set.
  Step(3);
  EXPECT_FALSE(element->IsShown());
  EXPECT_TRUE(element->IsVisible());
}

TEST_F(CompositionTest, GetElementByNameFindsTheLastAdded) {
  auto sequence = std::make_unique<CCompositionSequence>();
  CCompositionElement* older = NewElement("twin");
  CCompositionElement* newer = NewElement("twin");
  sequence->AddElement(older);
  sequence->AddElement(newer);
  // Lookup is case sensitive, and of two equal names the later added wins.
  EXPECT_EQ(sequence->GetElementByName("twin"), newer);
  EXPECT_EQ(sequence->GetElementByName("Twin"), nullptr);
  // Ignored links: equal names, an empty one; unknown names are dropped.
  sequence->RegisterParentInfo("twin", "twin");
  sequence->RegisterParentInfo("", "twin");
  sequence->RegisterParentInfo("nobody", "twin");
  sequence->Play();
  // None of the three links names two distinct, known elements, so Play sets no parent.
  EXPECT_EQ(newer->GetParentElement(), nullptr);
  EXPECT_EQ(older->GetParentElement(), nullptr);
}

TEST_F(CompositionTest, EndActionReplacedDuringItsOwnCallLivesUntilItReturns) {
  CCompositionSequence* sequence = AttachedSequence();
  sequence->SetDuration(0.125f);
  std::string seen;
  sequence->SetEndAction(new NativeEndAction([&seen](CCompositionSequence* ended) {
    std::string text = "first action";
    ended->SetEndAction(new NativeEndAction([&seen](CCompositionSequence*) { seen += "+second"; }));
    seen = text;  // the lambda, and so the action, must still exist here
  }));
  sequence->Play();
  // With duration 0.125 the first step reaches the end and the second runs the action.
  Step(2);
  // The replacement set inside the call does not run in that same update.
  EXPECT_EQ(seen, "first action");
}

// ---- clipping ---------------------------------------------------------------

TEST(RenderClipperTest, RectangleIsKeptAndCopiedWithItsState) {
  CRenderClipper clipper;
  EXPECT_FALSE(clipper.IsClippingEnabled());
  EXPECT_TRUE(clipper.GetClippingRect().IsClean());
  // Setting a rectangle turns clipping on, and the fractional values are kept as given.
  clipper.SetClippingRect(10.7f, 20.2f, 100.9f, 50.5f);
  EXPECT_TRUE(clipper.IsClippingEnabled());
  EXPECT_FALSE(clipper.GetClippingRect().IsClean());

  CRenderClipper copy;
  // The copy takes both the rectangle and its enabled state.
  copy.AssignClippingRect(&clipper);
  EXPECT_TRUE(copy.IsClippingEnabled());
  EXPECT_EQ(copy.GetClippingRect().x2, 100.9f);
  // Reset only turns clipping off; the stored rectangle keeps its values.
  clipper.ResetClippingRect();
  EXPECT_FALSE(clipper.IsClippingEnabled());
  EXPECT_EQ(clipper.GetClippingRect().y2, 50.5f);
}

}  // namespace
}  // namespace entitiestest
