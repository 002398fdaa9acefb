// The mouse holder on a headless application: it follows the injected mouse,
// carries its children along, moves the pointer when something else moves
// it, and stays the same object for the whole run.
#include "Entities/mouse_holder.h"

#include <gtest/gtest.h>

#include "app/app_fixture.h"
#include "framework/entity_manager.h"
#include "platform/window.h"
#include "tests/framework/entity_probe.h"

namespace {

using platform::MessageKind;

class MouseHolderTest : public apptest::ApplicationTest {
 protected:
  void SetUp() override {
    ApplicationTest::SetUp();
    app_ = StartApplication();
  }
  void TearDown() override {
    app_.reset();
    ApplicationTest::TearDown();
  }

  // The holder, admitted by one frame.
  CMouseHolder* Holder() {
    CMouseHolder* holder = GetMouseHolder();
    app_->Frame();
    return holder;
  }
  // Mouse moves enter through the engine's window procedure as MouseMove messages; the holder
  // takes up the new position only at the next frame.
  void MoveMouse(int x, int y) { engine()->WindowProc(platform::MouseMessage(MessageKind::MouseMove, x, y)); }

  // The log is read back from Log.html in the save folder, so the checks see what was written to
  // disk.
  std::string HtmlLog() const { return frameworktest::ReadFile(save_ + "Log.html"); }

  // Each test starts its own recording application here, and TearDown releases it before the base
  // fixture's own teardown.
  std::unique_ptr<apptest::RecordingApplication> app_;
};

TEST_F(MouseHolderTest, FollowsTheMouseAndCarriesItsChildrenWithoutNotifyingThem) {
  CMouseHolder* holder = Holder();
  ASSERT_NE(holder, nullptr);
  entitytest::Journal journal;
  // The probe writes its notifications into journal; clearing it after the setup leaves only what
  // the mouse move itself causes.
  auto* child = new entitytest::ProbeEntity(&journal, "child");
  app_->GetEntityManager()->AddEntity(child);
  child->AttachTo(holder);
  child->SetXY(5, 5);
  journal.clear();

  MoveMouse(50, 60);
  app_->Frame();
  EXPECT_EQ(holder->GetX(), 50);
  EXPECT_EQ(holder->GetY(), 60);
  EXPECT_EQ(child->GetScrX(), 55);
  EXPECT_EQ(child->GetScrY(), 65);
  // The child's screen position follows from its parent's: holder (50, 60) plus local (5, 5) gives
  // (55, 65). Even so, no position notification reaches the child.
  for (const std::string& entry : journal) EXPECT_NE(entry, "position:child");
  EXPECT_FALSE(holder->IsInRenderList());
}

TEST_F(MouseHolderTest, MovedByOthersItMovesThePointerAndTheMouseOfThisFrame) {
  CMouseHolder* holder = Holder();
  MoveMouse(50, 60);
  app_->Frame();

  // Moving the holder from code warps the window's pointer and sets the application's mouse for
  // the current frame at once, before any frame runs.
  holder->SetXY(300, 200);
  EXPECT_EQ(app_->GetMouseX(), 300);
  EXPECT_EQ(app_->GetMouseY(), 200);
  int x = -1, y = -1;
  engine()->GetWindow().CursorPos(x, y);
  EXPECT_EQ(x, 300);
  EXPECT_EQ(y, 200);

  // Headless, the warp makes no motion event: the next update takes back
  // the position the engine last saw.
  app_->Frame();
  // The holder is back at (50, 60), not (300, 200), because the update reads the last position the
  // engine saw.
  EXPECT_EQ(holder->GetX(), 50);
  EXPECT_EQ(holder->GetY(), 60);
}

TEST_F(MouseHolderTest, IsOneObjectThatRefusesDestructionAndAParent) {
  CMouseHolder* holder = Holder();
  EXPECT_EQ(GetMouseHolder(), holder);
  // The count of live counted objects, taken before the attempts, shows afterwards that nothing
  // was freed or added.
  const int live = ROZOFramework::CCountBase::GetLiveCount();

  holder->Destroy();
  entitytest::Journal journal;
  auto* parent = new entitytest::ProbeEntity(&journal, "parent");
  app_->GetEntityManager()->AddEntity(parent);
  // The parent is refused, so destroying it next cannot take the holder down with it.
  holder->AttachTo(parent);
  parent->Destroy();
  app_->Frame();
  app_->Frame();

  EXPECT_EQ(GetMouseHolder(), holder);
  EXPECT_FALSE(holder->IsDestroyed());
  // A null parent after the frames proves that AttachTo was refused rather than undone.
  EXPECT_EQ(holder->GetParent(), nullptr);
  EXPECT_EQ(ROZOFramework::CCountBase::GetLiveCount(), live);
  MoveMouse(7, 8);
  app_->Frame();
  // After the refused calls the holder still follows the mouse.
  EXPECT_EQ(holder->GetX(), 7);
  const std::string log = HtmlLog();
  // Streaming the whole log makes a failure show what was written instead.
  EXPECT_NE(log.find("Destroy refused: the mouse holder lives for the whole run."), std::string::npos) << log;
  EXPECT_NE(log.find("AttachTo refused: the mouse holder lives for the whole run."), std::string::npos) << log;
}

TEST_F(MouseHolderTest, GoesWithItsEntityManagerAndANewRunMakesAnother) {
  // This call makes sure the holder exists before the count is taken.
  GetMouseHolder();
  const int before = ROZOFramework::CCountBase::GetLiveCount();
  app_.reset();
  // Releasing the application frees exactly one counted object, the holder, and GetMouseHolder
  // answers null until a new application starts.
  EXPECT_EQ(ROZOFramework::CCountBase::GetLiveCount(), before - 1);
  EXPECT_EQ(GetMouseHolder(), nullptr);
  app_ = StartApplication();
  // The new run gets its own holder, and repeated calls return that same object.
  CMouseHolder* second = GetMouseHolder();
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(GetMouseHolder(), second);
}

}  // namespace
