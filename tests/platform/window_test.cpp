// The window over SDL2, headless (SDL_VIDEODRIVER=dummy): the message queue,
// the translation of SDL events, key state, the key tables, text conversion,
// mouse and full-screen mapping, cursors, frames and message boxes.
#include "platform/window.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>

#include "platform/termination.h"
#include "platform/window_internal.h"
#include "tests/platform/process_ended.h"
#include "tests/platform/sdl_key_events.h"

namespace platform {
namespace {

using platformtest::PushSdlKey;
using platformtest::PushSdlText;

// Fixture for the tests that need SDL video. It starts headless video once per suite, clears the
// shared SDL and termination state around each test, and keeps in sent every message a window made
// by Make receives.
class WindowTest : public ::testing::Test {
 protected:
  // Runs once for all WindowTest tests, before any window exists.
  static void SetUpTestSuite() {
    // With 0 as the third argument, a driver the environment already names is kept; only an unset
    // variable becomes the dummy driver.
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    // If video fails to start, the suite stops here instead of every test failing later on Create.
    ASSERT_TRUE(InitVideo());
  }

  void SetUp() override {
    // SDL's event queue belongs to the whole process, so events an earlier test pushed but never
    // drained would otherwise become messages for this test's window.
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    // A desktop mode an earlier test overrode (FullScreenMapsMouseIntoThePicture sets 1920x1080)
    // would change full-screen geometry and window centring here.
    OverrideDesktopMode(nullptr);
    // This process goes on after the signals its tests send it, each a
    // request of its own.
    SetEndingTimesForTests(std::chrono::milliseconds(0), std::chrono::milliseconds(0));
  }
  // Undoes the shared state that tests change: the desktop-mode override and the termination state
  // that the SIGTERM tests and the message-box test set.
  void TearDown() override {
    OverrideDesktopMode(nullptr);
    ResetTerminationForTests();
  }

  // A window whose procedure records every message it is sent.
  std::unique_ptr<Window> Make(WindowParams params = {}, bool defaultProcessing = true) {
    // Each procedure records the message, then answers with DefaultProcessing only when
    // defaultProcessing is set and current is non-null. current is assigned only after Create
    // returns, so a first window's Create and activation messages are recorded and answered 0,
    // which does not refuse the creation.
    auto window =
        Window::Create(params, [this, defaultProcessing](const Message& m) -> std::intptr_t {
          sent.push_back(m);
          return defaultProcessing && current ? current->DefaultProcessing(m) : 0;
        });
    // current is the window whose DefaultProcessing every procedure made here calls; each Make
    // points it at the newest window.
    current = window.get();
    return window;
  }

  // Every message waiting now, oldest first.
  static std::vector<Message> Drain(Window& w) {
    // PeekMessage removes one message per call and returns false once none is waiting. It also
    // turns pending SDL events into messages, which is how the Push helpers below reach a window.
    std::vector<Message> out;
    Message m;
    while (w.PeekMessage(m)) out.push_back(m);
    return out;
  }

  // Reduces messages to their kinds, so a whole sequence can be compared in one EXPECT_EQ.
  static std::vector<MessageKind> Kinds(const std::vector<Message>& ms) {
    std::vector<MessageKind> out;
    for (const Message& m : ms) out.push_back(m.kind);
    return out;
  }

  // Builds a raw SDL button event. state is derived from type, so a down event is pressed and an
  // up event released. clicks is what the window reads to tell a double click (2) from a single
  // one.
  static void PushButton(Uint32 type, Uint8 button, Uint8 clicks, int x, int y) {
    SDL_Event e{};
    e.type = type;
    e.button.button = button;
    e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
    e.button.clicks = clicks;
    e.button.x = x;
    e.button.y = y;
    // SDL_PushEvent returns 1 when the event was queued. In a void helper, a failed ASSERT returns
    // from the helper only, not from the calling test.
    ASSERT_EQ(SDL_PushEvent(&e), 1);
  }

  // Only the absolute position is set; relative motion and button state stay zero from the value
  // initialisation.
  static void PushMotion(int x, int y) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.x = x;
    e.motion.y = y;
    ASSERT_EQ(SDL_PushEvent(&e), 1);
  }

  // The window id stays 0, and the tests still expect each event to reach the window under test.
  static void PushWindowEvent(Uint8 event) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = event;
    ASSERT_EQ(SDL_PushEvent(&e), 1);
  }

  // Every message the procedures received, in arrival order, including those sent during Create.
  std::vector<Message> sent;
  // Null until the first Make returns.
  Window* current = nullptr;
};

// ---- creation and the queue ----------------------------------------------------------------

// Tests and CI name the headless driver, so they never count as started
// where nobody can see the window, whatever DISPLAY says.
TEST(DesktopTest, ANamedHeadlessDriverCountsAsADesktop) {
  // A plain TEST gets no fixture set-up, so the variable must already be set when this runs; the
  // assertion stops the test rather than checking under another driver.
  ASSERT_STREQ(std::getenv("SDL_VIDEODRIVER"), "dummy");
  // An empty reason means a desktop counts as present.
  EXPECT_EQ(NoDesktopReason(), "");
}

TEST_F(WindowTest, CreateSendsTheCreateMessageAndTheWindowTakesTheFocus) {
  WindowParams p;
  p.title = "Quillbury \xE9";  // CP1252
  // Create sends its messages straight to the procedure, so sent already holds exactly two when
  // Make returns.
  auto w = Make(p);
  ASSERT_TRUE(w);
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[0].kind, MessageKind::Create);
  // Sent, not queued: the activation a newly shown window gets.
  EXPECT_EQ(sent[1].kind, MessageKind::Activate);
  EXPECT_TRUE(sent[1].activated);
  EXPECT_FALSE(sent[1].minimized);
  EXPECT_TRUE(w->IsHeadless());
  EXPECT_TRUE(w->IsVisible());
  EXPECT_FALSE(w->IsDestroyed());
  EXPECT_EQ(w->Title(), "Quillbury \xE9");
  // Nothing is queued after creation, because both messages were sent rather than posted.
  EXPECT_TRUE(Drain(*w).empty());
  w->Focus();  // it has the focus already
  EXPECT_TRUE(Drain(*w).empty());
}

TEST_F(WindowTest, ProcedureRefusingCreateFailsTheCreation) {
  // Returning -1 for Create makes Window::Create give back an empty unique_ptr.
  auto w = Window::Create(WindowParams{}, [](const Message& m) -> std::intptr_t {
    return m.kind == MessageKind::Create ? -1 : 0;
  });
  EXPECT_FALSE(w);
}

TEST_F(WindowTest, PostedMessagesComeOutInOrder) {
  auto w = Make();
  // Empties whatever creation left, so the count below covers only the three posts.
  Drain(*w);
  w->Post(MouseMessage(MessageKind::MouseMove, 1, 2));
  w->Post(KeyMessage(MessageKind::KeyDown, 'Q', 'q'));
  // The Quit message, with its exit code, queues behind the earlier posts instead of jumping ahead
  // of them.
  w->PostQuit(7);
  // QueuedMessages counts posted messages not yet peeked and drops back to 0 once all are taken.
  EXPECT_EQ(w->QueuedMessages(), 3u);
  Message m;
  ASSERT_TRUE(w->PeekMessage(m));
  EXPECT_EQ(m.kind, MessageKind::MouseMove);
  EXPECT_EQ(m.x, 1);
  EXPECT_EQ(m.y, 2);
  ASSERT_TRUE(w->PeekMessage(m));
  EXPECT_EQ(m.kind, MessageKind::KeyDown);
  EXPECT_EQ(m.key, 'Q');
  EXPECT_EQ(m.character, 'q');
  ASSERT_TRUE(w->PeekMessage(m));
  EXPECT_EQ(m.kind, MessageKind::Quit);
  EXPECT_EQ(m.exitCode, 7);
  EXPECT_FALSE(w->PeekMessage(m));
  EXPECT_EQ(w->QueuedMessages(), 0u);
}

TEST_F(WindowTest, AltF4ClosesAndTheCloseDestroysTheWindow) {
  auto w = Make();
  Drain(*w);
  // Cleared so that the expected sequence starts with the two key messages below.
  sent.clear();
  // Alt is posted before F4, so Alt is already down in the key state when F4 is processed; key
  // state follows posts, as KeyStateFollowsMessagesAsTheyArrive shows.
  w->Post(KeyMessage(MessageKind::SysKeyDown, 18));
  w->Post(KeyMessage(MessageKind::SysKeyDown, 115));
  // The queue was drained before this loop, so the SysCommand and Destroy that appear in sent were
  // sent, not posted, while default processing handled the second key.
  for (const Message& m : Drain(*w)) w->Send(m);
  EXPECT_EQ(Kinds(sent), (std::vector<MessageKind>{MessageKind::SysKeyDown, MessageKind::SysKeyDown,
                                                   MessageKind::SysCommand, MessageKind::Destroy}));
  EXPECT_EQ(sent[2].command, SysCommandKind::Close);
  EXPECT_TRUE(w->IsDestroyed());
  EXPECT_FALSE(w->IsVisible());
  // A second destroy does nothing; the queue still works for the quit.
  w->Destroy();
  // A second Destroy sends no Destroy message, so sent stays at four.
  EXPECT_EQ(sent.size(), 4u);
  // A destroyed window still queues a posted Quit, so a message loop can end after the close.
  w->PostQuit(0);
  auto ms = Drain(*w);
  ASSERT_EQ(ms.size(), 1u);
  EXPECT_EQ(ms[0].kind, MessageKind::Quit);
}

TEST_F(WindowTest, DefaultProcessingIgnoresOtherMessages) {
  // With defaultProcessing false the procedure acts on nothing itself, so only the explicit
  // DefaultProcessing calls below take effect.
  auto w = Make({}, /*defaultProcessing=*/false);
  Drain(*w);
  EXPECT_EQ(w->DefaultProcessing(KeyMessage(MessageKind::SysKeyDown, 'X')), 0);
  EXPECT_EQ(w->DefaultProcessing(KeyMessage(MessageKind::KeyDown, 115)), 0);  // F4 without Alt
  // A button press also returns 0 and destroys nothing.
  EXPECT_EQ(w->DefaultProcessing(MouseMessage(MessageKind::ButtonDown, 5, 5, 1)), 0);
  EXPECT_FALSE(w->IsDestroyed());
  EXPECT_EQ(sent.size(), 2u);  // only Create and the activation
}

