// Title letters: one entity and one animation per character, each started
// a little after the one before.
#include <gtest/gtest.h>

#include <vector>

#include "Entities/title_entity.h"
#include "native_fixture.h"

namespace entitiestest {
namespace {

class TitleTest : public NativeTest {
 protected:
  CTitleEntity* NewTitle() {
    auto* title = new CTitleEntity;
    manager->AddEntity(title);
    manager->Update(0);
    return title;
  }
  // The manager's clock as the letters see it.
  void StepTo(float time) {
    while (now < time) {
      Step(1);
      now += kStep;
    }
  }
  float now = 0;
};

struct OpacitySample {
  float time;
  float first, second;
};

TEST_F(TitleTest, StyleZeroLetsTheLettersAppearHoldAndFadeOneAfterTheOther) {
  CTitleEntity* title = NewTitle();
  EXPECT_NEAR(title->SetText("AB", "no-such-font.fnt", 0), 4.35f, 1e-6);
  const std::vector<CLetterEntity*>& letters = title->GetLetters();
  ASSERT_EQ(letters.size(), 2u);
  EXPECT_EQ(letters[0]->GetCharacter(), 'A');
  EXPECT_EQ(letters[1]->GetParent(), title);
  // The start keys are on at once.
  EXPECT_EQ(letters[0]->GetOpacity(), 1);
  EXPECT_EQ(letters[1]->GetOpacity(), 0);
  EXPECT_EQ(letters[0]->GetY(), -180);
  manager->Update(0);  // letters and effectors admitted

  for (const OpacitySample& s : {OpacitySample{0.125f, 1, 1}, OpacitySample{4.0f, 1, 1},
                                 // The second letter's cursor reaches its fade key an update late.
                                 OpacitySample{4.125f, 1 - 0.125f / 0.3f, 1},
                                 OpacitySample{4.25f, 1 - 0.25f / 0.3f, 1 - 0.2f / 0.3f},
                                 OpacitySample{4.375f, 0, 0}, OpacitySample{5.0f, 0, 0}}) {
    StepTo(s.time);
    EXPECT_NEAR(letters[0]->GetOpacity(), s.first, 1e-4) << "at " << s.time;
    EXPECT_NEAR(letters[1]->GetOpacity(), s.second, 1e-4) << "at " << s.time;
  }
  EXPECT_EQ(letters[0]->GetY(), 0);
  EXPECT_EQ(letters[1]->GetY(), 0);
}

TEST_F(TitleTest, EmptyTextOrUnknownStyleEndsAtOnce) {
  CTitleEntity* title = NewTitle();
  EXPECT_EQ(title->SetText("", "no-such-font.fnt", 0), 0);
  EXPECT_TRUE(title->GetLetters().empty());
  EXPECT_EQ(title->SetText("Hi", "no-such-font.fnt", 3), 0);
  EXPECT_EQ(title->GetLetters().size(), 2u);
  EXPECT_NEAR(title->SetText("x", "no-such-font.fnt", 1), 2.5f, 1e-6);
  EXPECT_NEAR(title->SetText("yz", "no-such-font.fnt", 2), 2.85f, 1e-6);
}

}  // namespace
}  // namespace entitiestest
