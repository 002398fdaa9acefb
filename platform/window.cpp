// The window over SDL2: one SDL window, the message queue fed from SDL events,
// key state, mouse, cursors, presenting frames, desktop mode, message boxes
// and the clipboard.
#include "platform/window.h"

#include <algorithm>
#include <array>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/picture_scale.h"
#include "platform/system.h"
#include "platform/termination.h"
#include "platform/window_internal.h"

namespace platform {

// ---- message helpers ---------------------------------------------------------------

Message KeyMessage(MessageKind kind, int vk, int character, bool wasDown) {
  Message m;
  m.kind = kind;
  m.key = vk;
  m.character = character;
  m.wasDown = wasDown;
  return m;
}

Message MouseMessage(MessageKind kind, int x, int y, int button) {
  Message m;
  m.kind = kind;
  m.key = button;
  m.x = x;
  m.y = y;
  return m;
}

Message WheelMessage(int screenX, int screenY, int delta) {
  Message m;
  m.kind = MessageKind::MouseWheel;
  m.x = screenX;
  m.y = screenY;
  m.wheelDelta = delta;
  return m;
}

Message ActivateMessage(bool activated, bool minimized) {
  Message m;
  m.kind = MessageKind::Activate;
  m.activated = activated;
  m.minimized = minimized;
  return m;
}

Message CloseCommand() {
  Message m;
  m.kind = MessageKind::SysCommand;
  m.command = SysCommandKind::Close;
  return m;
}

// ---- video subsystem ------------------------------------------------------------------

namespace {

const DisplayMode* g_desktopOverride = nullptr;
DisplayMode g_desktopOverrideValue;

bool HeadlessVideo() {
  if (!InitVideo()) return true;
  const char* driver = SDL_GetCurrentVideoDriver();
  if (!driver) return true;
  return std::strcmp(driver, "dummy") == 0 || std::strcmp(driver, "offscreen") == 0;
}

}  // namespace

bool InitVideo() {
  // SIGTERM, SIGINT and SIGHUP are ours (see termination.h), not SDL's: the pump
  // turns them into a close command, also after a message box.
  InstallTerminationHandlers();
  if (SDL_WasInit(SDL_INIT_VIDEO)) return true;
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  // The window's close button gives one close command, not a quit as well.
  SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
  // A click that activates the window is also a click, as on the system.
  SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
  // The engine decides itself what losing the focus in full screen does.
  SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
  // Frames are written into the window's own framebuffer (shared memory
  // under X11), not handed through a 3D renderer's texture.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  return SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
}

namespace {

std::string EnvironmentText(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

}  // namespace

std::string NoDesktopReason() {
  const std::string asked = EnvironmentText("SDL_VIDEODRIVER");
  const std::string x11 = EnvironmentText("DISPLAY");
  const std::string wayland = EnvironmentText("WAYLAND_DISPLAY");
  // Without any of them there is nothing to try, and SDL is not started: its
  // drivers would only print their own complaints before falling back.
  if (asked.empty() && x11.empty() && wayland.empty()) {
    return "no desktop to show the window on: neither DISPLAY nor WAYLAND_DISPLAY is set "
           "(SDL_VIDEODRIVER=dummy runs the program without one)";
  }
  if (!InitVideo()) return std::string("the video system cannot start: ") + SDL_GetError();
  if (!asked.empty() || !HeadlessVideo()) return "";
  // The program gives up here; what the check started goes again.
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
  std::string where;
  if (!x11.empty()) where = "DISPLAY=" + x11;
  if (!wayland.empty()) where += (where.empty() ? "" : " or ") + ("WAYLAND_DISPLAY=" + wayland);
  return "no desktop to show the window on: cannot reach " + where +
         " (SDL_VIDEODRIVER=dummy runs the program without one)";
}

DisplayMode DesktopMode() {
  if (g_desktopOverride) return *g_desktopOverride;
  DisplayMode mode{1024, 768, 32};
  if (!InitVideo()) return mode;
  SDL_DisplayMode sdl;
  if (SDL_GetDesktopDisplayMode(0, &sdl) == 0 && sdl.w > 0 && sdl.h > 0) {
    mode.width = sdl.w;
    mode.height = sdl.h;
    const int bytes = SDL_BYTESPERPIXEL(sdl.format);
    mode.bitsPerPixel =
        bytes == 4 ? 32 : (SDL_BITSPERPIXEL(sdl.format) > 0 ? SDL_BITSPERPIXEL(sdl.format) : 32);
  }
  return mode;
}

void OverrideDesktopMode(const DisplayMode* mode) {
  if (mode) {
    g_desktopOverrideValue = *mode;
    g_desktopOverride = &g_desktopOverrideValue;
  } else {
    g_desktopOverride = nullptr;
  }
}

std::vector<DisplayMode> DisplayModes() { return {DesktopMode()}; }

// ---- the window --------------------------------------------------------------------

struct Window::Impl {
  Window* self = nullptr;
  WindowProcedure procedure;

  SDL_Window* sdl = nullptr;
  Uint32 sdlId = 0;
  bool headless = true;
  // Only a frame that waits for the refresh goes through a renderer; every
  // other one is written straight into the window's framebuffer.
  SDL_Renderer* renderer = nullptr;
  SDL_Texture* texture = nullptr;
  int textureWidth = 0, textureHeight = 0;
  bool rendererTried = false;

  std::string title;
  std::string utf8Title;  // the same, converted once
  int pictureWidth = 800, pictureHeight = 600;
  bool fullScreen = false;
  int frameTop = 0, frameLeft = 0;  // the window manager's frame, as last seen windowed
  Window* parent = nullptr;
  bool destroying = false, destroyed = false;

