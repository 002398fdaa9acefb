// Polled input: what one frame sees of the messages that arrived before it.
#include <vector>

#include "engine_fixture.h"

namespace enginetest {
namespace {

using platform::MessageKind;

// Initiate runs in SetUp, so each test starts with an initiated engine. The messages posted before
// OneFrame are exactly the ones that frame sees.
class InputTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    Initiate();
  }
  // Runs one frame and gives the frame callback to look at the input.
  void OneFrame(const std::function<void()>& look) {
    Hooks().frame = [&] {
      look();
      return true;
    };
    clock.Advance(5);
    ASSERT_TRUE(engine->System_Start());
  }
  // Drains the event queue in arrival order until Input_GetEvent reports no more.
  std::vector<kiteInputEvent> Events() {
    std::vector<kiteInputEvent> events;
    kiteInputEvent ev;
    while (engine->Input_GetEvent(&ev)) events.push_back(ev);
    return events;
  }
};

// A press and a release in the same frame leave both KeyDown and KeyUp true, and they queue two
// events in order.
TEST_F(InputTest, KeyPressedAndReleasedInOneFrameIsBothDownAndUp) {
  Post(platform::KeyMessage(MessageKind::KeyDown, KITEK_SPACE, ' '));
  Post(platform::KeyMessage(MessageKind::KeyUp, KITEK_SPACE, ' '));
  OneFrame([&] {
    EXPECT_TRUE(engine->Input_KeyDown(KITEK_SPACE));
    EXPECT_TRUE(engine->Input_KeyUp(KITEK_SPACE));
    EXPECT_EQ(engine->Input_GetKey(), KITEK_SPACE);
    EXPECT_EQ(engine->Input_GetChar(), ' ');
    auto events = Events();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].type, INPUT_KEYDOWN);
    EXPECT_EQ(events[1].type, INPUT_KEYUP);
    EXPECT_EQ(events[1].chr, ' ');
  });
  // Nothing is kept from one frame to the next.
  OneFrame([&] {
    EXPECT_FALSE(engine->Input_KeyDown(KITEK_SPACE));
    EXPECT_FALSE(engine->Input_KeyUp(KITEK_SPACE));
    EXPECT_EQ(engine->Input_GetKey(), 0);
    EXPECT_TRUE(Events().empty());
  });
}

// Messages with wasDown set do not make Input_KeyDown true. Each one is still queued with
// KITEINP_REPEAT, and GetKey and GetChar still report the key.
TEST_F(InputTest, AutoRepeatGoesDownOnceButEveryRepeatIsQueued) {
  Post(platform::KeyMessage(MessageKind::KeyDown, KITEK_A, 'a'));
  OneFrame([&] { EXPECT_TRUE(engine->Input_KeyDown(KITEK_A)); });
  Post(platform::KeyMessage(MessageKind::KeyDown, KITEK_A, 'a', /*wasDown=*/true));
  Post(platform::KeyMessage(MessageKind::KeyDown, KITEK_A, 'a', /*wasDown=*/true));
  OneFrame([&] {
    EXPECT_FALSE(engine->Input_KeyDown(KITEK_A));
    EXPECT_EQ(engine->Input_GetKey(), KITEK_A);
    EXPECT_EQ(engine->Input_GetChar(), 'a');
    auto events = Events();
    ASSERT_EQ(events.size(), 2u);
    for (const auto& ev : events) EXPECT_TRUE(ev.flags & KITEINP_REPEAT);
  });
}

