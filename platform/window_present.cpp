// Showing frames in the window: written straight into the window's
// framebuffer (scaled to the display in full screen, with black bars), or
// through an SDL renderer for a frame that waits for the display's refresh.
#include "platform/window.h"

#include <vector>

#include "platform/window_impl.h"

namespace platform {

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

// Bands of changed rows closer than this are put as one: each put is a
// request of its own to the display, and a few unchanged rows between two
// bands cost it little.
constexpr int kJoinedGap = 8;

}  // namespace

// The display's copy of the window lost what was put before: an expose, a
// new size or mode. Watched as SDL queues the events, whoever reads them.
int Window::Impl::WatchDisplay(void* data, SDL_Event* event) {
  auto* impl = static_cast<Impl*>(data);
  if (event->type != SDL_WINDOWEVENT || event->window.windowID != impl->sdlId) return 1;
  switch (event->window.event) {
    case SDL_WINDOWEVENT_EXPOSED:
    case SDL_WINDOWEVENT_SHOWN:
    case SDL_WINDOWEVENT_RESTORED:
    case SDL_WINDOWEVENT_MAXIMIZED:
    case SDL_WINDOWEVENT_SIZE_CHANGED:
      impl->displayKept = false;
      break;
    default:
      break;
  }
  return 1;
}

// Gives the display what the scaler wrote: the whole framebuffer, or only
// the picture's columns of the rows that changed (nothing at all when none
// did).
void Window::Impl::PutWritten(const SDL_Surface* framebuffer, const PictureArea& v) {
  if (scaler.WroteWholeOutput()) {
    SDL_UpdateWindowSurface(sdl);
    rowsPut += framebuffer->h;
    return;
  }
  std::vector<SDL_Rect>& rects = putRects;
  rects.clear();
  for (const PictureScaler::RowBand& band : scaler.WrittenRows()) {
    if (!rects.empty() && band.top - (rects.back().y + rects.back().h) <= kJoinedGap)
      rects.back().h = band.top + band.count - rects.back().y;
    else
      rects.push_back(SDL_Rect{v.x, band.top, v.w, band.count});
  }
  if (rects.empty()) return;
  for (const SDL_Rect& r : rects) rowsPut += r.h;
  SDL_UpdateWindowSurfaceRects(sdl, rects.data(), static_cast<int>(rects.size()));
}

// The frame is written once, into the framebuffer the display shows (shared
// memory under X11): copied row by row in a window, scaled with filtering to
// the display in full screen, the bars beside it written when the
// framebuffer is new. While the framebuffer and the display's copy keep the
// last frame, only its changed rows are written and put. A framebuffer whose
// pixels are laid out otherwise goes through SDL's conversion.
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
    const auto holds = framebuffer->userdata == &scaler && displayKept
                           ? PictureScaler::Output::kLastScaled
                           : PictureScaler::Output::kAnything;
    scaler.Scale(pixels, width, height, pitch, output, v, black, holds);
    framebuffer->userdata = &scaler;
    displayKept = true;
    SDL_UnlockSurface(framebuffer);
    PutWritten(framebuffer, v);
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
    SDL_UpdateWindowSurface(sdl);
    rowsPut += framebuffer->h;
  }
}

void Window::Impl::PresentThroughRenderer(const std::uint32_t* pixels, int width, int height,
                                          int pitch) {
  // The renderer draws on the window over what the framebuffer present
  // last put, SDL's software one in that very framebuffer: the next
  // framebuffer present puts all of it again.
  displayKept = false;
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

void Window::PaintBlack() {
  SDL_Surface* framebuffer = impl_->Framebuffer();
  if (!framebuffer) return;
  framebuffer->userdata = nullptr;  // no longer the scaler's last picture
  SDL_FillRect(framebuffer, nullptr, SDL_MapRGB(framebuffer->format, 0, 0, 0));
  SDL_UpdateWindowSurface(impl_->sdl);
  impl_->rowsPut += framebuffer->h;
}

}  // namespace platform