  std::deque<Message> queue;
  std::vector<SDL_Event> incoming;  // SDL events routed here, not yet translated
  bool terminateRequested = false;

  // Keyboard.
  std::array<bool, 256> down{};
  bool capsLock = false, numLock = false, scrollLock = false;
  std::array<int, SDL_NUM_SCANCODES> keyCharacter{};  // character of the key's last down, -1 none
  KeyboardHook hook;
  std::vector<int> sentKeys;

  // Activation as last reported in an Activate message.
  bool focus = false, minimized = false;
  int shownActivated = -1, shownMinimized = -1;

  // Mouse, in picture pixels.
  int mouseX = 0, mouseY = 0;
  bool mouseInside = false;
  bool captured = false;
  bool systemCursorShown = true;
  const Cursor* cursor = nullptr;
  SDL_Cursor* appliedCursor = nullptr;

  PictureScaler scaler;  // full screen's tables, kept from frame to frame

  bool InPicture(int x, int y) const {
    return x >= 0 && y >= 0 && x < pictureWidth && y < pictureHeight;
  }

  // Size of the area the picture is shown in, in window pixels.
  void OutputSize(int& w, int& h) const {
    if (!fullScreen) {
      w = pictureWidth, h = pictureHeight;
      return;
    }
    if (headless || !sdl) {
      const DisplayMode mode = DesktopMode();
      w = mode.width, h = mode.height;
      return;
    }
    SDL_GetWindowSize(sdl, &w, &h);
    if (w <= 0 || h <= 0) w = pictureWidth, h = pictureHeight;
  }

  PictureArea ShownArea() const {
    if (!fullScreen) return PictureArea{0, 0, pictureWidth, pictureHeight};
    int w, h;
    OutputSize(w, h);
    return FitPicture(pictureWidth, pictureHeight, w, h);
  }

  void WindowToPicture(int wx, int wy, int& px, int& py) const {
    if (!fullScreen) {
      px = wx, py = wy;
      return;
    }
    OutputToPicture(ShownArea(), pictureWidth, pictureHeight, wx, wy, px, py);
  }

  void PictureToWindow(int px, int py, int& wx, int& wy) const {
    if (!fullScreen) {
      wx = px, wy = py;
      return;
    }
    PictureToOutput(ShownArea(), pictureWidth, pictureHeight, px, py, wx, wy);
  }

  // The picture point under the pointer; false when the pointer is not
  // over the window. Headless, the pointer is the one the messages moved.
  bool PointerOverPicture(int& x, int& y) const {
    if (headless) {
      x = mouseX, y = mouseY;
      return mouseInside;
    }
    if (SDL_GetMouseFocus() != sdl) return false;
    int wx, wy;
    SDL_GetMouseState(&wx, &wy);
    WindowToPicture(wx, wy, x, y);
    return true;
  }

  void WindowPosition(int& x, int& y) const {
    x = y = 0;
    if (fullScreen && headless) return;
    if (sdl) SDL_GetWindowPosition(sdl, &x, &y);
  }

  // Full screen is a borderless window covering the display. The window
  // takes that place itself before it asks SDL for full screen: SDL leaves
  // the request to the window manager, and with none running the window
  // would keep its old place and size while SDL reported it desktop-sized,
  // so that the picture and the mouse were scaled for a window that is not
  // there.
  void EnterFullScreen() {
    SDL_SetWindowBordered(sdl, SDL_FALSE);
    SDL_Rect bounds;
    const int display = SDL_GetWindowDisplayIndex(sdl);
    if (!(SDL_GetWindowFlags(sdl) & SDL_WINDOW_FULLSCREEN) &&
        SDL_GetDisplayBounds(display >= 0 ? display : 0, &bounds) == 0 && bounds.w > 0 &&
        bounds.h > 0) {
      SDL_SetWindowPosition(sdl, bounds.x, bounds.y);
      SDL_SetWindowSize(sdl, bounds.w, bounds.h);
    }
    SDL_SetWindowFullscreen(sdl, SDL_WINDOW_FULLSCREEN_DESKTOP);
  }

  // A window manager places a window by its frame, and SDL asks for the
  // frame's place by the frame it last heard of. Back from full screen, that
  // is still the full-screen window's none, so the window would come back
  // below and right of where it was by the frame's size, at every round
  // trip. The frame is remembered while windowed and the place asked for
  // allows for what SDL does not know yet.
  void RememberFrame() {
    int top = 0, left = 0;
    if (SDL_GetWindowBordersSize(sdl, &top, &left, nullptr, nullptr) == 0)
      frameTop = top, frameLeft = left;
  }

  void AllowForFrame(int& x, int& y) const {
    int top = 0, left = 0;
    if (x == SDL_WINDOWPOS_CENTERED || y == SDL_WINDOWPOS_CENTERED ||
        SDL_GetWindowBordersSize(sdl, &top, &left, nullptr, nullptr) != 0)
      return;
    x -= frameLeft - left;
    y -= frameTop - top;
  }

  // Where a windowed window goes: at the rectangle when it fits on the
  // desktop, else centred; a child window at its parent's origin.
  void WindowedPosition(const Rect& rect, int& x, int& y) const {
    if (parent) {
      x = y = 0;
      parent->ClientToScreen(x, y);
      return;
    }
    const DisplayMode desk = DesktopMode();
    const bool given = rect.Width() > 0 && rect.Height() > 0;
    if (given && rect.left >= 0 && rect.top >= 0 && rect.left + pictureWidth <= desk.width &&
        rect.top + pictureHeight <= desk.height) {
      x = rect.left, y = rect.top;
    } else {
      x = y = SDL_WINDOWPOS_CENTERED;
    }
  }

