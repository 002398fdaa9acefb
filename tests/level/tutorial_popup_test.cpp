// The tutorial popup: where its window goes, what it builds, the arrows it
// draws toward its targets, and its OK button under the focus stack.
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "App/localized_strings.h"
#include "Entities/auto_register_entity.h"
#include "Entities/text_entity.h"
#include "Screens/Level/tutorial_popup.h"
#include "Screens/question_listener.h"
#include "engine/kite_impl.h"
#include "engine/kite_rect.h"
#include "engine/kite_resource_manager.h"
#include "engine/kite_sprite.h"
#include "framework/audio_manager.h"
#include "framework/button_entity.h"
#include "framework/window_entity.h"
#include "level_fixture.h"
#include "tests/engine/golden_image.h"

namespace leveltest {
namespace {

// Tolerance for the float corner positions and edge lengths of the drawn arrow quads, used by
// ExpectNear and the length checks below.
constexpr float kNear = 1e-3f;
constexpr int kLeft = 1;
constexpr int kEnter = 13;

// Records each answer as "question/answer", so an OK press with an empty answer logs
// "TutorialShown/", the exact string the OK tests compare against.
struct AnswerLog : CQuestionListener {
  void OnAnswer(const std::string& question, const std::string& answer) override {
    answers.push_back(question + "/" + answer);
  }
  std::vector<std::string> answers;
};

// The popup's pictures in the layout it expects: a 200 x 160 window centred
// on its position, three 67 x 58 button states stacked downwards, and the
// arrow's shaft (x 0 to 36) and triangular head (x 36 to 64), 32 high.
class TutorialPopupTest : public LevelTest {
 protected:
  // Writes the popup's pictures into the test directory and points the application's resource
  // script at popup.res, which names the window, ButtonYes and TutorialArrow textures and the
  // Window04 sprite.
  void PrepareStart(CApplication& app) override {
    WritePng("window.png", 200, 160, 0xFF3C5A78);
    // 174 rows are three button states of 58 rows each (3 x 58 = 174), all 67 wide.
    std::vector<std::uint32_t> states(67 * 174);
    for (int y = 0; y < 174; ++y)
      for (int x = 0; x < 67; ++x) states[y * 67 + x] = y < 58 ? 0xFF2E8B57 : y < 116 ? 0xFF3CB371 : 0xFF006400;
    WritePng("button_yes.png", 67, 174, states);
    std::vector<std::uint32_t> arrow(64 * 32);
    for (int y = 0; y < 32; ++y) {
      for (int x = 0; x < 64; ++x) {
        // The head is a triangle whose half-height, measured from the row centre y + 0.5, shrinks
        // linearly from 16 at x = 36 to 0 at x = 64; at x = 50 it is (64 - 50) * 16 / 28 = 8.
        const bool head = x >= 36 && std::abs(y + 0.5f - 16) < (64 - x) * 16.0f / 28;
        // The shaft is 8 rows high (12 to 19), centred on the same row 16 as the head's point.
        const bool shaft = x < 36 && y >= 12 && y < 20;
        // Every pixel outside the head and shaft is fully transparent.
        arrow[y * 64 + x] = head ? 0xFFE04030 : shaft ? 0xFFF0C020 : 0x00000000;
      }
    }
    WritePng("arrow.png", 64, 32, arrow);
    // The hotspot 100,80 is the middle of the 200 x 160 rect, which is what centres the window
    // sprite on its position.
    WriteFile("popup.res",
              "Texture window { filename = \"window.png\" }\n"
              "Sprite Window04 { texture = window rect = 0,0,200,160 hotspot = 100,80 }\n"
              "Texture ButtonYes { filename = \"button_yes.png\" }\n"
              "Texture TutorialArrow { filename = \"arrow.png\" }\n");
    app.m_resourceScript = "popup.res";
  }

  // Loads the two sounds the OK button plays under the names OnButtonPress and MouseOver, from
  // files that Plays can then count by name.
  void SetUp() override {
    LevelTest::SetUp();
    App().GetAudioManager()->LoadSound("OnButtonPress", "press.wav", 1.0f);
    App().GetAudioManager()->LoadSound("MouseOver", "over.wav", 1.0f);
  }