TEST_F(WindowTest, MinimizeCommandMinimisesAndDeactivates) {
  auto w = Make();
  Drain(*w);
  // A bare SysCommand message; only kind and command are set.
  Message minimize;
  minimize.kind = MessageKind::SysCommand;
  minimize.command = SysCommandKind::Minimize;
  // DefaultProcessing carries out the minimise and posts its effects rather than sending them,
  // which is why they show up on Drain.
  w->DefaultProcessing(minimize);
  EXPECT_TRUE(w->IsMinimized());
  auto ms = Drain(*w);
  // Minimising posts the deactivation before the Size; restoring below posts them the other way
  // round, Size first, then the activation.
  ASSERT_EQ(ms.size(), 2u);
  EXPECT_EQ(ms[0].kind, MessageKind::Activate);
  EXPECT_FALSE(ms[0].activated);
  EXPECT_TRUE(ms[0].minimized);
  EXPECT_EQ(ms[1].kind, MessageKind::Size);
  EXPECT_FALSE(ms[1].restored);
  // Minimising again says nothing new.
  w->Minimize();
  EXPECT_TRUE(Drain(*w).empty());
  Message restore = minimize;
  restore.command = SysCommandKind::Restore;
  w->DefaultProcessing(restore);
  EXPECT_FALSE(w->IsMinimized());
  ms = Drain(*w);
  ASSERT_EQ(ms.size(), 2u);
  EXPECT_EQ(ms[0].kind, MessageKind::Size);
  EXPECT_TRUE(ms[0].restored);
  // The restored Size carries the client width, which is 800 for default WindowParams.
  EXPECT_EQ(ms[0].width, 800);
  EXPECT_EQ(ms[1].kind, MessageKind::Activate);
  EXPECT_TRUE(ms[1].activated);
}

TEST_F(WindowTest, FocusAfterAPostedDeactivationActivatesAgain) {
  auto w = Make();
  Drain(*w);
  w->Focus();
  EXPECT_TRUE(Drain(*w).empty());  // already focused
  // Once this deactivation has passed through the queue, the window no longer counts as focused,
  // so the next Focus posts an activation.
  w->Post(ActivateMessage(false));
  Drain(*w);
  w->Focus();
  auto ms = Drain(*w);
  ASSERT_EQ(ms.size(), 1u);
  EXPECT_TRUE(ms[0].activated);
}

// ---- key state -------------------------------------------------------------------------------

TEST_F(WindowTest, KeyStateFollowsMessagesAsTheyArrive) {
  auto w = Make();
  EXPECT_FALSE(w->IsKeyDown('A'));
  w->Post(KeyMessage(MessageKind::KeyDown, 'A', 'a'));
  // Key state changes when a message is posted, before anyone peeks it.
  EXPECT_TRUE(w->IsKeyDown('A'));  // before it is even peeked
  w->Post(KeyMessage(MessageKind::SysKeyDown, 18));
  EXPECT_TRUE(w->IsKeyDown(18));
  w->Post(KeyMessage(MessageKind::KeyUp, 'A', 'a'));
  w->Post(KeyMessage(MessageKind::SysKeyUp, 18));
  EXPECT_FALSE(w->IsKeyDown('A'));
  EXPECT_FALSE(w->IsKeyDown(18));
  // Mouse buttons share the key state: button 1 is down between ButtonDown and ButtonUp, and a
  // double click counts as a press of button 2.
  w->Post(MouseMessage(MessageKind::ButtonDown, 3, 4, 1));
  EXPECT_TRUE(w->IsKeyDown(1));
  w->Post(MouseMessage(MessageKind::ButtonUp, 3, 4, 1));
  EXPECT_FALSE(w->IsKeyDown(1));
  w->Post(MouseMessage(MessageKind::ButtonDoubleClick, 3, 4, 2));
  EXPECT_TRUE(w->IsKeyDown(2));
  // 0, 256 and -1 lie outside the key range and read as up instead of failing.
  EXPECT_FALSE(w->IsKeyDown(0));
  EXPECT_FALSE(w->IsKeyDown(256));
  EXPECT_FALSE(w->IsKeyDown(-1));
}

TEST_F(WindowTest, PostedLockKeysFlipTheirToggles) {
  auto w = Make();
  // The starting toggles come from the system or an earlier test, so the checks compare against
  // them rather than against fixed values.
  const bool caps = w->IsKeyToggled(20), num = w->IsKeyToggled(144), scroll = w->IsKeyToggled(145);
  // Each fresh key-down of a lock key flips its toggle once; the repeat and the key-up leave it
  // alone, so Caps Lock ends up flipped exactly once.
  w->Post(KeyMessage(MessageKind::KeyDown, 20));
  w->Post(KeyMessage(MessageKind::KeyDown, 20, 0, /*wasDown=*/true));  // auto-repeat: no flip
  w->Post(KeyMessage(MessageKind::KeyUp, 20));
  w->Post(KeyMessage(MessageKind::KeyDown, 144));
  w->Post(KeyMessage(MessageKind::KeyDown, 145));
  EXPECT_NE(w->IsKeyToggled(20), caps);
  EXPECT_NE(w->IsKeyToggled(144), num);
  EXPECT_NE(w->IsKeyToggled(145), scroll);
  // A second fresh press flips Caps Lock back to its starting value.
  w->Post(KeyMessage(MessageKind::KeyDown, 20));
  EXPECT_EQ(w->IsKeyToggled(20), caps);
  // A key that is not a lock key is never reported as toggled here.
  EXPECT_FALSE(w->IsKeyToggled('A'));
}

TEST_F(WindowTest, SdlKeysUpdateBothSidesOfShift) {
  auto w = Make();
  Drain(*w);
  // The modifier mask sent with each event is the state after that event: both shifts held after
  // the second event, only the right one after the left is released.
  PushSdlKey(SDL_KEYDOWN, SDLK_LSHIFT, SDL_SCANCODE_LSHIFT, KMOD_LSHIFT);
  PushSdlKey(SDL_KEYDOWN, SDLK_RSHIFT, SDL_SCANCODE_RSHIFT, KMOD_LSHIFT | KMOD_RSHIFT);
  PushSdlKey(SDL_KEYUP, SDLK_LSHIFT, SDL_SCANCODE_LSHIFT, KMOD_RSHIFT);
  auto ms = Drain(*w);
  ASSERT_EQ(ms.size(), 3u);
  // Both sides map to the shared Shift code 16, as in the key table.
  for (const Message& m : ms) EXPECT_EQ(m.key, 16);
  EXPECT_EQ(ms[2].kind, MessageKind::KeyUp);
  // The shared code stays down while either side is held; the side codes are tracked separately,
  // 160 up and 161 down here.
  EXPECT_TRUE(w->IsKeyDown(16));  // the right one is still held
  EXPECT_FALSE(w->IsKeyDown(160));
  EXPECT_TRUE(w->IsKeyDown(161));
  PushSdlKey(SDL_KEYUP, SDLK_RSHIFT, SDL_SCANCODE_RSHIFT, 0);
  Drain(*w);
  // With the last side released, the shared code reads up as well.
  EXPECT_FALSE(w->IsKeyDown(16));
}

TEST_F(WindowTest, SdlLockStateComesFromTheModifiers) {
  auto w = Make();
  // Lock toggles are read from the event's modifier mask, not counted from presses: Caps and Num
  // come on together although only Caps Lock was pressed.
  PushSdlKey(SDL_KEYDOWN, SDLK_CAPSLOCK, SDL_SCANCODE_CAPSLOCK, KMOD_CAPS | KMOD_NUM);
  auto ms = Drain(*w);
  ASSERT_FALSE(ms.empty());
  // The key's own message is the last one drained.
  EXPECT_EQ(ms.back().key, 20);
  EXPECT_TRUE(w->IsKeyToggled(20));
  EXPECT_TRUE(w->IsKeyToggled(144));
  EXPECT_FALSE(w->IsKeyToggled(145));
  // The key-up's mask holds only Scroll, so all three toggles follow it even on a key-up.
  PushSdlKey(SDL_KEYUP, SDLK_CAPSLOCK, SDL_SCANCODE_CAPSLOCK, KMOD_SCROLL);
  Drain(*w);
  EXPECT_FALSE(w->IsKeyToggled(20));
  EXPECT_FALSE(w->IsKeyToggled(144));
  EXPECT_TRUE(w->IsKeyToggled(145));
}

TEST_F(WindowTest, KeyCharacterComesFromTheTextThatFollowsTheKey) {
  auto w = Make();
  Drain(*w);
  // The layout says this key gives é: the text wins over the US table.
  PushSdlKey(SDL_KEYDOWN, SDLK_2, SDL_SCANCODE_2, 0);
  // The text follows its key in the same batch, so the key-down can wait for it and take its
  // character.
  PushSdlText("\xC3\xA9");
  // The repeat gets its own text event, and wasDown comes from SDL's repeat flag.
  PushSdlKey(SDL_KEYDOWN, SDLK_2, SDL_SCANCODE_2, 0, /*repeat=*/true);
  PushSdlText("\xC3\xA9");
  // The key-up has no text of its own and takes the character its press was given.
  PushSdlKey(SDL_KEYUP, SDLK_2, SDL_SCANCODE_2, 0);
  // Text outside CP1252 gives no character.
  PushSdlKey(SDL_KEYDOWN, SDLK_q, SDL_SCANCODE_Q, 0);
  PushSdlText("\xE2\x84\xA6");  // Ω
  auto ms = Drain(*w);
  // Four messages: a text event claimed by a key becomes no message of its own.
  ASSERT_EQ(ms.size(), 4u);
  EXPECT_EQ(ms[0].kind, MessageKind::KeyDown);
  EXPECT_EQ(ms[0].key, '2');
  // 0xE9 is the text's CP1252 byte, not what the US table gives for the 2 key.
  EXPECT_EQ(ms[0].character, 0xE9);
  EXPECT_EQ(ms[0].scanCode, SDL_SCANCODE_2);
  EXPECT_FALSE(ms[0].wasDown);
  EXPECT_TRUE(ms[1].wasDown);
  EXPECT_EQ(ms[1].character, 0xE9);
  EXPECT_EQ(ms[2].kind, MessageKind::KeyUp);
  EXPECT_EQ(ms[2].character, 0xE9);  // the key-up carries the same character
  EXPECT_EQ(ms[3].key, 'Q');
  // The Q key keeps its key code but gets character 0, because its text has no CP1252 byte; the US
  // table's q is not used in its place.
  EXPECT_EQ(ms[3].character, 0);
}