  // A message enters the queue: the key, button and mouse state follow it.
  void Enqueue(const Message& m, int sideVk = 0, bool fromSdl = false) {
    switch (m.kind) {
      case MessageKind::KeyDown:
      case MessageKind::SysKeyDown:
      case MessageKind::KeyUp:
      case MessageKind::SysKeyUp: {
        const bool isDown = m.kind == MessageKind::KeyDown || m.kind == MessageKind::SysKeyDown;
        SetKey(m.key, sideVk, isDown);
        if (isDown && !fromSdl && !m.wasDown) {
          if (m.key == 20) capsLock = !capsLock;
          if (m.key == 144) numLock = !numLock;
          if (m.key == 145) scrollLock = !scrollLock;
        }
        break;
      }
      case MessageKind::ButtonDown:
      case MessageKind::ButtonDoubleClick:
      case MessageKind::ButtonUp:
        SetKey(m.key, 0, m.kind != MessageKind::ButtonUp);
        TrackMouse(m.x, m.y);
        break;
      case MessageKind::MouseMove:
        TrackMouse(m.x, m.y);
        break;
      case MessageKind::Activate:
        focus = m.activated;
        minimized = m.minimized;
        shownActivated = m.activated;
        shownMinimized = m.minimized;
        break;
      default:
        break;
    }
    queue.push_back(m);
  }

  void SetKey(int vk, int sideVk, bool isDown) {
    if (sideVk > 0 && sideVk < 256) {
      down[static_cast<std::size_t>(sideVk)] = isDown;
      // The shared code is down while either side is.
      const int left = sideVk - (sideVk % 2);  // 160, 162, 164
      isDown = down[static_cast<std::size_t>(left)] || down[static_cast<std::size_t>(left + 1)];
    }
    if (vk > 0 && vk < 256) down[static_cast<std::size_t>(vk)] = isDown;
  }

  void TrackMouse(int x, int y) {
    mouseX = x, mouseY = y;
    mouseInside = InPicture(x, y);
  }

  // Focus or minimised state changed: an Activate message when what the
  // procedure was last told differs (and Size when minimised or restored).
  void UpdateWindowState(bool hasFocus, bool isMinimized) {
    const bool activated = hasFocus && !isMinimized;
    const bool minimizedChanged = shownMinimized != static_cast<int>(isMinimized);
    Message size;
    size.kind = MessageKind::Size;
    size.restored = !isMinimized;
    size.width = isMinimized ? 0 : pictureWidth;
    size.height = isMinimized ? 0 : pictureHeight;
    if (minimizedChanged && !isMinimized && shownMinimized != -1) Enqueue(size);
    if (shownActivated != static_cast<int>(activated) || minimizedChanged)
      Enqueue(ActivateMessage(activated, isMinimized));
    if (minimizedChanged && isMinimized) Enqueue(size);
    focus = hasFocus;
    minimized = isMinimized;
  }

