// The base screen: its one-time finish, its closing report, its timer and
// its fades, on a started headless application.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Base/Screen/screen_ex.h"
#include "Entities/anim_ex_entity.h"
#include "engine/kite_animation.h"
#include "engine/kite_impl.h"
#include "framework/unowned_script_objects.h"
#include "game_fixture.h"
#include "tests/leak_check.h"

namespace gametest {
namespace {

using Calls = std::vector<std::string>;

struct RecordingDelegate : CScreenExDelegate {
  Calls calls;
  void ScreenDidFinish(CScreenEx* screen) override { calls.push_back("finished " + screen->GetName()); }
  void OnScreenClosed(CScreenEx* screen) override { calls.push_back("closed " + screen->GetName()); }
};

// It records into a list the test owns, noting for OnShow whether the fade-in had already begun.
class ProbeScreen : public CScreenEx {
 public:
  ProbeScreen(const std::string& name, Calls* calls) : CScreenEx(name), calls_(calls) {}
  void OnShow() override { calls_->push_back(IsFadingIn() ? "OnShow while fading in" : "OnShow"); }
  void OnFinish() override { calls_->push_back("OnFinish"); }

 private:
  Calls* calls_;
};

class ScreenTest : public GameTest {
 protected:
  // Fades last half a second: this many frames see any fade to its end and
  // the destroyed screen deleted.
  static constexpr int kFadeFrames = 6;

  // Every probe screen shares the fixture's call list and delegate, so a test sees the screen's
  // own hooks and the delegate's reports side by side.
  ProbeScreen* MakeScreen(const std::string& name) {
    auto* screen = new ProbeScreen(name, &screenCalls_);
    screen->SetDelegate(&delegate_);
    Step();
    return screen;
  }
  bool Alive(const CScreenEx* screen) {
    return App().GetEntityManager()->Holds(screen);
  }

