// The window's title in the window manager's older property, written through
// Xlib itself where the window is an X11 one.
#include "platform/window_internal.h"

#if defined(QB_HAVE_X11) && defined(SDL_VIDEO_DRIVER_X11)
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#endif

namespace platform {

void SetOlderTitleProperty(SDL_Window* sdl, const std::string& utf8) {
#if defined(QB_HAVE_X11) && defined(SDL_VIDEO_DRIVER_X11)
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(sdl, &info) || info.subsystem != SDL_SYSWM_X11) return;
  Display* display = info.info.x11.display;
  char* list[] = {const_cast<char*>(utf8.c_str())};
  XTextProperty property;
  if (Xutf8TextListToTextProperty(display, list, 1, XStdICCTextStyle, &property) != Success) return;
  XSetWMName(display, info.info.x11.window, &property);
  XFree(property.value);
  XFlush(display);
#else
  (void)sdl;
  (void)utf8;
#endif
}

}  // namespace platform