// One press types one letter, however its text arrives: with the key, after
// the key's release in the same batch, or from an input method in a later
// batch (the key itself then types nothing). Control characters come with
// their keys, since no text brings them; with text events off, the US table
// gives every character.
TEST_F(WindowTest, EachPressTypesOneLetterWhenItsTextComesLateOrNever) {
  auto w = Make();
  Drain(*w);
  // Each step pushes one SDL event. kBatch instead drains what is queued so far, splitting the
  // input into two batches the way a later round of PeekMessage calls would see it.
  enum Step { kDown, kUp, kText, kBatch };
  const struct {
    const char* what;
    std::vector<Step> steps;
    SDL_Keycode sym;
    SDL_Scancode scan;
    Uint16 mod;
    bool textEvents;
    std::vector<int> typed;  // the characters of the key-down messages
    // The character that the pressed key's own key-up carries.
    int upCharacter;
  } cases[] = {
      {"text with the key", {kDown, kText, kUp}, SDLK_a, SDL_SCANCODE_A, 0, true, {0xE5}, 0xE5},
      {"text after the release", {kDown, kUp, kText}, SDLK_a, SDL_SCANCODE_A, 0, true, {0xE5}, 0xE5},
      {"text in a later batch", {kDown, kBatch, kText, kUp}, SDLK_a, SDL_SCANCODE_A, 0, true, {0, 0xE5}, 0},
      {"released before the later text", {kDown, kUp, kBatch, kText}, SDLK_a, SDL_SCANCODE_A, 0, true,
       {0, 0xE5}, 0},
      {"composing with no text yet", {kDown, kUp}, SDLK_a, SDL_SCANCODE_A, 0, true, {0}, 0},
      {"Ctrl+C", {kDown, kUp}, SDLK_c, SDL_SCANCODE_C, KMOD_LCTRL, true, {3}, 3},
      {"Backspace", {kDown, kUp}, SDLK_BACKSPACE, SDL_SCANCODE_BACKSPACE, 0, true, {8}, 8},
      {"text events off", {kDown, kUp}, SDLK_a, SDL_SCANCODE_A, KMOD_LSHIFT, false, {'A'}, 'A'},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Text input is turned off only for the last case; the call after the drain turns it back on
    // for the next case and for later tests.
    if (!c.textEvents) SDL_StopTextInput();
    std::vector<Message> ms;
    for (Step step : c.steps) {
      if (step == kDown) PushSdlKey(SDL_KEYDOWN, c.sym, c.scan, c.mod);
      if (step == kUp) PushSdlKey(SDL_KEYUP, c.sym, c.scan, c.mod);
      if (step == kText) PushSdlText("\xC3\xA5");  // å
      if (step == kBatch) {
        // What the window gives before the text has arrived.
        const auto batch = Drain(*w);
        ms.insert(ms.end(), batch.begin(), batch.end());
      }
    }
    const auto batch = Drain(*w);
    ms.insert(ms.end(), batch.begin(), batch.end());
    SDL_StartTextInput();
    std::vector<int> typed;
    int upCharacter = -1;
    for (const Message& m : ms) {
      if (m.kind == MessageKind::KeyDown) typed.push_back(m.character);
      // The packet key's key-up is left out, so upCharacter belongs to the pressed key's release;
      // it stays -1 if no such release arrives.
      if (m.kind == MessageKind::KeyUp && m.key != kPacketKey) upCharacter = m.character;
    }
    // In the later-batch cases typed has two entries: the key-down with 0 from the first batch,
    // then a key-down carrying the text from the second. Ctrl+C and Backspace get 3 and 8 with no
    // text, and with text events off Shift+A gets 'A' from the US table.
    EXPECT_EQ(typed, c.typed);
    EXPECT_EQ(upCharacter, c.upCharacter);
  }
}

// A text tool (or an unusual layout) puts a symbol on a spare key that has no
// virtual-key code, or on one SDL knows no scan code for and sends only the
// text of: the text still arrives, in the code page, as the packet key
// pressed and released; text outside the code page gives nothing.
TEST_F(WindowTest, AKeyWithNoCodeStillTypesItsTextInTheCodePage) {
  auto w = Make();
  Drain(*w);
  const struct {
    SDL_Keycode sym;
    const char* utf8;
    int character;
  } typed[] = {{0xEB, "\xC3\xAB", 0xEB}, {0xC5, "\xC3\x85", 0xC5}, {0xDF, "\xC3\x9F", 0xDF},
               {0x20AC, "\xE2\x82\xAC", 0x80}, {0x3A9, "\xCE\xA9", 0}};
  // Each entry is tried once with an SDL key press around its text and once as text alone.
  for (const bool withKey : {true, false}) {
    for (const auto& t : typed) {
      const std::string what = std::string(t.utf8) + (withKey ? " with its key" : " alone");
      // With SDL_SCANCODE_UNKNOWN the key contributes no message of its own; only its text is
      // typed, as the packet key.
      if (withKey) PushSdlKey(SDL_KEYDOWN, t.sym, SDL_SCANCODE_UNKNOWN, 0);
      PushSdlText(t.utf8);
      if (withKey) PushSdlKey(SDL_KEYUP, t.sym, SDL_SCANCODE_UNKNOWN, 0);
      const auto ms = Drain(*w);
      // Text with no CP1252 byte produces nothing, not even messages for the key pressed around
      // it.
      if (t.character == 0) {
        EXPECT_TRUE(ms.empty()) << what;
        continue;
      }
      // Exactly one press and one release, whether or not SDL key events surround the text.
      ASSERT_EQ(Kinds(ms), (std::vector<MessageKind>{MessageKind::KeyDown, MessageKind::KeyUp})) << what;
      for (const Message& m : ms) {
        EXPECT_EQ(m.key, kPacketKey) << what;
        EXPECT_EQ(m.character, t.character) << what;
      }
      // The packet key is released in the same batch, so it is never left down in the key state.
      EXPECT_FALSE(w->IsKeyDown(kPacketKey));
    }
  }
  // An input method hands over several characters at once: each is typed.
  PushSdlText("z\xC3\xAB\xCE\xA9\xE2\x82\xAC");  // zëΩ€
  std::vector<int> characters;
  for (const Message& m : Drain(*w))
    if (m.kind == MessageKind::KeyDown) characters.push_back(m.character);
  // Three key-downs: the character with no CP1252 byte is skipped, and the rest keep their order.
  EXPECT_EQ(characters, (std::vector<int>{'z', 0xEB, 0x80}));
}

// Letters on spare key codes: each letter SDL sends as text is typed once,
// in order, as the packet key, whether SDL named the key after a Windows key
// or AltGr, sent no key at all, or sent its text right after a modifier's
// press; no command key goes down for it. A letter with a key of its own
// keeps it.
TEST_F(WindowTest, TextOnSpareKeysIsTypedOnceInOrderAndNeverByACommandKey) {
  auto w = Make();
  Drain(*w);
  // Pushes a scripted SDL event sequence whose letters are kSpareKeyLetters; only the key-downs
  // and system key-downs are compared.
  platformtest::PushSpareKeyTyping();
  std::vector<std::pair<int, int>> downs;  // key and character of each key-down
  for (const Message& m : Drain(*w))
    if (m.kind == MessageKind::KeyDown || m.kind == MessageKind::SysKeyDown) downs.emplace_back(m.key, m.character);
  const std::string& letters = platformtest::kSpareKeyLetters;
  const auto letter = [&](std::size_t i) {
    // The letter byte is read as unsigned, so bytes above 127 compare as 128 to 255 rather than as
    // negative numbers.
    return std::pair<int, int>(kPacketKey, static_cast<unsigned char>(letters[i]));
  };
  const std::pair<int, int> shift{16, 0}, altGr{18, 0};
  // The modifiers keep their own key-downs with character 0, placed between the letters; the last
  // entry is a letter with a key of its own, which stays 'A'.
  EXPECT_EQ(downs, (std::vector<std::pair<int, int>>{shift, letter(0), shift, letter(1), letter(2), letter(3), altGr,
                                                     letter(4), letter(5), {'A', 'a'}}));
}

// ---- the key tables -------------------------------------------------------------------------

