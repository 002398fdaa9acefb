// The movie, logo and menu screens on the manual clock, driven from Lua as
// the game's scripts drive them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Entities/button_ex_entity.h"
#include "Screens/logo_screen.h"
#include "Screens/menu_screen.h"
#include "Screens/movie_screen.h"
#include "engine/kite.h"
#include "framework/audio_manager.h"
#include "game_fixture.h"
#include "tests/platform/sdl_key_events.h"

namespace gametest {
namespace {

constexpr int kAnyKey = 32;

class MovieScreenTest : public GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    GM();
    ASSERT_TRUE(Run("finished = {} function ScreenDidFinish(s) table.insert(finished, s:GetName()) end"));
  }
  void TearDown() override {
    Run("movie = nil finished = nil");
    GameTest::TearDown();
  }

  // A movie screen made current from a script, its settings applied. The
  // entity manager admits it at the end of the frame it was made in: its
  // first update is in the frame after that, the first Step of the test.
  CMovieScreen* MakeMovie(const std::string& settings) {
    EXPECT_TRUE(Run("movie = CreateMovieScreen('movie') " + settings + " GM:SetCurrentScreen(movie)"));
    auto* movie = dynamic_cast<CMovieScreen*>(GM().GetCurrentScreen());
    Admit();
    return movie;
  }
  // The frame that admits what was made before it, without updating it.
  void Admit() { Step(); }
  int Finishes() { return static_cast<int>(Number("#finished")); }
  bool Alive(const CScreenEx* screen) { return Entities().Holds(screen); }
};

TEST_F(MovieScreenTest, StartsTransparentInFrontFadingInAndEndingOnAnyKey) {
  CMovieScreen* movie = MakeMovie("movie:SetDuration(10)");
  ASSERT_NE(movie, nullptr);
  EXPECT_FLOAT_EQ(movie->GetOpacity(), 0.0f);
  EXPECT_FLOAT_EQ(movie->GetZ(), -1.0f);
  EXPECT_FLOAT_EQ(movie->GetLayer(), 1.0f);
  EXPECT_TRUE(movie->IsFadingIn());
  EXPECT_TRUE(Bool("movie:TerminatesOnAnyKey() and not movie:FadesOutOnEnd()"));
}

TEST_F(MovieScreenTest, DurationZeroFinishesInTheFirstUpdateAndTheScreenGoes) {
  CMovieScreen* movie = MakeMovie("movie:SetDuration(0)");
  ASSERT_NE(movie, nullptr);
  Step();
  EXPECT_EQ(Finishes(), 1);
  EXPECT_EQ(Text("finished[1]"), "movie");
  EXPECT_FALSE(movie->IsInRenderList());
  Step();
  EXPECT_FALSE(Alive(movie));
  EXPECT_EQ(Finishes(), 1);
}

TEST_F(MovieScreenTest, KeysAreIgnoredWhenSwitchedOffButFinishStillEndsIt) {
  CMovieScreen* movie = MakeMovie("movie:SetDuration(10) movie:SetTerminatesOnAnyKey(false)");
  Step();
  PressKey(kAnyKey);
  Step(2);
  EXPECT_EQ(Finishes(), 0);
  EXPECT_TRUE(Alive(movie));
  ASSERT_TRUE(Run("movie:Finish()"));
  EXPECT_EQ(Finishes(), 1);
  Step();
  EXPECT_FALSE(Alive(movie));
}

TEST_F(MovieScreenTest, AKeyEndsTheMovieWhenSwitchedOn) {
  CMovieScreen* movie = MakeMovie("movie:SetDuration(10)");
  Step();
  // Alt+Enter switches full screen: it is no key press for the movie.
  platformtest::PushAltEnter();
  Step(2);
  EXPECT_EQ(Finishes(), 0);
  PressKey(kAnyKey);
  Step();
  EXPECT_EQ(Finishes(), 1);
  Step();
  EXPECT_FALSE(Alive(movie));
}

