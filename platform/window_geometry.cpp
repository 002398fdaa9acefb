// Where the window and its picture are: the desktop's mode, full screen and
// back (the window's place and frame), and the mapping of points between
// the picture, the window and the screen.
#include "platform/window.h"

#include "platform/window_impl.h"

namespace platform {

namespace {

// Null when no override is set; otherwise it points at g_desktopOverrideValue.
const DisplayMode* g_desktopOverride = nullptr;
DisplayMode g_desktopOverrideValue;

}  // namespace

// The override wins over SDL. The 1024x768x32 default stands when video cannot start or SDL
// reports no positive size. A 4-byte format is reported as 32 bits, and a format whose bit count
// reads 0 also falls back to 32.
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

// The mode is copied, so the caller's object need not outlive the call; null clears the override.
void OverrideDesktopMode(const DisplayMode* mode) {
  if (mode) {
    g_desktopOverrideValue = *mode;
    g_desktopOverride = &g_desktopOverrideValue;
  } else {
    g_desktopOverride = nullptr;
  }
}

// Only the desktop's own mode is offered.
std::vector<DisplayMode> DisplayModes() { return {DesktopMode()}; }

bool Window::Impl::InPicture(int x, int y) const {
  return x >= 0 && y >= 0 && x < pictureWidth && y < pictureHeight;
}

// Windowed, the output is the picture itself. In full screen without a live window, the desktop
// mode stands in. A non-positive SDL size falls back to the picture's size.
void Window::Impl::OutputSize(int& w, int& h) const {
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

// In full screen the picture is fitted inside the output area; where it does not fill it, the rest
// is left for the bars.
PictureArea Window::Impl::ShownArea() const {
  if (!fullScreen) return PictureArea{0, 0, pictureWidth, pictureHeight};
  int w, h;
  OutputSize(w, h);
  return FitPicture(pictureWidth, pictureHeight, w, h);
}

void Window::Impl::WindowToPicture(int wx, int wy, int& px, int& py) const {
  if (!fullScreen) {
    px = wx, py = wy;
    return;
  }
  OutputToPicture(ShownArea(), pictureWidth, pictureHeight, wx, wy, px, py);
}

void Window::Impl::PictureToWindow(int px, int py, int& wx, int& wy) const {
  if (!fullScreen) {
    wx = px, wy = py;
    return;
  }
  PictureToOutput(ShownArea(), pictureWidth, pictureHeight, px, py, wx, wy);
}

// Headless, the tracked mouse state is returned as it is. Otherwise the pointer counts only while
// this SDL window has mouse focus. The mapped point is not checked with InPicture, so it may lie
// in a bar or outside the picture.
bool Window::Impl::PointerOverPicture(int& x, int& y) const {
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

// Both stay 0 when headless in full screen or when there is no SDL window.
void Window::Impl::WindowPosition(int& x, int& y) const {
  x = y = 0;
  if (fullScreen && headless) return;
  if (sdl) SDL_GetWindowPosition(sdl, &x, &y);
}

// A window already flagged full screen is not moved or resized again; the display index falls back
// to 0 when SDL cannot tell it.
void Window::Impl::EnterFullScreen() {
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

void Window::Impl::RememberFrame() {
  int top = 0, left = 0;
  // On failure the previously remembered frame is kept.
  if (SDL_GetWindowBordersSize(sdl, &top, &left, nullptr, nullptr) == 0)
    frameTop = top, frameLeft = left;
}

// Example: remembered frame top 30, left 5, and SDL now knowing none (0, 0) gives x -= 5, y -= 30.
// Once SDL knows the frame again, the shift is 0. Centred positions pass through untouched.
void Window::Impl::AllowForFrame(int& x, int& y) const {
  int top = 0, left = 0;
  if (x == SDL_WINDOWPOS_CENTERED || y == SDL_WINDOWPOS_CENTERED ||
      SDL_GetWindowBordersSize(sdl, &top, &left, nullptr, nullptr) != 0)
    return;
  x -= frameLeft - left;
  y -= frameTop - top;
}

// The fit test uses the picture's size, not the rectangle's. Example: desktop 1920 wide, picture
// 800, rect.left 1200 gives 2000 > 1920, so the window is centred.
void Window::Impl::WindowedPosition(const Rect& rect, int& x, int& y) const {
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

void Window::SetMode(bool fullScreen, const Rect& windowedRect) {
  if (!impl_->sdl || impl_->destroyed) return;
  // The picture point under the pointer, read while the old mode's mapping
  // still holds: SDL leaves the pointer at its old window pixel over a
  // switch, which is another picture point (and, from a window, another
  // place on the screen) in the new mode. It goes back over that point once
  // the window has its new place.
  int pointerX = 0, pointerY = 0;
  const bool pointerOver = impl_->PointerOverPicture(pointerX, pointerY);
  impl_->displayKept = false;  // the window is put up anew
  if (fullScreen) {
    // Only taken when leaving a window, so a repeated full-screen request cannot overwrite the
    // frame with the borderless window's none.
    if (!impl_->fullScreen) impl_->RememberFrame();
    impl_->fullScreen = true;
    impl_->EnterFullScreen();
  } else {
    impl_->fullScreen = false;
    SDL_SetWindowFullscreen(impl_->sdl, 0);
    SDL_SetWindowBordered(impl_->sdl, SDL_TRUE);
    // The size is set before the place is computed and set.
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

// Picture to window pixels first, then offset by the window's screen position.
void Window::ClientToScreen(int& x, int& y) const {
  int wx, wy, px, py;
  impl_->PictureToWindow(x, y, wx, wy);
  impl_->WindowPosition(px, py);
  x = wx + px, y = wy + py;
}

// The exact inverse of ClientToScreen: the window position is taken off before the full-screen
// scaling is undone.
void Window::ScreenToClient(int& x, int& y) const {
  int px, py;
  impl_->WindowPosition(px, py);
  impl_->WindowToPicture(x - px, y - py, x, y);
}

}  // namespace platform
