// Bitmap fonts: reading "[KITEFONT]" files, measuring and laying out text.
//
// Most cases use small fonts written by the test with round letter sizes.
// Their letters are read before any "Bitmap" line, so they have no texture
// but keep their rectangles: where each letter is drawn is read back from
// its sprite's quad. The pixel tests at the end draw the committed font
// made by tools/make-font.py.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "engine/kite_font.h"
#include "engine/kite_sprite.h"
#include "file_fixture.h"
#include "golden_image.h"

namespace {

// Letters 10 pixels wide and 20 high; "A" has 1 pixel before and 2 after.
constexpr const char* kBlockFont =
    "[KITEFONT]\r\n"
    "Char = \"A\",0,0,10,20,1,2\r\n"
    "Char = \"B\",10,0,20,20,0,0\r\n"
    "Char = \"C\",30,0,10,20,0,0\r\n"
    "Char = \"D\",40,0,10,20,0,0\r\n"
    "Char = \"E\",50,0,10,20,0,0\r\n"
    "Char = \"F\",60,0,10,20,0,0\r\n"
    "Char = \"?\",70,0,8,20,0,0\r\n"
    "Char = 20,80,0,5,20,0,0\r\n";

class FontTest : public enginetest::LoggedEngineTest {
 protected:
  // Fonts hold engine references: they go before the engine is checked.
  void TearDown() override {
    fonts_.clear();
    LoggedEngineTest::TearDown();
  }
  // Writes the text as a font file in the temporary folder and loads it.
  kiteFont* Load(const std::string& text, const std::string& name = "test.fnt") {
    WriteFile(name, text);
    fonts_.emplace_back(new kiteFont(name.c_str()));
    return fonts_.back().get();
  }
  // Where the last drawing of a letter put its top-left corner.
  static float DrawnX(const kiteFont* font, char chr) {
    return font->GetSprite(static_cast<unsigned char>(chr))->GetQuad().v[0].x;
  }
  static float DrawnY(const kiteFont* font, char chr) {
    return font->GetSprite(static_cast<unsigned char>(chr))->GetQuad().v[0].y;
  }