  void Translate();
  static int TakeTextOfKey(std::vector<SDL_Event>& events, std::size_t at);
  void TranslateKeyEvent(const SDL_Event& e, int textCharacter);
  void TypePacketCharacter(int character);
  bool EnsureRenderer();
  void DropRenderer();
  SDL_Surface* Framebuffer();
  void PresentToFramebuffer(const std::uint32_t* pixels, int width, int height, int pitch);
  void PresentThroughRenderer(const std::uint32_t* pixels, int width, int height, int pitch);
  void ApplyCursor();
};

namespace {

std::vector<Window::Impl*> g_windows;  // live windows, oldest first

Window::Impl* FindWindow(Uint32 id) {
  for (Window::Impl* w : g_windows)
    if (w->sdlId == id) return w;
  return nullptr;
}

Window::Impl* ImplOf(const Window* window) {
  for (Window::Impl* w : g_windows)
    if (w->self == window) return w;
  return nullptr;
}

}  // namespace

SDL_Window* SdlWindowOf(const Window& window) {
  Window::Impl* impl = ImplOf(&window);
  return impl ? impl->sdl : nullptr;
}

namespace {

Uint32 EventWindowId(const SDL_Event& e) {
  switch (e.type) {
    case SDL_WINDOWEVENT:
      return e.window.windowID;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
      return e.key.windowID;
    case SDL_TEXTINPUT:
      return e.text.windowID;
    case SDL_TEXTEDITING:
      return e.edit.windowID;
    case SDL_MOUSEMOTION:
      return e.motion.windowID;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      return e.button.windowID;
    case SDL_MOUSEWHEEL:
      return e.wheel.windowID;
    default:
      return 0;
  }
}

// Moves every waiting SDL event to the window it belongs to (events for no
// known window go to the newest one) and translates them into messages.
void PumpAll() {
  if (!SDL_WasInit(SDL_INIT_VIDEO)) return;
  SDL_PumpEvents();
  SDL_Event e;
  while (SDL_PeepEvents(&e, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0) {
    if (g_windows.empty()) continue;
    Window::Impl* target = FindWindow(EventWindowId(e));
    if (!target) target = g_windows.back();
    target->incoming.push_back(e);
  }
  if (!g_windows.empty() && TakeTerminationRequest()) g_windows.back()->terminateRequested = true;
  for (Window::Impl* w : g_windows) w->Translate();
}

int ButtonCode(Uint8 sdlButton) {
  switch (sdlButton) {
    case SDL_BUTTON_LEFT:
      return 1;
    case SDL_BUTTON_RIGHT:
      return 2;
    case SDL_BUTTON_MIDDLE:
      return 4;
    default:
      return 0;
  }
}

}  // namespace

void Window::Impl::TranslateKeyEvent(const SDL_Event& e, int textCharacter) {
  const bool isDown = e.type == SDL_KEYDOWN;
  const SDL_Keysym& k = e.key.keysym;
  const int mod = k.mod;
  capsLock = (mod & KMOD_CAPS) != 0;
  numLock = (mod & KMOD_NUM) != 0;
  scrollLock = (mod & KMOD_SCROLL) != 0;
  const int scan = k.scancode >= 0 && k.scancode < SDL_NUM_SCANCODES ? k.scancode : 0;
  if (!isDown && scan) {
    textCharacter = keyCharacter[static_cast<std::size_t>(scan)];  // the same as its key-down
    keyCharacter[static_cast<std::size_t>(scan)] = -1;
  }
  int sideVk = 0;
  Message m =
      KeyMessageFromSdl(isDown, k.sym, k.scancode, mod, e.key.repeat != 0, textCharacter, &sideVk);
  if (m.key == 0) {
    // A key with no virtual-key code still types its text; its own release
    // then has nothing to say.
    if (isDown && textCharacter > 0) TypePacketCharacter(textCharacter);
    return;
  }
  if (isDown && scan) keyCharacter[static_cast<std::size_t>(scan)] = m.character;
  Enqueue(m, sideVk, true);
}

// The character of the text that belongs to the key-down at events[at]: the
// text SDL sends right after the key, or after the key's release when an
// input method handed it over that late. That text event is used up here.
// Without it, whatever the key types comes in a text event of its own, while
// text events are on.
int Window::Impl::TakeTextOfKey(std::vector<SDL_Event>& events, std::size_t at) {
  std::size_t j = at + 1;
  const SDL_Keysym& key = events[at].key.keysym;
  if (j < events.size() && events[j].type == SDL_KEYUP && events[j].key.keysym.scancode == key.scancode &&
      events[j].key.keysym.sym == key.sym)
    ++j;
  if (j < events.size() && events[j].type == SDL_TEXTINPUT) {
    const int character = FirstCp1252Character(events[j].text.text);
    events[j].type = SDL_FIRSTEVENT;  // translated as nothing
    return character;
  }
  return SDL_IsTextInputActive() ? kTextApart : kNoTextEvents;
}

// A character that came with no key of its own: a press and release of the
// packet key carrying it.
void Window::Impl::TypePacketCharacter(int character) {
  Enqueue(KeyMessage(MessageKind::KeyDown, kPacketKey, character), 0, true);
  Enqueue(KeyMessage(MessageKind::KeyUp, kPacketKey, character), 0, true);
}

void Window::Impl::Translate() {
  std::vector<SDL_Event> events;
  events.swap(incoming);
  for (std::size_t i = 0; i < events.size() && !destroyed; ++i) {
    const SDL_Event& e = events[i];
    switch (e.type) {
      case SDL_QUIT:
        Enqueue(CloseCommand());
        break;
      case SDL_WINDOWEVENT:
        switch (e.window.event) {
          case SDL_WINDOWEVENT_FOCUS_GAINED:
            UpdateWindowState(true, minimized);
            break;
          case SDL_WINDOWEVENT_FOCUS_LOST:
            UpdateWindowState(false, minimized);
            break;
          case SDL_WINDOWEVENT_MINIMIZED:
          // Unmapped (some window managers minimise only so): nothing of the
          // window shows, as when it is minimised.
          case SDL_WINDOWEVENT_HIDDEN:
            UpdateWindowState(focus, true);
            break;
          case SDL_WINDOWEVENT_SHOWN:
            if (minimized) UpdateWindowState(focus, false);
            break;
          case SDL_WINDOWEVENT_MAXIMIZED:
          case SDL_WINDOWEVENT_RESTORED:
            UpdateWindowState(focus, false);
            break;
          case SDL_WINDOWEVENT_EXPOSED: {
            Message paint;
            paint.kind = MessageKind::Paint;
            Enqueue(paint);
            break;
          }
          case SDL_WINDOWEVENT_CLOSE:
            Enqueue(CloseCommand());
            break;
          case SDL_WINDOWEVENT_LEAVE:
            mouseInside = false;
            break;
          default:
            break;
        }
        break;
      case SDL_KEYDOWN:
        TranslateKeyEvent(e, TakeTextOfKey(events, i));
        break;
      case SDL_KEYUP:
        TranslateKeyEvent(e, kNoTextEvents);  // a key-up repeats its key-down's character
        break;
      case SDL_TEXTINPUT:
        // Text with no key before it: SDL sends no key for a key code the
        // keyboard's table does not know, such as the spare one a text tool
        // or an input method gives a character missing from the layout; and
        // an input method commits text after the keys that made it, which
        // typed nothing themselves.
        for (const char c : Utf8ToCp1252(e.text.text))
          TypePacketCharacter(static_cast<unsigned char>(c));
        break;
      case SDL_MOUSEMOTION: {
        int x, y;
        WindowToPicture(e.motion.x, e.motion.y, x, y);
        // No SetCursor message: the engine's loop sends one itself before
        // every mouse message it dispatches.
        Enqueue(MouseMessage(MessageKind::MouseMove, x, y));
        break;
      }
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP: {
        const int button = ButtonCode(e.button.button);
        if (!button) break;
        int x, y;
        WindowToPicture(e.button.x, e.button.y, x, y);
        MessageKind kind = MessageKind::ButtonUp;
        if (e.type == SDL_MOUSEBUTTONDOWN) {
          // Every second click of a run is the double click, as on the system.
          kind = (e.button.clicks >= 2 && e.button.clicks % 2 == 0) ? MessageKind::ButtonDoubleClick
                                                                    : MessageKind::ButtonDown;
        }
        Enqueue(MouseMessage(kind, x, y, button));
        break;
      }
      case SDL_MOUSEWHEEL: {
        int steps = e.wheel.y;
        if (e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) steps = -steps;
        if (steps == 0) break;
        int px, py;
        WindowPosition(px, py);
        Enqueue(WheelMessage(px + e.wheel.mouseX, py + e.wheel.mouseY, steps * 120));
        break;
      }
      default:
        break;
    }
  }
  if (terminateRequested) {
    terminateRequested = false;
    if (!destroyed) Enqueue(CloseCommand());
  }
}

bool Window::Impl::EnsureRenderer() {
  if (headless || !sdl) return false;
  if (!renderer && !rendererTried) {
    rendererTried = true;
    renderer = SDL_CreateRenderer(sdl, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
    if (!renderer) renderer = SDL_CreateRenderer(sdl, -1, SDL_RENDERER_SOFTWARE);
    // A renderer may have SDL make the window anew, and SDL then writes the
    // older title property its own way again.
    SetOlderTitleProperty(sdl, utf8Title);
  }
  return renderer != nullptr;
}

// The window's framebuffer and a renderer cannot both draw on one window.
void Window::Impl::DropRenderer() {
  if (texture) SDL_DestroyTexture(texture);
  if (renderer) SDL_DestroyRenderer(renderer);
  texture = nullptr;
  renderer = nullptr;
  textureWidth = textureHeight = 0;
  rendererTried = false;
}

SDL_Surface* Window::Impl::Framebuffer() {
  if (headless || !sdl || destroyed) return nullptr;
  DropRenderer();
  return SDL_GetWindowSurface(sdl);
}

void Window::Impl::ApplyCursor() {
  const Cursor* shape = cursor ? cursor : BlankCursor();
  SDL_Cursor* c = shape->Sdl();
  if (c && c != appliedCursor) {
    SDL_SetCursor(c);
    appliedCursor = c;
  }
}

Window::Window(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {
  impl_->self = this;
  g_windows.push_back(impl_.get());
}

Window::~Window() {
  g_windows.erase(std::remove(g_windows.begin(), g_windows.end(), impl_.get()), g_windows.end());
  if (impl_->captured) SDL_CaptureMouse(SDL_FALSE);
  if (impl_->texture) SDL_DestroyTexture(impl_->texture);
  if (impl_->renderer) SDL_DestroyRenderer(impl_->renderer);
  if (impl_->sdl) SDL_DestroyWindow(impl_->sdl);
  if (g_windows.empty() && SDL_WasInit(SDL_INIT_VIDEO)) SDL_StopTextInput();
}

std::unique_ptr<Window> Window::Create(const WindowParams& params, WindowProcedure procedure) {
  if (!InitVideo()) return nullptr;
  auto impl = std::make_unique<Impl>();
  impl->procedure = std::move(procedure);
  impl->title = params.title;
  impl->pictureWidth = std::max(params.clientWidth, 1);
  impl->pictureHeight = std::max(params.clientHeight, 1);
  impl->parent = params.parent;
  impl->fullScreen = params.fullScreen && !params.parent;
  impl->headless = HeadlessVideo();
  impl->keyCharacter.fill(-1);

  // A full-screen window starts borderless over the first display and goes
  // full screen once it exists, the way a switch to full screen goes.
  Uint32 flags = SDL_WINDOW_SHOWN;
  int x = SDL_WINDOWPOS_CENTERED, y = SDL_WINDOWPOS_CENTERED;
  int w = impl->pictureWidth, h = impl->pictureHeight;
  SDL_Rect bounds;
  if (impl->fullScreen) {
    flags |= SDL_WINDOW_BORDERLESS;
    if (SDL_GetDisplayBounds(0, &bounds) == 0 && bounds.w > 0 && bounds.h > 0)
      x = bounds.x, y = bounds.y, w = bounds.w, h = bounds.h;
  } else {
    impl->WindowedPosition(params.windowedRect, x, y);
  }
  // The title comes in the game's code page: converted once, for both of
  // the window manager's title properties.
  impl->utf8Title = Cp1252ToUtf8(params.title);
  impl->sdl = SDL_CreateWindow(impl->utf8Title.c_str(), x, y, w, h, flags);
  if (!impl->sdl) return nullptr;
  SetOlderTitleProperty(impl->sdl, impl->utf8Title);
  if (impl->fullScreen) impl->EnterFullScreen();
  impl->sdlId = SDL_GetWindowID(impl->sdl);

  const SDL_Keymod mod = SDL_GetModState();
  impl->capsLock = (mod & KMOD_CAPS) != 0;
  impl->numLock = (mod & KMOD_NUM) != 0;
  impl->scrollLock = (mod & KMOD_SCROLL) != 0;
  SDL_StartTextInput();

  std::unique_ptr<Window> window(new Window(std::move(impl)));
  window->SetIcon(params.iconName);
  window->impl_->cursor = SystemCursor(SystemCursorId::Arrow);

  Message create;
  create.kind = MessageKind::Create;
  if (window->Send(create) == -1) return nullptr;  // the procedure refused
  // With no window manager to give it, a headless window takes the focus as
  // it is shown, and, as when the system creates a visible window, the
  // procedure is sent the activation before Create returns.
  if (window->impl_->headless) {
    Impl& impl = *window->impl_;
    impl.focus = true;
    impl.minimized = false;
    impl.shownActivated = 1;
    impl.shownMinimized = 0;
    window->Send(ActivateMessage(true));
  }
  return window;
}

// ---- messages ------------------------------------------------------------------------

bool Window::PeekMessage(Message& out) {
  PumpAll();
  if (impl_->queue.empty()) return false;
  out = impl_->queue.front();
  impl_->queue.pop_front();
  return true;
}

void Window::Post(const Message& message) { impl_->Enqueue(message); }

void Window::PostQuit(int exitCode) {
  Message m;
  m.kind = MessageKind::Quit;
  m.exitCode = exitCode;
  impl_->Enqueue(m);
}

std::intptr_t Window::Send(const Message& message) {
  if (impl_->procedure) return impl_->procedure(message);
  return DefaultProcessing(message);
}

std::intptr_t Window::DefaultProcessing(const Message& message) {
  switch (message.kind) {
    case MessageKind::SysKeyDown:
      if (message.key == 115) Send(CloseCommand());  // Alt+F4
      return 0;
    case MessageKind::SysCommand:
      switch (message.command) {
        case SysCommandKind::Close:
          Destroy();
          break;
        case SysCommandKind::Minimize:
          Minimize();
          break;
        case SysCommandKind::Restore:
          if (impl_->headless)
            impl_->UpdateWindowState(true, false);
          else if (impl_->sdl && !impl_->destroyed)
            SDL_RestoreWindow(impl_->sdl);
          break;
        default:
          break;
      }
      return 0;
    default:
      return 0;
  }
}

void Window::Destroy() {
  if (impl_->destroying || impl_->destroyed) return;
  impl_->destroying = true;
  ReleaseMouse();
  if (impl_->sdl) SDL_HideWindow(impl_->sdl);
  Message m;
  m.kind = MessageKind::Destroy;
  Send(m);
  impl_->destroyed = true;
  impl_->destroying = false;
}

bool Window::IsDestroyed() const { return impl_->destroyed; }

std::size_t Window::QueuedMessages() const { return impl_->queue.size(); }

// ---- appearance -------------------------------------------------------------------------

void Window::SetTitle(const std::string& title) {
  impl_->title = title;
  impl_->utf8Title = Cp1252ToUtf8(title);
  if (!impl_->sdl) return;
  SDL_SetWindowTitle(impl_->sdl, impl_->utf8Title.c_str());
  SetOlderTitleProperty(impl_->sdl, impl_->utf8Title);
}

std::string Window::Title() const { return impl_->title; }

void Window::SetIcon(const std::string& /*iconName*/) {
  // Whatever the name, the window shows our own icon.
  if (!impl_->sdl) return;
  static const Image icon = WindowIconImage();
  SDL_Surface* surface =
      SDL_CreateRGBSurfaceWithFormatFrom(const_cast<std::uint32_t*>(icon.pixels.data()), icon.width,
                                         icon.height, 32, icon.width * 4, SDL_PIXELFORMAT_ARGB8888);
  if (!surface) return;
  SDL_SetWindowIcon(impl_->sdl, surface);
  SDL_FreeSurface(surface);
}

void Window::SetMode(bool fullScreen, const Rect& windowedRect) {
  if (!impl_->sdl || impl_->destroyed) return;
  // The picture point under the pointer, read while the old mode's mapping
  // still holds: SDL leaves the pointer at its old window pixel over a
  // switch, which is another picture point (and, from a window, another
  // place on the screen) in the new mode. It goes back over that point once
  // the window has its new place.
  int pointerX = 0, pointerY = 0;
  const bool pointerOver = impl_->PointerOverPicture(pointerX, pointerY);
  if (fullScreen) {
    if (!impl_->fullScreen) impl_->RememberFrame();
    impl_->fullScreen = true;
    impl_->EnterFullScreen();
  } else {
    impl_->fullScreen = false;
    SDL_SetWindowFullscreen(impl_->sdl, 0);
    SDL_SetWindowBordered(impl_->sdl, SDL_TRUE);
    SDL_SetWindowSize(impl_->sdl, impl_->pictureWidth, impl_->pictureHeight);
    int x, y;
    impl_->WindowedPosition(windowedRect, x, y);
    impl_->AllowForFrame(x, y);
    SDL_SetWindowPosition(impl_->sdl, x, y);
  }
  if (pointerOver) {
    int wx, wy;
    impl_->PictureToWindow(pointerX, pointerY, wx, wy);
    SDL_WarpMouseInWindow(impl_->sdl, wx, wy);
  }
}

bool Window::IsFullScreen() const { return impl_->fullScreen; }

Rect Window::WindowRect() const {
  int x, y, w, h;
  impl_->WindowPosition(x, y);
  impl_->OutputSize(w, h);
  return Rect{x, y, x + w, y + h};
}

void Window::Show() {
  if (impl_->sdl && !impl_->destroyed) SDL_ShowWindow(impl_->sdl);
}

void Window::Hide() {
  if (impl_->sdl) SDL_HideWindow(impl_->sdl);
}

bool Window::IsVisible() const {
  return impl_->sdl && !impl_->destroyed && (SDL_GetWindowFlags(impl_->sdl) & SDL_WINDOW_SHOWN);
}

void Window::Minimize() {
  if (!impl_->sdl || impl_->destroyed) return;
  if (impl_->headless)
    impl_->UpdateWindowState(false, true);
  else
    SDL_MinimizeWindow(impl_->sdl);
}

bool Window::IsMinimized() const {
  if (impl_->headless || !impl_->sdl) return impl_->minimized;
  return (SDL_GetWindowFlags(impl_->sdl) & SDL_WINDOW_MINIMIZED) != 0;
}

void Window::Focus() {
  if (!impl_->sdl || impl_->destroyed) return;
  if (impl_->headless)
    impl_->UpdateWindowState(true, impl_->minimized);
  else
    SDL_RaiseWindow(impl_->sdl);
}

void Window::PaintBlack() {
  SDL_Surface* framebuffer = impl_->Framebuffer();
  if (!framebuffer) return;
  framebuffer->userdata = nullptr;  // no longer the scaler's last picture
  SDL_FillRect(framebuffer, nullptr, SDL_MapRGB(framebuffer->format, 0, 0, 0));
  SDL_UpdateWindowSurface(impl_->sdl);
}

// ---- keyboard ----------------------------------------------------------------------------

bool Window::IsKeyDown(int vk) const {
  return vk > 0 && vk < 256 && impl_->down[static_cast<std::size_t>(vk)];
}

bool Window::IsKeyToggled(int vk) const {
  switch (vk) {
    case 20:
      return impl_->capsLock;
    case 144:
      return impl_->numLock;
    case 145:
      return impl_->scrollLock;
    default:
      return false;
  }
}

void Window::InstallKeyboardHook(KeyboardHook hook) { impl_->hook = std::move(hook); }

void Window::RemoveKeyboardHook() { impl_->hook = nullptr; }

bool Window::HasKeyboardHook() const { return static_cast<bool>(impl_->hook); }

bool Window::InjectHookKey(const HookKeyEvent& event) {
  if (!impl_->hook) return false;
  // Only the hook sees it: the key state follows the message queue alone.
  return impl_->hook(event);
}

bool Window::SendKeyPresses(const std::vector<int>& vks) {
  impl_->sentKeys.insert(impl_->sentKeys.end(), vks.begin(), vks.end());
  return true;
}

const std::vector<int>& Window::SentKeyPresses() const { return impl_->sentKeys; }

// ---- mouse -------------------------------------------------------------------------------

void Window::CursorPos(int& x, int& y) const {
  if (!impl_->sdl || impl_->destroyed) {
    x = impl_->mouseX, y = impl_->mouseY;
    return;
  }
  if (impl_->PointerOverPicture(x, y) || impl_->headless) return;
  SDL_GetGlobalMouseState(&x, &y);
  ScreenToClient(x, y);
}

void Window::SetCursorPos(int x, int y) {
  impl_->TrackMouse(x, y);
  // Headless there is no pointer but the tracked one (and the dummy driver
  // would answer a warp with a made-up motion event).
  if (impl_->headless || !impl_->sdl || impl_->destroyed) return;
  int wx, wy;
  impl_->PictureToWindow(x, y, wx, wy);
  SDL_WarpMouseInWindow(impl_->sdl, wx, wy);
}

void Window::ClientToScreen(int& x, int& y) const {
  int wx, wy, px, py;
  impl_->PictureToWindow(x, y, wx, wy);
  impl_->WindowPosition(px, py);
  x = wx + px, y = wy + py;
}

void Window::ScreenToClient(int& x, int& y) const {
  int px, py;
  impl_->WindowPosition(px, py);
  impl_->WindowToPicture(x - px, y - py, x, y);
}

void Window::CaptureMouse() {
  impl_->captured = true;
  if (!impl_->headless) SDL_CaptureMouse(SDL_TRUE);  // may be refused; the flag stays
}

void Window::ReleaseMouse() {
  if (impl_->captured && !impl_->headless) SDL_CaptureMouse(SDL_FALSE);
  impl_->captured = false;
}

bool Window::IsMouseCaptured() const { return impl_->captured; }

bool Window::IsCursorOverClient() const {
  if (impl_->headless || !impl_->sdl) return impl_->mouseInside;
  if (impl_->destroyed || SDL_GetMouseFocus() != impl_->sdl) return false;
  int x, y;
  CursorPos(x, y);
  return impl_->InPicture(x, y);
}

void Window::ShowSystemCursor(bool show) {
  impl_->systemCursorShown = show;
  if (SDL_WasInit(SDL_INIT_VIDEO)) SDL_ShowCursor(show ? SDL_ENABLE : SDL_DISABLE);
}

void Window::SetCursor(const Cursor* cursor) {
  impl_->cursor = cursor;
  impl_->ApplyCursor();
}

const Cursor* Window::CurrentCursor() const { return impl_->cursor; }

bool Window::IsSystemCursorShown() const { return impl_->systemCursorShown; }

// ---- picture -----------------------------------------------------------------------------

namespace {

// True when the framebuffer takes our ARGB pixels as they are: a 32-bit
// format with red, green and blue where ours are (alpha is not shown).
bool TakesOurPixels(const SDL_Surface* framebuffer) {
  const SDL_PixelFormat* f = framebuffer->format;
  return f->BytesPerPixel == 4 && f->Rmask == 0x00FF0000u && f->Gmask == 0x0000FF00u &&
         f->Bmask == 0x000000FFu;
}

// Black over the parts of the framebuffer the picture leaves uncovered.
void FillBars(SDL_Surface* framebuffer, const PictureArea& v, Uint32 black) {
  const int w = framebuffer->w, h = framebuffer->h;
  const SDL_Rect bars[] = {{0, 0, w, v.y},
                           {0, v.y + v.h, w, h - (v.y + v.h)},
                           {0, v.y, v.x, v.h},
                           {v.x + v.w, v.y, w - (v.x + v.w), v.h}};
  for (const SDL_Rect& bar : bars)
    if (bar.w > 0 && bar.h > 0) SDL_FillRect(framebuffer, &bar, black);
}

}  // namespace

// The frame is written once, into the framebuffer the display shows (shared
// memory under X11): copied row by row in a window, scaled with filtering to
// the display in full screen, the bars beside it written in the same pass.
// A framebuffer whose pixels are laid out otherwise goes through SDL's
// conversion.
void Window::Impl::PresentToFramebuffer(const std::uint32_t* pixels, int width, int height,
                                        int pitch) {
  SDL_Surface* framebuffer = Framebuffer();
  if (!framebuffer) return;
  PictureArea v{0, 0, width, height};
  if (fullScreen) v = FitPicture(width, height, framebuffer->w, framebuffer->h);
  const Uint32 black = SDL_MapRGB(framebuffer->format, 0, 0, 0);
  const bool inside = v.x + v.w <= framebuffer->w && v.y + v.h <= framebuffer->h;
  if (inside && TakesOurPixels(framebuffer) &&
      SDL_LockSurface(framebuffer) == 0) {
    const PixelRect output{static_cast<std::uint32_t*>(framebuffer->pixels), framebuffer->w,
                           framebuffer->h, framebuffer->pitch / 4};
    // The framebuffer keeps its pixels from one present to the next; SDL
    // makes a new one (its user data null) when the window's size changes.
    const auto holds = framebuffer->userdata == &scaler ? PictureScaler::Output::kLastScaled
                                                        : PictureScaler::Output::kAnything;
    scaler.Scale(pixels, width, height, pitch, output, v, black, holds);
    framebuffer->userdata = &scaler;
    SDL_UnlockSurface(framebuffer);
  } else {
    framebuffer->userdata = nullptr;
    SDL_Surface* source = SDL_CreateRGBSurfaceWithFormatFrom(
        const_cast<std::uint32_t*>(pixels), width, height, 32, pitch * 4, SDL_PIXELFORMAT_ARGB8888);
    if (!source) return;
    SDL_SetSurfaceBlendMode(source, SDL_BLENDMODE_NONE);
    SDL_Rect dst{v.x, v.y, v.w, v.h};
    FillBars(framebuffer, v, black);
    if (v.w == width && v.h == height)
      SDL_BlitSurface(source, nullptr, framebuffer, &dst);
    else
      SDL_BlitScaled(source, nullptr, framebuffer, &dst);
    SDL_FreeSurface(source);
  }
  SDL_UpdateWindowSurface(sdl);
}

void Window::Impl::PresentThroughRenderer(const std::uint32_t* pixels, int width, int height,
                                          int pitch) {
  if (!EnsureRenderer()) return;
  SDL_Renderer* r = renderer;
  if (!texture || textureWidth != width || textureHeight != height) {
    if (texture) SDL_DestroyTexture(texture);
    texture =
        SDL_CreateTexture(r, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, width, height);
    textureWidth = width;
    textureHeight = height;
    if (!texture) return;
  }
  SDL_UpdateTexture(texture, nullptr, pixels, pitch * 4);
  SDL_SetRenderDrawColor(r, 0, 0, 0, 255);
  SDL_RenderClear(r);
  SDL_Rect dst{0, 0, width, height};
  if (fullScreen) {
    int ow = 0, oh = 0;
    SDL_GetRendererOutputSize(r, &ow, &oh);
    const PictureArea v = FitPicture(width, height, ow, oh);
    dst = SDL_Rect{v.x, v.y, v.w, v.h};
    SDL_SetTextureScaleMode(texture, SDL_ScaleModeLinear);
  } else {
    SDL_SetTextureScaleMode(texture, SDL_ScaleModeNearest);
  }
  SDL_RenderCopy(r, texture, nullptr, &dst);
  SDL_RenderPresent(r);
}

void Window::Present(const std::uint32_t* pixels, int width, int height, int pitch, bool vsync) {
  if (!pixels || width <= 0 || height <= 0) return;
  if (impl_->destroyed || impl_->headless) return;
  // The framebuffer cannot wait for the display's refresh; a renderer can.
  if (vsync)
    impl_->PresentThroughRenderer(pixels, width, height, pitch);
  else
    impl_->PresentToFramebuffer(pixels, width, height, pitch);
}

bool Window::IsHeadless() const { return impl_->headless; }

// ---- message box and clipboard ------------------------------------------------------------

void ShowMessageBox(const Window* /*owner*/, const std::string& caption, const std::string& text) {
  const std::string utf8Caption = Cp1252ToUtf8(caption), utf8Text = Cp1252ToUtf8(text);
  // Written whether or not a box is seen, so that one nobody saw (no display)
  // or that the player has closed still leaves its trace.
  std::fprintf(stderr, "%s: %s\n", utf8Caption.c_str(), utf8Text.c_str());
  std::fflush(stderr);
  // Asked to end already: the pump ends the program before anyone reads it.
  if (TerminationRequested()) return;
  if (const MessageBoxShower& shower = InjectedMessageBoxShower()) {
    shower(utf8Caption, utf8Text);
    return;
  }
  const std::string& injected = InjectedMessageBoxProgram();
  if (injected.empty() && HeadlessVideo()) return;
  // The box runs in a process of its own, on that process's main thread as
  // SDL asks, which a request to end the program ends.
  // Without its program no box is shown: one shown here could not be ended
  // by a request to end, and the line above has said it all.
  const std::string program = injected.empty() ? ExecutableFolder() + kMessageBoxProgram : injected;
  if (!RunModalProcess({program, utf8Caption, utf8Text})) {
    std::fprintf(stderr, "Cannot start the message box program %s\n", program.c_str());
    std::fflush(stderr);
  }
}

std::string ClipboardText() {
  if (!InitVideo() || !SDL_HasClipboardText()) return std::string();
  char* text = SDL_GetClipboardText();
  if (!text) return std::string();
  std::string result = Utf8ToCp1252(text);
  SDL_free(text);
  return result;
}

}  // namespace platform
