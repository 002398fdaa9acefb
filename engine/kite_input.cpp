// Input is polled: the window procedure turns messages into events, each
// event updates the per-frame state and joins a queue, and the frame loop
// clears both at the end of every frame.
#include <algorithm>
#include <array>

#include "engine/kite_impl.h"

namespace {

// These are bits of keyFlags[key]. A key pressed and released in one frame holds both, so
// Input_KeyDown and Input_KeyUp each report it until ClearInput zeroes the flags.
constexpr int kKeyWentDown = 1;
constexpr int kKeyWentUp = 2;

// Only codes 0 to 255 index keyFlags and the name table. Any other code is never recorded and
// never named.
bool IsKeyCode(int key) { return key >= 0 && key < 256; }

// The table is built on the first call; every code it does not name reads as "?". Digits, letters,
// numpad keys and F1 to F12 are filled by loops: 65 + 2 = 67 gets "C", and 112 + 11 = 123 gets
// "F12".
const std::array<const char*, 256>& KeyNames() {
  static const std::array<const char*, 256> names = [] {
    std::array<const char*, 256> n{};
    n.fill("?");
    n[1] = "Left Mouse Button";
    n[2] = "Right Mouse Button";
    n[4] = "Middle Mouse Button";
    n[8] = "Backspace";
    n[9] = "Tab";
    n[13] = "Enter";
    n[16] = "Shift";
    n[17] = "Ctrl";
    n[18] = "Alt";
    n[19] = "Pause";
    n[20] = "Caps Lock";
    n[27] = "Escape";
    n[32] = "Space";
    n[33] = "Page Up";
    n[34] = "Page Down";
    n[35] = "End";
    n[36] = "Home";
    n[37] = "Left Arrow";
    n[38] = "Up Arrow";
    n[39] = "Right Arrow";
    n[40] = "Down Arrow";
    n[45] = "Insert";
    n[46] = "Delete";
    static const char* const digits[] = {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9"};
    static const char* const numpad[] = {"NumPad 0", "NumPad 1", "NumPad 2", "NumPad 3",
                                         "NumPad 4", "NumPad 5", "NumPad 6", "NumPad 7",
                                         "NumPad 8", "NumPad 9"};
    for (int i = 0; i < 10; ++i) {
      n[48 + i] = digits[i];
      n[96 + i] = numpad[i];
    }
    static const char* const letters[] = {"A", "B", "C", "D", "E", "F", "G", "H", "I",
                                          "J", "K", "L", "M", "N", "O", "P", "Q", "R",
                                          "S", "T", "U", "V", "W", "X", "Y", "Z"};
    for (int i = 0; i < 26; ++i) n[65 + i] = letters[i];
    n[91] = "Left Win";
    n[92] = "Right Win";
    n[93] = "Application";
    n[106] = "Multiply";
    n[107] = "Add";
    n[109] = "Subtract";
    n[110] = "Decimal";
    n[111] = "Divide";
    static const char* const functionKeys[] = {"F1", "F2", "F3", "F4",  "F5",  "F6",
                                               "F7", "F8", "F9", "F10", "F11", "F12"};
    for (int i = 0; i < 12; ++i) n[112 + i] = functionKeys[i];
    n[144] = "Num Lock";
    n[145] = "Scroll Lock";
    n[186] = "Semicolon";
    n[187] = "Equals";
    n[188] = "Comma";
    n[189] = "Minus";
    n[190] = "Period";
    n[191] = "Slash";
    n[192] = "Grave";
    n[219] = "Left bracket";
    n[220] = "Backslash";
    n[221] = "Right bracket";
    n[222] = "Apostrophe";
    return n;
  }();
  return names;
}

}  // namespace

// Each call allocates one queue entry, which Input_GetEvent or ClearInput deletes. The scan code
// is ignored. An x of -1 means the event has no position of its own and takes the stored mouse
// position.
void Kite_Impl::BuildEvent(int type, int key, int /*scan*/, int flags, int chr, int x, int y) {
  auto* entry = new QueuedEvent{};
  kiteInputEvent& ev = entry->event;
  ev.type = type;

  switch (type) {
    case INPUT_KEYDOWN:
      // An auto-repeated key-down still queues an event and updates lastKey, lastChar and
      // typedChars, but it does not set the went-down bit, so Input_KeyDown sees only the first
      // press.
      if (!(flags & KITEINP_REPEAT) && IsKeyCode(key)) keyFlags[key] |= kKeyWentDown;
      ev.chr = chr;
      break;
    case INPUT_KEYUP:
      if (IsKeyCode(key)) keyFlags[key] |= kKeyWentUp;
      ev.chr = chr;
      break;
    // A button press captures the mouse so that the button-up still arrives if the pointer leaves
    // the window. While captured is set, UpdateMouseOver also reports the mouse as over the
    // window.
    case INPUT_MBUTTONDOWN:
      if (IsKeyCode(key)) keyFlags[key] |= kKeyWentDown;
      window->CaptureMouse();
      captured = true;
      break;
    case INPUT_MBUTTONUP:
      if (IsKeyCode(key)) keyFlags[key] |= kKeyWentUp;
      window->ReleaseMouse();
      // The pointer may have left the window while captured: bring it back
      // to the last position the game saw.
      Input_SetMousePos(mouseX, mouseY);
      // The up event reports that restored position rather than the point where the button was
      // released.
      x = static_cast<int>(mouseX);
      y = static_cast<int>(mouseY);
      captured = false;
      break;
    case INPUT_MOUSEWHEEL:
      // Only wheel positions pass through ScreenToClient before the clamp below.
      window->ScreenToClient(x, y);
      break;
    default:
      break;
  }
  // For a wheel event the key argument carries the wheel delta. It moves to ev.wheel and is summed
  // into wheelSum.
  if (type == INPUT_MOUSEWHEEL) {
    ev.key = 0;
    ev.wheel = key;
  } else {
    ev.key = key;
    ev.wheel = 0;
  }

  ev.flags = flags;
  // Modifier flags are read from the window's key state at the moment the event is built, and are
  // added to the flags the caller passed.
  if (window->IsKeyDown(KITEK_SHIFT)) ev.flags |= KITEINP_SHIFT;
  if (window->IsKeyDown(KITEK_CTRL)) ev.flags |= KITEINP_CTRL;
  if (window->IsKeyDown(KITEK_ALT)) ev.flags |= KITEINP_ALT;
  if (window->IsKeyToggled(KITEK_CAPSLOCK)) ev.flags |= KITEINP_CAPSLOCK;
  if (window->IsKeyToggled(KITEK_SCROLLLOCK)) ev.flags |= KITEINP_SCROLLLOCK;
  if (window->IsKeyToggled(KITEK_NUMLOCK)) ev.flags |= KITEINP_NUMLOCK;

  if (x == -1) {
    ev.x = mouseX;
    ev.y = mouseY;
  } else {
    // Positions are clamped into the screen: x = 900 with screenWidth 800 becomes 799. std::max
    // keeps the upper bound at 0 or above, so with a size of 0 the clamp is never given a high
    // below its low.
    ev.x = static_cast<float>(std::clamp(x, 0, std::max(0, screenWidth - 1)));
    ev.y = static_cast<float>(std::clamp(y, 0, std::max(0, screenHeight - 1)));
  }

  // New events are appended at the tail, so Input_GetEvent returns events in arrival order. Each
  // append walks over every event already queued.
  QueuedEvent** tail = &eventQueue;
  while (*tail) tail = &(*tail)->next;
  *tail = entry;

  switch (type) {
    case INPUT_KEYDOWN:
    case INPUT_MBUTTONDOWN:
      // Mouse buttons also become lastKey. lastChar comes from ev.chr, which this code sets only
      // for key events.
      lastKey = ev.key;
      lastChar = ev.chr;
      // Only characters 1 to 255 join typedChars, so 0 and wider values are skipped. The string
      // keeps growing until ClearInput.
      if (type == INPUT_KEYDOWN && ev.chr > 0 && ev.chr < 256) typedChars.push_back(static_cast<char>(ev.chr));
      break;
    case INPUT_MOUSEMOVE:
      // Only move events update mouseX and mouseY. Other events report a position without changing
      // the stored one.
      mouseX = ev.x;
      mouseY = ev.y;
      break;
    case INPUT_MOUSEWHEEL:
      wheelSum += ev.wheel;
      break;
    default:
      break;
  }
}

// Frees every event that Input_GetEvent did not take and resets the per-frame state. After this,
// Input_KeyDown, Input_KeyUp, Input_GetKey, Input_GetChar, Input_GetMouseWheel and Input_GetChars
// report nothing until new events arrive.
void Kite_Impl::ClearInput() {
  while (eventQueue) {
    QueuedEvent* next = eventQueue->next;
    delete eventQueue;
    eventQueue = next;
  }
  std::fill(std::begin(keyFlags), std::end(keyFlags), 0);
  lastKey = lastChar = wheelSum = 0;
  typedChars.clear();
}

// While a button holds the capture, the mouse counts as over the window even when it is outside.
void Kite_Impl::UpdateMouseOver() {
  mouseOver = captured || (window && window->IsCursorOverClient());
}

void Kite_Impl::Input_GetMousePos(float* x, float* y) {
  if (x) *x = mouseX;
  if (y) *y = mouseY;
}

void Kite_Impl::Input_SetMousePos(float x, float y) {
  // The float position is truncated to whole pixels. Without a window, nothing moves.
  if (window) window->SetCursorPos(static_cast<int>(x), static_cast<int>(y));
}

int Kite_Impl::Input_GetMouseWheel() { return wheelSum; }
bool Kite_Impl::Input_IsMouseOver() { return mouseOver; }

// Key codes come from callers and scripts: anything outside the table is
// simply not a key.
bool Kite_Impl::Input_KeyDown(int key) { return IsKeyCode(key) && (keyFlags[key] & kKeyWentDown); }
bool Kite_Impl::Input_KeyUp(int key) { return IsKeyCode(key) && (keyFlags[key] & kKeyWentUp); }

bool Kite_Impl::Input_GetKeyState(int key) {
  // Unlike Input_KeyDown, this asks the window whether the key is held now, not whether it changed
  // this frame.
  return IsKeyCode(key) && window && window->IsKeyDown(key);
}

const char* Kite_Impl::Input_GetKeyName(int key) {
  return IsKeyCode(key) ? KeyNames()[static_cast<std::size_t>(key)] : "?";
}

int Kite_Impl::Input_GetKey() { return lastKey; }
int Kite_Impl::Input_GetChar() { return lastChar; }
// The pointer is into typedChars, so the next typed character or ClearInput may invalidate it.
const char* Kite_Impl::Input_GetChars() { return typedChars.c_str(); }

// Removes and frees the head event. With a null event the head is still removed, so that event is
// discarded.
bool Kite_Impl::Input_GetEvent(kiteInputEvent* event) {
  if (!eventQueue) return false;
  QueuedEvent* head = eventQueue;
  if (event) *event = head->event;
  eventQueue = head->next;
  delete head;
  return true;
}
