// The comic screen from fixture files on the manual clock: the steps each
// element makes, their delays and click waits, the sounds, the end, the
// number forms, and what is left of a comic once it has gone.
#include <gtest/gtest.h>

#include <lua.hpp>

#include <string>
#include <vector>

#include "App/script_manager.h"
#include "Entities/entity_ownership.h"
#include "Entities/sprite_ex_entity.h"
#include "Entities/text_entity.h"
#include "Screens/comic_screen.h"
#include "engine/kite.h"
#include "engine/kite_sprite.h"
#include "overlay_fixture.h"

namespace gametest {
namespace {

using Sounds = std::vector<std::string>;

// One character comes in, says a line and leaves.
constexpr char kOneCharacter[] =
    "<comic>\n"
    "  <appear character=\"hero\" from_x=\"-100\" to_x=\"200\" from_opacity=\"0\" to_opacity=\"1\" sound=\"Knock\">\n"
    "    <sprite name=\"pics/hero\" Z=\"2\" Scale=\"1.5\"/>\n"
    "  </appear>\n"
    "  <replic string=\"HELLO\" text_x=\"100\" text_y=\"200\" bubble_x=\"40\" bubble_y=\"50\" bubble_flip=\"1\"/>\n"
    "  <disappear character=\"hero\" offset_x=\"300\" offset_opacity=\"-1\"/>\n"
    "</comic>\n";

class ComicTest : public OverlayTest {
 protected:
  void SetUp() override {
    OverlayTest::SetUp();
    WriteFile("data/Comics/one.xml", kOneCharacter);
  }

  // Made and admitted, with an end action that counts its calls.
  ComicScreen* OpenComic(const std::string& name) {
    auto* comic = new ComicScreen("data/Comics/" + name + ".xml");
    comic->SetEndAction([this] { ++ends_; });
    Step();
    return comic;
  }
  std::vector<float> Delays(const ComicScreen& comic) {
    std::vector<float> delays;
    for (const ComicScreen::Step& step : comic.GetSteps()) delays.push_back(step.delay);
    return delays;
  }
  std::size_t StepsLeft(const ComicScreen& comic) { return comic.GetSteps().size(); }
  // A child of the comic by name: a character that has a "disappear" in the
  // file has already left the comic's list of characters once it is loaded.
  ROZOFramework::CEntity* Child(const ComicScreen& comic, const std::string& name) {
    for (ROZOFramework::CEntity* child : comic.GetChildren())
      if (child->GetName() == name) return child;
    return nullptr;
  }
  // One frame with the left button held down.
  void StepHeld() {
    PressMouse(KITEK_LBUTTON);
    Step();
    ReleaseMouse(KITEK_LBUTTON);
  }

