// The element tree (ownership, sorting, transforms recomputed at most once
// per frame), the application as its root, and the run loop.
#include <cmath>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "App/element.h"
#include "App/render_context.h"
#include "App/run_loop.h"
#include "app_fixture.h"

namespace apptest {
namespace {

using Log = std::vector<std::string>;

// Notes its frame and render steps, with the frame number it was given.
class ProbeElement : public CElement {
 public:
  // Logs each frame and render step under its name; the optional flag is set when the element is
  // destroyed, so a test can see when the last reference went away.
  ProbeElement(const std::string& name, Log* log, bool* destroyed = nullptr)
      : m_log(log), m_destroyed(destroyed) {
    SetName(name);
  }
  ~ProbeElement() override {
    if (m_destroyed) *m_destroyed = true;
  }
  // Logs first and then calls the base step, so its children are still stepped and log after it.
  void Frame(float dt) override {
    m_log->push_back(GetName() + " frame");
    CElement::Frame(dt);
  }
  void Render(int frameNumber) override {
    m_log->push_back(GetName() + " render " + std::to_string(frameNumber));
    CElement::Render(frameNumber);
  }

 private:
  Log* m_log;
  bool* m_destroyed;
};

// An element whose life another owner ends, as controls do.
class OwnedElement : public CElement {
 public:
  // Passes OwnedElsewhere to the reference counter, so the element can be deleted directly by its
  // other owner while it is still in a tree.
  OwnedElement() : CRefCounter(RefOwnership::OwnedElsewhere) {}
};

// Lists the children in their stored order, which changes only when a render sorts them.
std::vector<std::string> ChildNames(const CTreeRoot<CElement>& root) {
  std::vector<std::string> names;
  for (const CElement* child : root.GetChildren()) names.push_back(child->GetName());
  return names;
}

// x and y are local copies that the element's transform maps in place; each coordinate is then
// compared within 1e-4.
void ExpectMaps(const CElement& element, float x, float y, float toX, float toY) {
  element.GetTransform().TransformPoint(x, y);
  EXPECT_NEAR(x, toX, 1e-4f);
  EXPECT_NEAR(y, toY, 1e-4f);
}

// ---- the tree ---------------------------------------------------------------------

TEST(ElementTreeTest, ARootHoldsItsChildrenAndLetsGoOfThemWhenDestroyed) {
  Log log;
  bool heldOnlyByRootDestroyed = false;
  CPointer<CElement> keptElsewhere(new ProbeElement("kept", &log));
  {
    CPointer<CElement> root(new CElement);
    root->AddChild(keptElsewhere.Get());
    root->AddChild(new ProbeElement("only", &log, &heldOnlyByRootDestroyed));
    // One reference comes from the test's pointer and one from the root.
    EXPECT_EQ(keptElsewhere->GetRefCount(), 2);
    EXPECT_EQ(keptElsewhere->GetParent(), root.Get());
    EXPECT_FALSE(heldOnlyByRootDestroyed);
  }
  // Leaving the block drops the root, which releases its children; the child held only by the root
  // is then destroyed, and the other one goes back to one reference with no parent.
  EXPECT_TRUE(heldOnlyByRootDestroyed);
  EXPECT_EQ(keptElsewhere->GetParent(), nullptr);
  EXPECT_EQ(keptElsewhere->GetRefCount(), 1);
}

// Deleting a listed child directly takes it out of its parent's children and leaves its siblings
// in order.
TEST(ElementTreeTest, AnElementDestroyedWhileListedLeavesItsParentsChildren) {
  Log log;
  CPointer<CElement> root(new CElement);
  auto* owned = new OwnedElement;
  owned->SetName("owned");
  root->AddChild(new ProbeElement("a", &log));
  root->AddChild(owned);
  root->AddChild(new ProbeElement("b", &log));
  delete owned;
  EXPECT_EQ(ChildNames(*root), (std::vector<std::string>{"a", "b"}));
}

// Adding a child to a second parent removes it from the first, and the reference count stays at 2
// because the first parent lets go of its reference.
TEST(ElementTreeTest, AChildAddedElsewhereMovesThere) {
  Log log;
  CPointer<CElement> first(new CElement), second(new CElement);
  CPointer<CElement> child(new ProbeElement("c", &log));
  first->AddChild(child.Get());
  second->AddChild(child.Get());
  EXPECT_TRUE(first->GetChildren().empty());
  EXPECT_EQ(child->GetParent(), second.Get());
  EXPECT_EQ(child->GetRefCount(), 2);
}

// A render sorts the children by z, lowest first, and keeps insertion order among equal values.
// With z values a=1, b=0, c=1, d=-2 and e=0, the order becomes d, b, e, a, c.
TEST(ElementTreeTest, ChildrenAreSortedByZAtTheNextRenderAndEqualZKeepsInsertionOrder) {
  Log log;
  CPointer<CElement> root(new CElement);
  const struct {
    const char* name;
    int z;
  } children[] = {{"a", 1}, {"b", 0}, {"c", 1}, {"d", -2}, {"e", 0}};
  for (const auto& c : children) {
    auto* child = new ProbeElement(c.name, &log);
    root->AddChild(child);
    child->SetZ(c.z);
  }
  EXPECT_TRUE(root->NeedsSorting());
  EXPECT_EQ(ChildNames(*root), (std::vector<std::string>{"a", "b", "c", "d", "e"})) << "not before the render";
  root->Render(1);
  EXPECT_FALSE(root->NeedsSorting());
  EXPECT_EQ(ChildNames(*root), (std::vector<std::string>{"d", "b", "e", "a", "c"}));
  EXPECT_EQ(log, (Log{"d render 1", "b render 1", "e render 1", "a render 1", "c render 1"}));
}

// Render skips a hidden child together with its whole subtree, so the grandchild is not rendered,
// while Frame steps every child, hidden ones and their children included.
TEST(ElementTreeTest, RenderSkipsHiddenChildrenAndFrameStepsEveryChild) {
  Log log;
  CPointer<CElement> root(new CElement);
  auto* shown = new ProbeElement("shown", &log);
  auto* hidden = new ProbeElement("hidden", &log);
  root->AddChild(shown);
  root->AddChild(hidden);
  hidden->AddChild(new ProbeElement("grandchild", &log));
  hidden->SetVisible(false);
  root->Render(3);
  root->Frame(0.5f);
  EXPECT_EQ(log, (Log{"shown render 3", "shown frame", "hidden frame", "grandchild frame"}));
}

// ---- transforms ---------------------------------------------------------------------

// A parent element with one child.
class ElementTransformTest : public ::testing::Test {
 protected:
  // The child is created with new and is owned by the parent once it is added; parent is declared
  // first, so it exists before the constructor body runs.
  ElementTransformTest() { parent->AddChild(child); }