TEST(KeyMapTest, SdlKeysMapToVirtualKeys) {
  struct Case {
    SDL_Keycode key;
    SDL_Scancode scan;
    bool numLock;
    int vk;
  };
  const Case cases[] = {
      {SDLK_a, SDL_SCANCODE_A, false, 'A'},
      {SDLK_z, SDL_SCANCODE_Z, false, 'Z'},
      {SDLK_0, SDL_SCANCODE_0, false, '0'},
      {SDLK_9, SDL_SCANCODE_9, false, '9'},
      {SDLK_F1, SDL_SCANCODE_F1, false, 0x70},
      {SDLK_F10, SDL_SCANCODE_F10, false, 0x79},
      {SDLK_F12, SDL_SCANCODE_F12, false, 0x7B},
      {SDLK_LEFT, SDL_SCANCODE_LEFT, false, 37},
      {SDLK_UP, SDL_SCANCODE_UP, false, 38},
      {SDLK_RIGHT, SDL_SCANCODE_RIGHT, false, 39},
      {SDLK_DOWN, SDL_SCANCODE_DOWN, false, 40},
      {SDLK_HOME, SDL_SCANCODE_HOME, false, 36},
      {SDLK_END, SDL_SCANCODE_END, false, 35},
      {SDLK_PAGEUP, SDL_SCANCODE_PAGEUP, false, 33},
      {SDLK_PAGEDOWN, SDL_SCANCODE_PAGEDOWN, false, 34},
      {SDLK_INSERT, SDL_SCANCODE_INSERT, false, 45},
      {SDLK_DELETE, SDL_SCANCODE_DELETE, false, 46},
      {SDLK_RETURN, SDL_SCANCODE_RETURN, false, 13},
      {SDLK_ESCAPE, SDL_SCANCODE_ESCAPE, false, 27},
      {SDLK_TAB, SDL_SCANCODE_TAB, false, 9},
      {SDLK_BACKSPACE, SDL_SCANCODE_BACKSPACE, false, 8},
      {SDLK_SPACE, SDL_SCANCODE_SPACE, false, 32},
      {SDLK_LSHIFT, SDL_SCANCODE_LSHIFT, false, 16},
      {SDLK_RSHIFT, SDL_SCANCODE_RSHIFT, false, 16},
      {SDLK_LCTRL, SDL_SCANCODE_LCTRL, false, 17},
      {SDLK_RCTRL, SDL_SCANCODE_RCTRL, false, 17},
      {SDLK_LALT, SDL_SCANCODE_LALT, false, 18},
      {SDLK_RALT, SDL_SCANCODE_RALT, false, 18},
      {SDLK_LGUI, SDL_SCANCODE_LGUI, false, 91},
      {SDLK_RGUI, SDL_SCANCODE_RGUI, false, 92},
      {SDLK_APPLICATION, SDL_SCANCODE_APPLICATION, false, 93},
      {SDLK_PAUSE, SDL_SCANCODE_PAUSE, false, 19},
      {SDLK_CAPSLOCK, SDL_SCANCODE_CAPSLOCK, false, 20},
      {SDLK_NUMLOCKCLEAR, SDL_SCANCODE_NUMLOCKCLEAR, false, 144},
      {SDLK_SCROLLLOCK, SDL_SCANCODE_SCROLLLOCK, false, 145},
      {SDLK_SEMICOLON, SDL_SCANCODE_SEMICOLON, false, 186},
      {SDLK_EQUALS, SDL_SCANCODE_EQUALS, false, 187},
      {SDLK_COMMA, SDL_SCANCODE_COMMA, false, 188},
      {SDLK_MINUS, SDL_SCANCODE_MINUS, false, 189},
      {SDLK_PERIOD, SDL_SCANCODE_PERIOD, false, 190},
      {SDLK_SLASH, SDL_SCANCODE_SLASH, false, 191},
      {SDLK_BACKQUOTE, SDL_SCANCODE_GRAVE, false, 192},
      {SDLK_LEFTBRACKET, SDL_SCANCODE_LEFTBRACKET, false, 219},
      {SDLK_BACKSLASH, SDL_SCANCODE_BACKSLASH, false, 220},
      {SDLK_RIGHTBRACKET, SDL_SCANCODE_RIGHTBRACKET, false, 221},
      {SDLK_QUOTE, SDL_SCANCODE_APOSTROPHE, false, 222},
      // The keypad with Num Lock on...
      {SDLK_KP_0, SDL_SCANCODE_KP_0, true, 96},
      {SDLK_KP_5, SDL_SCANCODE_KP_5, true, 101},
      {SDLK_KP_9, SDL_SCANCODE_KP_9, true, 105},
      {SDLK_KP_PERIOD, SDL_SCANCODE_KP_PERIOD, true, 110},
      // ... and off.
      {SDLK_KP_0, SDL_SCANCODE_KP_0, false, 45},
      {SDLK_KP_1, SDL_SCANCODE_KP_1, false, 35},
      {SDLK_KP_2, SDL_SCANCODE_KP_2, false, 40},
      {SDLK_KP_3, SDL_SCANCODE_KP_3, false, 34},
      {SDLK_KP_4, SDL_SCANCODE_KP_4, false, 37},
      {SDLK_KP_5, SDL_SCANCODE_KP_5, false, 12},
      {SDLK_KP_6, SDL_SCANCODE_KP_6, false, 39},
      {SDLK_KP_7, SDL_SCANCODE_KP_7, false, 36},
      {SDLK_KP_8, SDL_SCANCODE_KP_8, false, 38},
      {SDLK_KP_9, SDL_SCANCODE_KP_9, false, 33},
      {SDLK_KP_PERIOD, SDL_SCANCODE_KP_PERIOD, false, 46},
      {SDLK_KP_MULTIPLY, SDL_SCANCODE_KP_MULTIPLY, false, 106},
      {SDLK_KP_PLUS, SDL_SCANCODE_KP_PLUS, false, 107},
      {SDLK_KP_MINUS, SDL_SCANCODE_KP_MINUS, false, 109},
      {SDLK_KP_DIVIDE, SDL_SCANCODE_KP_DIVIDE, true, 111},
      {SDLK_KP_ENTER, SDL_SCANCODE_KP_ENTER, true, 13},
      // Keycodes a layout changed: the key keeps its US position's code.
      {SDLK_AMPERSAND, SDL_SCANCODE_1, false, '1'},  // AZERTY's 1 key
      {0xE9, SDL_SCANCODE_2, false, '2'},            // é
      {0xE4, SDL_SCANCODE_APOSTROPHE, false, 222},   // German ä
      // ... but a letter on a key that types nothing is not that key.
      {0xF6, SDL_SCANCODE_LGUI, false, 0},
      {0xFC, SDL_SCANCODE_RGUI, false, 0},
      {0xE9, SDL_SCANCODE_MODE, false, 0},
      {0xE9, SDL_SCANCODE_LSHIFT, false, 0},
      {0xDF, SDL_SCANCODE_F4, false, 0},
      {0xC5, SDL_SCANCODE_KP_5, true, 101},
      // A layout's letters follow the letter, not the position.
      {SDLK_a, SDL_SCANCODE_Q, false, 'A'},
      {SDLK_UNKNOWN, SDL_SCANCODE_UNKNOWN, false, 0},
  };
  // Called without the optional fourth argument, so only the returned code is checked.
  for (const Case& c : cases) {
    EXPECT_EQ(VirtualKeyFromSdl(c.key, c.scan, c.numLock), c.vk)
        << "keycode " << c.key << " scancode " << c.scan << " num lock " << c.numLock;
  }
  // side starts at -1, so the test can see that the call overwrites it, with 0 for a key that has
  // no sides.
  int side = -1;
  // The fourth argument receives the side-specific code: 162 for left Ctrl and 165 for right Alt.
  VirtualKeyFromSdl(SDLK_LCTRL, SDL_SCANCODE_LCTRL, false, &side);
  EXPECT_EQ(side, 162);
  VirtualKeyFromSdl(SDLK_RALT, SDL_SCANCODE_RALT, false, &side);
  EXPECT_EQ(side, 165);
  VirtualKeyFromSdl(SDLK_a, SDL_SCANCODE_A, false, &side);
  EXPECT_EQ(side, 0);
}

TEST(KeyMapTest, SystemKeysAreF10AndKeysWithAlt) {
  // The last argument is the character the text gave. -1 means no text came, so the US table
  // supplies the character (as 'B' below shows), while 0 means the text had no CP1252 character.
  Message m = KeyMessageFromSdl(true, SDLK_F10, SDL_SCANCODE_F10, 0, false, -1);
  // F10 is a system key even without Alt.
  EXPECT_EQ(m.kind, MessageKind::SysKeyDown);
  EXPECT_EQ(m.key, 0x79);
  m = KeyMessageFromSdl(false, SDLK_F10, SDL_SCANCODE_F10, 0, false, -1);
  EXPECT_EQ(m.kind, MessageKind::SysKeyUp);
  m = KeyMessageFromSdl(true, SDLK_F9, SDL_SCANCODE_F9, 0, false, -1);
  EXPECT_EQ(m.kind, MessageKind::KeyDown);
  m = KeyMessageFromSdl(true, SDLK_F4, SDL_SCANCODE_F4, KMOD_LALT, false, -1);
  EXPECT_EQ(m.kind, MessageKind::SysKeyDown);
  EXPECT_EQ(m.key, 115);
  // Right Alt counts as Alt here too, and Return keeps code 13.
  m = KeyMessageFromSdl(true, SDLK_RETURN, SDL_SCANCODE_RETURN, KMOD_RALT, false, -1);
  EXPECT_EQ(m.kind, MessageKind::SysKeyDown);
  EXPECT_EQ(m.key, 13);
  // Key-ups with Alt held are system key-ups as well.
  m = KeyMessageFromSdl(false, SDLK_x, SDL_SCANCODE_X, KMOD_LALT, false, -1);
  EXPECT_EQ(m.kind, MessageKind::SysKeyUp);
  // The Alt key itself, both ways.
  m = KeyMessageFromSdl(true, SDLK_LALT, SDL_SCANCODE_LALT, KMOD_LALT, false, -1);
  EXPECT_EQ(m.kind, MessageKind::SysKeyDown);
  EXPECT_EQ(m.key, 18);
  // The Alt key's own release is a SysKeyUp, although the mask no longer holds Alt.
  m = KeyMessageFromSdl(false, SDLK_LALT, SDL_SCANCODE_LALT, 0, false, -1);
  EXPECT_EQ(m.kind, MessageKind::SysKeyUp);
  // Shift and Ctrl are ordinary keys; Ctrl+Alt is AltGr.
  m = KeyMessageFromSdl(true, SDLK_LSHIFT, SDL_SCANCODE_LSHIFT, KMOD_LSHIFT, false, -1);
  EXPECT_EQ(m.kind, MessageKind::KeyDown);
  EXPECT_EQ(m.key, 16);
  m = KeyMessageFromSdl(true, SDLK_RCTRL, SDL_SCANCODE_RCTRL, KMOD_RCTRL, false, -1);
  EXPECT_EQ(m.kind, MessageKind::KeyDown);
  EXPECT_EQ(m.key, 17);
  // With both Ctrl and Alt held, the key is an ordinary KeyDown and keeps the text's '@'; this is
  // how AltGr typing passes through.
  m = KeyMessageFromSdl(true, SDLK_q, SDL_SCANCODE_Q, KMOD_LCTRL | KMOD_LALT, false, '@');
  EXPECT_EQ(m.kind, MessageKind::KeyDown);
  EXPECT_EQ(m.character, '@');
}

TEST(KeyMapTest, KeyMessagesCarryScanCodeRepeatAndCharacter) {
  // Caps Lock in the mask gives 'B' from the table for a plain b key, and repeat true becomes
  // wasDown.
  Message m = KeyMessageFromSdl(true, SDLK_b, SDL_SCANCODE_B, KMOD_CAPS, true, -1);
  EXPECT_EQ(m.kind, MessageKind::KeyDown);
  EXPECT_EQ(m.key, 'B');
  EXPECT_EQ(m.scanCode, SDL_SCANCODE_B);
  EXPECT_TRUE(m.wasDown);
  EXPECT_EQ(m.character, 'B');
  // repeat is passed as true, but a key-up still gets wasDown false; with no Caps in the mask the
  // character is 'b'.
  m = KeyMessageFromSdl(false, SDLK_b, SDL_SCANCODE_B, 0, true, -1);
  EXPECT_FALSE(m.wasDown);  // a key-up is never a repeat
  EXPECT_EQ(m.character, 'b');
  // Ctrl+C gives the control character, as the system translation does.
  m = KeyMessageFromSdl(true, SDLK_c, SDL_SCANCODE_C, KMOD_LCTRL, false, -1);
  // C is the third letter, so Ctrl+C gives 3.
  EXPECT_EQ(m.character, 3);
  // The keypad gives digits only with Num Lock.
  m = KeyMessageFromSdl(true, SDLK_KP_7, SDL_SCANCODE_KP_7, KMOD_NUM, false, -1);
  // With KMOD_NUM, keypad 7 maps to 103 and types '7'. Without it the key maps to 36, the code
  // SDLK_HOME has in the table, and types nothing.
  EXPECT_EQ(m.key, 103);
  EXPECT_EQ(m.character, '7');
  m = KeyMessageFromSdl(true, SDLK_KP_7, SDL_SCANCODE_KP_7, 0, false, -1);
  EXPECT_EQ(m.key, 36);
  EXPECT_EQ(m.character, 0);
  // Text that came with the key wins; text with no CP1252 character gives 0.
  m = KeyMessageFromSdl(true, SDLK_e, SDL_SCANCODE_E, 0, false, 0x80);
  EXPECT_EQ(m.character, 0x80);
  m = KeyMessageFromSdl(true, SDLK_e, SDL_SCANCODE_E, 0, false, 0);
  EXPECT_EQ(m.character, 0);
}

