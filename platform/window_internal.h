// Private parts of platform/window shared between its sources (window*.cpp,
// keymap.cpp, cursors.cpp, message_box.cpp), and read by the window tests.
// Nothing above platform/ includes this header.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "platform/picture_fit.h"
#include "platform/window.h"

namespace platform {

// Whether video runs without a display (SDL's dummy or offscreen driver, or
// no video at all): nothing is shown and nobody can click (window.cpp).
bool HeadlessVideo();

// Whether a window took a request to end the program (termination.h) and
// is ending for it: from then on, as long as the window is there.
bool AWindowIsEnding();

// ---- keys (keymap.cpp) ---------------------------------------------------------

// The virtual-key code of an SDL key: looked up by keycode (layout-aware),
// else by scancode (position on a US keyboard); 0 when unknown. Keypad keys
// depend on Num Lock. sideVk receives the left/right code of Shift, Ctrl and
// Alt (160 to 165), else 0.
int VirtualKeyFromSdl(int keycode, int scancode, bool numLock, int* sideVk = nullptr);

// What KeyMessageFromSdl is told of a key's text when none came with it.
// kNoTextEvents: text events are off, so the character comes from
// TranslateKey (Ctrl+letter gives the control character, as the system
// translation does). kTextApart: text events are on, and whatever the key
// types arrives in a text event of its own (an input method commits it
// after the key, or composes it from several keys), so the key carries only
// the control characters no text event brings.
constexpr int kNoTextEvents = -1;
constexpr int kTextApart = -2;

// The key message for an SDL key event. modState is the SDL modifier state of
// the event (KMOD_*); textCharacter is the CP1252 character of the text that
// came with the key (0 when the text has none), or one of the two above.
Message KeyMessageFromSdl(bool down, int keycode, int scancode, int modState, bool repeat,
                          int textCharacter, int* sideVk = nullptr);

// The virtual-key code a character arrives with when no key of the keyboard
// has it (the system's packet key): a symbol that a text tool or an unusual
// layout puts on a key that has no code of its own.
constexpr int kPacketKey = 0xE7;

// The first character of UTF-8 text as CP1252: 0 when it has none, or it is
// outside CP1252.
int FirstCp1252Character(const char* utf8);

// SDL writes the window manager's older title property (X11's WM_NAME)
// through a C library locale the program never sets, so the UTF-8 bytes of a
// letter beyond ASCII land there read as Latin-1. This writes the UTF-8 title
// there again, as Latin-1 where that holds every letter and as compound text
// where it does not (window_title.cpp); elsewhere it does nothing.
void SetOlderTitleProperty(SDL_Window* sdl, const std::string& utf8);

// The SDL window under a window (null once it is gone), for tests that check
// where SDL was asked to put it.
SDL_Window* SdlWindowOf(const Window& window);

// How many framebuffer rows the window has given the display to show, for
// the benchmark that counts them per frame.
long long RowsPut(const Window& window);

// ---- cursors and icon (cursors.cpp) --------------------------------------------------

struct Image {
  int width = 0, height = 0;
  int hotX = 0, hotY = 0;
  std::vector<std::uint32_t> pixels;  // ARGB, straight alpha, width * height
};

// The picture of a program cursor (102 to 111); empty for other numbers.
Image ProgramCursorImage(int resourceId);
// The window icon.
Image WindowIconImage();

// A cursor shape: a system shape or one of our images. The SDL cursor is made
// on first use once video is up; when SDL cannot make it (no display) the
// object stays valid and only its SDL side is missing.
class Cursor {
 public:
  Cursor(int id, bool system, Image image) : id_(id), system_(system), image_(std::move(image)) {}
  ~Cursor();
  int Id() const { return id_; }
  bool IsSystem() const { return system_; }
  const Image& Picture() const { return image_; }
  // The SDL cursor, made now if video is up and it was not tried yet; null
  // when SDL could not make it.
  SDL_Cursor* Sdl() const;

 private:
  int id_;
  bool system_;
  Image image_;
  mutable SDL_Cursor* sdl_ = nullptr;
  mutable bool tried_ = false;
};

// A cursor that shows nothing (what SetCursor(nullptr) puts up).
const Cursor* BlankCursor();
}  // namespace platform