  CPointer<CElement> parent{new CElement};
  CElement* child = new CElement;
};

// Worked example for (3, 0): subtracting the pivot (2, 0) gives (1, 0), scaling by 2 gives (2, 0),
// the quarter turn gives (0, 2), adding the position gives (10, 22), and the parent's offset gives
// (110, 22).
TEST_F(ElementTransformTest, PivotScaleRotationAndPositionApplyInThatOrderThenTheParent) {
  parent->SetPosition(100, 0);
  child->SetPivot(2, 0);
  child->SetScale(2, 2);
  child->SetAngle(static_cast<float>(M_PI / 2));
  child->SetPosition(10, 20);
  parent->Render(1);
  ExpectMaps(*child, 2, 0, 110, 20);  // the pivot lands on the position
  ExpectMaps(*child, 3, 0, 110, 22);
}

// The child's own mark is clear, but the parent moved, so the child is recomputed at frame 2: its
// (0, 0) maps to (5, 0) and then to (5, 7).
TEST_F(ElementTransformTest, AChildOfAMovedParentRecomputesThoughItsOwnMarkIsClear) {
  child->SetPosition(5, 0);
  parent->Render(1);
  ASSERT_FALSE(child->IsTransformMarked());

  parent->SetPosition(0, 7);
  parent->Render(2);
  ExpectMaps(*child, 0, 0, 5, 7);
  EXPECT_EQ(child->GetTransformFrame(), 2);
}

// With nothing changed, the child's transform keeps the frame number of its first computation.
TEST_F(ElementTransformTest, AnUnchangedElementIsNotRecomputed) {
  parent->Render(1);
  parent->Render(2);
  EXPECT_EQ(child->GetTransformFrame(), 1);
}

// A second render with the same frame number 4 does not recompute, so the point still maps to (1,
// 1); the new position is applied at frame 5.
TEST_F(ElementTransformTest, TwoRendersOfOneFrameComputeTheTransformOnce) {
  child->SetPosition(1, 1);
  parent->Render(4);
  child->SetPosition(9, 9);
  parent->Render(4);
  ExpectMaps(*child, 0, 0, 1, 1);
  EXPECT_TRUE(child->IsTransformMarked()) << "the change waits for the next frame";
  parent->Render(5);
  ExpectMaps(*child, 0, 0, 9, 9);
}

// Unmirrored, the quarter turn maps (1, 0) to (0, 1). Under a parent scaled by (-1, 1) the result
// is (0, -1), which means the child's turn is applied in the opposite direction before the
// parent's mirror.
TEST_F(ElementTransformTest, UnderAMirroredParentTheAngleTurnsTheOtherWay) {
  child->SetAngle(static_cast<float>(M_PI / 2));
  parent->Render(1);
  ExpectMaps(*child, 1, 0, 0, 1);

  parent->SetScale(-1, 1);
  child->SetAngle(static_cast<float>(M_PI / 2));
  parent->Render(2);
  ExpectMaps(*child, 1, 0, 0, -1);
}

// ---- the application as the root ----------------------------------------------------------

TEST_F(ApplicationTest, TheApplicationStepsUnpausedChildrenAndRendersVisibleOnes) {
  // OnFrame steps paused-free children only, hidden ones included, while OnRender draws visible
  // ones, paused ones included, in z order; that is why "hidden", with z -1, sorts first.
  auto application = StartApplication();
  Log log;
  auto* running = new ProbeElement("running", &log);
  auto* paused = new ProbeElement("paused", &log);
  auto* hidden = new ProbeElement("hidden", &log);
  application->AddChild(running);
  application->AddChild(paused);
  application->AddChild(hidden);
  paused->SetPaused(true);
  hidden->SetVisible(false);
  hidden->SetZ(-1);

  application->OnFrame(0.1f);
  application->OnRender();
  EXPECT_EQ(log, (Log{"running frame", "hidden frame", "running render 1", "paused render 1"}));
  EXPECT_EQ(ChildNames(*application), (std::vector<std::string>{"hidden", "running", "paused"}));
}

// The 1000th render gets frame 1000 and the 1001st gets 1 again, never 0.
TEST_F(ApplicationTest, TheFrameNumberRunsFromOneToAThousandAndWrapsToOne) {
  auto application = StartApplication();
  Log log;
  application->AddChild(new ProbeElement("e", &log));
  for (int i = 0; i < 1001; ++i) application->OnRender();
  ASSERT_EQ(log.size(), 1001u);
  EXPECT_EQ(log[0], "e render 1");
  EXPECT_EQ(log[1], "e render 2");
  EXPECT_EQ(log[999], "e render 1000");
  EXPECT_EQ(log[1000], "e render 1");
}

// Destroying the application detaches its children and releases its reference, leaving only the
// test's reference.
TEST_F(ApplicationTest, DestroyingTheApplicationDetachesAndReleasesItsChildren) {
  Log log;
  CPointer<CElement> kept(new ProbeElement("kept", &log));
  {
    auto application = StartApplication();
    application->AddChild(kept.Get());
  }
  EXPECT_EQ(kept->GetParent(), nullptr);
  EXPECT_EQ(kept->GetRefCount(), 1);
}

// ---- the run loop ----------------------------------------------------------------------------

TEST(InputEventTest, EngineEventsMapToTheirKinds) {
  // Only left and right button presses and releases get kinds of their own; the middle button and
  // the unknown type 99 map to Other.
  const struct {
    int type, key;
    CInputEvent::Kind kind;
  } cases[] = {
      {INPUT_KEYDOWN, KITEK_A, CInputEvent::KeyDown},
      {INPUT_KEYUP, KITEK_A, CInputEvent::KeyUp},
      {INPUT_MBUTTONDOWN, KITEK_LBUTTON, CInputEvent::LeftButtonDown},
      {INPUT_MBUTTONDOWN, KITEK_RBUTTON, CInputEvent::RightButtonDown},
      {INPUT_MBUTTONDOWN, KITEK_MBUTTON, CInputEvent::Other},
      {INPUT_MBUTTONUP, KITEK_LBUTTON, CInputEvent::LeftButtonUp},
      {INPUT_MBUTTONUP, KITEK_RBUTTON, CInputEvent::RightButtonUp},
      {INPUT_MBUTTONUP, KITEK_MBUTTON, CInputEvent::Other},
      {INPUT_MOUSEMOVE, 0, CInputEvent::MouseMove},
      {INPUT_MOUSEWHEEL, 0, CInputEvent::MouseWheel},
      {99, 0, CInputEvent::Other},
  };
  for (const auto& c : cases) {
    // The last two values are the coordinates, which the input event reports unchanged for every
    // kind.
    kiteInputEvent event{c.type, c.key, 0, 0, 0, 12.5f, 34.0f};
    CInputEvent input(event);
    EXPECT_EQ(input.GetKind(), c.kind) << "type " << c.type << " key " << c.key;
    EXPECT_EQ(input.GetX(), 12.5f);
    EXPECT_EQ(input.GetY(), 34.0f);
  }
}

// Logs each callback under its name, counts updates, and runs an optional hook after each update
// is logged.
class RecordingDelegate : public CRunLoopDelegate {
 public:
  RecordingDelegate(const std::string& name, Log* log) : m_name(name), m_log(log) {}
  void OnInputEvent(CRunLoop*, CInputEvent* event) override {
    Note("input " + std::to_string(event->GetKind()));
  }
  void OnRunLoopStart(CRunLoop*) override { Note("start"); }
  void OnRunLoopStop(CRunLoop*) override { Note("stop"); }
  void OnRunLoopUpdate(CRunLoop* loop, float) override {
    ++updates;
    // The suffix appears only when the updating loop is not the current one; none of the expected
    // logs contain it.
    Note("update " + std::to_string(updates) + (CRunLoop::GetCurrent() == loop ? "" : " (not current)"));
    if (onUpdate) onUpdate(loop);
  }