TEST(KeyMapTest, TranslateKeyFollowsTheUsLayout) {
  // The arguments after the key are Shift, Caps Lock and Num Lock, in that order, as the cases
  // below show.
  EXPECT_EQ(TranslateKey('A', false, false, false), 'a');
  EXPECT_EQ(TranslateKey('A', true, false, false), 'A');
  EXPECT_EQ(TranslateKey('A', false, true, false), 'A');
  EXPECT_EQ(TranslateKey('A', true, true, false), 'a');  // Shift undoes Caps Lock
  EXPECT_EQ(TranslateKey('Z', false, false, false), 'z');
  EXPECT_EQ(TranslateKey('1', false, false, false), '1');
  EXPECT_EQ(TranslateKey('1', true, false, false), '!');
  EXPECT_EQ(TranslateKey('1', false, true, false), '1');  // Caps Lock leaves digits
  EXPECT_EQ(TranslateKey('0', true, false, false), ')');
  EXPECT_EQ(TranslateKey('2', true, false, false), '@');
  EXPECT_EQ(TranslateKey(32, false, false, false), ' ');
  EXPECT_EQ(TranslateKey(13, false, false, false), 13);
  EXPECT_EQ(TranslateKey(8, false, false, false), 8);
  EXPECT_EQ(TranslateKey(9, false, false, false), 9);
  EXPECT_EQ(TranslateKey(27, false, false, false), 27);
  EXPECT_EQ(TranslateKey(186, false, false, false), ';');
  EXPECT_EQ(TranslateKey(186, true, false, false), ':');
  EXPECT_EQ(TranslateKey(187, true, false, false), '+');
  EXPECT_EQ(TranslateKey(188, false, false, false), ',');
  EXPECT_EQ(TranslateKey(189, true, false, false), '_');
  EXPECT_EQ(TranslateKey(190, false, false, false), '.');
  EXPECT_EQ(TranslateKey(191, true, false, false), '?');
  EXPECT_EQ(TranslateKey(192, false, false, false), '`');
  EXPECT_EQ(TranslateKey(219, false, false, false), '[');
  EXPECT_EQ(TranslateKey(220, true, false, false), '|');
  EXPECT_EQ(TranslateKey(221, false, false, false), ']');
  EXPECT_EQ(TranslateKey(222, true, false, false), '"');
  EXPECT_EQ(TranslateKey(96, false, false, true), '0');
  EXPECT_EQ(TranslateKey(105, false, false, true), '9');
  // Keypad digits translate only with Num Lock. The operator keys, tested with Num Lock off, still
  // give their characters.
  EXPECT_EQ(TranslateKey(105, false, false, false), 0);
  EXPECT_EQ(TranslateKey(110, false, false, true), '.');
  EXPECT_EQ(TranslateKey(106, false, false, false), '*');
  EXPECT_EQ(TranslateKey(107, false, false, false), '+');
  EXPECT_EQ(TranslateKey(109, false, false, false), '-');
  EXPECT_EQ(TranslateKey(111, false, false, false), '/');
  // Modifiers, lock keys, arrows, Insert, Delete, the GUI key, F1 and F10 type nothing, even with
  // Num Lock on.
  for (int vk : {16, 17, 18, 20, 37, 38, 45, 46, 91, 112, 121, 144})
    EXPECT_EQ(TranslateKey(vk, false, false, true), 0) << vk;
}

// ---- text --------------------------------------------------------------------------------------

TEST(TextTest, Utf8ToCp1252KeepsWhatCp1252Has) {
  // Characters that CP1252 lacks, and malformed sequences, are dropped while the bytes around them
  // are kept.
  EXPECT_EQ(Utf8ToCp1252("abc"), "abc");
  EXPECT_EQ(Utf8ToCp1252("\xC3\xA9"), "\xE9");      // é
  EXPECT_EQ(Utf8ToCp1252("\xE2\x82\xAC"), "\x80");  // €
  EXPECT_EQ(Utf8ToCp1252("\xC5\x93"), "\x9C");      // œ
  EXPECT_EQ(Utf8ToCp1252("a\xCE\xA9"
                         "b"),
            "ab");  // Ω dropped
  EXPECT_EQ(Utf8ToCp1252("a\xF0\x9F\x98\x80"
                         "b"),
            "ab");  // emoji dropped
  EXPECT_EQ(Utf8ToCp1252("a\xC3"
                         "b"),
            "ab");  // cut sequence dropped
  // A lone lead byte at the end of the input gives an empty string rather than a partial byte.
  EXPECT_EQ(Utf8ToCp1252("\xC3"), "");
  // The overlong two-byte sequence is rejected as a whole, and the byte after it is kept.
  EXPECT_EQ(Utf8ToCp1252("\xC0\xA9x"), "x");  // overlong form dropped
  // FirstCp1252Character returns the CP1252 byte of the first character as an int from 0 to 255,
  // here 0x80.
  EXPECT_EQ(FirstCp1252Character("\xE2\x82\xAC"
                                 "x"),
            0x80);
  EXPECT_EQ(FirstCp1252Character("\xCE\xA9"), 0);
  EXPECT_EQ(FirstCp1252Character(""), 0);
  // Empty and null input both give 0.
  EXPECT_EQ(FirstCp1252Character(nullptr), 0);
}

TEST(TextTest, Cp1252RoundTripsThroughUtf8) {
  std::string all;
  // Every byte from 1 to 255 goes through UTF-8 and back; getting all of them back means each has
  // a UTF-8 form that converts back to that byte.
  for (int c = 1; c < 256; ++c) all.push_back(static_cast<char>(c));
  const std::string utf8 = Cp1252ToUtf8(all);
  EXPECT_EQ(Cp1252ToUtf8("\x80"), "\xE2\x82\xAC");
  EXPECT_EQ(Cp1252ToUtf8("\xE9"), "\xC3\xA9");
  EXPECT_EQ(Utf8ToCp1252(utf8), all);
}

// ---- mouse ---------------------------------------------------------------------------------

TEST_F(WindowTest, DoubleClickGivesDownUpDoubleClick) {
  auto w = Make();
  Drain(*w);
  // SDL's clicks field, not timing, decides the double click: the second press, with clicks 2,
  // becomes ButtonDoubleClick.
  PushButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 1, 10, 20);
  PushButton(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 1, 10, 20);
  PushButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 2, 11, 21);
  // The release after a double click is an ordinary ButtonUp.
  PushButton(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 2, 11, 21);
  PushButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT, 1, 1, 2);
  PushButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_MIDDLE, 1, 1, 2);
  PushButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_X1, 1, 1, 2);  // no such button on the system
  // The button keys are 1 for left, 2 for right and 4 for middle; the X1 press gives no message,
  // so seven presses and releases give six messages.
  auto ms = Drain(*w);
  EXPECT_EQ(Kinds(ms),
            (std::vector<MessageKind>{MessageKind::ButtonDown, MessageKind::ButtonUp,
                                      MessageKind::ButtonDoubleClick, MessageKind::ButtonUp,
                                      MessageKind::ButtonDown, MessageKind::ButtonDown}));
  ASSERT_EQ(ms.size(), 6u);
  EXPECT_EQ(ms[0].key, 1);
  EXPECT_EQ(ms[0].x, 10);
  EXPECT_EQ(ms[0].y, 20);
  EXPECT_EQ(ms[2].key, 1);
  EXPECT_EQ(ms[2].x, 11);
  EXPECT_EQ(ms[4].key, 2);
  EXPECT_EQ(ms[5].key, 4);
}

TEST_F(WindowTest, WheelCarriesStepsOf120AndScreenCoordinates) {
  WindowParams p;
  // Rect is left, top, right, bottom: this is an 800x600 window at 30,40.
  p.windowedRect = {30, 40, 830, 640};
  auto w = Make(p);
  Drain(*w);
  const Rect r = w->WindowRect();
  EXPECT_EQ(r.left, 30);
  EXPECT_EQ(r.top, 40);
  SDL_Event e{};
  e.type = SDL_MOUSEWHEEL;
  // Two steps in the normal direction become 2 × 120 = 240.
  e.wheel.y = 2;
  e.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
  e.wheel.mouseX = 100;
  e.wheel.mouseY = 50;
  ASSERT_EQ(SDL_PushEvent(&e), 1);
  e.wheel.y = 1;
  // FLIPPED negates the steps: 1 becomes -120.
  e.wheel.direction = SDL_MOUSEWHEEL_FLIPPED;
  ASSERT_EQ(SDL_PushEvent(&e), 1);
  e.wheel.y = 0;  // sideways only: nothing
  e.wheel.x = 1;
  ASSERT_EQ(SDL_PushEvent(&e), 1);
  auto ms = Drain(*w);
  ASSERT_EQ(ms.size(), 2u);
  EXPECT_EQ(ms[0].kind, MessageKind::MouseWheel);
  EXPECT_EQ(ms[0].wheelDelta, 240);
  // Wheel positions are in screen coordinates: client point 100,50 plus window origin 30,40 gives
  // 130,90.
  EXPECT_EQ(ms[0].x, 130);
  EXPECT_EQ(ms[0].y, 90);
  EXPECT_EQ(ms[1].wheelDelta, -120);
  int x = ms[0].x, y = ms[0].y;
  // ScreenToClient and ClientToScreen undo each other on these numbers.
  w->ScreenToClient(x, y);
  EXPECT_EQ(x, 100);
  EXPECT_EQ(y, 50);
  w->ClientToScreen(x, y);
  EXPECT_EQ(x, 130);
  EXPECT_EQ(y, 90);
}

TEST_F(WindowTest, MotionTracksTheCursorAndWhetherItIsOverThePicture) {
  auto w = Make();
  Drain(*w);
  PushMotion(15, 25);
  auto ms = Drain(*w);
  ASSERT_EQ(ms.size(), 1u);
  EXPECT_EQ(ms[0].kind, MessageKind::MouseMove);
  EXPECT_EQ(ms[0].x, 15);
  EXPECT_EQ(ms[0].y, 25);
  int x, y;
  w->CursorPos(x, y);
  EXPECT_EQ(x, 15);
  EXPECT_EQ(y, 25);
  EXPECT_TRUE(w->IsCursorOverClient());
  // Posted motion updates the cursor state too. 900 is past the 800-pixel client width, so the
  // cursor is off the client; 799,599 is the last pixel inside.
  w->Post(MouseMessage(MessageKind::MouseMove, 900, 10));
  EXPECT_FALSE(w->IsCursorOverClient());
  w->Post(MouseMessage(MessageKind::MouseMove, 799, 599));
  EXPECT_TRUE(w->IsCursorOverClient());
  // LEAVE marks the cursor as outside, although the last known position is inside.
  PushWindowEvent(SDL_WINDOWEVENT_LEAVE);
  Drain(*w);
  EXPECT_FALSE(w->IsCursorOverClient());
  // SetCursorPos moves the tracked position and puts the cursor back over the client.
  w->SetCursorPos(40, 50);
  w->CursorPos(x, y);
  EXPECT_EQ(x, 40);
  EXPECT_EQ(y, 50);
  EXPECT_TRUE(w->IsCursorOverClient());
}

