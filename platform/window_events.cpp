// The window's events and keys: SDL events routed to the window they belong
// to and translated into the messages the engine reads, the message queue,
// the key and mouse state that follows the messages, the keyboard hook, the
// pointer and its capture, and the clipboard's text.
#include "platform/window.h"

#include <algorithm>
#include <vector>

#include "platform/termination.h"
#include "platform/window_impl.h"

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

// ---- the queue and the state that follows it --------------------------------------------

void Window::Impl::Enqueue(const Message& m, int sideVk, bool fromSdl) {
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

void Window::Impl::SetKey(int vk, int sideVk, bool isDown) {
  if (sideVk > 0 && sideVk < 256) {
    down[static_cast<std::size_t>(sideVk)] = isDown;
    // The shared code is down while either side is.
    const int left = sideVk - (sideVk % 2);  // 160, 162, 164
    isDown = down[static_cast<std::size_t>(left)] || down[static_cast<std::size_t>(left + 1)];
  }
  if (vk > 0 && vk < 256) down[static_cast<std::size_t>(vk)] = isDown;
}

void Window::Impl::TrackMouse(int x, int y) {
  mouseX = x, mouseY = y;
  mouseInside = InPicture(x, y);
}

void Window::Impl::UpdateWindowState(bool hasFocus, bool isMinimized) {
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

// ---- SDL events ------------------------------------------------------------------------

namespace {

Window::Impl* FindWindow(Uint32 id) {
  for (Window::Impl* w : g_windows)
    if (w->sdlId == id) return w;
  return nullptr;
}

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
  // The newest window that can still take a close command takes the request;
  // with none, it waits for one.
  const auto live = std::find_if(g_windows.rbegin(), g_windows.rend(),
                                 [](const Window::Impl* w) { return !w->destroying && !w->destroyed; });
  if (live != g_windows.rend() && TakeTerminationRequest()) {
    (*live)->terminateRequested = true;
    (*live)->ending = true;
  }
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
// text events are on. A modifier types nothing: text right after its press
// is that of a key SDL sent no event for (a letter on a spare key code, held
// with Shift or AltGr), and is typed on its own.
int Window::Impl::TakeTextOfKey(std::vector<SDL_Event>& events, std::size_t at) {
  std::size_t j = at + 1;
  const SDL_Keysym& key = events[at].key.keysym;
  const bool modifier = (key.sym >= SDLK_LCTRL && key.sym <= SDLK_RGUI) || key.sym == SDLK_MODE;
  if (j < events.size() && events[j].type == SDL_KEYUP && events[j].key.keysym.scancode == key.scancode &&
      events[j].key.keysym.sym == key.sym)
    ++j;
  if (!modifier && j < events.size() && events[j].type == SDL_TEXTINPUT) {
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

std::size_t Window::QueuedMessages() const { return impl_->queue.size(); }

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

// ---- clipboard ---------------------------------------------------------------------------

std::string ClipboardText() {
  if (!InitVideo() || !SDL_HasClipboardText()) return std::string();
  char* text = SDL_GetClipboardText();
  if (!text) return std::string();
  std::string result = Utf8ToCp1252(text);
  SDL_free(text);
  return result;
}

}  // namespace platform