  // The second target defaults to a default-constructed kiteVector.
  CHintScreen* Popup(const kiteVector& target1, const kiteVector& target2 = kiteVector()) {
    return new CHintScreen("tutorial", &listener_, target1, target2);
  }

  // The sprites one Render of the popup hands to the engine: the arrow's
  // shaft and head come from one texture and fill one batch.
  int SpritesDrawn(CHintScreen* popup) {
    // The cast reaches BatchedPrimitiveCount, which is not part of the interface Engine() returns.
    auto* kite = static_cast<Kite_Impl*>(Engine());
    EXPECT_TRUE(kite->Gfx_BeginScene());
    popup->Render();
    // The count is read before Gfx_EndScene.
    const int drawn = kite->BatchedPrimitiveCount();
    kite->Gfx_EndScene();
    return drawn;
  }

  // Sums PlayCalls over every stream opened from the file, so a sound opened more than once is
  // counted in full.
  int Plays(const std::string& file) {
    int plays = 0;
    for (const auto& stream : Audio().Streams())
      if (stream->File() == file) plays += stream->PlayCalls();
    return plays;
  }

  // Searches the whole focus stack, not only its top, so a popup buried under another entity still
  // counts as holding focus.
  bool HoldsFocus(CHintScreen* popup) {
    const auto& stack = Manager().GetFocusStack();
    return std::find(stack.begin(), stack.end(), popup) != stack.end();
  }