TEST_F(WindowTest, CaptureIsKeptHeadless) {
  auto w = Make();
  // Headless, capture is only a flag that CaptureMouse sets and ReleaseMouse clears.
  EXPECT_FALSE(w->IsMouseCaptured());
  w->CaptureMouse();
  EXPECT_TRUE(w->IsMouseCaptured());
  w->ReleaseMouse();
  EXPECT_FALSE(w->IsMouseCaptured());
}

// ---- window events ---------------------------------------------------------------------------

TEST_F(WindowTest, WindowEventsBecomeMessages) {
  auto w = Make();
  Drain(*w);
  PushWindowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
  // The second focus loss produces no message, so ten events give nine messages.
  PushWindowEvent(SDL_WINDOWEVENT_FOCUS_LOST);  // nothing new
  PushWindowEvent(SDL_WINDOWEVENT_EXPOSED);
  PushWindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED);
  // MINIMIZED gives a deactivation marked minimized, then a Size that is not restored. RESTORED
  // gives a restored Size, then an activation.
  PushWindowEvent(SDL_WINDOWEVENT_MINIMIZED);
  PushWindowEvent(SDL_WINDOWEVENT_RESTORED);
  // The window's CLOSE event and SDL_QUIT both become a Close system command, not a Quit message.
  PushWindowEvent(SDL_WINDOWEVENT_CLOSE);
  SDL_Event quit{};
  quit.type = SDL_QUIT;
  ASSERT_EQ(SDL_PushEvent(&quit), 1);
  auto ms = Drain(*w);
  EXPECT_EQ(Kinds(ms),
            (std::vector<MessageKind>{MessageKind::Activate, MessageKind::Paint,
                                      MessageKind::Activate, MessageKind::Activate,
                                      MessageKind::Size, MessageKind::Size, MessageKind::Activate,
                                      MessageKind::SysCommand, MessageKind::SysCommand}));
  ASSERT_EQ(ms.size(), 9u);
  EXPECT_FALSE(ms[0].activated);
  EXPECT_TRUE(ms[2].activated);
  EXPECT_FALSE(ms[3].activated);
  EXPECT_TRUE(ms[3].minimized);
  EXPECT_FALSE(ms[4].restored);
  EXPECT_TRUE(ms[5].restored);
  EXPECT_TRUE(ms[6].activated);
  EXPECT_FALSE(ms[6].minimized);
  EXPECT_EQ(ms[7].command, SysCommandKind::Close);
  EXPECT_EQ(ms[8].command, SysCommandKind::Close);
}

TEST_F(WindowTest, AHiddenWindowIsReportedMinimisedUntilShownAgain) {
  auto w = Make();
  Drain(*w);
  PushWindowEvent(SDL_WINDOWEVENT_SHOWN);  // shown while shown: nothing
  EXPECT_TRUE(Drain(*w).empty());
  // HIDDEN is handled like a minimise: a deactivation, then a Size, with IsMinimized true until
  // SHOWN undoes it in the restore order.
  PushWindowEvent(SDL_WINDOWEVENT_HIDDEN);
  auto ms = Drain(*w);
  ASSERT_EQ(Kinds(ms), (std::vector<MessageKind>{MessageKind::Activate, MessageKind::Size}));
  EXPECT_FALSE(ms[0].activated);
  EXPECT_TRUE(ms[0].minimized);
  EXPECT_TRUE(w->IsMinimized());
  PushWindowEvent(SDL_WINDOWEVENT_SHOWN);
  ms = Drain(*w);
  ASSERT_EQ(Kinds(ms), (std::vector<MessageKind>{MessageKind::Size, MessageKind::Activate}));
  EXPECT_TRUE(ms[1].activated);
  EXPECT_FALSE(ms[1].minimized);
  EXPECT_FALSE(w->IsMinimized());
}

TEST_F(WindowTest, SigtermBecomesACloseCommand) {
  auto w = Make();
  Drain(*w);
  // std::raise delivers SIGTERM to this process before it returns. The next Drain turns the
  // request into one Close command, and the second Drain stays empty, because the request is used
  // once.
  std::raise(SIGTERM);
  auto ms = Drain(*w);
  ASSERT_EQ(ms.size(), 1u);
  EXPECT_EQ(ms[0].kind, MessageKind::SysCommand);
  EXPECT_EQ(ms[0].command, SysCommandKind::Close);
  EXPECT_TRUE(Drain(*w).empty());
}

// A request to end goes to the newest window that can still take a close
// command: one its program destroyed does not swallow it. With no such
// window, the request waits for one.
TEST_F(WindowTest, ARequestToEndGoesToAWindowThatCanTakeIt) {
  // Neither window does default processing, so the Close command stays visible on Drain instead of
  // destroying the window.
  auto older = Make({}, false);
  auto newer = Make({}, false);
  Drain(*older);
  Drain(*newer);
  // The newer window is destroyed before the signal, so the request must pass it by.
  newer->Destroy();
  std::raise(SIGTERM);
  Drain(*newer);
  auto ms = Drain(*older);
  ASSERT_EQ(ms.size(), 1u);
  EXPECT_EQ(ms[0].kind, MessageKind::SysCommand);
  EXPECT_EQ(ms[0].command, SysCommandKind::Close);
  older->Destroy();
  // With both windows destroyed no window takes the request, and it stays pending, as
  // TerminationRequested reports.
  std::raise(SIGTERM);
  Drain(*older);
  EXPECT_TRUE(TerminationRequested());
}

TEST_F(WindowTest, EventsAfterDestroyAreDropped) {
  auto w = Make();
  Drain(*w);
  // Once destroyed, the window discards the SDL events still pending instead of turning them into
  // messages.
  w->Destroy();
  PushMotion(1, 1);
  PushSdlKey(SDL_KEYDOWN, SDLK_a, SDL_SCANCODE_A, 0);
  EXPECT_TRUE(Drain(*w).empty());
}

// ---- modes and geometry ------------------------------------------------------------------------

TEST(FullScreenMappingTest, PictureIsFittedWithBars) {
  // Height limits the scale: 1080 / 600 = 1.8, so the picture is 800 × 1.8 = 1440 wide, leaving
  // (1920 - 1440) / 2 = 240 on each side.
  PictureArea v = FitPicture(800, 600, 1920, 1080);  // bars left and right
  EXPECT_EQ(v.x, 240);
  EXPECT_EQ(v.y, 0);
  EXPECT_EQ(v.w, 1440);
  EXPECT_EQ(v.h, 1080);
  // Here width limits: 1280 / 800 = 1.6 gives 960 high, and (1024 - 960) / 2 = 32 above and below.
  v = FitPicture(800, 600, 1280, 1024);  // bars above and below
  EXPECT_EQ(v.x, 0);
  EXPECT_EQ(v.y, 32);
  EXPECT_EQ(v.w, 1280);
  EXPECT_EQ(v.h, 960);
  // Same size: no bars, and scale 1.
  v = FitPicture(1024, 768, 1024, 768);
  EXPECT_EQ(v.x, 0);
  EXPECT_EQ(v.y, 0);
  EXPECT_EQ(v.w, 1024);
  EXPECT_EQ(v.h, 768);
}

TEST(FullScreenMappingTest, OutputAndPicturePixelsMapBothWays) {
  const PictureArea v = FitPicture(800, 600, 1920, 1080);
  int px, py;
  // The picture's top-left pixel is output pixel 240,0.
  OutputToPicture(v, 800, 600, 240, 0, px, py);
  EXPECT_EQ(px, 0);
  EXPECT_EQ(py, 0);
  // (1679 - 240) × 800 / 1440 ≈ 799.4 and 1079 × 600 / 1080 ≈ 599.4, expected as 799 and 599: the
  // last output pixel lands on the last picture pixel.
  OutputToPicture(v, 800, 600, 1679, 1079, px, py);
  EXPECT_EQ(px, 799);
  EXPECT_EQ(py, 599);
  // The centre: (960 - 240) × 800 / 1440 = 400 and 540 × 600 / 1080 = 300.
  OutputToPicture(v, 800, 600, 960, 540, px, py);
  EXPECT_EQ(px, 400);
  EXPECT_EQ(py, 300);
  // In the bars: outside the picture.
  OutputToPicture(v, 800, 600, 100, 540, px, py);
  EXPECT_LT(px, 0);
  OutputToPicture(v, 800, 600, 1800, 540, px, py);
  EXPECT_GE(px, 800);
  int ox, oy;
  PictureToOutput(v, 800, 600, 0, 0, ox, oy);
  EXPECT_EQ(ox, 240);
  EXPECT_EQ(oy, 0);
  // The scales are 1.8, 1.6, 1.28 and, for 2560x1600, 1600 / 600 ≈ 2.67. PictureToOutput followed
  // by OutputToPicture must give back every sampled pixel exactly.
  for (const auto& out :
       {std::pair<int, int>{1920, 1080}, {1280, 1024}, {1024, 768}, {2560, 1600}}) {
    const PictureArea fit = FitPicture(800, 600, out.first, out.second);
    for (int x = 0; x < 800; x += 7) {
      // x runs 0, 7, …, 798, and y = 3x mod 600 spreads the samples over the height.
      const int y = (x * 3) % 600;
      PictureToOutput(fit, 800, 600, x, y, ox, oy);
      OutputToPicture(fit, 800, 600, ox, oy, px, py);
      EXPECT_EQ(px, x) << out.first << "x" << out.second;
      EXPECT_EQ(py, y) << out.first << "x" << out.second;
    }
  }
}

