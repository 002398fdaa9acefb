// The window's life and state over SDL2: the video subsystem, creating and
// destroying the one SDL window, sending messages to its procedure, its
// title, icon, visibility, minimising, focus and cursor shape. Events and
// keys are in window_events.cpp, the desktop and full-screen geometry in
// window_geometry.cpp, showing frames in window_present.cpp, the message box
// in message_box.cpp.
#include "platform/window.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "platform/termination.h"
#include "platform/window_impl.h"

namespace platform {

// ---- video subsystem ------------------------------------------------------------------

bool HeadlessVideo() {
  if (!InitVideo()) return true;
  const char* driver = SDL_GetCurrentVideoDriver();
  if (!driver) return true;
  return std::strcmp(driver, "dummy") == 0 || std::strcmp(driver, "offscreen") == 0;
}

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

// ---- the window --------------------------------------------------------------------

std::vector<Window::Impl*> g_windows;

namespace {

Window::Impl* ImplOf(const Window* window) {
  for (Window::Impl* w : g_windows)
    if (w->self == window) return w;
  return nullptr;
}

}  // namespace

bool AWindowIsEnding() {
  return std::any_of(g_windows.begin(), g_windows.end(), [](const Window::Impl* w) { return w->ending; });
}

SDL_Window* SdlWindowOf(const Window& window) {
  Window::Impl* impl = ImplOf(&window);
  return impl ? impl->sdl : nullptr;
}

long long RowsPut(const Window& window) {
  Window::Impl* impl = ImplOf(&window);
  return impl ? impl->rowsPut : 0;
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
  if (impl_->sdl) {
    SDL_DelEventWatch(&Impl::WatchDisplay, impl_.get());
    SDL_DestroyWindow(impl_->sdl);
  }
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
  SDL_AddEventWatch(&Impl::WatchDisplay, impl.get());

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

bool Window::IsHeadless() const { return impl_->headless; }

}  // namespace platform