  AnswerLog listener_;
};

// The midpoint of two corners of a drawn quad.
kiteVector Middle(const kiteQuad& quad, int a, int b) {
  // The tests use corners 1 and 2 for the quad's right edge and 0 and 3 for its left edge.
  return kiteVector((quad.v[a].x + quad.v[b].x) / 2, (quad.v[a].y + quad.v[b].y) / 2);
}

void ExpectNear(const kiteVector& actual, const kiteVector& expected, const std::string& what) {
  EXPECT_NEAR(actual.x, expected.x, kNear) << what;
  EXPECT_NEAR(actual.y, expected.y, kNear) << what;
}

TEST_F(TutorialPopupTest, TheWindowGoesToTheCandidateFarthestFromTheTargets) {
  struct Case {
    kiteVector target1, target2, window;
  };
  // The cases fit a score of summed squared distances with a (0, 0) second target left out: for
  // (400, 300) every corner scores 200² + 150² = 62500 and the first candidate wins; in the last
  // case (0, 300) adds 382500 to (600, 150) but only 62500 to (200, 150).
  const Case cases[] = {
      {{400, 300}, {0, 0}, {200, 150}},    // four corners tie at 62500: the first
      {{100, 100}, {700, 500}, {200, 150}},  // four corners tie at 385000
      {{0, 0}, {0, 0}, {600, 450}},        // farthest from the origin
      {{400, 300}, {0, 300}, {600, 150}},  // a second target on an axis counts
  };
  for (const Case& c : cases) {
    const kiteVector chosen = ChooseHintWindowPosition(c.target1, c.target2);
    EXPECT_EQ(chosen.x, c.window.x) << c.target1.x << ", " << c.target1.y << " / " << c.target2.x << ", " << c.target2.y;
    EXPECT_EQ(chosen.y, c.window.y) << c.target1.x << ", " << c.target1.y << " / " << c.target2.x << ", " << c.target2.y;
  }
  // A popup with neither target set lands on the corner farthest from the origin.
  CHintScreen* untargeted = Popup(kiteVector());
  EXPECT_EQ(untargeted->GetWindow()->GetScrX(), 600);
  EXPECT_EQ(untargeted->GetWindow()->GetScrY(), 450);
  EXPECT_EQ(SpritesDrawn(untargeted), 0);
}

TEST_F(TutorialPopupTest, ItBuildsItsWindowButtonTextAndArrowsAndFadesIn) {
  CHintScreen* popup = Popup({400, 300});
  ROZOFramework::CWindowEntity* window = popup->GetWindow();
  EXPECT_EQ(window->GetParent(), popup);
  EXPECT_EQ(window->GetX(), 200);
  EXPECT_EQ(window->GetY(), 150);
  // The window's depth is 0.6, and the OK button below sits at depth 1.
  EXPECT_FLOAT_EQ(window->GetZ(), 0.6f);
  const kiteRect& hit = window->GetRect();
  EXPECT_EQ(hit.x2 - hit.x1, 0);  // no hit size: it cannot be dragged
  EXPECT_EQ(hit.y2 - hit.y1, 0);

  ROZOFramework::CButtonEntity* ok = popup->GetOkButton();
  EXPECT_EQ(ok->GetName(), "OK");
  EXPECT_EQ(ok->GetParent(), window);
  EXPECT_EQ(ok->GetX(), 0);
  EXPECT_EQ(ok->GetY(), 75);
  EXPECT_EQ(ok->GetZ(), 1);
  // The rect is in screen coordinates: the window at (200, 150) plus the button's offset (0, 75)
  // gives the centre (200, 225).
  const kiteRect& button = ok->GetRect();  // centred on (200, 225)
  EXPECT_EQ(std::vector<float>({button.x1, button.y1, button.x2, button.y2}),
            std::vector<float>({174.5f, 203, 225.5f, 247}));

  CTextEntity* text = popup->GetTextEntity();
  EXPECT_EQ(text->GetParent(), window);
  // The text's offset is relative to the window, so its anchor lies 150 left of and 100 above the
  // window's centre.
  EXPECT_EQ(text->GetX(), -150);
  EXPECT_EQ(text->GetY(), -100);
  EXPECT_EQ(text->GetText(), "");
  // The fonts are compared by handle value, so the text must use the very font the resource
  // manager returns for default14.fnt.
  EXPECT_EQ(text->GetFont().GetValue(),
            CResourceManager::GetInstance()->GetFont("data/Font/default14.fnt", false).GetValue());

  struct Cut {
    kiteSprite* sprite;
    float x, y, w, h, hotX, hotY;
  };
  // The head is cut from x 36 to 64 with its hotspot (28, 16) in the middle of the cut's right
  // edge; the shaft's hotspot (0, 16) is the middle of its left edge.
  for (const Cut& cut : {Cut{popup->GetArrowHead(), 36, 0, 28, 32, 28, 16},
                         Cut{popup->GetArrowShaft(), 0, 0, 36, 32, 0, 16}}) {
    float x, y, w, h, hotX, hotY;
    cut.sprite->GetTextureRect(&x, &y, &w, &h);
    cut.sprite->GetHotSpot(&hotX, &hotY);
    EXPECT_EQ(cut.sprite->GetTexture(), App().GetResourceManager()->GetTexture("TutorialArrow"));
    EXPECT_EQ(std::vector<float>({x, y, w, h, hotX, hotY}),
              std::vector<float>({cut.x, cut.y, cut.w, cut.h, cut.hotX, cut.hotY}));
  }

  // A new popup starts fully transparent and fading in, and it is visible but not yet on the focus
  // stack until SetFocusTo is called.
  EXPECT_EQ(popup->GetOpacity(), 0);
  EXPECT_TRUE(popup->IsFadingIn());
  EXPECT_TRUE(popup->IsVisible());
  EXPECT_FALSE(HoldsFocus(popup));
}

TEST_F(TutorialPopupTest, ArrowsStartOutsideTheWindowAndEndWithTheTipOnTheTarget) {
  struct Case {
    const char* what;
    kiteVector target;
    bool shaft;
  };
  // The window's centre is moved to (400, 300) for each. Along an axis the
  // start, the target and the head's back share one x (or y) up to
  // rounding, which must not cost the arrow its shaft.
  const Case cases[] = {
      {"straight below", {400, 450}, true},
      {"straight up", {400, 150}, true},
      {"straight right", {600, 300}, true},
      {"straight left", {200, 300}, true},
      {"far, down and right", {700, 500}, true},
      {"far, up and left", {150, 80}, true},
      {"within 100 pixels", {460, 340}, false},
      {"120 pixels away", {472, 396}, false},
  };
  // Each case builds a fresh popup, moves its window to (400, 300) and sets full opacity, so the
  // arrow's geometry depends only on the target.
  for (const Case& c : cases) {
    CHintScreen* popup = Popup(c.target);
    popup->GetWindow()->SetXY(400, 300);
    popup->SetOpacity(1);
    // Two sprites mean shaft and head, one means the head alone; ASSERT stops the test before the
    // shaft's quad is read when the count is wrong.
    ASSERT_EQ(SpritesDrawn(popup), c.shaft ? 2 : 1) << c.what;

    const kiteVector toTarget = c.target - kiteVector(400, 300);
    const float distance = toTarget.Length();
    const kiteVector unit = toTarget / distance;
    // For "straight right" the target is (600, 300), distance 200 and unit (1, 0), so back is
    // (572, 300) and the shaft runs from (500, 300) to it.
    const kiteVector back = c.target - unit * 28;
    // The head: tip (the middle of its right edge) on the target, back 28
    // before it, 32 across.
    const kiteQuad& head = popup->GetArrowHead()->GetQuad();
    ExpectNear(Middle(head, 1, 2), c.target, std::string(c.what) + ": tip");
    ExpectNear(Middle(head, 0, 3), back, std::string(c.what) + ": back");
    // The head's right edge, 32 long, spans the arrow's full height.
    EXPECT_NEAR((kiteVector(head.v[1].x, head.v[1].y) - kiteVector(head.v[2].x, head.v[2].y)).Length(), 32, kNear);
    // At opacity 1 every head vertex is opaque white, so the texture's own colours show unchanged.
    for (const kiteVertex& v : head.v) EXPECT_EQ(v.col, 0xFFFFFFFFu) << c.what;
    // With no shaft the quad holds nothing to check: (472, 396) is 120 away (72² + 96² = 120²), so
    // the back falls at 92, inside the 100-pixel start.
    if (!c.shaft) continue;
    // The shaft: from 100 pixels out of the centre to the head's back.
    const kiteQuad& shaft = popup->GetArrowShaft()->GetQuad();
    ExpectNear(Middle(shaft, 0, 3), kiteVector(400, 300) + unit * 100, std::string(c.what) + ": start");
    ExpectNear(Middle(shaft, 1, 2), back, std::string(c.what) + ": shaft end");
    EXPECT_NEAR((kiteVector(shaft.v[1].x, shaft.v[1].y) - kiteVector(shaft.v[2].x, shaft.v[2].y)).Length(), 32,
                kNear);
  }
}

TEST_F(TutorialPopupTest, ArrowsTakeTheScreensOpacity) {
  // Both targets lie far from the window, so each arrow draws a shaft and a head, four sprites in
  // all.
  CHintScreen* popup = Popup({700, 500}, {100, 80});
  popup->SetOpacity(0.5f);
  ASSERT_EQ(SpritesDrawn(popup), 4);
  // There is one head and one shaft sprite; the colours read here are what they hold after the
  // render. Half opacity yields alpha 0x7F, as 0.5 * 255 = 127.5 rounded down.
  for (kiteSprite* sprite : {popup->GetArrowHead(), popup->GetArrowShaft()})
    for (const kiteVertex& v : sprite->GetQuad().v) EXPECT_EQ(v.col, 0x7FFFFFFFu);
}

TEST_F(TutorialPopupTest, ThePopupLooksAsBefore) {
  CHintScreen* popup = Popup({700, 520}, {470, 400});
  // Twelve steps bring the opacity to exactly 1, which the next line checks before the back buffer
  // is compared.
  Step(12);  // faded in
  EXPECT_EQ(popup->GetOpacity(), 1);
  enginetest::ExpectBackBufferMatchesGolden(Engine(), dir_.Path(), "tutorial_popup");
}

TEST_F(TutorialPopupTest, OkByClickOrEnterAnswersOnceHidesThePopupAndGivesUpTheFocus) {
  // The same flow runs once by mouse and once by Enter; the log is cleared and a new popup made on
  // each round.
  for (const bool byKey : {false, true}) {
    listener_.answers.clear();
    CHintScreen* popup = Popup({400, 300});  // window at (200, 150), OK at (200, 225)
    popup->SetText("TUTORIAL_FIRST");
    // The popup must be on top of the focus stack, otherwise its button is paused and ignores
    // input, as the next test shows.
    Manager().SetFocusTo(popup);
    Step(2);
    // Presses are counted from here, so plays from the earlier round or from setup do not count.
    const int presses = Plays("press.wav");
    if (byKey) {
      PressKey(kEnter);
      Step();
      ReleaseKey(kEnter);
    } else {
      // Hovering over the button first must play the MouseOver sound.
      MoveMouse(200, 225);
      Step();
      EXPECT_GE(Plays("over.wav"), 1);
      PressMouse(kLeft);
      Step();
      ReleaseMouse(kLeft);
    }
    // One more step after the release, before the answer, hiding and focus release are checked.
    Step();
    const char* how = byKey ? "Enter" : "click";
    EXPECT_EQ(listener_.answers, std::vector<std::string>({"TutorialShown/"})) << how;
    EXPECT_EQ(Plays("press.wav"), presses + 1) << how;
    EXPECT_FALSE(popup->IsVisible()) << how;
    EXPECT_FALSE(HoldsFocus(popup)) << how;
    EXPECT_FALSE(popup->HasFocus()) << how;
    // Further steps must not send a second answer.
    Step(3);
    EXPECT_EQ(listener_.answers.size(), 1u) << how;
    // OK only hides the popup; the test destroys it itself and steps on before the next round.
    EXPECT_TRUE(ROZOFramework::CEntity::IsLive(popup->GetId())) << "not destroyed by itself";
    popup->ScreenDestroy();
    Step(12);
  }
}

TEST_F(TutorialPopupTest, WhileAnotherEntityHoldsTheFocusTheButtonIgnoresMouseAndEnter) {
  CHintScreen* popup = Popup({400, 300});
  Manager().SetFocusTo(popup);
  // A second entity put on the focus stack above the popup pauses the popup's OK button.
  auto* other = new CAutoRegisterEntity();
  Manager().SetFocusTo(other);
  Step(2);
  EXPECT_TRUE(popup->GetOkButton()->IsPaused());

  MoveMouse(200, 225);
  Step();
  PressMouse(kLeft);
  Step();
  ReleaseMouse(kLeft);
  PressKey(kEnter);
  Step();
  ReleaseKey(kEnter);
  Step();
  EXPECT_TRUE(listener_.answers.empty());
  EXPECT_TRUE(popup->IsVisible());

  Manager().ReleaseFocus(other);  // the popup is back on top
  // Releasing the other entity unpauses the button at once, without a step.
  EXPECT_FALSE(popup->GetOkButton()->IsPaused());
  PressKey(kEnter);
  Step();
  ReleaseKey(kEnter);
  Step();
  EXPECT_EQ(listener_.answers, std::vector<std::string>({"TutorialShown/"}));
  EXPECT_FALSE(popup->IsVisible());
}

TEST_F(TutorialPopupTest, SetTextShowsTheLocalizedTextOfTheKey) {
  WriteFile("texts.txt", "[KITESTRINGTABLE]\nTUTORIAL_FIRST = \"Find the key\"\n");
  // Loads a string table with the one key, so SetText can look it up.
  CLocalizedStrings::GetInstance()->Load("texts.txt");
  CHintScreen* popup = Popup({400, 300});
  popup->SetText("TUTORIAL_FIRST");
  EXPECT_EQ(popup->GetTextEntity()->GetText(), "Find the key");
  // Clears the table so later tests see no strings; the EXPECTs above do not stop the test before
  // this line.
  CLocalizedStrings::GetInstance()->Clear();
}

}  // namespace
}  // namespace leveltest
