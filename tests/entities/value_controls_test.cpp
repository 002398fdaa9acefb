// The slider, the check box and the progress bar.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "Entities/check_box.h"
#include "Entities/progress_bar.h"
#include "Entities/slider.h"
#include "control_fixture.h"

namespace entitytest {
namespace {

// Masks off the alpha byte, so the pixel checks compare only the colour.
constexpr std::uint32_t kRgb = 0xFFFFFF;

// Sliders on a track from x 100, 200 wide, with a 10-pixel knob, so the knob centre can travel
// over 190 pixels, from 105 to 295.
class SliderTest : public ControlTest {
 protected:
  // Track (100, 0, 200, 20), knob 10.
  CSlider* MakeSlider() {
    auto* slider = Add(new CSlider);
    slider->SetXY(100, 0);
    slider->SetRect(100, 0, 200, 20);
    slider->SetKnobSize(10);
    slider->SetName("volume");
    // The handler writes "fire:" and the control's name into journal_, which is what the tests
    // compare against.
    slider->SetAction(new JournalHandler(&journal_, "fire"));
    Step();
    return slider;
  }
  // Presses on the track, moves to x, releases there.
  void Drag(int x) {
    // The press lands on the track, but the release is far below it at y 300, so only x steers the
    // value and the release still ends the drag.
    MoveMouse(150, 10);
    PressMouse();
    Step();
    MoveMouse(x, 300);
    Step();
    ReleaseMouse();
    Step();
  }
};

TEST_F(SliderTest, TheValueFollowsTheMouseAlongTheTrackWithinZeroAndOne) {
  const struct {
    int x;
    float value;
  } cases[] = {{105, 0}, {200, 0.5f}, {295, 1}, {400, 1}, {0, 0}};
  CSlider* slider = MakeSlider();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.x);
    journal_.clear();
    Drag(c.x);
    EXPECT_FLOAT_EQ(slider->GetValue(), c.value);
    EXPECT_EQ(journal_, (Journal{"fire:volume"})) << "one action per drag, released anywhere";
  }
}

TEST_F(SliderTest, AContinuousSliderFiresOnEveryUpdateOfTheDrag) {
  CSlider* slider = MakeSlider();
  slider->SetContinuous(true);
  MoveMouse(150, 10);
  PressMouse();
  Step();
  Step(3);  // the mouse does not move
  ReleaseMouse();
  Step();
  // Three updates while dragging, the release update's own, then the end.
  EXPECT_EQ(journal_.size(), 5u);
  // The mouse stayed at 150, so the value is (150 - 105) / 190.
  EXPECT_FLOAT_EQ(slider->GetValue(), 45.0f / 190.0f);
}

// A track no longer than its knob leaves the knob no room: the value is 0,
// never the result of dividing by zero or by a negative length.
TEST_F(SliderTest, ATrackNoLongerThanItsKnobGivesZero) {
  // The slider is never added to the manager: ValueAt is called directly, with no update in
  // between.
  CSlider slider;
  slider.SetRect(100, 0, 200, 20);
  for (int knob : {200, 250}) {
    slider.SetKnobSize(knob);
    for (float x : {50.0f, 200.0f, 400.0f}) EXPECT_EQ(slider.ValueAt(x), 0.0f) << knob << " " << x;
  }
}

TEST_F(SliderTest, TheKnobIsDrawnAtTheValueFadedWithTheScreenOpacity) {
  CSlider* slider = MakeSlider();
  slider->SetKnobImage(SolidImage(10, 20, 0xFF00FF00));
  slider->SetValue(0.5f);
  slider->SetOpacity(0.5f);
  Step();
  // Knob centre at 100 + 5 + 0.5 * 190 = 200.
  EXPECT_EQ(Pixel(200, 10) & kRgb, 0x007F00u);
  EXPECT_EQ(Pixel(196, 10) & kRgb, 0x007F00u);
  EXPECT_EQ(Pixel(194, 10) & kRgb, 0u);
  EXPECT_EQ(Pixel(206, 10) & kRgb, 0u);
}