// Four messages give four events. The double-click message becomes a third INPUT_MBUTTONDOWN, told
// apart only by its KITEINP_REPEAT flag.
TEST_F(InputTest, DoubleClickIsDownUpAndASecondDownFlaggedAsRepeat) {
  Post(platform::MouseMessage(MessageKind::ButtonDown, 10, 20, KITEK_LBUTTON));
  Post(platform::MouseMessage(MessageKind::ButtonUp, 10, 20, KITEK_LBUTTON));
  Post(platform::MouseMessage(MessageKind::ButtonDoubleClick, 10, 20, KITEK_LBUTTON));
  Post(platform::MouseMessage(MessageKind::ButtonUp, 10, 20, KITEK_LBUTTON));
  OneFrame([&] {
    auto events = Events();
    ASSERT_EQ(events.size(), 4u);
    EXPECT_EQ(events[0].type, INPUT_MBUTTONDOWN);
    EXPECT_EQ(events[0].flags & KITEINP_REPEAT, 0);
    EXPECT_EQ(events[1].type, INPUT_MBUTTONUP);
    EXPECT_EQ(events[2].type, INPUT_MBUTTONDOWN);
    EXPECT_NE(events[2].flags & KITEINP_REPEAT, 0);
    EXPECT_EQ(events[2].key, KITEK_LBUTTON);
    EXPECT_TRUE(engine->Input_KeyDown(KITEK_LBUTTON));
  });
}

// The last message is a button-down, so GetKey reports the button and the character is reset to 0.
TEST_F(InputTest, ButtonDownAfterAKeyClearsTheCharacter) {
  Post(platform::KeyMessage(MessageKind::KeyDown, KITEK_A, 'a'));
  Post(platform::MouseMessage(MessageKind::ButtonDown, 1, 1, KITEK_RBUTTON));
  OneFrame([&] {
    EXPECT_EQ(engine->Input_GetKey(), KITEK_RBUTTON);
    EXPECT_EQ(engine->Input_GetChar(), 0);
  });
}

// A slow frame gathers several key-downs: each one's character is kept in
// order, repeats too; key-ups and a later click take none back, and the
// next frame starts empty.
TEST_F(InputTest, EveryCharacterTypedInAFrameIsKeptInOrder) {
  // Expected characters: 'a', nothing for the key-up or SHIFT (character 0), 'B' twice including
  // the repeat, 0xC5, nothing for the click, then backspace 8. Input_GetChar gives only the last
  // one.
  Post(platform::KeyMessage(MessageKind::KeyDown, KITEK_A, 'a'));
  Post(platform::KeyMessage(MessageKind::KeyUp, KITEK_A, 'a'));
  Post(platform::KeyMessage(MessageKind::KeyDown, KITEK_SHIFT, 0));
  Post(platform::KeyMessage(MessageKind::KeyDown, 'B', 'B'));
  Post(platform::KeyMessage(MessageKind::KeyDown, 'B', 'B', /*wasDown=*/true));
  Post(platform::KeyMessage(MessageKind::KeyDown, 0xE7, 0xC5));
  Post(platform::MouseMessage(MessageKind::ButtonDown, 1, 1, KITEK_LBUTTON));
  Post(platform::KeyMessage(MessageKind::KeyDown, KITEK_BACKSPACE, 8));
  OneFrame([&] {
    EXPECT_STREQ(engine->Input_GetChars(), "aBB\xC5\b");
    EXPECT_EQ(engine->Input_GetChar(), 8);
  });
  OneFrame([&] { EXPECT_STREQ(engine->Input_GetChars(), ""); });
}

TEST_F(InputTest, WheelStepsAreSummedPerFrame) {
  OneFrame([&] { EXPECT_EQ(engine->Input_GetMouseWheel(), 0); });
  // Each 120 is one step: 1 + 1 - 1 + 2 = 3 for the frame. Each event carries its own step count,
  // so the first is 1 and the last is 2.
  Post(platform::WheelMessage(0, 0, 120));
  Post(platform::WheelMessage(0, 0, 120));
  Post(platform::WheelMessage(0, 0, -120));
  Post(platform::WheelMessage(0, 0, 240));
  OneFrame([&] {
    EXPECT_EQ(engine->Input_GetMouseWheel(), 3);
    auto events = Events();
    ASSERT_EQ(events.size(), 4u);
    EXPECT_EQ(events[0].type, INPUT_MOUSEWHEEL);
    EXPECT_EQ(events[0].key, 0);
    EXPECT_EQ(events[0].wheel, 1);
    EXPECT_EQ(events[3].wheel, 2);
  });
}

