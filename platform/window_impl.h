// The window's private state, shared by the sources that implement Window:
// window.cpp (its life and state), window_events.cpp (events and keys),
// window_geometry.cpp (the desktop and full-screen geometry) and
// window_present.cpp (showing frames). Nothing else includes this header.
#pragma once

#include <SDL.h>

#include <array>
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "platform/picture_scale.h"
#include "platform/window.h"
#include "platform/window_internal.h"

namespace platform {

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
  bool ending = false;  // took a request to end the program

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
  // Whether the display still shows what was last put, as far as its events
  // tell and no renderer drew since; the framebuffer's own user data tells
  // whether it still holds it.
  bool displayKept = false;
  long long rowsPut = 0;  // framebuffer rows given to the display
  std::vector<SDL_Rect> putRects;

  // Geometry (window_geometry.cpp).
  bool InPicture(int x, int y) const;
  // Size of the area the picture is shown in, in window pixels.
  void OutputSize(int& w, int& h) const;
  PictureArea ShownArea() const;
  void WindowToPicture(int wx, int wy, int& px, int& py) const;
  void PictureToWindow(int px, int py, int& wx, int& wy) const;
  // The picture point under the pointer; false when the pointer is not
  // over the window. Headless, the pointer is the one the messages moved.
  bool PointerOverPicture(int& x, int& y) const;
  void WindowPosition(int& x, int& y) const;
  // Full screen is a borderless window covering the display. The window
  // takes that place itself before it asks SDL for full screen: SDL leaves
  // the request to the window manager, and with none running the window
  // would keep its old place and size while SDL reported it desktop-sized,
  // so that the picture and the mouse were scaled for a window that is not
  // there.
  void EnterFullScreen();
  // A window manager places a window by its frame, and SDL asks for the
  // frame's place by the frame it last heard of. Back from full screen, that
  // is still the full-screen window's none, so the window would come back
  // below and right of where it was by the frame's size, at every round
  // trip. The frame is remembered while windowed and the place asked for
  // allows for what SDL does not know yet.
  void RememberFrame();
  void AllowForFrame(int& x, int& y) const;
  // Where a windowed window goes: at the rectangle when it fits on the
  // desktop, else centred; a child window at its parent's origin.
  void WindowedPosition(const Rect& rect, int& x, int& y) const;

  // Events, the queue and the state that follows it (window_events.cpp).
  // A message enters the queue: the key, button and mouse state follow it.
  void Enqueue(const Message& m, int sideVk = 0, bool fromSdl = false);
  void SetKey(int vk, int sideVk, bool isDown);
  void TrackMouse(int x, int y);
  // Focus or minimised state changed: an Activate message when what the
  // procedure was last told differs (and Size when minimised or restored).
  void UpdateWindowState(bool hasFocus, bool isMinimized);
  void Translate();
  static int TakeTextOfKey(std::vector<SDL_Event>& events, std::size_t at);
  void TranslateKeyEvent(const SDL_Event& e, int textCharacter);
  void TypePacketCharacter(int character);

  // Showing frames (window_present.cpp).
  bool EnsureRenderer();
  void DropRenderer();
  SDL_Surface* Framebuffer();
  void PresentToFramebuffer(const std::uint32_t* pixels, int width, int height, int pitch);
  void PresentThroughRenderer(const std::uint32_t* pixels, int width, int height, int pitch);
  void PutWritten(const SDL_Surface* framebuffer, const PictureArea& v);
  static int WatchDisplay(void* data, SDL_Event* event);

  // The cursor shape (window.cpp).
  void ApplyCursor();
};

// The live windows, oldest first.
extern std::vector<Window::Impl*> g_windows;

}  // namespace platform
