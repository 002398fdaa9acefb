// One window over SDL2 and the message queue that feeds the engine's window
// procedure. SDL events are turned into messages carrying what the window
// procedure reads; tests push the same messages with Post and never need a
// display (SDL_VIDEODRIVER=dummy).
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace platform {

enum class MessageKind {
  Create,
  Destroy,
  Size,
  Activate,
  Paint,
  SetCursor,
  KeyDown,
  KeyUp,
  SysKeyDown,  // F10 and keys pressed with Alt held
  SysKeyUp,
  SysCommand,
  MouseMove,
  ButtonDown,
  ButtonUp,
  ButtonDoubleClick,
  MouseWheel,
  Quit,
};

enum class SysCommandKind { None, Close, Minimize, Restore };

struct Message {
  MessageKind kind = MessageKind::Paint;
  int key = 0;             // virtual-key code; 1, 2 or 4 for the left, right, middle button
  int scanCode = 0;        // key messages
  bool wasDown = false;    // key messages: the key was already down (auto-repeat)
  int character = 0;       // key messages: the CP1252 character the key produces, 0 when none
  int x = 0, y = 0;        // mouse messages: client pixels; MouseWheel: screen pixels
  int wheelDelta = 0;      // MouseWheel: multiples of 120, positive away from the user
  bool activated = false;  // Activate
  bool minimized = false;  // Activate
  bool restored = true;    // Size: restored (neither minimised nor maximised)
  int width = 0, height = 0;  // Size: the new client size
  bool overClient = true;  // SetCursor: the pointer is over the client area
  SysCommandKind command = SysCommandKind::None;
  int exitCode = 0;        // Quit
};

// Helpers that build the common messages (used by the SDL translation and by tests).
Message KeyMessage(MessageKind kind, int vk, int character = 0, bool wasDown = false);
Message MouseMessage(MessageKind kind, int x, int y, int button = 0);
Message WheelMessage(int screenX, int screenY, int delta);
Message ActivateMessage(bool activated, bool minimized = false);
Message CloseCommand();

using WindowProcedure = std::function<std::intptr_t(const Message&)>;

class Cursor;
enum class SystemCursorId { Arrow = 32512, Hand = 32649 };
const Cursor* SystemCursor(SystemCursorId id);
// The program's own cursors (resource numbers 102 to 111); null for others.
const Cursor* ProgramCursor(int resourceId);

struct Rect {
  int left = 0, top = 0, right = 0, bottom = 0;
  int Width() const { return right - left; }
  int Height() const { return bottom - top; }
};

struct DisplayMode {
  int width = 0, height = 0, bitsPerPixel = 32;
};
// The desktop's mode; tests can replace it.
DisplayMode DesktopMode();
void OverrideDesktopMode(const DisplayMode* mode);  // null restores the real one
// The full-screen modes offered: the desktop's, since full screen is a
// desktop-size window showing the picture scaled.
std::vector<DisplayMode> DisplayModes();

struct WindowParams {
  std::string title;
  int clientWidth = 800, clientHeight = 600;  // size of the picture
  Rect windowedRect;           // where the window sits in windowed mode
  bool fullScreen = false;
  class Window* parent = nullptr;
  std::string iconName;        // empty: the standard application icon
};

// What the desktop-wide keyboard hook is shown: a key going down or up.
struct HookKeyEvent {
  int vk = 0;
  bool down = true;
};
// Returns true to swallow the key.
using KeyboardHook = std::function<bool(const HookKeyEvent&)>;

class Window {
 public:
  // Creates the window and sends it the Create message. Null on failure.
  static std::unique_ptr<Window> Create(const WindowParams& params, WindowProcedure procedure);
  ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  // --- messages --------------------------------------------------------------
  // Moves waiting SDL events into the queue, then removes and returns the
  // oldest message. False when none is waiting.
  bool PeekMessage(Message& out);
  void Post(const Message& message);  // appended to the queue
  void PostQuit(int exitCode = 0);
  // Runs the window procedure now (a sent message).
  std::intptr_t Send(const Message& message);
  // What the system does with a message the procedure does not handle:
  // Alt+F4 sends the close command, the close command destroys the window,
  // everything else is ignored.
  std::intptr_t DefaultProcessing(const Message& message);
  // Sends Destroy and hides the window; the SDL window itself lives until
  // this object is deleted, after the graphics device is gone.
  void Destroy();
  bool IsDestroyed() const;
  std::size_t QueuedMessages() const;

  // --- appearance -------------------------------------------------------------
  void SetTitle(const std::string& title);
  std::string Title() const;
  void SetIcon(const std::string& iconName);
  // Applies a display mode: full screen is a borderless desktop-size window
  // showing the picture scaled; windowed puts the window at rect.
  void SetMode(bool fullScreen, const Rect& windowedRect);
  bool IsFullScreen() const;
  Rect WindowRect() const;       // screen rectangle of the window
  void Show();
  void Hide();
  bool IsVisible() const;
  void Minimize();
  bool IsMinimized() const;
  void Focus();                  // gives the window the keyboard focus
  // Paints the client area black.
  void PaintBlack();

  // --- keyboard -----------------------------------------------------------------
  bool IsKeyDown(int vk) const;      // held now
  bool IsKeyToggled(int vk) const;   // Caps Lock, Num Lock, Scroll Lock on
  // Installs the desktop-wide keyboard hook. There is no desktop-wide hook on
  // this platform: real keys never reach it; tests drive it with InjectHookKey.
  void InstallKeyboardHook(KeyboardHook hook);
  void RemoveKeyboardHook();
  bool HasKeyboardHook() const;
  bool InjectHookKey(const HookKeyEvent& event);  // true when the hook swallowed it
  // Synthesises key presses for the system. Recorded, not delivered.
  bool SendKeyPresses(const std::vector<int>& vks);
  const std::vector<int>& SentKeyPresses() const;

  // --- mouse --------------------------------------------------------------------------
  void CursorPos(int& x, int& y) const;     // client pixels
  void SetCursorPos(int x, int y);          // client pixels
  void ClientToScreen(int& x, int& y) const;
  void ScreenToClient(int& x, int& y) const;
  void CaptureMouse();
  void ReleaseMouse();
  bool IsMouseCaptured() const;
  bool IsCursorOverClient() const;          // over the client area and this window on top
  void ShowSystemCursor(bool show);
  void SetCursor(const Cursor* cursor);
  const Cursor* CurrentCursor() const;
  bool IsSystemCursorShown() const;

  // --- picture ----------------------------------------------------------------------------
  // Shows a frame of 32-bit ARGB pixels (pitch in pixels), scaled to the
  // window in full screen. Waits for the display refresh when vsync is set.
  // Headless, nothing is shown.
  void Present(const std::uint32_t* pixels, int width, int height, int pitch, bool vsync);
  bool IsHeadless() const;

  struct Impl;

 private:
  explicit Window(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

// A modal message box with an OK button and a warning icon, shown by a
// process of its own (termination.h), the program kMessageBoxProgram beside
// the executable; owner, the window it speaks for, may be null and does not
// hold the box, which stands apart. Its text also goes to stderr as one line,
// "caption: text"; with no display, or when the box's program cannot be
// started (said in one more line), nothing waits. A request to end the
// program (termination.h) closes the box and returns; while one is pending,
// or a window took one and is ending, no box is shown. Called on the
// thread that pumps the windows.
void ShowMessageBox(const Window* owner, const std::string& caption, const std::string& text);

// Clipboard text in CP1252 (characters outside it dropped); empty when none.
std::string ClipboardText();

// The character a key produces on a US keyboard layout with the given Shift,
// Caps Lock and Num Lock state (letters, digits, punctuation, Space, Enter,
// Backspace, Tab, Escape, the keypad with Num Lock); 0 when none. The SDL
// translation falls back on it when no text arrives with a key; tests use it
// to build key messages carrying the right character.
int TranslateKey(int vk, bool shift, bool capsLock, bool numLock);

// Text conversions: UTF-8 to CP1252 drops characters outside CP1252 (and
// malformed sequences); CP1252 to UTF-8 is complete.
std::string Utf8ToCp1252(const std::string& utf8);
std::string Cp1252ToUtf8(const std::string& text);
// The code point a CP1252 byte stands for.
std::uint32_t Cp1252CodePoint(unsigned char byte);
// The CP1252 byte of a code point, or -1 when CP1252 has none.
int CodePointToCp1252(std::uint32_t cp);
// Decodes one UTF-8 sequence at s[i] into cp and advances i past it. False
// for a malformed one (overlong, cut short, a surrogate or beyond U+10FFFF);
// i then moves past its first byte.
bool DecodeUtf8(const std::string& s, std::size_t& i, std::uint32_t& cp);

// Video subsystem lifetime: started on first use by Window::Create and the
// desktop queries; SIGTERM and SIGINT are turned into a close command for
// the window.
bool InitVideo();

// Empty when the program's window can be seen: SDL reached a desktop (X11,
// Wayland, a console display), or a driver was named in SDL_VIDEODRIVER, as
// tests and CI name the headless one. Otherwise one sentence saying why not.
// Left to itself SDL falls back to its offscreen driver when no desktop
// answers, and the program would run where nobody can see it.
std::string NoDesktopReason();

}  // namespace platform
