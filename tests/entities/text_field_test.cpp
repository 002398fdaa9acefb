// The text field: typing, its limits, the notification of every change and
// its drawing.
#include <gtest/gtest.h>

#include "App/notification.h"
#include "App/notification_center.h"
#include "Entities/text_field.h"
#include "control_fixture.h"
#include "tests/platform/sdl_key_events.h"

namespace entitytest {
namespace {

constexpr int kBackspace = 8;
constexpr int kEnter = 13;
constexpr std::uint32_t kRgb = 0xFFFFFF;

// Notes each notification's name with its sender's text.
class ChangeObserver : public CInvocationArg<CNotification*> {
 public:
  explicit ChangeObserver(Journal* journal) : m_journal(journal) {}
  void Invoke(CNotification* notification) override {
    auto* field = dynamic_cast<CTextField*>(notification->GetObject());
    m_journal->push_back(notification->GetName() + ":" + (field ? field->GetText() : "?"));
  }
  CRefCounter* GetTarget() const override { return Target(); }
  // What the test removes the observers by.
  static CRefCounter* Target() {
    static CRefCounter target(RefOwnership::OwnedElsewhere);
    return &target;
  }

 private:
  Journal* m_journal;
};

class TextFieldTest : public ControlTest {
 protected:
  void TearDown() override {
    CNotificationCenter::GetInstance()->RemoveObserver(ChangeObserver::Target());
    ControlTest::TearDown();
  }
  CTextField* MakeField(const std::string& name) {
    auto* field = Add(new CTextField);
    field->SetName(name);
    field->SetEditable(true);
    field->SetMaxLength(3);
    field->SetAction(new JournalHandler(&journal_, "fire"));
    CNotificationCenter::GetInstance()->AddObserver(new ChangeObserver(&journal_), kTextChangedNotification, field);
    return field;
  }
  // Any letter key will do: the character is what counts.
  void Type(int character, int key = 'A') {
    PressKey(key, character);
    Step();
    ReleaseKey(key);
  }
};

TEST_F(TextFieldTest, TypingAppendsAcceptedCharactersUpToTheLimitAndPostsEachChange) {
  CTextField* field = MakeField("name");
  Step();
  for (char c : std::string("a%bcd")) Type(c);
  EXPECT_EQ(field->GetText(), "abc");
  EXPECT_EQ(journal_, (Journal{"TextChanged:a", "TextChanged:ab", "TextChanged:abc"}));
  Type(kBackspace, kBackspace);
  EXPECT_EQ(field->GetText(), "ab");
  EXPECT_EQ(journal_.size(), 4u);
  Type(kEnter, kEnter);
  EXPECT_EQ(journal_.back(), "fire:name");
}

TEST_F(TextFieldTest, EveryEditableFieldTakesTheCharacterAndBothLiveOn) {
  CTextField* first = MakeField("first");
  CTextField* second = MakeField("second");
  Step();
  Type('x');
  Type('7');
  EXPECT_EQ(first->GetText(), "x7");
  EXPECT_EQ(second->GetText(), "x7");
  // The posts took and released references on both senders.
  EXPECT_EQ(first->GetRefCount(), 0);
  second->SetEditable(false);
  Type('y');
  EXPECT_EQ(first->GetText(), "x7y");
  EXPECT_EQ(second->GetText(), "x7");
}

// A slow frame: every letter typed since the last frame reaches every
// editable field, whole and in order, and a click in the middle loses none;
// Backspace and Enter act where they were typed.
TEST_F(TextFieldTest, EveryCharacterOfASlowFrameIsTypedInOrder) {
  CTextField* first = MakeField("first");
  CTextField* second = MakeField("second");
  first->SetMaxLength(-1);
  second->SetMaxLength(-1);
  Step();
  const std::string letters = "abcdefghijklmnopqrstuvwxyz";
  for (std::size_t i = 0; i < letters.size(); ++i) {
    PressKey('A' + static_cast<int>(i), letters[i]);
    ReleaseKey('A' + static_cast<int>(i));
    if (i == letters.size() / 2) PressMouse();
  }
  Step();
  ReleaseMouse();
  EXPECT_EQ(first->GetText(), letters);
  EXPECT_EQ(second->GetText(), letters);

  second->SetEditable(false);
  first->SetText("");
  journal_.clear();
  for (int c : {int{'x'}, int{'y'}, kBackspace, int{'z'}, kEnter, int{'w'}}) PressKey('A', c);
  Step();
  EXPECT_EQ(first->GetText(), "xzw");
  EXPECT_EQ(journal_, (Journal{"TextChanged:x", "TextChanged:xy", "TextChanged:x", "TextChanged:xz", "fire:first",
                               "TextChanged:xzw"}));
}

TEST_F(TextFieldTest, SeparatorsOnlyWhileAcceptedAndBackspaceOnEmptyPostsNothing) {
  CTextField* field = MakeField("name");
  field->SetMaxLength(-1);
  Step();
  Type(kBackspace, kBackspace);
  EXPECT_TRUE(journal_.empty());
  for (char c : std::string("a. ()-[]_")) Type(c);
  EXPECT_EQ(field->GetText(), "a. ()-[]_");
  field->SetAcceptsSeparatorCharacters(false);
  for (char c : std::string(" .b")) Type(c);
  EXPECT_EQ(field->GetText(), "a. ()-[]_b");
}

// Names are written in the game's code page: its visible characters beyond
// ASCII go in as their bytes whether separators are taken or not; the
// no-break space, the soft hyphen and unassigned codes show nothing and stay out.
TEST_F(TextFieldTest, TheCodePagesVisibleCharactersGoInAsTheirBytes) {
  CTextField* field = MakeField("name");
  field->SetMaxLength(-1);
  Step();
  for (bool separators : {true, false}) {
    field->SetAcceptsSeparatorCharacters(separators);
    field->SetText("");
    for (int c : {0xEB, 0xA0, 0xC5, 0xAD, 0xDF, 0x81, 0x80, 0x9D, 0xFF, 0x100}) Type(c);
    EXPECT_EQ(field->GetText(), "\xEB\xC5\xDF\x80\xFF") << separators;
  }
}

// Letters on spare key codes, as SDL hands them over, all in one frame:
// each reaches the field once and in order, whichever key SDL named.
TEST_F(TextFieldTest, LettersOnSpareKeysReachTheFieldOnceEachInOrder) {
  CTextField* field = MakeField("name");
  field->SetMaxLength(-1);
  Step();
  platformtest::PushSpareKeyTyping();
  Step();
  EXPECT_EQ(field->GetText(), platformtest::kSpareKeyLetters);
}

TEST_F(TextFieldTest, SetTextPostsOnlyAChangeAndAClickFiresNothing) {
  CTextField* field = MakeField("name");
  field->SetEditable(false);
  field->SetRect(0, 0, 100, 20);
  field->SetText("abc");
  field->SetText("abc");
  EXPECT_EQ(journal_, (Journal{"TextChanged:abc"}));
  ClickAt(50, 10);
  EXPECT_EQ(journal_.size(), 1u);
}

TEST_F(TextFieldTest, AnEditableFieldDrawsItsTextWithACaretCentredInItsRect) {
  CTextField* field = MakeField("name");
  field->SetRect(100, 100, 200, 40);
  field->GetAttributes().SetStringValue(kFontFile, CTextField::kFontAttribute);
  field->SetText("ab");
  Step();
  // Three letters of 10 pixels centred on 200: 185 to 215, rows 110 to 129.
  EXPECT_EQ(Pixel(186, 111) & kRgb, kRgb);
  EXPECT_EQ(Pixel(214, 128) & kRgb, kRgb);
  EXPECT_EQ(Pixel(184, 111) & kRgb, 0u);
  EXPECT_EQ(Pixel(216, 111) & kRgb, 0u);
  EXPECT_EQ(Pixel(200, 109) & kRgb, 0u);
  field->SetEditable(false);
  Step();
  EXPECT_EQ(Pixel(211, 111) & kRgb, 0u) << "no caret";
}

TEST_F(TextFieldTest, AFieldWithoutAFontDrawsNothing) {
  CTextField* field = MakeField("name");
  field->SetRect(100, 100, 200, 40);
  field->SetText("ab");
  Step();
  EXPECT_EQ(Pixel(200, 120) & kRgb, 0u);
  field->GetAttributes().SetStringValue("missing.fnt", CTextField::kFontAttribute);
  Step();
  EXPECT_EQ(Pixel(200, 120) & kRgb, 0u);
}

}  // namespace
}  // namespace entitytest
