// A virtual X desktop and what it shows, for the checks that look at what
// the window gives a real display: an Xvfb server on a display number it
// finds free itself, and the screen read back from an X server and compared
// with a whole redraw of the frame the window showed last.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <string>

#include "platform/window.h"

struct _XDisplay;  // Xlib's Display

namespace platformtest {

// Far above the time any server takes to start, even on a busy machine.
constexpr std::chrono::seconds kReadyWait{30};

// An Xvfb server of one size, ended with this object (by its pid).
class VirtualDesktop {
 public:
  VirtualDesktop() = default;
  VirtualDesktop(const VirtualDesktop&) = delete;
  VirtualDesktop& operator=(const VirtualDesktop&) = delete;
  ~VirtualDesktop();

  // Starts the server and returns once it takes connections: empty then,
  // else why it did not start. One that has not said it takes connections
  // within kReadyWait is ended by its pid, and Hung() tells so.
  std::string Start(int width, int height);
  bool Hung() const { return hung_; }
  pid_t Server() const { return server_; }
  // Its display name, ":N".
  const std::string& Name() const { return name_; }

 private:
  pid_t server_ = -1;
  bool hung_ = false;
  std::string name_;
};

// Where the screen's rectangle differs from a whole redraw of a frame (its
// red, green and blue): the frame scaled into an output of the rectangle's
// size from nothing, fitted between black bars in full screen, at its own
// size in a window. pixels is -1 when the screen could not be read.
struct ScreenDifference {
  long pixels = -1;
  int firstRow = -1, lastRow = -1;  // rows of the rectangle; -1 when none differ
};

// Reads the screen from the X server DISPLAY names.
ScreenDifference CompareScreenWithWholeRedraw(const platform::Rect& r, const std::uint32_t* frame, int width,
                                              int height, int pitch, bool fullScreen);

// A plain white window over a rectangle of the screen, put up by a client
// of its own on the X server DISPLAY names, for as long as this object
// lives: once it goes, what a window under it showed there is gone.
class CoveringWindow {
 public:
  explicit CoveringWindow(const platform::Rect& r);
  CoveringWindow(const CoveringWindow&) = delete;
  CoveringWindow& operator=(const CoveringWindow&) = delete;
  ~CoveringWindow();
  // False when the server could not be reached.
  bool Shown() const { return connection_ != nullptr; }

 private:
  _XDisplay* connection_ = nullptr;
  unsigned long window_ = 0;
};

}  // namespace platformtest