TEST_F(WindowTest, FullScreenMapsMouseIntoThePicture) {
  // With the override, DesktopMode and DisplayModes report this single mode; SetUp and TearDown
  // clear it.
  const DisplayMode desk{1920, 1080, 32};
  OverrideDesktopMode(&desk);
  EXPECT_EQ(DesktopMode().width, 1920);
  ASSERT_EQ(DisplayModes().size(), 1u);
  EXPECT_EQ(DisplayModes()[0].height, 1080);
  WindowParams p;
  p.fullScreen = true;
  auto w = Make(p);
  ASSERT_TRUE(w);
  EXPECT_TRUE(w->IsFullScreen());
  const Rect r = w->WindowRect();
  EXPECT_EQ(r.left, 0);
  EXPECT_EQ(r.Width(), 1920);
  EXPECT_EQ(r.Height(), 1080);
  Drain(*w);
  // Output 960,540 is the centre and lands on picture 400,300; 240,0 is the picture's top-left, as
  // in OutputAndPicturePixelsMapBothWays.
  PushMotion(960, 540);
  PushButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 1, 240, 0);
  auto ms = Drain(*w);
  ASSERT_EQ(ms.size(), 2u);
  EXPECT_EQ(ms[0].x, 400);
  EXPECT_EQ(ms[0].y, 300);
  EXPECT_EQ(ms[1].x, 0);
  EXPECT_EQ(ms[1].y, 0);
  int x = 0, y = 0;
  // In full screen, client coordinates are picture pixels and screen coordinates are output
  // pixels, so picture 0,0 is screen 240,0.
  w->ClientToScreen(x, y);
  EXPECT_EQ(x, 240);
  EXPECT_EQ(y, 0);
  w->ScreenToClient(x, y);
  EXPECT_EQ(x, 0);
  EXPECT_EQ(y, 0);
  // SetCursorPos takes picture coordinates, and CursorPos gives them back unchanged.
  w->SetCursorPos(400, 300);
  w->CursorPos(x, y);
  EXPECT_EQ(x, 400);
  EXPECT_EQ(y, 300);
  // Back to windowed at a rectangle.
  w->SetMode(false, Rect{50, 60, 850, 660});
  EXPECT_FALSE(w->IsFullScreen());
  PushMotion(5, 6);
  ms = Drain(*w);
  ASSERT_FALSE(ms.empty());
  EXPECT_EQ(ms.back().x, 5);
  EXPECT_EQ(ms.back().y, 6);
  EXPECT_EQ(w->WindowRect().Width(), 800);
}

// Full screen must not rely on a window manager to move and size the window:
// the window itself is asked to cover the display, whether it starts full
// screen or switches to it, and windowed again is the picture's size at the
// rectangle.
TEST_F(WindowTest, FullScreenWindowCoversTheDisplayAndWindowedComesBack) {
  // Display 0's bounds are the area a full-screen window must cover under this driver.
  SDL_Rect display;
  ASSERT_EQ(SDL_GetDisplayBounds(0, &display), 0);
  // Reads the SDL window's position and size, or gives an all-zero rect if the Window has no SDL
  // window.
  auto geometry = [](const Window& w) {
    SDL_Window* sdl = SdlWindowOf(w);
    SDL_Rect r{0, 0, 0, 0};
    if (!sdl) return r;
    SDL_GetWindowPosition(sdl, &r.x, &r.y);
    SDL_GetWindowSize(sdl, &r.w, &r.h);
    return r;
  };
  auto expectCovers = [&](const Window& w, const char* when) {
    SDL_Rect r = geometry(w);
    EXPECT_EQ(r.x, display.x) << when;
    EXPECT_EQ(r.y, display.y) << when;
    EXPECT_EQ(r.w, display.w) << when;
    EXPECT_EQ(r.h, display.h) << when;
    // Without SDL's full-screen state, which only a window manager carries
    // out, the window is still where full screen needs it.
    SDL_SetWindowFullscreen(SdlWindowOf(w), 0);
    r = geometry(w);
    EXPECT_EQ(r.x, display.x) << when << ", full-screen state not carried out";
    EXPECT_EQ(r.y, display.y) << when << ", full-screen state not carried out";
    EXPECT_EQ(r.w, display.w) << when << ", full-screen state not carried out";
    EXPECT_EQ(r.h, display.h) << when << ", full-screen state not carried out";
    // The flag is set again, so the next SetMode finds the window as SetMode left it.
    SDL_SetWindowFullscreen(SdlWindowOf(w), SDL_WINDOW_FULLSCREEN_DESKTOP);
  };

  WindowParams p;
  p.clientWidth = 640;
  p.clientHeight = 480;
  p.fullScreen = true;
  auto w = Make(p);
  ASSERT_TRUE(w);
  expectCovers(*w, "created full screen");

  // The rectangle matches the 640x480 client size, so windowed geometry can be checked against it
  // exactly.
  const Rect windowed{30, 40, 670, 520};
  w->SetMode(false, windowed);
  SDL_Rect r = geometry(*w);
  EXPECT_EQ(r.x, 30);
  EXPECT_EQ(r.y, 40);
  // Windowed, the SDL window has the client size at the rectangle's origin.
  EXPECT_EQ(r.w, 640);
  EXPECT_EQ(r.h, 480);

  w->SetMode(true, windowed);
  expectCovers(*w, "switched to full screen");
  w->SetMode(true, windowed);  // asked again while already there
  expectCovers(*w, "asked twice");
  w->SetMode(false, windowed);
  r = geometry(*w);
  EXPECT_EQ(r.w, 640);
  EXPECT_EQ(r.h, 480);
}

TEST_F(WindowTest, WindowedRectThatDoesNotFitIsCentred) {
  const DisplayMode desk{1024, 768, 32};
  OverrideDesktopMode(&desk);
  WindowParams p;
  // The rectangle starts at -10,-20, off the 1024x768 desktop. The window keeps its 800x600 size
  // and is moved; the test only requires a non-negative origin.
  p.windowedRect = {-10, -20, 790, 580};
  auto w = Make(p);
  ASSERT_TRUE(w);
  const Rect r = w->WindowRect();
  EXPECT_EQ(r.Width(), 800);
  EXPECT_EQ(r.Height(), 600);
  EXPECT_GE(r.left, 0);
  EXPECT_GE(r.top, 0);
}

TEST_F(WindowTest, ChildWindowSitsAtItsParentsOriginAndIsWindowed) {
  WindowParams pp;
  pp.windowedRect = {100, 80, 900, 680};
  auto parent = Make(pp);
  ASSERT_TRUE(parent);
  WindowParams cp;
  cp.parent = parent.get();
  // fullScreen is asked for here but not used: the child is windowed, at the parent's origin
  // 100,80, with its own 320 width.
  cp.fullScreen = true;
  cp.clientWidth = 320;
  cp.clientHeight = 240;
  auto child = Window::Create(cp, [](const Message&) -> std::intptr_t { return 0; });
  ASSERT_TRUE(child);
  EXPECT_FALSE(child->IsFullScreen());
  const Rect r = child->WindowRect();
  EXPECT_EQ(r.left, 100);
  EXPECT_EQ(r.top, 80);
  EXPECT_EQ(r.Width(), 320);
}
// A switch keeps the pointer over the picture point it was over (SDL on its
// own puts it back at the old window pixel, another point in the new mode)
// and brings the window back where it stood.
TEST_F(WindowTest, FullScreenRoundTripKeepsThePointerOverItsPictureAndTheWindowInPlace) {
  WindowParams p;
  p.clientWidth = 640;
  p.clientHeight = 480;
  const Rect windowed{30, 40, 670, 520};
  p.windowedRect = windowed;
  auto w = Make(p);
  ASSERT_TRUE(w);
  // The SDL window behind the Window, so SDL's own pointer and size can be read.
  SDL_Window* sdl = SdlWindowOf(*w);
  // The user's pointer over the picture. The headless driver keeps it at
  // its window pixel over a switch, as SDL puts it back there on a desktop.
  SDL_WarpMouseInWindow(sdl, 500, 300);
  Drain(*w);

  // The picture point under SDL's pointer, and the one the messages told.
  auto expectPointerOver = [&](int px, int py, const char* when) {
    // Converts SDL's pointer back to a picture pixel, using the fit a full-screen window has or
    // the identity when windowed. After a Drain, CursorPos must report the same point.
    int wx = 0, wy = 0, ow = 0, oh = 0, x = 0, y = 0;
    SDL_GetMouseState(&wx, &wy);
    SDL_GetWindowSize(sdl, &ow, &oh);
    // In full screen the output is the SDL window's size, and the 640x480 picture is fitted into
    // it with bars.
    OutputToPicture(w->IsFullScreen() ? FitPicture(640, 480, ow, oh) : PictureArea{0, 0, 640, 480},
                    640, 480, wx, wy, x, y);
    EXPECT_EQ(x, px) << when;
    EXPECT_EQ(y, py) << when;
    Drain(*w);
    w->CursorPos(x, y);
    EXPECT_EQ(x, px) << when << ", as the messages tell it";
    EXPECT_EQ(y, py) << when << ", as the messages tell it";
  };
  // Two round trips, so a switch that starts from an already restored window is checked too.
  for (int trip = 0; trip < 2; ++trip) {
    w->SetMode(true, windowed);
    expectPointerOver(500, 300, "full screen");
    w->SetMode(false, windowed);
    expectPointerOver(500, 300, "windowed again");
    const Rect r = w->WindowRect();
    // The windowed origin 30,40 comes back after each trip.
    EXPECT_EQ(r.left, 30);
    EXPECT_EQ(r.top, 40);
  }
}


TEST_F(WindowTest, DesktopModeIsKnownWithoutOverride) {
  // With no override, the mode comes from SDL; only positive sizes and 32 bits per pixel are
  // required.
  const DisplayMode mode = DesktopMode();
  EXPECT_GT(mode.width, 0);
  EXPECT_GT(mode.height, 0);
  EXPECT_EQ(mode.bitsPerPixel, 32);
}

// ---- cursors and icon
// ------------------------------------------------------------------------------

TEST_F(WindowTest, CursorsExistHeadless) {
  // Each id gives one shared object, so asking again returns the same pointer.
  const Cursor* arrow = SystemCursor(SystemCursorId::Arrow);
  const Cursor* hand = SystemCursor(SystemCursorId::Hand);
  ASSERT_NE(arrow, nullptr);
  ASSERT_NE(hand, nullptr);
  EXPECT_NE(arrow, hand);
  EXPECT_EQ(arrow, SystemCursor(SystemCursorId::Arrow));
  // Program cursors exist only for ids 102 to 111; 101 and 112, on either side, give null.
  EXPECT_EQ(ProgramCursor(101), nullptr);
  EXPECT_EQ(ProgramCursor(112), nullptr);
  std::set<std::vector<std::uint32_t>> pictures;
  for (int id = 102; id <= 111; ++id) {
    const Cursor* c = ProgramCursor(id);
    ASSERT_NE(c, nullptr) << id;
    EXPECT_EQ(c, ProgramCursor(id));
    const Image& img = c->Picture();
    EXPECT_EQ(img.width, 32);
    EXPECT_EQ(img.height, 32);
    int opaque = 0;
    // Alpha is the top byte of each pixel, and a pixel counts as opaque only at 0xFF; each cursor
    // needs more than 40 such pixels.
    for (std::uint32_t px : img.pixels) opaque += (px >> 24) == 0xFF;
    EXPECT_GT(opaque, 40) << id;
    // The hotspot must fall within the 32-pixel width.
    EXPECT_LT(img.hotX, img.width);
    // The pixel vectors go into a set, so identical pictures would collapse and the count would
    // fall below 10.
    pictures.insert(img.pixels);
  }
  EXPECT_EQ(pictures.size(), 10u);  // every cursor has its own picture
  // Arrow direction: the right arrow reaches further right than left.
  const Image& right = ProgramCursor(108)->Picture();
  auto alphaAt = [&](int x, int y) {
    // Rows are 32 pixels long, so alphaAt(27, 16) reads index 16 × 32 + 27 = 539.
    return right.pixels[static_cast<std::size_t>(y) * 32 + x] >> 24;
  };
  // On the middle row, the right arrow has alpha near the right edge at x 27 and none near the
  // left edge at x 2.
  EXPECT_GT(alphaAt(27, 16), 0u);
  EXPECT_EQ(alphaAt(2, 16), 0u);

  auto w = Make();
  // A new window starts with the arrow system cursor.
  EXPECT_EQ(w->CurrentCursor(), arrow);
  w->SetCursor(ProgramCursor(107));
  EXPECT_EQ(w->CurrentCursor(), ProgramCursor(107));
  // Setting null leaves no cursor, while showing the system cursor is a separate flag that stays
  // on until ShowSystemCursor(false).
  w->SetCursor(nullptr);
  EXPECT_EQ(w->CurrentCursor(), nullptr);
  EXPECT_TRUE(w->IsSystemCursorShown());
  w->ShowSystemCursor(false);
  EXPECT_FALSE(w->IsSystemCursorShown());
  w->ShowSystemCursor(true);
  EXPECT_TRUE(w->IsSystemCursorShown());
}

