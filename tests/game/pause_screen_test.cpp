// The pause overlay: how it ends, whom it tells, the focus it takes from the
// level beneath and gives back, the mouse it keeps from the GUI beneath, and
// what it draws.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Screens/pause_screen.h"
#include "engine/kite.h"
#include "framework/button_entity.h"
#include "framework/gui_entity.h"
#include "framework/gui_listeners.h"
#include "framework/sprite_entity.h"
#include "overlay_fixture.h"
#include "tests/platform/sdl_key_events.h"

namespace gametest {
namespace {

constexpr float kPauseLayer = 50000;
const std::string kPaused = "SetPaused no";

struct FinishCounter : CScreenExDelegate {
  int finished = 0;
  void ScreenDidFinish(CScreenEx*) override { ++finished; }
};

class PauseTest : public OverlayTest {
 protected:
  // A level with the focus, as the game has it when its pause button is
  // pressed.
  LevelProbe* OpenLevel() {
    auto* level = new LevelProbe(&journal_);
    Step();
    Entities().SetFocusTo(level);
    return level;
  }
  // Made as the level makes it, and admitted.
  CPauseScreen* OpenPause(CQuestionListener* listener) {
    auto* pause = new CPauseScreen(listener);
    pause->SetLayer(kPauseLayer);
    pause->SetDelegate(&finishes_);
    Step();
    return pause;
  }
  int Answers() const { return static_cast<int>(std::count(journal_.begin(), journal_.end(), kPaused)); }

