// The cursor and its five display modes: what the engine is told, and what
// the application draws at the mouse each frame.
#include <algorithm>
#include <memory>

#include "App/cursor.h"
#include "app_fixture.h"
#include "engine/kite_animation.h"
#include "platform/render.h"

namespace apptest {
namespace {

const platform::Cursor* Arrow() { return platform::SystemCursor(platform::SystemCursorId::Arrow); }
const platform::Cursor* Glass() { return platform::ProgramCursor(107); }
// A window cursor nothing in the application would choose.
const platform::Cursor* Untouched() { return platform::ProgramCursor(110); }

// A cursor built with no setup draws no badge, has no animation and no name, and reports the
// system arrow as its window cursor; the overlay flag can be switched on and back off.
TEST(CursorTest, ANewCursorDrawsNoBadgeAndShowsTheArrow) {
  CPointer<CCursor> cursor(new CCursor);
  EXPECT_FALSE(cursor->GetDrawOverlay());
  EXPECT_EQ(cursor->GetAnimation(), nullptr);
  EXPECT_EQ(cursor->GetSystemCursor(), Arrow());
  EXPECT_EQ(cursor->GetName(), "");
  cursor->SetDrawOverlay(true);
  EXPECT_TRUE(cursor->GetDrawOverlay());
  cursor->SetDrawOverlay(false);
  EXPECT_FALSE(cursor->GetDrawOverlay());
}

// Each test starts its own application; the helpers read back the engine's hide-mouse flag and
// window cursor so the tests can check exactly what a cursor mode wrote.
class CursorModeTest : public ApplicationTest {
 protected:
  // Leaves the engine's cursor settings where no mode would put them.
  void Scramble(bool hideMouse) {
    // Puts the hide-mouse flag and the window cursor into a state no mode produces, so any
    // expectation that passes afterwards proves the mode change wrote that setting itself.
    engine()->System_SetStateBool(HideMouse, hideMouse);
    engine()->System_SetCursor(Untouched());
  }
  bool EngineHidesMouse() { return engine()->System_GetStateBool(HideMouse); }
  const platform::Cursor* WindowCursor() { return engine()->GetCursor(); }

