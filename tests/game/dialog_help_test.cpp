// The dialog and help components: answers and closing, the layout, the
// focus, and the wrapped question as drawn.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Entities/button_ex_entity.h"
#include "Entities/text_entity.h"
#include "Screens/dialog_screen.h"
#include "Screens/help_screen.h"
#include "engine/kite.h"
#include "framework/button_entity.h"
#include "framework/window_entity.h"
#include "overlay_fixture.h"

namespace gametest {
namespace {

// The window first, so both buttons hang below it.
constexpr char kLayout[] =
    "<dialog text_offset_x=\"50\" text_offset_y=\"40\" text_width=\"100\" text_height=\"60\">\n"
    "  <window x=\"512\" y=\"384\" z=\"-1\" texture=\"DialogWindow\" scale=\"1\"/>\n"
    "  <button_ok message=\"YES\" sprite_up=\"BtnUp\" sprite_over=\"BtnOver\" sprite_down=\"BtnDown\""
    " x=\"-60\" y=\"50\" z=\"1\"/>\n"
    "  <button_cancel message=\"NO\" sprite_up=\"BtnUp\" sprite_over=\"BtnOver\" sprite_down=\"BtnDown\""
    " x=\"60\" y=\"50\" z=\"1\"/>\n"
    "</dialog>\n";

// The layout has no window element, so both buttons are read while there is nothing to hang them
// below, and the text box is 200 by 60.
constexpr char kLayoutWithoutWindow[] =
    "<dialog text_offset_x=\"-100\" text_offset_y=\"-100\" text_width=\"200\" text_height=\"60\">\n"
    "  <button_ok message=\"YES\" sprite_up=\"BtnUp\" x=\"300\" y=\"300\"/>\n"
    "  <button_cancel message=\"NO\" sprite_up=\"BtnUp\" x=\"400\" y=\"300\"/>\n"
    "</dialog>\n";

class DialogTest : public OverlayTest {
 protected:
  // The base set-up runs first, then both layouts are written under the file names that the tests
  // pass to OpenDialog.
  void SetUp() override {
    OverlayTest::SetUp();
    WriteFile("dialog.xml", kLayout);
    WriteFile("bare.xml", kLayoutWithoutWindow);
  }

  // Made, focused and faded in.
  Dialog* OpenDialog(const std::string& layout, CQuestionListener* listener) {
    // The listener may be null. The caption "Ask" is the one carried by the journal lines "Ask
    // yes" and "Ask no".
    auto* dialog = new Dialog("Ask", layout, listener);
    Step();
    // One step is run before focusing and four after it, so every test starts with the dialog
    // focused and shown.
    Entities().SetFocusTo(dialog);
    Step(4);
    return dialog;
  }