 private:
  std::vector<std::unique_ptr<kiteFont>> fonts_;
};

// ---- reading the file ----

TEST_F(FontTest, QuotedAndHexadecimalCharsDefineTheSameLetterAndTheLaterWins) {
  kiteFont* font = Load(
      "[KITEFONT]\n"
      "Char = \"A\",0,0,10,30,1,2\n"
      "Char = 41,5,6,12,16,3,4\n");
  const kiteSprite* a = font->GetSprite('A');
  ASSERT_NE(a, nullptr);
  float x, y, w, h;
  a->GetTextureRect(&x, &y, &w, &h);
  EXPECT_FLOAT_EQ(x, 5);
  EXPECT_FLOAT_EQ(y, 6);
  EXPECT_FLOAT_EQ(w, 12);
  EXPECT_FLOAT_EQ(h, 16);
  EXPECT_FLOAT_EQ(font->GetPreWidth('A'), 3);
  EXPECT_FLOAT_EQ(font->GetPostWidth('A'), 4);
  EXPECT_FLOAT_EQ(font->GetHeight(), 30);  // the tallest letter read
}

TEST_F(FontTest, CharLinesAreReadWhateverTheLineEndsAndBlanks) {
  kiteFont* font = Load(
      "[KITEFONT]\r"
      "\r\n\n"
      "Char=\"a\",1,2,3,4,5,6\r"
      "Char  =   62 , 1 , 2 , 3 , 4 , 5 , 6\n"
      "Char = 6a,1,2,3,4,5,6\r\n"
      "Char = \" \",1,2,3,4,5,6\n"
      "Char = \"\"\",1,2,3,4,5,6");
  for (unsigned char chr : {'a', 'b', 'j', ' ', '"'})
    EXPECT_NE(font->GetSprite(chr), nullptr) << "letter " << chr;
}

TEST_F(FontTest, MalformedCharLinesAreSkipped) {
  kiteFont* font = Load(
      "[KITEFONT]\n"
      "Char \"A\",1,2,3,4,5,6\n"             // no "="
      "Char = 141,1,2,3,4,5,6\n"             // code above 255
      "Char = FFFFFFFFFFFF,1,2,3,4,5,6\n"    // far above 255
      "Char = \"B\",1,2,3,4,5\n"             // five numbers
      "Char = \"\n"                          // a quote at the end of the line
      "Character = \"C\",1,2,3,4,5,6\n"      // begins with "Char": a letter
      "Glyph = \"D\",1,2,3,4,5,6\n");        // any other line: ignored
  EXPECT_EQ(font->GetSprite('A'), nullptr);
  EXPECT_EQ(font->GetSprite(0x41), nullptr);
  EXPECT_EQ(font->GetSprite('B'), nullptr);
  EXPECT_EQ(font->GetSprite(0), nullptr);
  EXPECT_NE(font->GetSprite('C'), nullptr);
  EXPECT_EQ(font->GetSprite('D'), nullptr);
}

TEST_F(FontTest, AFileThatIsNotAFontIsRejectedWithTheFormatMessage) {
  const char* cases[] = {
      "[KITEFONT] \nChar = \"A\",0,0,10,20,0,0\n",  // trailing blank on the header
      "[kitefont]\nChar = \"A\",0,0,10,20,0,0\n",
      "Char = \"A\",0,0,10,20,0,0\n[KITEFONT]\n",
      "",
  };
  int n = 0;
  for (const char* text : cases) {
    std::string name = "bad" + std::to_string(n++) + ".fnt";
    kiteFont* font = Load(text, name);
    EXPECT_EQ(font->GetSprite('A'), nullptr) << name;
    EXPECT_NE(ReadLog().find("Font " + name + " has incorrect format."), std::string::npos)
        << name;
  }
}

TEST_F(FontTest, AMissingFileOrBitmapLeavesAFontWithoutLetters) {
  kiteFont missing("nowhere.fnt");
  EXPECT_EQ(missing.GetHeight(), 0);
  missing.Render(0, 0, KITETEXT_LEFT, "ABC");
  EXPECT_FLOAT_EQ(missing.GetStringWidth("ABC"), 0);

  kiteFont* font = Load(
      "[KITEFONT]\n"
      "Bitmap = nowhere.png\n"
      "Char = \"A\",0,0,10,20,0,0\n");
  EXPECT_EQ(font->GetTexture(), 0u);
  EXPECT_EQ(font->GetSprite('A'), nullptr);
}

TEST_F(FontTest, OverlongLinesAreCutAndOverlongBitmapPathsLoadNothing) {
  std::string longLine = "Char = \"A\",0,0,10,20,0,0" + std::string(400, ' ') + "\n";
  std::string longBitmap = "Bitmap = " + std::string(240, 'x') + ".png\n";
  const std::string folder(30, 'f');
  std::filesystem::create_directory(tempDir + "/" + folder);
  kiteFont* font =
      Load("[KITEFONT]\n" + longLine + longBitmap + "Char = \"B\",0,0,1,1,0,0\n",
           folder + "/long.fnt");
  EXPECT_NE(font->GetSprite('A'), nullptr);
  EXPECT_EQ(font->GetSprite('B'), nullptr);  // parsing stopped at the bitmap
}

// ---- measuring ----

TEST_F(FontTest, StringWidthCountsSpacingTrackingScaleAndProportion) {
  kiteFont* font = Load(kBlockFont);
  font->SetTracking(3);
  font->SetScale(2);
  font->SetProportion(1.5f);
  // A: 1 + 10 + 2 + 3 = 16; B: 20 + 3 = 23; C: 10 + 3 = 13. Times 2 x 1.5.
  const float kUnit = 3.0f;
  EXPECT_FLOAT_EQ(font->GetStringWidth("AB", false), 39 * kUnit);
  EXPECT_FLOAT_EQ(font->GetStringWidth("AB\nCCC\r\nA", false), 39 * kUnit);
  EXPECT_FLOAT_EQ(font->GetStringWidth("AB\nCCCC\n\r\nA", true), 52 * kUnit);
  EXPECT_FLOAT_EQ(font->GetStringWidth("\nAB", false), 0);
  EXPECT_FLOAT_EQ(font->GetStringWidth("", true), 0);
}

TEST_F(FontTest, ALetterTheFontLacksCountsAndDrawsAsQuestionMark) {
  kiteFont* font = Load(kBlockFont);
  EXPECT_FLOAT_EQ(font->GetStringWidth("AZ"), 13 + 8);
  font->Render(100, 50, KITETEXT_LEFT, "AZ");
  EXPECT_FLOAT_EQ(DrawnX(font, '?'), 100 + 13);

  kiteFont* noQuestionMark = Load("[KITEFONT]\nChar = \"A\",0,0,10,20,0,0\n", "plain.fnt");
  EXPECT_FLOAT_EQ(noQuestionMark->GetStringWidth("AZA"), 20);
  noQuestionMark->Render(100, 50, KITETEXT_LEFT, "AZA");
  EXPECT_FLOAT_EQ(DrawnX(noQuestionMark, 'A'), 110);  // Z took no room
}

TEST_F(FontTest, CharactersAbove127AreTheirOwnLetters) {
  kiteFont* font = Load(std::string(kBlockFont) +
                        "Char = E9,90,0,7,20,0,0\n"     // e acute in Windows-1252
                        "Char = \"\x80\",100,0,9,20,0,0\n");  // the euro sign, quoted
  ASSERT_NE(font->GetSprite(0xE9), nullptr);
  ASSERT_NE(font->GetSprite(0x80), nullptr);
  EXPECT_FLOAT_EQ(font->GetStringWidth("\xE9\x80"), 16);
  font->Render(50, 0, KITETEXT_LEFT, "\xE9\x80");
  EXPECT_FLOAT_EQ(DrawnX(font, '\xE9'), 50);
  EXPECT_FLOAT_EQ(DrawnX(font, '\x80'), 57);
  EXPECT_FLOAT_EQ(font->GetSprite('?')->GetQuad().v[0].x, 0);  // never drawn
}

// ---- drawing ----

TEST_F(FontTest, EachLineIsAlignedByItsOwnWidth) {
  kiteFont* font = Load(kBlockFont);
  struct Case {
    int align;
    float firstLineX, secondLineX;
  };
  // "A" is 13 wide (letter at +1), "BC" 30.
  const Case cases[] = {
      {KITETEXT_LEFT, 101, 100},
      {KITETEXT_RIGHT, 100 - 13 + 1, 100 - 30},
      {KITETEXT_CENTER, 100 - 6 + 1, 100 - 15},
  };
  for (const Case& c : cases) {
    font->Render(100, 50, c.align, "A\nBC");
    EXPECT_FLOAT_EQ(DrawnX(font, 'A'), c.firstLineX) << "align " << c.align;
    EXPECT_FLOAT_EQ(DrawnX(font, 'B'), c.secondLineX) << "align " << c.align;
    EXPECT_FLOAT_EQ(DrawnY(font, 'A'), 50);
    EXPECT_FLOAT_EQ(DrawnY(font, 'B'), 70);
  }
}

TEST_F(FontTest, ScaleProportionTrackingAndSpacingShapeTheLetters) {
  kiteFont* font = Load(kBlockFont);
  font->SetScale(2);
  font->SetProportion(0.5f);
  font->SetTracking(4);
  font->SetSpacing(1.5f);
  font->Render(10, 10, KITETEXT_LEFT, "AC\nD");
  const kiteQuad& a = font->GetSprite('A')->GetQuad();
  EXPECT_FLOAT_EQ(a.v[0].x, 11);                 // 1 before, times 2 x 0.5
  EXPECT_FLOAT_EQ(a.v[2].x - a.v[0].x, 10);      // 10 wide, times 2 x 0.5
  EXPECT_FLOAT_EQ(a.v[2].y - a.v[0].y, 40);      // 20 high, times 2
  EXPECT_FLOAT_EQ(DrawnX(font, 'C'), 10 + 17);   // 1 + 10 + 2 + 4
  EXPECT_FLOAT_EQ(DrawnY(font, 'D'), 10 + 60);   // 20 x 2 x 1.5
}

TEST_F(FontTest, ColourDepthAndBlendReachEveryLetter) {
  kiteFont* font = Load(kBlockFont);
  font->SetColor(0x80FF0000);
  font->SetZ(0.25f);
  font->SetBlendMode(BLEND_COLORADD | BLEND_ZWRITE);
  for (unsigned char chr : {'A', 'F', '?', ' '}) {
    const kiteSprite* letter = font->GetSprite(chr);
    EXPECT_EQ(letter->GetColor(3), 0x80FF0000u);
    EXPECT_FLOAT_EQ(letter->GetZ(2), 0.25f);
    EXPECT_EQ(letter->GetBlendMode(), BLEND_COLORADD | BLEND_ZWRITE);
  }
  EXPECT_EQ(font->GetColor(), 0x80FF0000u);
}

TEST_F(FontTest, PrintfFormatsAndCutsTheTextAt1023Characters) {
  kiteFont* font = Load(kBlockFont);
  font->printf(0, 0, KITETEXT_LEFT, "%s%c", "C", 'D');
  EXPECT_FLOAT_EQ(DrawnX(font, 'D'), 10);

  // B is the 1023rd character and is drawn; the E after it is cut.
  font->printf(0, 0, KITETEXT_LEFT, "%sBE", std::string(1022, 'C').c_str());
  EXPECT_FLOAT_EQ(DrawnX(font, 'B'), 10220);
  EXPECT_FLOAT_EQ(DrawnX(font, 'E'), 0);
}

// ---- word wrap ----

TEST_F(FontTest, PrintfbBreaksBeforeTheWordThatOverflows) {
  kiteFont* font = Load(kBlockFont);
  // "AB CD" is 13 + 20 + 5 + 20 = 58 wide: it fits in 58, "AB CD E" does not.
  font->printfb(0, 0, 58, 100, KITETEXT_LEFT | KITETEXT_TOP, "AB CD E");
  EXPECT_FLOAT_EQ(DrawnY(font, 'D'), 0);
  EXPECT_FLOAT_EQ(DrawnY(font, 'E'), 20);
  EXPECT_FLOAT_EQ(DrawnX(font, 'E'), 0);

  font->printfb(0, 0, 57, 100, KITETEXT_LEFT | KITETEXT_TOP, "AB CD E");
  EXPECT_FLOAT_EQ(DrawnY(font, 'C'), 20);
  EXPECT_FLOAT_EQ(DrawnX(font, 'C'), 0);
  EXPECT_FLOAT_EQ(DrawnY(font, 'E'), 20);
}

TEST_F(FontTest, PrintfbPlacesTheBlockByItsNumberOfLines) {
  kiteFont* font = Load(kBlockFont);
  struct Case {
    const char* text;
    int align;
    float x, y;  // where "C" is drawn
  };
  // A 100 x 100 box at (10, 10); letters 20 high.
  const Case cases[] = {
      {"C", KITETEXT_LEFT | KITETEXT_TOP, 10, 10},
      {"C", KITETEXT_LEFT | KITETEXT_BOTTOM, 10, 90},
      {"C", KITETEXT_LEFT | KITETEXT_MIDDLE, 10, 50},
      {"D\nC\nE", KITETEXT_LEFT | KITETEXT_BOTTOM, 10, 70},
      {"D\nC\nE", KITETEXT_LEFT | KITETEXT_MIDDLE, 10, 50},
      {"C", KITETEXT_RIGHT | KITETEXT_TOP, 100, 10},
      {"C", KITETEXT_CENTER | KITETEXT_MIDDLE, 55, 50},
      // An over-long word keeps its own line and counts as one.
      {"CDEFDEFDEFDEF", KITETEXT_LEFT | KITETEXT_MIDDLE, 10, 50},
      {"DEFDEFDEFDEFC EF", KITETEXT_LEFT | KITETEXT_MIDDLE, 130, 40},
  };
  for (const Case& c : cases) {
    font->printfb(10, 10, 100, 100, c.align, "%s", c.text);
    EXPECT_FLOAT_EQ(DrawnX(font, 'C'), c.x) << c.text << " align " << c.align;
    EXPECT_FLOAT_EQ(DrawnY(font, 'C'), c.y) << c.text << " align " << c.align;
  }
}

// A damaged resource script may give a font any scale or spacing: placing
// the lines in whole pixels must stay defined however far that puts them
// (the sanitizer build checks the conversions).
TEST_F(FontTest, AbsurdScalesPlaceTextWithoutLeavingTheArithmetic) {
  kiteFont* font = Load(kBlockFont);
  const float nan = std::numeric_limits<float>::quiet_NaN();
  for (float scale : {1e38f, -1e38f, std::numeric_limits<float>::infinity(), nan}) {
    SCOPED_TRACE(scale);
    font->SetScale(scale);
    font->SetSpacing(scale);
    for (int align : {KITETEXT_CENTER | KITETEXT_MIDDLE, KITETEXT_RIGHT | KITETEXT_BOTTOM}) {
      font->Render(10, 10, align, "C\nDE");
      font->printfb(10, 10, 100, 100, align, "%s", "C D\nE");
      font->printfb(10, 10, scale, scale, align, "%s", "C D\nE");
    }
  }
  font->SetScale(1);
  font->SetSpacing(1);
  font->Render(10, 10, KITETEXT_LEFT, "C");
  EXPECT_FLOAT_EQ(DrawnX(font, 'C'), 10);
}

TEST_F(FontTest, PrintfbPutsAWordAfterAnOverlongOneOnTheNextLine) {
  kiteFont* font = Load(kBlockFont);
  font->printfb(0, 0, 30, 100, KITETEXT_LEFT, "CDEFCDEF BA");
  EXPECT_FLOAT_EQ(DrawnY(font, 'F'), 0);
  EXPECT_FLOAT_EQ(DrawnY(font, 'B'), 20);
  EXPECT_FLOAT_EQ(DrawnX(font, 'B'), 0);
}

// ---- pixels (need the render device) ----

// Goldens are PNG files under tests/engine/data made once from this output
// and checked by eye (golden_image.h).
class FontPixelTest : public enginetest::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    engine->System_SetStateString(LogFile, "app.log");
    engine->System_SetStateInt(ScreenWidth, 256);
    engine->System_SetStateInt(ScreenHeight, 200);
    engine->System_SetStateBool(Windowed, true);
    engine->System_SetStateBool(SoundEnabled, false);
    ASSERT_TRUE(engine->System_Initiate()) << engine->System_GetErrorMessage();
    font = std::make_unique<kiteFont>(QB_ENGINE_TEST_DATA "/sans14.fnt");
    ASSERT_NE(font->GetTexture(), 0u) << "the font's bitmap did not load";
  }
  void TearDown() override {
    font.reset();
    EngineTest::TearDown();
  }

  template <typename Draw>
  void ExpectScene(const std::string& golden, Draw draw) {
    ASSERT_TRUE(engine->Gfx_BeginScene());
    engine->Gfx_Clear(kBackground);
    draw();
    engine->Gfx_EndScene();
    enginetest::ExpectBackBufferMatchesGolden(engine, tempDir, golden);
  }

  void Box(float x, float y, float w, float h) {
    const std::uint32_t kBoxColour = 0xFF606080;
    engine->Gfx_RenderLine(x, y, x + w, y, kBoxColour);
    engine->Gfx_RenderLine(x + w, y, x + w, y + h, kBoxColour);
    engine->Gfx_RenderLine(x + w, y + h, x, y + h, kBoxColour);
    engine->Gfx_RenderLine(x, y + h, x, y, kBoxColour);
  }

  static constexpr std::uint32_t kBackground = 0xFF102030;
  std::unique_ptr<kiteFont> font;
};