// With fade-out and a duration of 2 s in steps of 1/8 s: the fade-out
// starts in the 16th update and the finish comes 0.45 s later, in the 4th
// update after it (0.5 s), scheduled once however many updates pass. That
// update also ends the fade-out, which pauses the screen and its timer
// before the timed finish could run: the movie finishes with its fade.
TEST_F(MovieScreenTest, FadeOutFinishesZeroPointFourFiveSecondsAfterItStarts) {
  CMovieScreen* movie = MakeMovie("movie:SetDuration(2) movie:SetFadesOutOnEnd(true)");
  Step(15);
  EXPECT_FALSE(movie->IsFadingOut());
  Step();
  EXPECT_TRUE(movie->IsFadingOut());
  EXPECT_EQ(movie->GetTimer().GetActionCount(), 1u);
  Step(3);
  EXPECT_EQ(Finishes(), 0);
  EXPECT_EQ(movie->GetTimer().GetActionCount(), 1u);
  Step();
  EXPECT_EQ(Finishes(), 1);
  Step(2);
  EXPECT_FALSE(Alive(movie));
  EXPECT_EQ(Finishes(), 1);
}

TEST_F(MovieScreenTest, AKeyDuringTheFadeOutFinishesAtOnce) {
  CMovieScreen* movie = MakeMovie("movie:SetDuration(1) movie:SetFadesOutOnEnd(true)");
  while (!movie->IsFadingOut()) Step();
  Step();
  EXPECT_EQ(Finishes(), 0);
  PressKey(kAnyKey);
  Step();
  EXPECT_EQ(Finishes(), 1);
}

TEST_F(MovieScreenTest, FocusSwitchesRunningWhileInactiveAndShowHidesTheCursor) {
  Kite* kite = App().GetKite();
  kite->System_SetStateBool(RunWhenInactive, true);
  MakeMovie("movie:SetDuration(10)");
  EXPECT_FALSE(kite->System_GetStateBool(RunWhenInactive));
  ASSERT_TRUE(Run("other = CreateScreen() GM:SetCurrentScreen(other)"));
  EXPECT_TRUE(kite->System_GetStateBool(RunWhenInactive));
  EXPECT_TRUE(App().m_drawCursor);
  ASSERT_TRUE(Run("movie:Show() other = nil"));
  EXPECT_FALSE(App().m_drawCursor);
}

class LogoScreenTest : public MovieScreenTest {};

// Duration 4: the effector takes the screen's opacity from 0 up to 1 at 2 s
// and back down; at 4 s the screen finishes and is no longer drawn.
TEST_F(LogoScreenTest, OpacityFollowsTheDurationSetBeforeShow) {
  WritePng("logo.png", 64, 32, 0xFF3060C0);
  ASSERT_TRUE(Run("logo = CreateLogoScreen('logo') logo:SetLogo('logo.png') logo:SetDuration(4) logo:Show()"
                  " GM:SetCurrentScreen(logo)"));
  auto* logo = dynamic_cast<CLogoScreen*>(GM().GetCurrentScreen());
  ASSERT_NE(logo, nullptr);
  Admit();
  ASSERT_EQ(logo->GetChildren().size(), 2u);
  EXPECT_FLOAT_EQ(logo->GetChildren()[0]->GetX(), 512.0f);
  EXPECT_FLOAT_EQ(logo->GetChildren()[0]->GetY(), 384.0f);
  EXPECT_FLOAT_EQ(logo->GetOpacity(), 0.0f);
  const std::vector<float> expected = {0.5f, 1.0f, 0.5f};
  for (std::size_t second = 0; second < expected.size(); ++second) {
    Step(8);
    EXPECT_NEAR(logo->GetOpacity(), expected[second], 1e-5) << "at " << second + 1 << " s";
  }
  Step(7);
  EXPECT_NEAR(logo->GetOpacity(), 0.0625f, 1e-5);
  EXPECT_EQ(Finishes(), 0);
  Step();
  EXPECT_EQ(Finishes(), 1);
  EXPECT_FALSE(logo->IsInRenderList());
  Run("logo = nil");
}