  // Collects the answers that AnswerJournal records; the table test clears it for each case.
  Journal journal_;
};

// Each key is tried with and without a listener, so the four cases show that closing never depends
// on the listener.
TEST_F(DialogTest, EnterAnswersYesAndEscapeNoAndEitherClosesTheDialogWithOrWithoutAListener) {
  AnswerJournal listener(&journal_);
  const struct {
    int key;
    bool withListener;
    Journal answers;
  } cases[] = {
      {KITEK_ENTER, true, {"Ask yes"}},
      {KITEK_ESCAPE, true, {"Ask no"}},
      {KITEK_ENTER, false, {}},
      {KITEK_ESCAPE, false, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.key) + (c.withListener ? " with a listener" : " without a listener"));
    journal_.clear();
    // Counted before the dialog opens, so that exactly one new sound is expected for each answer.
    const std::size_t soundsBefore = SoundsPlayed().size();
    Dialog* dialog = OpenDialog("dialog.xml", c.withListener ? &listener : nullptr);
    // The window is taken before the key, because it is checked for destruction on its own once
    // the fade ends.
    ROZOFramework::CWindowEntity* window = dialog->GetWindow();
    TapKey(c.key);
    EXPECT_EQ(journal_, c.answers);
    EXPECT_TRUE(dialog->IsFadingOut());
    EXPECT_NE(FocusTop(), dialog);
    EXPECT_FALSE(dialog->HasFocus());
    EXPECT_EQ(SoundsPlayed().size(), soundsBefore + 1);
    EXPECT_EQ(SoundsPlayed().back(), "OnButtonPress");
    // After kFadeFrames steps both the dialog and its window must be gone.
    Step(kFadeFrames);
    EXPECT_FALSE(Alive(dialog));
    EXPECT_FALSE(Alive(window));
  }
}

TEST_F(DialogTest, TheLayoutHangsTheButtonsBelowTheWindowAndAClickAnswers) {
  AnswerJournal listener(&journal_);
  Dialog* dialog = OpenDialog("dialog.xml", &listener);
  ROZOFramework::CWindowEntity* window = dialog->GetWindow();
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(window->GetParent(), dialog);
  EXPECT_FLOAT_EQ(window->GetX(), 512.0f);
  EXPECT_FLOAT_EQ(window->GetY(), 384.0f);
  EXPECT_FLOAT_EQ(window->GetZ(), -1.0f);
  ASSERT_NE(dialog->GetOkButton(), nullptr);
  ASSERT_NE(dialog->GetCancelButton(), nullptr);
  // The window comes first in the layout, so the OK button is its child.
  EXPECT_EQ(dialog->GetOkButton()->GetParent(), window);
  EXPECT_EQ(dialog->GetCancelButton()->GetName(), "NO");
  // Enter and Escape map to the messages of the two buttons, "YES" and "NO".
  EXPECT_EQ(dialog->GetHotKeys(), (std::map<int, std::string>{{KITEK_ENTER, "YES"}, {KITEK_ESCAPE, "NO"}}));

  // The window at (512, 384) plus the cancel offset (60, 50) gives (572, 434), so the click lands
  // on NO.
  ClickAt(572, 434);
  EXPECT_EQ(journal_, Journal{"Ask no"});
  // Moving the pointer onto the button plays MouseOver before the press sound.
  EXPECT_EQ(SoundsPlayed(), (std::vector<std::string>{"MouseOver", "OnButtonPress"}));
  EXPECT_TRUE(dialog->IsFadingOut());
}

// Losing the focus stops the window and its buttons; gaining it starts them.
TEST_F(DialogTest, TheFocusStartsAndStopsTheWindow) {
  Dialog* dialog = OpenDialog("dialog.xml", nullptr);
  auto* other = new CScreenEx("Other");
  // Moving the focus to another screen pauses the dialog's window and its buttons.
  Entities().SetFocusTo(other);
  EXPECT_TRUE(dialog->GetWindow()->IsPaused());
  EXPECT_TRUE(dialog->GetOkButton()->IsPaused());
  Entities().ReleaseFocus(other);
  EXPECT_EQ(FocusTop(), dialog);
  EXPECT_FALSE(dialog->GetWindow()->IsPaused());
}

TEST_F(DialogTest, ALayoutWithoutAWindowLoadsFocusesAndDraws) {
  AnswerJournal listener(&journal_);
  Dialog* dialog = OpenDialog("bare.xml", &listener);
  dialog->SetTextKey("HELLO");
  EXPECT_EQ(dialog->GetWindow(), nullptr);
  // Buttons read with no window yet hang below nothing.
  EXPECT_EQ(dialog->GetOkButton()->GetParent(), nullptr);
  // Releasing and then regaining the focus must work with a null window.
  Entities().ReleaseFocus(dialog);
  Entities().SetFocusTo(dialog);
  Step();
  // Counted back from the dialog at (0, 0): the box starts at (100, 100)
  // and "Hello" is centred on x 200.
  EXPECT_TRUE(PixelNear(200, 105, 0xFFFFFF));
  // A text that looks like a format prints as it stands: six letters.
  dialog->SetTextKey("PERCENT");
  Step();
  // White at 171 and 228 and black at 231 mark the extent of the drawn text around its centre at x
  // 200.
  EXPECT_TRUE(PixelNear(171, 105, 0xFFFFFF));
  EXPECT_TRUE(PixelNear(228, 105, 0xFFFFFF));
  EXPECT_TRUE(PixelNear(231, 105, 0x000000));
  // Enter still answers yes after the refocus and the redraws.
  TapKey(KITEK_ENTER);
  EXPECT_EQ(journal_, Journal{"Ask yes"});
}

TEST_F(DialogTest, AListenerDeletedBeforeTheAnswerIsNeverCalled) {
  auto* level = new LevelProbe(&journal_);
  Dialog* dialog = OpenDialog("dialog.xml", level);
  // Destroy takes effect only after a step, which is why Alive is asserted before the key is
  // tapped.
  level->Destroy();
  Step();
  ASSERT_FALSE(Alive(level));
  TapKey(KITEK_ENTER);
  // Nothing is journalled, yet the dialog still closes.
  EXPECT_EQ(journal_, Journal{});
  EXPECT_TRUE(dialog->IsFadingOut());
}

// "AAAA BBBB CC" in a box 100 wide at (462, 344): "AAAA BBBB" on the first
// line and "CC" on the second, each centred on x 512, white on the blue
// window, with the two red buttons below.
TEST_F(DialogTest, TheQuestionIsDrawnWrappedAndCentredInItsBox) {
  Dialog* dialog = OpenDialog("dialog.xml", nullptr);
  dialog->SetTextKey("QUESTION");
  Step();
  // Full opacity lets the expected colours be compared exactly, without blending.
  ASSERT_FLOAT_EQ(dialog->GetScrOpacity(), 1.0f);
  // The rectangle is half-open: left and top are inside, while left + w and top + h are not.
  const auto inside = [](int x, int y, int left, int top, int w, int h) {
    return x >= left && x < left + w && y >= top && y < top + h;
  };
  EXPECT_TRUE(FrameNear([&](int x, int y) -> std::uint32_t {
    // The two 40-wide words at 467 and 517 span 467 to 557, centred on 512. "CC" spans 502 to 522,
    // also centred on 512, one 20-pixel line lower at y 364.
    const bool letter = (inside(x, y, 467, 344, 40, 20) || inside(x, y, 517, 344, 40, 20) ||
                         inside(x, y, 502, 364, 20, 20));
    if (letter) return 0xFFFFFF;
    // 452 and 572 are 512 minus and plus the button offset of 60; the top 424 is 434 minus 10.
    for (int buttonX : {452, 572}) {
      // 40 x 20 around the button, its top-left 10 x 10 clear.
      if (inside(x, y, buttonX - 20, 424, 40, 20) && !inside(x, y, buttonX - 20, 424, 10, 10)) return 0xFF0000;
    }
    // The window is 200 by 120 around (512, 384), so it covers x 412 to 612 and y 324 to 444.
    if (inside(x, y, 412, 324, 200, 120)) return 0x0000FF;
    return 0x000000;
  }));
}

// HelpTest adds nothing to the overlay fixture.
class HelpTest : public OverlayTest {};

TEST_F(HelpTest, IsBuiltAsTheWindowTheCloseButtonAndTheText) {
  auto* help = new HelpScreen("Help");
  help->SetText("HELP");
  Step();
  // The screen is not focused and has had only one step, so it is still fully transparent and
  // fading in.
  EXPECT_FLOAT_EQ(help->GetOpacity(), 0.0f);
  EXPECT_TRUE(help->IsFadingIn());
  ROZOFramework::CWindowEntity* window = help->GetWindow();
  EXPECT_EQ(window->GetParent(), help);
  EXPECT_FLOAT_EQ(window->GetX(), 1024.0f);
  EXPECT_FLOAT_EQ(window->GetY(), 728.0f);
  ROZOFramework::CButtonEntity* close = help->GetCloseButton();
  EXPECT_EQ(close->GetName(), "Exit");
  EXPECT_EQ(close->GetParent(), window);
  // Relative to the window at (1024, 728), this puts the button at (1204, 523).
  EXPECT_FLOAT_EQ(close->GetX(), 180.0f);
  EXPECT_FLOAT_EQ(close->GetY(), -205.0f);
  EXPECT_FLOAT_EQ(close->GetZ(), 2.0f);
  EXPECT_FLOAT_EQ(close->GetRect().x2 - close->GetRect().x1, 51.0f);
  EXPECT_FLOAT_EQ(close->GetRect().y2 - close->GetRect().y1, 44.0f);
  CTextEntity* text = help->GetText();
  EXPECT_EQ(text->GetParent(), window);
  // SetText took the key "HELP", but the text read back is "Read me".
  EXPECT_EQ(text->GetText(), "Read me");
  EXPECT_EQ(text->GetTextAlignment(), 0);
  EXPECT_FLOAT_EQ(text->GetX(), -120.0f);
  EXPECT_FLOAT_EQ(text->GetY(), -170.0f);
  EXPECT_TRUE(Alive(window) && Alive(close) && Alive(text));
}

// The window stands so far right that its close button is off the screen;
// the test drags it in first.
TEST_F(HelpTest, TheCloseButtonAndEnterHideTheScreenAndReleaseItsFocusButKeepItAlive) {
  // Each pass makes a fresh screen and destroys it at the end, so the two ways of closing do not
  // share state.
  for (const bool click : {true, false}) {
    SCOPED_TRACE(click ? "the close button" : "Enter");
    auto* help = new HelpScreen("Help");
    Step();
    Entities().SetFocusTo(help);
    Step(4);
    if (click) {
      // Moved here, the button lies at 500 + 180 = 680 and 400 - 205 = 195, which is where the
      // click goes.
      help->GetWindow()->SetXY(500, 400);
      Step();
      ClickAt(680, 195);
    } else {
      TapKey(KITEK_ENTER);
    }
    EXPECT_TRUE(help->IsHiddenInChain());
    EXPECT_FALSE(help->HasFocus());
    EXPECT_NE(FocusTop(), help);
    EXPECT_EQ(SoundsPlayed().back(), "OnButtonPress");
    Step(kFadeFrames);
    // Closing only hides the screen: it and its close button survive the whole fade.
    EXPECT_TRUE(Alive(help));
    EXPECT_TRUE(Alive(help->GetCloseButton()));
    // The screen must be destroyed explicitly, because closing never does it.
    help->Destroy();
    Step();
  }
}

}  // namespace
}  // namespace gametest