TEST(IconTest, IconIsOurOwnPicture) {
  const Image icon = WindowIconImage();
  EXPECT_EQ(icon.width, 32);
  EXPECT_EQ(icon.height, 32);
  ASSERT_EQ(icon.pixels.size(), 32u * 32u);
  int opaque = 0;
  for (std::uint32_t px : icon.pixels) opaque += (px >> 24) == 0xFF;
  // More than 400 of the 1024 pixels must be fully opaque.
  EXPECT_GT(opaque, 400);
}

TEST_F(WindowTest, SetIconAndTitleWork) {
  auto w = Make();
  // An empty name and a resource name are both accepted without failing; nothing here checks which
  // icon results.
  w->SetIcon("");
  w->SetIcon("MAINICON");
  // The title keeps the CP1252 bytes exactly as given.
  w->SetTitle("Caf\xE9");
  EXPECT_EQ(w->Title(), "Caf\xE9");
}

// ---- keyboard hook -----------------------------------------------------------------------------

TEST_F(WindowTest, KeyboardHookRunsOnlyForInjectedKeys) {
  auto w = Make();
  EXPECT_FALSE(w->HasKeyboardHook());
  // Without a hook, injection returns false.
  EXPECT_FALSE(w->InjectHookKey({9, true}));
  std::vector<HookKeyEvent> seen;
  // The hook records every event it gets and answers true only for vk 9; InjectHookKey returns
  // that answer.
  w->InstallKeyboardHook([&](const HookKeyEvent& e) {
    seen.push_back(e);
    return e.vk == 9;
  });
  EXPECT_TRUE(w->HasKeyboardHook());
  EXPECT_FALSE(w->InjectHookKey({91, true}));
  EXPECT_TRUE(w->InjectHookKey({9, true}));
  // Two injections gave two records, in order.
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0].vk, 91);
  EXPECT_TRUE(seen[0].down);
  // Releases reach the hook too; seen[2] is the third record.
  EXPECT_TRUE(w->InjectHookKey({9, false}));
  EXPECT_FALSE(seen[2].down);
  EXPECT_FALSE(w->IsKeyDown(91));  // the key state follows the queue only
  // Real keys never reach the hook.
  PushSdlKey(SDL_KEYDOWN, SDLK_TAB, SDL_SCANCODE_TAB, 0);
  Drain(*w);
  EXPECT_EQ(seen.size(), 3u);
  w->RemoveKeyboardHook();
  EXPECT_FALSE(w->HasKeyboardHook());
  EXPECT_TRUE(w->SentKeyPresses().empty());
  // SendKeyPresses records the codes in order, and SentKeyPresses reads them back; the list is
  // empty before the first call.
  EXPECT_TRUE(w->SendKeyPresses({91, 9}));
  EXPECT_EQ(w->SentKeyPresses(), (std::vector<int>{91, 9}));
}

// ---- message box and clipboard
// ----------------------------------------------------------------------

TEST_F(WindowTest, MessageBoxHeadlessWritesToStderrAndReturns) {
  auto w = Make();
  ::testing::internal::CaptureStderr();
  // Headless, each box becomes a "caption: text" line on stderr with the CP1252 text turned into
  // UTF-8 (0xE9 becomes C3 A9), with or without an owner window.
  ShowMessageBox(w.get(), "Quillbury", "Caf\xE9 is closed");
  ShowMessageBox(nullptr, "No owner", "text");
  const std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("Quillbury: Caf\xC3\xA9 is closed\n"), std::string::npos) << err;
  EXPECT_NE(err.find("No owner: text\n"), std::string::npos) << err;
}

// A box shown somewhere else (the injected stand-in here, a real window on a
// desktop) still leaves its line on stderr.
TEST_F(WindowTest, AShownMessageBoxStillWritesItsLineToStderr) {
  std::vector<std::string> seen;
  // The shower takes over showing the box and gets caption and text as UTF-8; the stderr line is
  // still written.
  SetMessageBoxShower([&seen](const std::string& caption, const std::string& text) {
    seen.push_back(caption + "|" + text);
  });
  ::testing::internal::CaptureStderr();
  ShowMessageBox(nullptr, "Start-up error", "Caf\xE9 missing");
  const std::string err = ::testing::internal::GetCapturedStderr();
  // Reset before the checks, so a failed expectation cannot leave the shower installed for later
  // tests.
  SetMessageBoxShower(nullptr);
  EXPECT_EQ(seen, std::vector<std::string>{"Start-up error|Caf\xC3\xA9 missing"});
  EXPECT_EQ(err, "Start-up error: Caf\xC3\xA9 missing\n");
}

// A box runs in a process that the platform starts and waits for (a script
// stands in for the box's program here). Closed, the wait returns, also when
// something else collected the process (children ignored). A signal that asks
// the program to end while the box is up ends that process and the one it
// started (a box may be shown by one), and stays for the pump; asked before,
// no box is started.
TEST_F(WindowTest, AMessageBoxRunsInAProcessThatARequestToEndEnds) {
  // mkdtemp replaces the six X's in place and creates the folder; the trailing slash lets file
  // names be appended directly.
  char made[] = "/tmp/qb_box_test_XXXXXX";
  ASSERT_NE(mkdtemp(made), nullptr);
  const std::string folder = std::string(made) + "/";
  // Reads the first line of a file in the folder; a missing file reads as "".
  const auto read = [&](const char* name) {
    std::ifstream file(folder + name);
    std::string text;
    std::getline(file, text);
    return text;
  };
  struct Case {
    const char* what;
    const char* script;  // run in the folder
    bool askedBefore;
    bool childrenIgnored;
  };
  const Case cases[] = {
      {"closed", "", false, false},
      {"closed and collected by the system", "", false, true},
      {"asked to end while up", "sleep 1000 & echo $! > child\necho $$ > self\nkill -HUP $PPID\nwait\n", false, false},
      {"asked to end before", "", true, false},
  };
  // The signalling script records its own pid and a background sleep's pid, sends SIGHUP to its
  // parent (this test process), then waits; the platform must treat that as a request to end and
  // end both processes.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Removing shown stops an earlier case's file from satisfying the askedBefore case, which
    // expects no file.
    std::filesystem::remove(folder + "shown");
    const std::string box = folder + "box.sh";
    std::ofstream(box) << "#!/bin/sh\ncd \"${0%/*}\"\nprintf '%s|%s' \"$1\" \"$2\" > shown\n" << c.script;
    ASSERT_EQ(chmod(box.c_str(), 0755), 0);
    SetMessageBoxProgram(box);
    // A SIGTERM before the call leaves a request pending, and ShowMessageBox must then start no
    // box.
    if (c.askedBefore) std::raise(SIGTERM);
    // Ignoring SIGCHLD lets the system reap the box process itself, so the platform's wait finds
    // no child to collect and must still return.
    if (c.childrenIgnored) std::signal(SIGCHLD, SIG_IGN);
    ShowMessageBox(nullptr, "Start-up error", "Caf\xE9 missing");
    // Restored right after the call, so later cases and tests get the default SIGCHLD handling.
    std::signal(SIGCHLD, SIG_DFL);
    SetMessageBoxProgram("");
    EXPECT_EQ(read("shown"), c.askedBefore ? "" : "Start-up error|Caf\xC3\xA9 missing");
    // The only case with a non-empty script is the one that signals, so asked is true for it and
    // for askedBefore.
    const bool asked = c.askedBefore || *c.script;
    // TakeTerminationRequest reports whether a request arrived during the case.
    EXPECT_EQ(TakeTerminationRequest(), asked);
    if (*c.script) {
      for (const char* name : {"self", "child"}) {
        SCOPED_TRACE(name);
        const std::string pid = read(name);
        ASSERT_FALSE(pid.empty());
        // Both the script and its background sleep must have been ended.
        platformtest::WaitUntilProcessEnded(static_cast<pid_t>(std::stol(pid)));
      }
    }
  }
  // Deletes the folder together with the files the cases wrote.
  std::filesystem::remove_all(folder);
}

// No box is shown in this process instead: one shown here would not end on
// a request to end.
TEST_F(WindowTest, AMessageBoxWhoseProgramIsMissingIsSaidOnStderrAndNothingWaits) {
  // The path cannot be started, so ShowMessageBox writes the usual line plus a line naming the
  // program, and returns without waiting.
  SetMessageBoxProgram("/nonexistent/quillbury-message-box");
  ::testing::internal::CaptureStderr();
  ShowMessageBox(nullptr, "Start-up error", "Caf\xE9 missing");
  const std::string err = ::testing::internal::GetCapturedStderr();
  SetMessageBoxProgram("");
  EXPECT_EQ(err,
            "Start-up error: Caf\xC3\xA9 missing\n"
            "Cannot start the message box program /nonexistent/quillbury-message-box\n");
}

TEST_F(WindowTest, ClipboardTextIsCp1252) {
  // The clipboard holds UTF-8, and ClipboardText converts it as Utf8ToCp1252 does: the expected
  // result keeps three characters, dropping the one with no CP1252 byte and keeping x.
  ASSERT_EQ(SDL_SetClipboardText("\xC3\xA9\xE2\x82\xAC\xCE\xA9x"), 0);
  EXPECT_EQ(ClipboardText(), "\xE9\x80x");
  // An empty clipboard reads as an empty string.
  ASSERT_EQ(SDL_SetClipboardText(""), 0);
  EXPECT_EQ(ClipboardText(), "");
}

}  // namespace
}  // namespace platform