TEST_F(FontPixelTest, TheBitmapIsNamedFromTheFontFilesFolder) {
  std::filesystem::create_directories(tempDir + "/Fonts");
  for (const char* file : {"sans14.fnt", "sans14.png"})
    std::filesystem::copy_file(std::string(QB_ENGINE_TEST_DATA "/") + file,
                               tempDir + "/Fonts/" + file);
  kiteFont moved("fonts\\SANS14.FNT");
  EXPECT_NE(moved.GetTexture(), 0u);
  ASSERT_NE(moved.GetSprite('A'), nullptr);
  EXPECT_EQ(moved.GetSprite('A')->GetTexture(), moved.GetTexture());
}

TEST_F(FontPixelTest, EachBitmapLineServesTheLettersAfterItAndAllGoWithTheFont) {
  for (const char* copy : {"one.png", "two.png"})
    std::filesystem::copy_file(QB_ENGINE_TEST_DATA "/sans14.png", tempDir + "/" + copy);
  std::ofstream(tempDir + "/twice.fnt") << "[KITEFONT]\n"
                                           "Bitmap = one.png\n"
                                           "Char = \"A\",0,0,4,4,0,0\n"
                                           "Bitmap = two.png\n"
                                           "Char = \"B\",0,0,4,4,0,0\n";
  platform::RenderDevice& device = *engine->gfx.device;
  const std::size_t held = device.ResourceCount();
  {
    kiteFont twice("twice.fnt");
    EXPECT_EQ(device.ResourceCount(), held + 2);
    ASSERT_NE(twice.GetSprite('A'), nullptr);
    ASSERT_NE(twice.GetSprite('B'), nullptr);
    EXPECT_EQ(twice.GetSprite('B')->GetTexture(), twice.GetTexture());
    kiteTexture first = twice.GetSprite('A')->GetTexture();
    EXPECT_NE(first, twice.GetTexture());
    EXPECT_GT(engine->Texture_GetWidth(first), 0) << "the first bitmap is still there";
  }
  EXPECT_EQ(device.ResourceCount(), held);
}

