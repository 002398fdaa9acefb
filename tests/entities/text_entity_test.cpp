// Text labels, drawn with the fixture font whose every letter is a white
// block 10 wide and 20 high.
#include <gtest/gtest.h>

#include <cstdlib>

#include "Entities/text_entity.h"
#include "control_fixture.h"
#include "engine/kite_font.h"

namespace entitytest {
namespace {

// Masks the three colour bytes of a pixel and leaves alpha out.
constexpr std::uint32_t kRgb = 0xFFFFFF;
// Alignment values for SetTextAlignment; they combine as bits, as kLeft | kMiddle shows below.
constexpr int kLeft = 0;
constexpr int kCentre = 2;
constexpr int kMiddle = 8;

class TextEntityTest : public ControlTest {
 protected:
  CTextEntity* MakeLabel(const std::string& text, float x, float y, int alignment = kLeft) {
    auto* label = Add(new CTextEntity("label", nullptr));
    label->SetFont(kFontFile);
    label->SetText(text);
    label->SetTextAlignment(alignment);
    label->SetXY(x, y);
    return label;
  }
  // True when any colour channel of the pixel is non-zero, so a drawn letter counts whatever its
  // colour.
  bool Lit(int x, int y) const { return (Pixel(x, y) & kRgb) != 0; }
};

TEST_F(TextEntityTest, TextIsDrawnCharacterForCharacterPercentSignsIncluded) {
  CTextEntity* label = MakeLabel("100% %s %d", 100, 100);
  Step();
  // Ten letters from x 100, rows 90 to 109 (the anchor is the line's middle).
  EXPECT_TRUE(Lit(100, 90));
  EXPECT_TRUE(Lit(199, 109));
  EXPECT_FALSE(Lit(200, 100));
  EXPECT_FALSE(Lit(99, 100));
  EXPECT_FALSE(Lit(150, 89));
  EXPECT_FALSE(Lit(150, 110));
  // Ten characters of 10 pixels each: the percent signs are measured as letters, not read as
  // format specifiers.
  EXPECT_FLOAT_EQ(label->GetWidth(), 100);
}

TEST_F(TextEntityTest, BoxTextWrapsInsideABoxCentredOnTheLabel) {
  CTextEntity* label = MakeLabel("aaaaaaaaaa aaaaaaaaaa", 500, 300, kCentre);
  label->SetBorderSize(200, 50);
  Step();
  // 210 pixels do not fit the box from 400 to 600: two lines of 100, each
  // centred on 500.
  for (int y : {290, 309, 310, 329}) {
    EXPECT_TRUE(Lit(450, y)) << y;
    EXPECT_TRUE(Lit(549, y)) << y;
    EXPECT_FALSE(Lit(449, y)) << y;
    EXPECT_FALSE(Lit(550, y)) << y;
  }
  // The width reported is the box's 200, not the 100 of a drawn line.
  EXPECT_FLOAT_EQ(label->GetWidth(), 200);
}

TEST_F(TextEntityTest, MiddleAlignedLinesAreCentredAsABlockOnTheAnchor) {
  // Two lines of 20 make a block of 40 centred on y 300: rows 280 to 319.
  MakeLabel("a\nb", 300, 300, kLeft | kMiddle);
  Step();
  EXPECT_FALSE(Lit(305, 279));
  EXPECT_TRUE(Lit(305, 280));
  EXPECT_TRUE(Lit(305, 319));
  EXPECT_FALSE(Lit(305, 320));
}

TEST_F(TextEntityTest, PointTextTurnsWithTheLabelAndBoxTextDoesNot) {
  CTextEntity* label = MakeLabel("a", 300, 300);
  label->SetAngle(0.52359878f);  // 30 degrees
  Step();
  EXPECT_TRUE(Lit(304, 302));
  EXPECT_TRUE(Lit(297, 309)) << "the lower left corner swings out to the left";
  EXPECT_FALSE(Lit(309, 291)) << "the upper right corner turns away";
  // A border makes this box text, which is drawn unturned, so the corner checks swap.
  label->SetBorderSize(10, 20);
  Step();
  EXPECT_TRUE(Lit(309, 291));
  EXPECT_FALSE(Lit(297, 309));
}

TEST_F(TextEntityTest, TheClipIsFixedAtTheParentsPositionWhenSetAndResetAfterDrawing) {
  auto* parent = Add(new CGUIControl);
  parent->SetXY(300, 200);
  CTextEntity* clipped = MakeLabel("aaaaaaaaaaaaaaaaaaaa", 0, 10);
  clipped->AttachTo(parent);
  // The clip is relative to the parent at (300, 200): x 300 to 399 and y 200 to 219, which the
  // label drawn from (300, 210) crosses.
  clipped->EnableClipping(0, 0, 100, 20);
  CTextEntity* after = MakeLabel("a", 700, 500);
  // Z 1 draws this label after the clipped one, so it shows whether the clip was reset.
  after->SetZ(1);
  Step();
  EXPECT_TRUE(Lit(399, 205));
  EXPECT_FALSE(Lit(400, 205));
  EXPECT_TRUE(Lit(705, 500)) << "a label drawn later is not clipped";
  parent->SetXY(0, 0);
  Step();
  EXPECT_FALSE(Lit(50, 10)) << "the clip stayed at (300, 200)";
}

TEST_F(TextEntityTest, TheColoursAlphaIsMultipliedByTheScreenOpacity) {
  CTextEntity* label = MakeLabel("a", 300, 300);
  label->SetColor(0x80FFFFFF);
  label->SetOpacity(0.5f);
  Step();
  // Alpha 64 over black.
  const std::uint32_t red = (Pixel(305, 300) >> 16) & 0xFF;
  // Alpha 0x80 = 128 halved by opacity 0.5 gives 64; one step of rounding is allowed.
  EXPECT_LE(std::abs(static_cast<int>(red) - 64), 1) << red;
}

TEST_F(TextEntityTest, TheHighlightShowsWhileTheMouseIsOverTheLabel) {
  CTextEntity* label = MakeLabel("a", 300, 300);
  label->SetRect(290, 290, 20, 20);
  label->SetColor(0xFFFFFFFF);
  label->SetHighlightColor(0xFFFF0000);
  MoveMouse(300, 300);
  Step(2);
  EXPECT_EQ(Pixel(305, 300) & kRgb, 0xFF0000u);
  label->SetColor(0xFF00FF00);
  Step();
  EXPECT_EQ(Pixel(305, 300) & kRgb, 0x00FF00u) << "the new colour until the mouse comes back";
  MoveMouse(500, 500);
  Step();
  MoveMouse(300, 300);
  Step();
  EXPECT_EQ(Pixel(305, 300) & kRgb, 0xFF0000u);
}

TEST_F(TextEntityTest, TheTextScaleEnlargesTheDrawingButNotTheWidth) {
  CTextEntity* label = MakeLabel("ab", 100, 100);
  label->SetTextScale(2);
  Step();
  // Two letters at scale 1 measure 20; drawn at scale 2 they cover x 100 to 139 and, centred on y
  // 100, rows 80 to 119.
  EXPECT_FLOAT_EQ(label->GetWidth(), 20);
  EXPECT_TRUE(Lit(139, 80));
  EXPECT_FALSE(Lit(140, 100));
  // The shared font is left as it was found.
  kiteFont* font = label->GetFont().GetValue();
  EXPECT_FLOAT_EQ(font->GetScale(), 1);
  EXPECT_EQ(font->GetColor(), 0xFFFFFFFFu);
}

TEST_F(TextEntityTest, AMissingFontDrawsNothingAndMeasuresNothing) {
  CTextEntity* label = MakeLabel("abc", 100, 100);
  label->SetFont("missing.fnt");
  Step();
  EXPECT_FALSE(Lit(105, 100));
  // With no font the width is 0 and nothing is drawn.
  EXPECT_FLOAT_EQ(label->GetWidth(), 0);
}

}  // namespace
}  // namespace entitytest