  RecordingDelegate delegate_;
  Calls screenCalls_;
};

TEST_F(ScreenTest, FinishRunsOnceThroughRepeatedFinishesAndTheFadeToDestruction) {
  ProbeScreen* screen = MakeScreen("A");
  screen->Finish();
  // The second Finish is ignored: OnFinish and the delegate's report each come once.
  screen->Finish();
  EXPECT_EQ(screenCalls_, Calls{"OnFinish"});
  EXPECT_EQ(delegate_.calls, Calls{"finished A"});

  screen->ScreenDestroy();
  EXPECT_TRUE(screen->IsFadingOut());
  // ScreenDestroy on a finished screen starts the fade-out without finishing it again. The screen
  // is deleted at the fade's end, and only then is it reported closed.
  Step(kFadeFrames);
  EXPECT_FALSE(Alive(screen));
  EXPECT_EQ(screenCalls_, Calls{"OnFinish"});
  EXPECT_EQ(delegate_.calls, (Calls{"finished A", "closed A"}));
}

TEST_F(ScreenTest, ScreenDestroyFinishesAtTheStartOfTheFadeOut) {
  ProbeScreen* screen = MakeScreen("A");
  screen->ScreenDestroy();
  // The finish is reported before any frame, while closing waits for the fade-out.
  EXPECT_EQ(delegate_.calls, Calls{"finished A"});
  EXPECT_EQ(screenCalls_, Calls{"OnFinish"});
  Step();
  EXPECT_TRUE(Alive(screen));
  EXPECT_LT(screen->GetOpacity(), 1.0f);
  Step(kFadeFrames);
  EXPECT_EQ(delegate_.calls, (Calls{"finished A", "closed A"}));
}

TEST_F(ScreenTest, ScreenDeletedUnfinishedReportsFinishedThenClosedWithoutItsOwnOnFinish) {
  ProbeScreen* screen = MakeScreen("A");
  screen->Destroy();
  Step();
  ASSERT_FALSE(Alive(screen));
  // A plain Destroy skips the fade: the screen is gone after one frame, and the delegate still
  // hears finished before closed.
  EXPECT_EQ(delegate_.calls, (Calls{"finished A", "closed A"}));
  // The derived part is gone by then: only the base's empty OnFinish runs.
  EXPECT_EQ(screenCalls_, Calls{});
}

TEST_F(ScreenTest, ShowRunsOnShowBeforeTheFadeIn) {
  ProbeScreen* screen = MakeScreen("A");
  screen->SetOpacity(0);
  screen->Show();
  EXPECT_EQ(screenCalls_, Calls{"OnShow"});
  EXPECT_TRUE(screen->IsFadingIn());
  Step(kFadeFrames);
  EXPECT_FLOAT_EQ(screen->GetOpacity(), 1.0f);
}

TEST_F(ScreenTest, PausedTimerStopsTheScreensActionsButNotItsFades) {
  ProbeScreen* screen = MakeScreen("A");
  int runs = 0;
  screen->GetTimer().Add([&] { ++runs; }, 0, "", false, 0, -1.0f, false);
  screen->GetTimer().SetPaused(true);
  screen->SetOpacity(0);
  screen->Show();
  Step(2);
  EXPECT_EQ(runs, 0);
  // Fades go on while the timer is paused: two frames take opacity from 0 to 0.5, a quarter per
  // frame, while the delay-0 action stays unrun until the next unpaused frame.
  EXPECT_FLOAT_EQ(screen->GetOpacity(), 0.5f);
  screen->GetTimer().SetPaused(false);
  Step();
  EXPECT_EQ(runs, 1);
}

TEST_F(ScreenTest, DeletionFinishesTheTimersActionsWithoutRunningThem) {
  ProbeScreen* screen = MakeScreen("A");
  int runs = 0;
  const Timer::ActionRef action = screen->GetTimer().Add([&] { ++runs; }, 10.0f, "", false, 0, -1.0f, false);
  screen->Destroy();
  Step();
  // Deleting the screen marks its pending action finished, so a holder of the ActionRef can tell
  // it will never run.
  EXPECT_TRUE(action->IsFinished());
  EXPECT_EQ(runs, 0);
}

TEST_F(ScreenTest, CreateScreenFromAScriptGivesARegisteredVisibleScreen) {
  GM();
  ASSERT_TRUE(Run("made = CreateScreen() GM:SetCurrentScreen(made)"));
  CScreenEx* screen = GM().GetCurrentScreen();
  ASSERT_NE(screen, nullptr);
  // A screen from CreateScreen has an empty name and is already registered, opaque and visible,
  // with no fade-in underway.
  EXPECT_EQ(Text("made:GetName()"), "");
  EXPECT_TRUE(Alive(screen));
  EXPECT_FLOAT_EQ(screen->GetScrOpacity(), 1.0f);
  EXPECT_TRUE(screen->IsVisible());
  EXPECT_FALSE(screen->IsFadingIn());
  // A script finishes it and clears its timer.
  ASSERT_TRUE(Run("TimerDoString('cleared = false', 1, made:GetTimer()) made:GetTimer():Clear() made:Finish()"));
  EXPECT_TRUE(screen->IsFinished());
  // Clear drops the action that TimerDoString put on the screen's timer.
  EXPECT_EQ(screen->GetTimer().GetActionCount(), 0u);
  Run("made = nil");
}

class ScreenElementTest : public GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    // Each test gets a 100 by 50 picture file and a script-made screen, made current and held in
    // the global "screen".
    WritePng("picture.png", 100, 50, 0xFFFFFFFF);
    GM();
    ASSERT_TRUE(Run("screen = CreateScreen() GM:SetCurrentScreen(screen)"));
  }
  std::size_t Children() { return GM().GetCurrentScreen()->GetChildren().size(); }
  void TearDown() override {
    // These are the script globals the tests use; they are cleared before the base fixture tears
    // down.
    Run("screen = nil shown = nil holder = nil");
    GameTest::TearDown();
  }
  int LoadedTextures() { return static_cast<int>(static_cast<Kite_Impl*>(App().GetKite())->LoadedTextureCount()); }
};

