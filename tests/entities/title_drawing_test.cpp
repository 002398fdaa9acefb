// Title letters on a started application: the letter sound and what the
// letters draw.
#include <memory>
#include <string>

#include "Entities/title_entity.h"
#include "framework/audio_manager.h"
#include "framework/engine.h"
#include "framework/entity_manager.h"
#include "lua_fixture.h"

namespace entitytest {
namespace {

// Two white letters, 8 x 30 each, without spacing.
constexpr char kFont[] = "[KITEFONT]\nBitmap = white.png\nChar = \"%\",0,0,8,30,0,0\nChar = \"d\",8,0,8,30,0,0\n";

class TitleDrawingTest : public LuaTest {
 protected:
  void SetUp() override {
    LuaTest::SetUp();
    WritePng("white.png", 16, 32, 0xFFFFFFFF);
    WriteFile("title.fnt", kFont);
    ASSERT_TRUE(App().GetAudioManager()->LoadSound(CTitleEntity::kLetterSound, "letter.wav", 0.999f));
  }

  CTitleEntity* NewTitle(float x, float y) {
    auto* title = new CTitleEntity;
    title->SetXY(x, y);
    App().GetEntityManager()->AddEntity(title);
    return title;
  }

  int LetterSounds() {
    std::shared_ptr<platform::FakeAudioStream> stream = Audio().StreamOf("letter.wav");
    return stream ? stream->PlayCalls() : 0;
  }
};

TEST_F(TitleDrawingTest, EmptyTextOnlyPlaysTheLetterSoundOnce) {
  CTitleEntity* title = NewTitle(0, 0);
  EXPECT_EQ(title->SetText("", "title.fnt", 0), 0);
  Step();
  EXPECT_EQ(LetterSounds(), 1);
  EXPECT_TRUE(title->GetLetters().empty());
}

// A format text would draw nothing of "%d"; the letters draw themselves.
TEST_F(TitleDrawingTest, LettersAreDrawnAsTheyAreCentredOnTheTitle) {
  CTitleEntity* title = NewTitle(100, 100);
  EXPECT_NEAR(title->SetText("%d", "title.fnt", 2), 2.85f, 1e-6);
  EXPECT_EQ(LetterSounds(), 1);
  Step(4);  // opacity 1 from 0.2 s (0.25 s for the second letter)
  // The row is 16 wide and starts at 20 - 16 / 2 = 12 from the title.
  EXPECT_EQ(Pixel(112, 110) & 0xFFFFFF, 0xFFFFFFu);
  EXPECT_EQ(Pixel(124, 110) & 0xFFFFFF, 0xFFFFFFu);
  EXPECT_EQ(Pixel(111, 110) & 0xFFFFFF, 0u);
  EXPECT_EQ(Pixel(128, 110) & 0xFFFFFF, 0u);
  // Faded out at the end.
  Step(24);
  EXPECT_EQ(Pixel(112, 110) & 0xFFFFFF, 0u);
}

}  // namespace
}  // namespace entitytest