  // Returns a new cursor held only by the returned pointer, with Glass() as its window cursor, so
  // the system mode has something other than the arrow to show.
  CPointer<CCursor> GlassCursor() {
    CPointer<CCursor> cursor(new CCursor);
    cursor->SetName("CursorGlass");
    cursor->SetSystemCursor(Glass());
    return cursor;
  }
};

// Expected engine state per mode: Hidden hides the mouse and clears the window cursor, Animated
// hides it but leaves the window cursor alone, Arrow and ArrowWithOverlay show the arrow, and
// System shows the current cursor's own window cursor.
TEST_F(CursorModeTest, EachModeSetsTheEngineAsTabled) {
  auto application = StartApplication();
  application->SetCursor(GlassCursor().Get());
  struct Case {
    ECursorDisplayMode mode;
    bool hideMouse;
    const platform::Cursor* windowCursor;
  };
  const Case cases[] = {
      {CursorHidden, true, nullptr},   {CursorAnimated, true, Untouched()},
      {CursorArrow, false, Arrow()},   {CursorSystem, false, Glass()},
      {CursorArrowWithOverlay, false, Arrow()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    // A different mode is set first because repeating the current mode changes nothing; Hidden is
    // the one used before Arrow, since Arrow cannot precede itself.
    application->SetCursorMode(c.mode == CursorArrow ? CursorHidden : CursorArrow);
    // The flag is scrambled to the opposite of what the mode should set, so a mode that left it
    // untouched would fail.
    Scramble(!c.hideMouse);
    application->SetCursorMode(c.mode);
    EXPECT_EQ(application->GetCursorMode(), c.mode);
    EXPECT_EQ(EngineHidesMouse(), c.hideMouse);
    EXPECT_EQ(WindowCursor(), c.windowCursor);
  }
}

// System mode shows the arrow both when no cursor is set and when the current cursor's window
// cursor is null.
TEST_F(CursorModeTest, SystemModeFallsBackToTheArrow) {
  auto application = StartApplication();
  application->SetCursorMode(CursorSystem);
  EXPECT_EQ(WindowCursor(), Arrow()) << "no current cursor";

  CPointer<CCursor> bare(new CCursor);
  bare->SetSystemCursor(nullptr);
  application->SetCursor(bare.Get());
  EXPECT_EQ(WindowCursor(), Arrow()) << "a cursor without a window cursor";
}

// Setting the mode already in force leaves the engine alone: the scrambled flag and window cursor
// survive.
TEST_F(CursorModeTest, TheSameModeTwiceChangesNothing) {
  auto application = StartApplication();
  application->SetCursorMode(CursorHidden);
  Scramble(false);
  application->SetCursorMode(CursorHidden);
  EXPECT_FALSE(EngineHidesMouse());
  EXPECT_EQ(WindowCursor(), Untouched());
}

// An out-of-range mode value such as 7 is stored and returned by GetCursorMode, but the engine
// settings keep their scrambled values.
TEST_F(CursorModeTest, AnUnknownModeIsKeptWithoutTouchingTheEngine) {
  auto application = StartApplication();
  Scramble(true);
  application->SetCursorMode(static_cast<ECursorDisplayMode>(7));
  EXPECT_EQ(application->GetCursorMode(), 7);
  EXPECT_TRUE(EngineHidesMouse());
  EXPECT_EQ(WindowCursor(), Untouched());
}

TEST_F(CursorModeTest, ACursorShowsItsWindowCursorOnlyInSystemMode) {
  auto application = StartApplication();
  CPointer<CCursor> glass = GlassCursor();

  application->SetCursorMode(CursorSystem);
  application->SetCursor(glass.Get());
  EXPECT_EQ(WindowCursor(), Glass());

  // In Animated mode, setting a cursor puts the arrow in the window rather than that cursor's own
  // window cursor, even over a scrambled one.
  application->SetCursorMode(CursorAnimated);
  Scramble(true);
  application->SetCursor(glass.Get());
  EXPECT_EQ(WindowCursor(), Arrow());
}

// The application holds one reference to its cursor: setting the same cursor again adds none,
// replacing it releases the old one, and setting null releases the last.
TEST_F(CursorModeTest, TheApplicationHoldsItsCursor) {
  auto application = StartApplication();
  CPointer<CCursor> first = GlassCursor();
  CPointer<CCursor> second(new CCursor);
  application->SetCursor(first.Get());
  EXPECT_EQ(first->GetRefCount(), 2);
  application->SetCursor(first.Get());
  EXPECT_EQ(first->GetRefCount(), 2) << "setting it again keeps one reference";
  application->SetCursor(second.Get());
  EXPECT_EQ(first->GetRefCount(), 1);
  EXPECT_EQ(application->GetCursor(), second.Get());
  application->SetCursor(nullptr);
  EXPECT_EQ(application->GetCursor(), nullptr);
  EXPECT_EQ(second->GetRefCount(), 1);
}

// Drawing: a 16 x 16 white animation on a black screen.
class CursorDrawingTest : public CursorModeTest {
 protected:
  // The 64 x 16 white texture gives four 16 x 16 frames from its left edge; the cursor plays them
  // at the mouse, placed at (100, 100).
  void SetUp() override {
    CursorModeTest::SetUp();
    application_ = StartApplication();
    texture_ = engine()->Texture_Create(64, 16);
    std::uint32_t* pixels = engine()->Texture_Lock(texture_, false);
    // Fills every pixel the texture reports having, so every frame is opaque white against the
    // black screen.
    std::fill_n(pixels, engine()->Texture_GetWidth(texture_) * engine()->Texture_GetHeight(texture_), 0xFFFFFFFFu);
    engine()->Texture_Unlock(texture_);
    animation_ = std::make_unique<kiteAnimation>(texture_, 4, 10.0f, 0.0f, 0.0f, 16.0f, 16.0f);
    cursor_ = new CCursor;
    cursor_->SetAnimation(animation_.get());
    application_->SetCursor(cursor_.Get());
    engine()->SetSeenMousePos(100, 100);
  }
  // The animation is destroyed only after the cursor that points at it has been released by both
  // the test and the application.
  void TearDown() override {
    cursor_.Release();
    application_.reset();
    animation_.reset();
    CursorModeTest::TearDown();
  }

  // Compares only the colour bits, so the alpha channel of the back buffer does not matter.
  bool Lit(int x, int y) {
    platform::SurfacePixels back = engine()->GetRenderDevice()->BackBuffer();
    return (back.pixels[y * back.pitch + x] & 0xFFFFFFu) == 0xFFFFFFu;
  }
  // Counts every non-black pixel on the whole back buffer, so anything drawn anywhere is caught.
  int LitPixels() {
    platform::SurfacePixels back = engine()->GetRenderDevice()->BackBuffer();
    int lit = 0;
    for (int y = 0; y < back.height; ++y)
      for (int x = 0; x < back.width; ++x) lit += (back.pixels[y * back.pitch + x] & 0xFFFFFFu) != 0;
    return lit;
  }

  std::unique_ptr<RecordingApplication> application_;
  kiteTexture texture_ = 0;
  std::unique_ptr<kiteAnimation> animation_;
  CPointer<CCursor> cursor_;
};

// The 16 x 16 frame drawn at (100, 100) covers (100, 100) to (115, 115), which is 256 pixels;
// after a focus gain and then a loss nothing is drawn, and regaining focus draws it again.
TEST_F(CursorDrawingTest, AnimatedModeDrawsAtTheMouseWhileTheWindowHasTheFocus) {
  application_->SetCursorMode(CursorAnimated);
  application_->Render();
  EXPECT_TRUE(Lit(100, 100));
  EXPECT_TRUE(Lit(115, 115));
  EXPECT_FALSE(Lit(116, 116));
  EXPECT_EQ(LitPixels(), 16 * 16);

  SendActivation(true);
  SendActivation(false);
  application_->Render();
  EXPECT_EQ(LitPixels(), 0);

  SendActivation(true);
  application_->Render();
  EXPECT_EQ(LitPixels(), 16 * 16);
}

TEST_F(CursorDrawingTest, TheBadgeBesideTheArrowIsDrawnOnlyForACursorThatAsksForIt) {
  application_->SetCursorMode(CursorArrowWithOverlay);
  application_->Render();
  EXPECT_EQ(LitPixels(), 0) << "a new cursor draws no badge";

  cursor_->SetDrawOverlay(true);
  application_->Render();
  EXPECT_TRUE(Lit(120, 115));
  EXPECT_TRUE(Lit(130, 125));
  EXPECT_FALSE(Lit(133, 128)) << "scaled to 0.7";
  EXPECT_FALSE(Lit(100, 100));
}

// The overlay flag is switched on so that even a cursor asking for its badge draws nothing in
// these three modes.
TEST_F(CursorDrawingTest, TheOtherModesDrawNothing) {
  cursor_->SetDrawOverlay(true);
  for (ECursorDisplayMode mode : {CursorHidden, CursorArrow, CursorSystem}) {
    SCOPED_TRACE(mode);
    application_->SetCursorMode(mode);
    application_->Render();
    EXPECT_EQ(LitPixels(), 0);
  }
}

// With no animation nothing is drawn, and the frame step is still called with no animation set.
TEST_F(CursorDrawingTest, WithoutAnAnimationNothingIsDrawn) {
  application_->SetCursorMode(CursorAnimated);
  cursor_->SetAnimation(nullptr);
  application_->Render();
  EXPECT_EQ(LitPixels(), 0);
  application_->OnFrame(0.5f);
}

// A stopped animation stays on frame 0. After Play, the first update only starts its clock; the
// next 0.25 seconds at the rate of 10 given in SetUp is 2.5 frames, which shows as frame 2.
TEST_F(CursorDrawingTest, TheFrameStepAdvancesAPlayingAnimationOnly) {
  application_->OnFrame(0.1f);
  application_->OnFrame(0.25f);
  EXPECT_EQ(animation_->GetFrame(), 0) << "stopped";

  animation_->Play();
  application_->OnFrame(0.1f);  // the first update starts the animation's clock
  application_->OnFrame(0.25f);
  EXPECT_EQ(animation_->GetFrame(), 2);
}

}  // namespace
}  // namespace apptest