TEST_F(ScreenElementTest, AnimationsOfOneTextureGoWithTheScreen) {
  const int textures = LoadedTextures();
  const int entities = LiveEntities();
  ASSERT_TRUE(Run("a = screen:CreateAnimation('picture.png') b = screen:CreateAnimation('picture.png')"));
  // Two animations of one file share a single loaded texture, but they are two entities and two
  // children.
  EXPECT_EQ(LoadedTextures(), textures + 1);
  EXPECT_EQ(LiveEntities(), entities + 2);
  EXPECT_EQ(Number("a:GetAnimation():GetWidth()"), 100);
  EXPECT_EQ(Children(), 2u);
  ASSERT_TRUE(Run("screen:Destroy() a = nil b = nil"));
  Step(2);
  EXPECT_EQ(LoadedTextures(), textures);
  // The screen takes its children with it and gives back their texture. The count ends one below
  // its start because the starting count included the screen.
  EXPECT_EQ(LiveEntities(), entities - 1);
  if (testleaks::CheckerPresent()) {
    EXPECT_EQ(testleaks::Found(), 0);
  }
}

TEST_F(ScreenElementTest, AnimationEntityThatLeftTheScreenLosesItsPictureWithTheScreen) {
  const int textures = LoadedTextures();
  ASSERT_TRUE(Run("shown = screen:CreateAnimation('picture.png') holder = CreateAutoRegisterEntity() "
                  "shown:AttachTo(holder) screen:Destroy()"));
  // Drawn after the screen has gone, it shows nothing rather than a freed
  // texture.
  Step(3);
  // Though moved to an entity outside the screen, the animation still loses its picture when the
  // screen goes, and the texture is released.
  EXPECT_EQ(LoadedTextures(), textures);
  EXPECT_TRUE(Bool("shown:GetAnimation() == nil"));
  ASSERT_TRUE(Run("holder:Destroy()"));
  Step(2);
}

TEST_F(ScreenElementTest, UnresolvableTextureMakesNoEntityAndUnknownAnimationAnEmptyOne) {
  const int entities = LiveEntities();
  // A picture that cannot be found raises one Lua error and makes no entity. An unknown animation
  // name still makes an entity, with no animation, as the screen's child.
  EXPECT_FALSE(Run("screen:CreateAnimation('no/such/picture')"));
  EXPECT_EQ(LuaErrors().size(), 1u);
  EXPECT_EQ(LiveEntities(), entities);
  ASSERT_TRUE(Run("shown = screen:CreateAnimationByRef('NoSuchAnimation')"));
  EXPECT_TRUE(Bool("shown:GetAnimation() == nil"));
  EXPECT_EQ(Children(), 1u);
  EXPECT_EQ(LiveEntities(), entities + 1);
}

TEST_F(ScreenElementTest, AttachElementAdoptsUnownedEntitiesAndOnlyAttachesHeldOnes) {
  const int entities = LiveEntities();
  // A factory's entity belongs to the manager already (pending at first);
  // a script constructor's is unowned until the screen hands it over.
  ASSERT_TRUE(Run("made = CreateSprite() screen:AttachElement(made) "
                  "loose = AnimEntity() screen:AttachElement(loose) "
                  "shown = CreateAnimationEntity() "));
  // The frame lets the factory's pending entity be taken in, so shown is held by the manager when
  // it is attached.
  Step();
  ASSERT_TRUE(Run("screen:AttachElement(shown) screen:AttachElement(shown)"));
  // Attaching shown a second time adds no child, and the adopted script-built entity leaves no
  // unowned script object behind.
  EXPECT_EQ(Children(), 3u);
  EXPECT_EQ(ROZOFramework::CUnownedScriptObjects::Instance().Count(), 0u);
  ASSERT_TRUE(Run("screen:Destroy() made = nil loose = nil"));
  Step(2);
  // Each deleted once, by the manager, with the screen.
  EXPECT_EQ(LiveEntities(), entities - 1);
}

}  // namespace
}  // namespace gametest