  int ends_ = 0;
};

TEST_F(ComicTest, OneCharacterGivesFiveStepsWithTheirDelaysClickWaitsAndSounds) {
  ComicScreen* comic = OpenComic("one");
  EXPECT_EQ(comic->GetName(), "data/Comics/one.xml");
  EXPECT_EQ(Delays(*comic), (std::vector<float>{0.4f, 0.2f, 0.0f, 0.4f, 0.0f}));
  EXPECT_EQ(SoundsPlayed(), Sounds{"OnComicsStart"});
  EXPECT_EQ(comic->GetCharacter("hero"), nullptr);
  ROZOFramework::CEntity* hero = Child(*comic, "hero");
  ASSERT_NE(hero, nullptr);
  EXPECT_TRUE(hero->IsHiddenInChain());

  // The entrance: shown, sliding and fading in for 0.4 s, then a click.
  Step();
  EXPECT_EQ(StepsLeft(*comic), 4u);
  EXPECT_TRUE(comic->IsWaitingForClick());
  EXPECT_FALSE(hero->IsHiddenInChain());
  EXPECT_EQ(SoundsPlayed(), (Sounds{"OnComicsStart", "OnCharAppear", "OnCharCame", "Knock"}));
  Step(10);
  EXPECT_EQ(StepsLeft(*comic), 4u);
  EXPECT_FLOAT_EQ(hero->GetX(), 200.0f);
  EXPECT_FLOAT_EQ(hero->GetY(), 768.0f);
  EXPECT_FLOAT_EQ(hero->GetOpacity(), 1.0f);

  // The bubble: 0.2 s, then a click.
  StepHeld();
  EXPECT_EQ(StepsLeft(*comic), 3u);
  Step(6);
  EXPECT_EQ(StepsLeft(*comic), 3u);
  // The bubble goes without delay, and waiting is still on.
  StepHeld();
  EXPECT_EQ(StepsLeft(*comic), 2u);
  EXPECT_TRUE(comic->IsWaitingForClick());
  Step(3);
  EXPECT_EQ(StepsLeft(*comic), 2u);
  // The exit turns waiting off: 0.4 s later the character goes by itself.
  StepHeld();
  EXPECT_EQ(StepsLeft(*comic), 1u);
  EXPECT_FALSE(comic->IsWaitingForClick());
  Step(3);
  EXPECT_EQ(StepsLeft(*comic), 1u);
  EXPECT_GT(hero->GetX(), 450.0f) << "moving by its offset";
  EXPECT_LT(hero->GetOpacity(), 0.1f);
  Step();
  EXPECT_EQ(StepsLeft(*comic), 0u);
  EXPECT_TRUE(hero->IsDestroyed());
  EXPECT_EQ(ends_, 0);
  // The end action on the update after the last step, once.
  Step();
  EXPECT_EQ(ends_, 1);
  EXPECT_TRUE(comic->IsDestroyed());
  Step();
  EXPECT_FALSE(Alive(comic));
  EXPECT_EQ(ends_, 1);
  EXPECT_EQ(SoundsPlayed().size(), 4u);
}

// A quick click is pressed and released between two frames: the button is
// never seen held, and the comic still goes on.
TEST_F(ComicTest, AClickPressedAndReleasedBetweenTwoFramesMovesItOn) {
  ComicScreen* comic = OpenComic("one");
  Step(11);
  ASSERT_TRUE(comic->IsWaitingForClick());
  ASSERT_EQ(StepsLeft(*comic), 4u);
  PressMouse(KITEK_LBUTTON);
  ReleaseMouse(KITEK_LBUTTON);
  Step();
  EXPECT_EQ(StepsLeft(*comic), 3u);
}

TEST_F(ComicTest, PicturesTakeTheirSpriteDepthScaleAndHotSpot) {
  ComicScreen* comic = OpenComic("one");
  ROZOFramework::CEntity* hero = Child(*comic, "hero");
  ASSERT_NE(hero, nullptr);
  ASSERT_EQ(hero->GetChildren().size(), 2u);  // the picture and the entrance
  auto* picture = dynamic_cast<CSpriteExEntity*>(hero->GetChildren()[0]);
  ASSERT_NE(picture, nullptr);
  EXPECT_EQ(picture->GetName(), "pics/hero");
  EXPECT_FLOAT_EQ(picture->GetZ(), 2.0f);
  EXPECT_FLOAT_EQ(picture->GetScaleX(), 1.5f);
  EXPECT_FLOAT_EQ(picture->GetScaleY(), 1.5f);
  ASSERT_NE(picture->GetSprite(), nullptr);
  float hotX = 0, hotY = 0;
  picture->GetSprite()->GetHotSpot(&hotX, &hotY);
  EXPECT_FLOAT_EQ(hotX, 20.0f);
  EXPECT_FLOAT_EQ(hotY, 60.0f);
}

// The speech text stands at the caption place whatever the file says; the
// bubble is placed where the file says.
TEST_F(ComicTest, AReplicsTextIsDrawnAtTheCaptionPlace) {
  ComicScreen* comic = OpenComic("one");
  CTextEntity* text = nullptr;
  CSpriteExEntity* bubble = nullptr;
  for (ROZOFramework::CEntity* child : comic->GetChildren()) {
    if (auto* found = dynamic_cast<CTextEntity*>(child)) text = found;
    if (auto* found = dynamic_cast<CSpriteExEntity*>(child)) bubble = found;
  }
  ASSERT_NE(text, nullptr);
  ASSERT_NE(bubble, nullptr);
  EXPECT_EQ(text->GetText(), "Hello");
  EXPECT_FLOAT_EQ(text->GetScrX(), 350.0f);
  EXPECT_FLOAT_EQ(text->GetScrY(), 738.0f);
  EXPECT_FLOAT_EQ(text->GetLayer(), comic->GetLayer() + 1);
  EXPECT_FLOAT_EQ(bubble->GetX(), 40.0f);
  EXPECT_FLOAT_EQ(bubble->GetY(), 50.0f);
  EXPECT_FLOAT_EQ(bubble->GetOpacity(), ComicScreen::kBubbleOpacity);
  // Letters 10 x 20 at text scale 0.75: "Hello" covers 37.5 x 15 pixels
  // from x 350, its line centred on y 738.
  EXPECT_TRUE(PixelNear(351, 735, 0xFFFFFF));
  EXPECT_TRUE(PixelNear(386, 744, 0xFFFFFF));
  EXPECT_TRUE(PixelNear(348, 735, 0x000000));
  EXPECT_TRUE(PixelNear(351, 747, 0x000000));
  EXPECT_TRUE(PixelNear(105, 205, 0x000000));
}

// A character and a bubble named by the resource script's sprites are seen
// over a scene drawn deeper than they are: the character in its sprite, the
// bubble under its text until the click that removes it.
TEST_F(ComicTest, ResourceSpritesShowTheCharacterAndABubbleUnderItsText) {
  WriteFile("data/Comics/seen.xml",
            "<c><appear character=\"hero\" from_x=\"100\" to_x=\"100\" from_y=\"200\" to_y=\"200\">"
            "<sprite name=\"Hero\" Z=\"60\"/></appear>"
            "<replic string=\"HELLO\" bubble_x=\"340\" bubble_y=\"720\"/></c>");
  auto* scene = new CSpriteExEntity;
  scene->SetTexture("helpwindow.png");
  scene->SetXY(400, 600);
  scene->SetZ(50);
  GiveToEntityManager(scene);
  ComicScreen* comic = OpenComic("seen");
  Step(30);
  EXPECT_TRUE(PixelNear(120, 230, 0xFF00FF)) << "the character";
  EXPECT_TRUE(PixelNear(345, 725, 0x808080)) << "no bubble before its step";
  StepHeld();
  Step(15);
  EXPECT_TRUE(PixelNear(345, 725, 0xFFFF00)) << "the bubble over the scene";
  EXPECT_TRUE(PixelNear(400, 750, 0xFFFF00));
  EXPECT_TRUE(PixelNear(351, 735, 0xFFFFFF)) << "the text over the bubble";
  StepHeld();
  Step();
  EXPECT_TRUE(PixelNear(345, 725, 0x808080)) << "the bubble gone";
  EXPECT_TRUE(PixelNear(351, 735, 0xFFFFFF)) << "the text stays with the screen";
  comic->Destroy();
  scene->Destroy();
  Step();
}

TEST_F(ComicTest, AnAppearWithoutPositionsStaysAtItsStartAndPlaysNoMoveSound) {
  WriteFile("data/Comics/still.xml",
            "<c><appear character=\"a\"/><appear character=\"b\" from_x=\"30\" from_y=\"40\" to_y=\"50\"/></c>");
  ComicScreen* comic = OpenComic("still");
  // The second "appear" made the second step: the first ran while loading.
  EXPECT_EQ(StepsLeft(*comic), 1u);
  EXPECT_EQ(SoundsPlayed(), Sounds{"OnComicsStart"});
  ROZOFramework::CEntity* a = comic->GetCharacter("a");
  Step(4);
  EXPECT_FLOAT_EQ(a->GetX(), 0.0f);
  EXPECT_FLOAT_EQ(a->GetY(), 768.0f);
  // "from_x" without "to_x" ends where it starts; y still moves.
  StepHeld();
  Step(4);
  ROZOFramework::CEntity* b = comic->GetCharacter("b");
  EXPECT_FLOAT_EQ(b->GetX(), 30.0f);
  EXPECT_FLOAT_EQ(b->GetY(), 50.0f);
  EXPECT_EQ(SoundsPlayed(), (Sounds{"OnComicsStart", "OnCharCame"}));
}

TEST_F(ComicTest, NoDelayLeavesWaitingAsItWas) {
  const struct {
    const char* name;
    const char* file;
    bool waiting;
  } cases[] = {
      // Nothing turned waiting on: the end follows on the next update.
      {"alone", "<c><appear character=\"a\" no_delay=\"true\"/></c>", false},
      // The first entrance (run while loading) turned it on: it stays on
      // through the second, and the end waits for a click.
      {"after", "<c><appear character=\"a\"/><appear character=\"b\" no_delay=\"1\"/></c>", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    WriteFile(std::string("data/Comics/") + c.name + ".xml", c.file);
    ends_ = 0;
    ComicScreen* comic = OpenComic(c.name);
    if (c.waiting) {
      Step(4);
      StepHeld();
    } else {
      Step();
    }
    EXPECT_EQ(StepsLeft(*comic), 0u);
    EXPECT_EQ(comic->IsWaitingForClick(), c.waiting);
    EXPECT_FLOAT_EQ(comic->GetStepTimer(), 0.0f);
    EXPECT_EQ(ends_, 0);
    Step(3);
    EXPECT_EQ(ends_, c.waiting ? 0 : 1);
    if (c.waiting) StepHeld();
    EXPECT_EQ(ends_, 1);
    Step(2);
  }
}

TEST_F(ComicTest, NumbersBooleansAndUnknownNamesReadAsTheFileFormatSays) {
  WriteFile("data/Comics/forms.xml",
            "<c><appear character=\"a\" from_x=\"12.7\" to_x=\"-3\" from_opacity=\"0.5\" to_opacity=\"0.5\""
            " no_delay=\"2\" colour=\"red\">"
            "<sprite name=\"pics/hero\" Z=\"90d\" Scale=\"2.5\"/><sprite name=\"pics/hero\" Z=\"abc\"/><picture/>"
            "</appear>"
            "<Disappear character=\"a\"/><disappear character=\"nobody\"/><speech/><replic string=\"HELLO\"/></c>");
  ComicScreen* comic = OpenComic("forms");
  EXPECT_EQ(StepsLeft(*comic), 3u) << "the entrance and the replic make steps, nothing else does";
  ROZOFramework::CEntity* a = comic->GetCharacter("a");
  ASSERT_EQ(a->GetChildren().size(), 3u);
  EXPECT_FLOAT_EQ(a->GetChildren()[0]->GetZ(), 1.5707964f);
  EXPECT_FLOAT_EQ(a->GetChildren()[0]->GetScaleX(), 2.5f);
  EXPECT_FLOAT_EQ(a->GetChildren()[1]->GetZ(), 0.0f);
  // "no_delay" 2 is true: no wait, no delay; integers drop the fraction.
  Step();
  EXPECT_FALSE(comic->IsWaitingForClick());
  EXPECT_FLOAT_EQ(comic->GetStepTimer(), 0.0f);
  Step(4);
  EXPECT_FLOAT_EQ(a->GetX(), -3.0f);
  EXPECT_FLOAT_EQ(a->GetOpacity(), 0.5f);
  EXPECT_EQ(SoundsPlayed(), (Sounds{"OnComicsStart", "OnCharCame"}));
}

TEST_F(ComicTest, AnEndActionThatOpensAnotherComicRunsBeforeThisOneIsDestroyed) {
  WriteFile("data/Comics/empty.xml", "<c/>");
  ComicScreen* first = OpenComic("empty");
  Entities().SetFocusTo(first);
  ComicScreen* second = nullptr;
  bool firstDestroyedThen = true;
  first->SetEndAction([&] {
    firstDestroyedThen = first->IsDestroyed();
    second = new ComicScreen("data/Comics/one.xml");
    Entities().SetFocusTo(second);
  });
  Step();
  ASSERT_NE(second, nullptr);
  EXPECT_FALSE(firstDestroyedThen);
  EXPECT_TRUE(first->IsDestroyed());
  EXPECT_EQ(FocusTop(), second);
  Step();
  EXPECT_FALSE(Alive(first));
  EXPECT_TRUE(Alive(second));
  EXPECT_FALSE(second->IsDestroyed());
}

TEST_F(ComicTest, AnUnreadableFileEndsTheComicOnItsFirstUpdate) {
  ComicScreen* comic = OpenComic("missing");
  EXPECT_EQ(StepsLeft(*comic), 0u);
  EXPECT_EQ(ends_, 0);
  Step();
  EXPECT_EQ(ends_, 1);
  Step();
  EXPECT_FALSE(Alive(comic));
  EXPECT_EQ(ends_, 1);
}

// Characters, pictures, texts, bubbles and effectors all go: at the end of
// the comic, or with a comic screen destroyed half-way.
TEST_F(ComicTest, NothingOfAComicOutlivesIt) {
  for (const bool toTheEnd : {true, false}) {
    SCOPED_TRACE(toTheEnd ? "played to the end" : "destroyed half-way");
    const int before = LiveEntities();
    ComicScreen* comic = OpenComic("one");
    if (toTheEnd) {
      PressMouse(KITEK_LBUTTON);
      for (int i = 0; i < 30 && !comic->IsDestroyed(); ++i) Step();
      ReleaseMouse(KITEK_LBUTTON);
      ASSERT_TRUE(comic->IsDestroyed());
    } else {
      Step(2);
      comic->Destroy();
    }
    Step(2);
    EXPECT_FALSE(Alive(comic));
    EXPECT_EQ(LiveEntities(), before);
  }
}

// A comic opened by a script with a picture whose texture does not exist:
// the texture cache reports the wrong name as a script error, which must not
// escape the screen the entity manager already holds.
TEST_F(ComicTest, AMissingPictureInAComicOpenedByAScriptDrawsNothing) {
  WriteFile("data/Comics/lost.xml", "<c><appear character=\"a\"><sprite name=\"nofile\"/></appear></c>");
  lua_State* L = CScriptManager::GetInstance()->GetLuaState();
  lua_register(L, "OpenLostComic", [](lua_State*) -> int {
    new ComicScreen("data/Comics/lost.xml");
    return 0;
  });
  EXPECT_TRUE(Run("OpenLostComic()"));
  Step(3);
  auto* comic = dynamic_cast<ComicScreen*>(Entities().FindEntity("data/Comics/lost.xml"));
  ASSERT_NE(comic, nullptr);
  ASSERT_NE(comic->GetCharacter("a"), nullptr);
  EXPECT_EQ(comic->GetCharacter("a")->GetChildren().size(), 2u) << "the picture is there all the same";
  Run("OpenLostComic = nil");
}

}  // namespace
}  // namespace gametest