TEST_F(FontPixelTest, ThreeLinesAlignedLeftCentreAndRightScaledAndTracked) {
  // The last line's u with diaeresis is not in the font: it draws as "?".
  const char* kText = "Find the key\nCaf\xE9 \x80" "5 \xC9t\xE9\nHidden \xFC";
  ExpectScene("font_aligned", [&] {
    font->SetScale(1.25f);
    font->SetTracking(1.5f);
    font->Render(6, 4, KITETEXT_LEFT, kText);
    font->SetColor(0xFFFFE060);
    font->Render(128, 68, KITETEXT_CENTER, kText);
    font->SetColor(0xFF60E0FF);
    font->Render(250, 132, KITETEXT_RIGHT, kText);
  });
}

TEST_F(FontPixelTest, PrintfbWrapsIntoBoxesAlignedTopMiddleAndBottom) {
  const char* kText = "Find the hidden key in the attic";
  ExpectScene("font_boxed", [&] {
    struct Placement {
      float x;
      int align;
    };
    const Placement boxes[] = {{4, KITETEXT_LEFT | KITETEXT_TOP},
                               {88, KITETEXT_CENTER | KITETEXT_MIDDLE},
                               {172, KITETEXT_RIGHT | KITETEXT_BOTTOM}};
    for (const Placement& b : boxes) {
      Box(b.x, 4, 80, 190);
      font->printfb(b.x, 4, 80, 190, b.align, "%s", kText);
    }
  });
}

}  // namespace