// The drag to (-40, 5000) is clamped to (0, 767). The release reports the clamped position rather
// than its own coordinates.
TEST_F(InputTest, DragOutsideTheWindowIsClampedAndReleaseReturnsToTheLastPosition) {
  Post(platform::MouseMessage(MessageKind::MouseMove, 100, 200));
  Post(platform::MouseMessage(MessageKind::ButtonDown, 100, 200, KITEK_LBUTTON));
  Post(platform::MouseMessage(MessageKind::MouseMove, -40, 5000));
  Post(platform::MouseMessage(MessageKind::ButtonUp, -40, 5000, KITEK_LBUTTON));
  OneFrame([&] {
    auto events = Events();
    ASSERT_EQ(events.size(), 4u);
    EXPECT_FLOAT_EQ(events[2].x, 0);
    EXPECT_FLOAT_EQ(events[2].y, 767);
    EXPECT_EQ(events[3].type, INPUT_MBUTTONUP);
    EXPECT_FLOAT_EQ(events[3].x, 0);
    EXPECT_FLOAT_EQ(events[3].y, 767);
    float x = -1, y = -1;
    engine->Input_GetMousePos(&x, &y);
    EXPECT_FLOAT_EQ(x, 0);
    EXPECT_FLOAT_EQ(y, 767);
  });
  int cx = -1, cy = -1;
  // After the frame the window cursor sits at the clamped position, and the release has ended the
  // capture.
  engine->window->CursorPos(cx, cy);
  EXPECT_EQ(cx, 0);
  EXPECT_EQ(cy, 767);
  EXPECT_FALSE(engine->captured);
}

TEST_F(InputTest, MouseOverIsTrueWhileCaptured) {
  // The button is never released, so capture lasts into the second frame, where the hook checks
  // Input_IsMouseOver.
  Post(platform::MouseMessage(MessageKind::ButtonDown, 100, 200, KITEK_LBUTTON));
  OneFrame([] {});
  Hooks().frame = [&] {
    EXPECT_TRUE(engine->Input_IsMouseOver());
    return true;
  };
  clock.Advance(5);
  engine->System_Start();
}

// The mouse move is queued as the first of three events. The A key-down carries the SHIFT flag
// from the earlier key-down and the position (30, 40) from the move.
TEST_F(InputTest, KeyEventsCarryTheModifierFlagsAndTheMousePosition) {
  Post(platform::MouseMessage(MessageKind::MouseMove, 30, 40));
  Post(platform::KeyMessage(MessageKind::KeyDown, KITEK_SHIFT));
  Post(platform::KeyMessage(MessageKind::KeyDown, KITEK_A, 'A'));
  OneFrame([&] {
    auto events = Events();
    ASSERT_EQ(events.size(), 3u);
    EXPECT_NE(events[2].flags & KITEINP_SHIFT, 0);
    EXPECT_EQ(events[2].flags & KITEINP_CTRL, 0);
    EXPECT_FLOAT_EQ(events[2].x, 30);
    EXPECT_FLOAT_EQ(events[2].y, 40);
    EXPECT_TRUE(engine->Input_GetKeyState(KITEK_SHIFT));
  });
}

// Only listed codes have names; codes 0, 3, 255 and any code outside 0..255 give "?".
TEST_F(EngineTest, KeyNamesAndOutOfRangeKeyCodes) {
  struct Case {
    int key;
    const char* name;
  } cases[] = {{1, "Left Mouse Button"}, {13, "Enter"}, {48, "0"},          {57, "9"},
               {65, "A"},                {90, "Z"},     {96, "NumPad 0"},   {105, "NumPad 9"},
               {112, "F1"},              {123, "F12"},  {192, "Grave"},     {222, "Apostrophe"},
               {0, "?"},                 {3, "?"},      {255, "?"},         {-1, "?"},
               {256, "?"},               {100000, "?"}};
  for (const Case& c : cases) EXPECT_STREQ(engine->Input_GetKeyName(c.key), c.name) << c.key;
  // Negative and too-large codes read as false in all three state queries.
  for (int key : {-1, 256, 1 << 20}) {
    EXPECT_FALSE(engine->Input_KeyDown(key));
    EXPECT_FALSE(engine->Input_KeyUp(key));
    EXPECT_FALSE(engine->Input_GetKeyState(key));
  }
}

}  // namespace
}  // namespace enginetest