  int updates = 0;
  std::function<void(CRunLoop*)> onUpdate;

 private:
  void Note(const std::string& what) { m_log->push_back(m_name + " " + what); }
  std::string m_name;
  Log* m_log;
};

using RunLoopTest = ApplicationTest;

// Calling Stop during update 2 lets the loop end before any update 3. A reference count of 0 shows
// that running held the stack-allocated loop without deleting it, and the engine's frame callback
// is restored.
TEST_F(RunLoopTest, ALoopStoppedDuringAnUpdateStopsAtTheNextFrameAndGivesBackTheFrameCallback) {
  auto application = StartApplication();
  const kiteCallback engineFrame = engine()->System_GetStateFunc(FrameCallback);
  Log log;
  RecordingDelegate delegate("loop", &log);
  delegate.onUpdate = [&](CRunLoop* loop) {
    if (delegate.updates == 2) loop->Stop();
  };
  CRunLoop loop(&delegate);
  loop.Run();
  EXPECT_EQ(log, (Log{"loop start", "loop update 1", "loop update 2", "loop stop"}));
  EXPECT_FALSE(loop.IsRunning());
  EXPECT_EQ(CRunLoop::GetCurrent(), nullptr);
  EXPECT_EQ(loop.GetRefCount(), 0) << "running held the loop, but never deleted it";
  EXPECT_EQ(engine()->System_GetStateFunc(FrameCallback), engineFrame);
}

// The inner loop takes over the frames from inside outer update 1 until it stops; only then does
// the outer loop go on to its update 2.
TEST_F(RunLoopTest, ANestedLoopHandsTheFramesBackToTheLoopAroundIt) {
  auto application = StartApplication();
  Log log;
  RecordingDelegate outerDelegate("outer", &log), innerDelegate("inner", &log);
  CRunLoop outer(&outerDelegate), inner(&innerDelegate);
  innerDelegate.onUpdate = [](CRunLoop* loop) { loop->Stop(); };
  outerDelegate.onUpdate = [&](CRunLoop* loop) {
    if (outerDelegate.updates == 1) inner.Run();
    if (outerDelegate.updates == 2) loop->Stop();
  };
  outer.Run();
  EXPECT_EQ(log, (Log{"outer start", "outer update 1", "inner start", "inner update 1", "inner stop",
                      "outer update 2", "outer stop"}));
}

// The exception passes out of Run, but the loop is still unwound: it is not running, not current,
// holds no reference, and the frame callback is restored.
TEST_F(RunLoopTest, AnUpdateThatThrowsLeavesNoLoopRunningAndGivesBackTheFrameCallback) {
  auto application = StartApplication();
  const kiteCallback engineFrame = engine()->System_GetStateFunc(FrameCallback);
  Log log;
  RecordingDelegate delegate("loop", &log);
  delegate.onUpdate = [](CRunLoop*) { throw std::runtime_error("update failed"); };
  CRunLoop loop(&delegate);
  EXPECT_THROW(loop.Run(), std::runtime_error);
  EXPECT_FALSE(loop.IsRunning());
  EXPECT_EQ(CRunLoop::GetCurrent(), nullptr);
  EXPECT_EQ(loop.GetRefCount(), 0);
  EXPECT_EQ(engine()->System_GetStateFunc(FrameCallback), engineFrame);
}

// A quit message posted before Run ends the loop before its first update, so only start and stop
// are logged.
TEST_F(RunLoopTest, AQuitMessageEndsTheLoopAndTakesItOffTheRunningStack) {
  auto application = StartApplication();
  Log log;
  RecordingDelegate delegate("loop", &log);
  CRunLoop loop(&delegate);
  engine()->GetWindow().PostQuit(0);
  loop.Run();
  EXPECT_EQ(log, (Log{"loop start", "loop stop"}));
  EXPECT_FALSE(loop.IsRunning());
  EXPECT_EQ(CRunLoop::GetCurrent(), nullptr);
}

// Both posted messages reach the delegate after update 1 and before stop, each logged by the
// number of its kind.
TEST_F(RunLoopTest, TheFramesInputEventsReachTheDelegateAfterItsUpdate) {
  auto application = StartApplication();
  Log log;
  RecordingDelegate delegate("loop", &log);
  delegate.onUpdate = [](CRunLoop* loop) { loop->Stop(); };
  CRunLoop loop(&delegate);
  engine()->GetWindow().Post(platform::MouseMessage(platform::MessageKind::ButtonDown, 10, 20, KITEK_LBUTTON));
  engine()->GetWindow().Post(platform::KeyMessage(platform::MessageKind::KeyDown, KITEK_A, 'a'));
  loop.Run();
  EXPECT_EQ(log, (Log{"loop start", "loop update 1", "loop input 1", "loop input 7", "loop stop"}));
}

// The application's own loop runs the engine object's frame step until the
// application asks to quit.
class QuittingApplication : public RecordingApplication {
 public:
  // Sets the quit flag on the third frame and still runs the base frame step for that frame.
  bool OnFrame(float dt) override {
    if (++frames == 3) m_quit = true;
    return RecordingApplication::OnFrame(dt);
  }
  int frames = 0;
};

// The application gets a save folder, a 1024 x 768 size and an audio opener that returns an empty
// device; anything Init writes to stderr is captured and discarded, and Run returns after the
// third frame.
TEST_F(RunLoopTest, TheApplicationsLoopRunsFrameStepsUntilTheApplicationQuits) {
  QuittingApplication application;
  application.m_saveFolder = save_;
  application.m_width = 1024;
  application.m_height = 768;
  application.SetAudioDeviceOpener([](const std::string&) { return std::shared_ptr<platform::AudioDevice>(); });
  testing::internal::CaptureStderr();
  ASSERT_TRUE(application.Init());
  testing::internal::GetCapturedStderr();
  application.GetRunLoop()->Run();
  EXPECT_EQ(application.frames, 3);
  EXPECT_FALSE(application.GetRunLoop()->IsRunning());
}

}  // namespace
}  // namespace apptest