TEST_F(ControlTest, ACheckBoxTogglesOnAClickAndNotOnAPressDraggedOff) {
  auto* box = Add(new CCheckBox);
  box->SetRect(0, 0, 20, 20);
  box->SetName("box");
  box->SetAction(new JournalHandler(&journal_, "fire"));
  // Starting from 5, one click gives 0, so any non-zero state counts as on.
  box->SetState(5);
  Step();
  ClickAt(10, 10);
  EXPECT_EQ(box->GetState(), 0);
  ClickAt(10, 10);
  EXPECT_EQ(box->GetState(), 1);
  EXPECT_EQ(journal_, (Journal{"fire:box", "fire:box"}));
  MoveMouse(10, 10);
  PressMouse();
  Step();
  // The press was inside the 20 x 20 box but the release is outside it, so the box neither toggles
  // nor fires.
  MoveMouse(100, 100);
  ReleaseMouse();
  Step();
  EXPECT_EQ(box->GetState(), 1);
  EXPECT_EQ(journal_.size(), 2u);
  box->SetEnabled(false);
  ClickAt(10, 10);
  EXPECT_EQ(box->GetState(), 0) << "a disabled box toggles";
  EXPECT_EQ(journal_.size(), 2u) << "but fires nothing";
}

TEST_F(ControlTest, ACheckBoxDrawsItsOnImageFadedAndItsOffImageAsItIs) {
  auto* box = Add(new CCheckBox);
  box->SetRect(0, 0, 20, 20);
  box->SetOnImage(SolidImage(4, 4, 0xFF0000FF));
  box->SetOffImage(SolidImage(4, 4, 0xFFFF0000));
  // Half opacity fades only the on image: the off red stays 0xFF0000, while the on blue drops to
  // 0x7F.
  box->SetOpacity(0.5f);
  Step();
  EXPECT_EQ(Pixel(15, 15) & kRgb, 0xFF0000u) << "off, not faded";
  box->SetState(1);
  Step();
  EXPECT_EQ(Pixel(15, 15) & kRgb, 0x00007Fu) << "on, faded";
}

TEST_F(ControlTest, AProgressBarFillsItsShareInsideTheMarginsUnderItsFrame) {
  auto* bar = Add(new CProgressBar);
  // The fill starts 5 pixels in and is 105 wide, so it covers columns 105 to 209. Row 104 is
  // inside the margin and stays empty.
  bar->SetRect(100, 100, 220, 40);
  bar->SetProgressImage(SolidImage(4, 4, 0xFF00FF00));
  bar->SetProgress(0.5f);
  Step();
  // 5 pixels in, then (220 - 10) * 0.5 = 105 pixels.
  EXPECT_EQ(Pixel(104, 120) & kRgb, 0u);
  EXPECT_EQ(Pixel(105, 120) & kRgb, 0x00FF00u);
  EXPECT_EQ(Pixel(209, 120) & kRgb, 0x00FF00u);
  EXPECT_EQ(Pixel(210, 120) & kRgb, 0u);
  EXPECT_EQ(Pixel(150, 104) & kRgb, 0u);
  // The background is drawn after the fill, so it covers the fill.
  bar->SetBackgroundImage(SolidImage(4, 4, 0xFFFF0000));
  Step();
  EXPECT_EQ(Pixel(150, 120) & kRgb, 0xFF0000u) << "the frame lies over the fill";
}

TEST_F(ControlTest, ProgressIsKeptWithinZeroAndOneAndNaNStoresZero) {
  CProgressBar bar;
  const struct {
    float in, stored;
  } cases[] = {{0.5f, 0.5f}, {1.5f, 1}, {-2, 0}, {0.25f, 0.25f}, {std::numeric_limits<float>::quiet_NaN(), 0}};
  for (const auto& c : cases) {
    bar.SetProgress(c.in);
    EXPECT_EQ(bar.GetProgress(), c.stored) << c.in;
  }
}

}  // namespace
}  // namespace entitytest