  Journal journal_;
  FinishCounter finishes_;
};

TEST_F(PauseTest, OpensAsAFadingOverlayWithBackdropAndClickCatcher) {
  CPauseScreen* pause = OpenPause(nullptr);
  EXPECT_EQ(pause->GetName(), "PauseScreen");
  EXPECT_FLOAT_EQ(pause->GetOpacity(), 0.0f);
  EXPECT_TRUE(pause->IsFadingIn());
  ASSERT_EQ(pause->GetChildren().size(), 2u);
  const auto* backdrop = dynamic_cast<ROZOFramework::CSpriteEntity*>(pause->GetChildren()[0]);
  ASSERT_NE(backdrop, nullptr);
  EXPECT_EQ(backdrop->GetColor(), 0x99000000u);
  EXPECT_FLOAT_EQ(backdrop->GetZ(), -10.0f);
  EXPECT_FLOAT_EQ(backdrop->GetScaleX(), 1024.0f);
  EXPECT_FLOAT_EQ(backdrop->GetScaleY(), 768.0f);
  const auto* catcher = dynamic_cast<ROZOFramework::CGUIEntity*>(pause->GetChildren()[1]);
  ASSERT_NE(catcher, nullptr);
  EXPECT_TRUE(catcher->TestPoint(0, 0));
  EXPECT_TRUE(catcher->TestPoint(1023, 767));
  EXPECT_TRUE(Alive(backdrop));
  EXPECT_TRUE(Alive(catcher));
}

// Open during a "flight" of the level: the level's timed work waits while the
// pause lasts, fade-out included, and ends after the same unpaused time.
TEST_F(PauseTest, TheLevelBeneathFreezesUntilThePauseIsDeleted) {
  LevelProbe* level = OpenLevel();
  int levelFrames = 0;
  bool arrived = false;
  level->GetTimer().Add([&] { arrived = true; }, 1.0f, "", false, 0, -1.0f, false);
  Step(4);
  CPauseScreen* pause = OpenPause(level);
  EXPECT_EQ(FocusTop(), pause) << "the pause takes the focus as it opens";
  EXPECT_EQ(journal_, (Journal{"focus", "focus lost"}));
  Step(8);
  TapKey(KITEK_SPACE);
  EXPECT_TRUE(pause->IsFadingOut());
  EXPECT_EQ(FocusTop(), pause) << "it keeps the focus while it fades out";
  while (Alive(pause) && levelFrames < 20) {
    Step();
    ++levelFrames;
  }
  ASSERT_FALSE(Alive(pause));
  EXPECT_EQ(FocusTop(), level);
  EXPECT_EQ(journal_, (Journal{"focus", "focus lost", kPaused, "focus"}));
  EXPECT_FALSE(arrived);
  // Half a second had passed before the pause: half a second more.
  Step(3);
  EXPECT_FALSE(arrived);
  Step();
  EXPECT_TRUE(arrived);
}

TEST_F(PauseTest, AKeyDuringTheFadeInEndsThePauseAtOnce) {
  LevelProbe* level = OpenLevel();
  CPauseScreen* pause = OpenPause(level);
  Step();
  EXPECT_FLOAT_EQ(pause->GetOpacity(), 0.25f);
  PressKey(KITEK_SPACE);
  Step();
  ReleaseKey(KITEK_SPACE);
  EXPECT_EQ(Answers(), 1);
  EXPECT_FALSE(pause->IsFadingIn());
  EXPECT_TRUE(pause->IsFadingOut());
  // The frame's fade-in ran before the key: the fade-out starts at 0.5.
  EXPECT_FLOAT_EQ(pause->GetOpacity(), 0.5f);
  Step();
  EXPECT_FLOAT_EQ(pause->GetOpacity(), 0.25f);
  Step(2);
  EXPECT_FALSE(Alive(pause));
  EXPECT_EQ(finishes_.finished, 1);
}

TEST_F(PauseTest, ASecondKeyDuringTheFadeOutTellsTheListenerAgainButFinishesOnce) {
  LevelProbe* level = OpenLevel();
  CPauseScreen* pause = OpenPause(level);
  Step(4);
  TapKey(KITEK_SPACE);
  ASSERT_TRUE(pause->IsFadingOut());
  const float opacity = pause->GetOpacity();
  PressKey('P');
  Step();
  ReleaseKey('P');
  EXPECT_EQ(Answers(), 2);
  EXPECT_LT(pause->GetOpacity(), opacity) << "the fade-out goes on";
  EXPECT_EQ(finishes_.finished, 1);
  Step(kFadeFrames);
  EXPECT_FALSE(Alive(pause));
  EXPECT_EQ(finishes_.finished, 1);
}

// Alt+Enter is the window's: it switches full screen, and the pause waits on
// for a key of the game's.
TEST_F(PauseTest, AltEnterSwitchesFullScreenAndIsNoKeyPressForThePause) {
  LevelProbe* level = OpenLevel();
  CPauseScreen* pause = OpenPause(level);
  Step(4);
  Kite* kite = App().GetKite();
  const bool windowed = kite->System_GetStateBool(Windowed);
  platformtest::PushAltEnter();
  Step(2);
  EXPECT_NE(kite->System_GetStateBool(Windowed), windowed);
  EXPECT_EQ(Answers(), 0);
  EXPECT_FALSE(pause->IsFadingOut());
  TapKey(KITEK_SPACE);
  EXPECT_EQ(Answers(), 1);
  EXPECT_TRUE(pause->IsFadingOut());
}

TEST_F(PauseTest, AMouseClickEndsThePauseLikeAKey) {
  LevelProbe* level = OpenLevel();
  CPauseScreen* pause = OpenPause(level);
  Step(4);
  ClickAt(700, 500);
  EXPECT_EQ(Answers(), 1);
  EXPECT_TRUE(pause->IsFadingOut());
  Step(kFadeFrames);
  EXPECT_FALSE(Alive(pause));
  EXPECT_EQ(FocusTop(), level);
}

TEST_F(PauseTest, LosingTheFocusToAnotherScreenClosesItWithoutTellingTheListener) {
  LevelProbe* level = OpenLevel();
  CPauseScreen* pause = OpenPause(level);
  Step(4);
  auto* other = new CScreenEx("Menu");
  Entities().SetFocusTo(other);
  EXPECT_TRUE(pause->HasLostFocus());
  EXPECT_TRUE(pause->IsFadingOut());
  TapKey(KITEK_SPACE);
  Step(kFadeFrames);
  EXPECT_FALSE(Alive(pause));
  EXPECT_EQ(Answers(), 0);
  EXPECT_EQ(FocusTop(), other);
}

// The level leaves while its pause is open (a delayed script that goes to
// the menu is enough): the pause still closes on a key, telling nobody.
TEST_F(PauseTest, AListenerDeletedWhileThePauseIsOpenIsNeverCalled) {
  LevelProbe* level = OpenLevel();
  CPauseScreen* pause = OpenPause(level);
  Step(4);
  level->Destroy();
  Step();
  ASSERT_FALSE(Alive(level));
  TapKey(KITEK_SPACE);
  EXPECT_EQ(Answers(), 0);
  EXPECT_TRUE(pause->IsFadingOut());
  Step(kFadeFrames);
  EXPECT_FALSE(Alive(pause));
}

class ButtonJournal : public ROZOFramework::CButtonListener {
 public:
  void OnButtonPress(const std::string& name) override { presses.push_back(name); }
  Journal presses;
};

TEST_F(PauseTest, AFrameworkButtonUnderTheOverlayGetsNoClick) {
  ButtonJournal listener;
  auto* button = new ROZOFramework::CButtonEntity("Under", &listener);
  button->SetXY(300, 300);
  button->SetSize(100, 50);
  Entities().AddEntity(button);
  Step();
  ClickAt(300, 300);
  ASSERT_EQ(listener.presses, Journal{"Under"}) << "the button takes clicks without the overlay";

  CPauseScreen* pause = OpenPause(nullptr);
  Step(4);
  ClickAt(300, 300);
  EXPECT_EQ(listener.presses, Journal{"Under"});
  EXPECT_TRUE(pause->IsFadingOut()) << "the click ends the pause";
}

// Over a white screen at half opacity: the backdrop at alpha 0x99 / 2
// darkens it to grey, and "PAUSE" stands in red at alpha 127 centred on
// (512, 284), five block letters 10 x 20.
TEST_F(PauseTest, TheOverlayAtHalfOpacityDarkensTheScreenUnderTheRedText) {
  auto* white = new ROZOFramework::CSpriteEntity;
  white->SetTexture("");
  white->SetScaleX(kWidth);
  white->SetScaleY(kHeight);
  white->OnScaleChanged();
  Entities().AddEntity(white);
  CPauseScreen* pause = OpenPause(nullptr);
  Step(2);
  ASSERT_FLOAT_EQ(pause->GetScrOpacity(), 0.5f);
  const int backdropAlpha = 0x99 / 2;
  const int grey = 255 - backdropAlpha;
  const int textAlpha = 127;
  const int textRed = (255 * textAlpha + grey * (255 - textAlpha)) / 255;
  const int textOther = grey * (255 - textAlpha) / 255;
  const auto rgb = [](int r, int g, int b) { return static_cast<std::uint32_t>((r << 16) | (g << 8) | b); };
  EXPECT_TRUE(FrameNear([&](int x, int y) {
    const bool text = x >= 512 - 25 && x < 512 + 25 && y >= 284 && y < 284 + 20;
    return text ? rgb(textRed, textOther, textOther) : rgb(grey, grey, grey);
  }));
}

}  // namespace
}  // namespace gametest