class MenuScreenTest : public MovieScreenTest {};

class ProbeMenu : public CMenuScreen {
 public:
  explicit ProbeMenu(const std::string& name) : CMenuScreen(name) {}
  void ButtonPress(const std::string& name) override { presses.push_back(name); }
  std::vector<std::string> presses;
};

TEST_F(MenuScreenTest, ANewMenuFadesInFromTransparent) {
  ASSERT_TRUE(Run("menu = CreateMenuScreen('menu') GM:SetCurrentScreen(menu)"));
  CScreenEx* menu = GM().GetCurrentScreen();
  ASSERT_NE(menu, nullptr);
  Admit();
  EXPECT_FLOAT_EQ(menu->GetOpacity(), 0.0f);
  EXPECT_FLOAT_EQ(menu->GetZ(), -1.0f);
  EXPECT_FLOAT_EQ(menu->GetLayer(), 1.0f);
  Step(2);
  EXPECT_FLOAT_EQ(menu->GetOpacity(), 0.5f);
  Step(2);
  EXPECT_FLOAT_EQ(menu->GetOpacity(), 1.0f);
  Run("menu = nil");
}

TEST_F(MenuScreenTest, KeyPPressesSelectPlayerOnlyWhileTheMenuHasTheFocus) {
  auto* menu = new ProbeMenu("menu");
  GM().SetCurrentScreen(menu);
  Step();
  PressKey(CMenuScreen::kSelectPlayerKey);
  Step();
  ReleaseKey(CMenuScreen::kSelectPlayerKey);
  EXPECT_EQ(menu->presses, std::vector<std::string>{"SelectPlayer"});

  GM().SetCurrentScreen(new CScreenEx("other"));
  Step();
  PressKey(CMenuScreen::kSelectPlayerKey);
  Step();
  EXPECT_EQ(menu->presses, std::vector<std::string>{"SelectPlayer"});
}

TEST_F(MenuScreenTest, AHiddenMenuFadesInAgainWhenItRegainsTheFocus) {
  auto* menu = new CMenuScreen("menu");
  GM().SetCurrentScreen(menu);
  Step(4);
  menu->ScreenHide();
  Step(4);
  ASSERT_TRUE(menu->IsHiddenInChain());
  GM().SetCurrentScreen(new CScreenEx("other"));
  GM().SetCurrentScreen(menu);
  EXPECT_FALSE(menu->IsHiddenInChain());
  EXPECT_TRUE(menu->IsFadingIn());
  Step(4);
  EXPECT_FLOAT_EQ(menu->GetOpacity(), 1.0f);
}

// A script makes the menu its buttons' listener, as C++ code does.
TEST_F(MenuScreenTest, EnteringAButtonItListensToPlaysMouseOverOnce) {
  WritePng("button.png", 40, 40, 0xFF808080);
  ASSERT_TRUE(App().GetAudioManager()->LoadSound("MouseOver", "mouseover.wav", 1.0f));
  ASSERT_TRUE(Run("menu = CreateMenuScreen('menu') GM:SetCurrentScreen(menu)\n"
                  "button = CreateButton('button.png', 'button.png', 'button.png', 'b', menu)\n"
                  "button:SetXY(100, 100) button:SetRect(80, 80, 40, 40) button:AttachTo(menu)\n"
                  "menu = nil button = nil"));
  EXPECT_EQ(LuaErrors(), std::vector<std::string>{});
  MoveMouse(500, 500);
  Step(4);
  auto stream = Audio().StreamOf("mouseover.wav");
  ASSERT_NE(stream, nullptr);
  EXPECT_EQ(stream->PlayCalls(), 0);
  MoveMouse(100, 100);
  Step(2);
  EXPECT_EQ(stream->PlayCalls(), 1);
  MoveMouse(500, 500);
  Step(2);
  EXPECT_EQ(stream->PlayCalls(), 1);
}

}  // namespace
}  // namespace gametest
