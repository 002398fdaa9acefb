/*
 * Starts an Xvfb server as a child process and waits until it reports being ready. When built with
 * X11, it also reads a rectangle of the screen and counts the pixels that differ from a scaled
 * redraw of a frame, or covers a rectangle with a white window. Start forks, and the child runs
 * Xvfb with -displayfd pointing at a pipe. The parent reads the display number until a newline,
 * end of file or the deadline. Without X11, the comparison reports pixels -1 and the window never
 * connects.
 */
#include "tests/platform/x_desktop.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/picture_scale.h"
#include "tests/platform/poll_until.h"

#if QB_HAVE_X11
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#endif

namespace platformtest {

VirtualDesktop::~VirtualDesktop() {
  // server_ stays -1 before Start and after a failed start, so there is nothing to signal or reap.
  if (server_ <= 0) return;
  kill(server_, SIGTERM);
  waitpid(server_, nullptr, 0);
}

std::string VirtualDesktop::Start(int width, int height) {
  hung_ = false;
  // The server writes its display number into the pipe once it takes
  // connections: read, it says where, and that the server is ready.
  int ready[2];
  if (pipe2(ready, O_CLOEXEC) != 0) return std::string("no pipe for Xvfb: ") + std::strerror(errno);
  const std::string fd = std::to_string(ready[1]);
  const std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
  std::fflush(nullptr);
  server_ = fork();
  if (server_ < 0) {
    const std::string why = std::string("cannot start Xvfb: ") + std::strerror(errno);
    close(ready[0]);
    close(ready[1]);
    return why;
  }
  if (server_ == 0) {
    // Ended with the program that started it, also when that one fails.
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    // Clearing close-on-exec keeps the write end open across execlp, so Xvfb inherits the
    // descriptor named by -displayfd.
    fcntl(ready[1], F_SETFD, 0);  // the server's to keep
    // Its search for a free number complains of every number in use.
    const int quiet = open("/dev/null", O_WRONLY | O_CLOEXEC);
    dup2(quiet, STDOUT_FILENO);
    dup2(quiet, STDERR_FILENO);
    execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", screen.c_str(), "-nolisten", "tcp",
           static_cast<char*>(nullptr));
    _exit(127);
  }
  // Without this close, read would never see end of file when the child dies, and would wait until
  // the deadline.
  close(ready[1]);
  std::string number;
  const auto deadline = std::chrono::steady_clock::now() + kReadyWait;
  for (;;) {
    // A zero or negative result from PollUntil counts as not ready in time.
    if (PollUntil(ready[0], deadline) <= 0) {
      hung_ = true;
      break;
    }
    char c = 0;
    const ssize_t n = read(ready[0], &c, 1);
    if (n < 0 && errno == EINTR) continue;
    // For example, if the server writes "1\n", number becomes "1" and the name becomes ":1". End
    // of file or a read error stops with whatever has been read so far.
    if (n != 1 || c == '\n') break;
    number += c;
  }
  close(ready[0]);
  if (hung_ || number.empty()) {
    // Not ready in time, or it ended without taking connections (or never
    // started): killing one that has ended leaves its status as it was.
    kill(server_, SIGKILL);
    int status = 0;
    // waitpid reaps the child whether it was still running or had already exited.
    waitpid(server_, &status, 0);
    const pid_t server = server_;
    // Reset so the destructor does not signal a reaped pid that could be reused.
    server_ = -1;
    if (hung_) {
      return "Xvfb (process " + std::to_string(server) + ") did not give its display number within " +
             std::to_string(kReadyWait.count()) + " s: killed";
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 127 ? "Xvfb is not installed (tools/setup.sh installs it)"
                                                           : "Xvfb did not start";
  }
  name_ = ":" + number;
  return "";
}

#if QB_HAVE_X11

ScreenDifference CompareScreenWithWholeRedraw(const platform::Rect& r, const std::uint32_t* frame, int width,
                                              int height, int pitch, bool fullScreen) {
  ScreenDifference d;
  const int w = r.Width(), h = r.Height();
  std::vector<std::uint32_t> want(static_cast<std::size_t>(w) * h);
  // In full screen, FitPicture places the frame inside w by h; in a window, the frame sits at the
  // origin at its own size.
  const platform::PictureArea v =
      fullScreen ? platform::FitPicture(width, height, w, h) : platform::PictureArea{0, 0, width, height};
  platform::PictureScaler redraw;
  redraw.Scale(frame, width, height, pitch, platform::PixelRect{want.data(), w, h, w}, v, 0xFF000000u);
  Display* display = XOpenDisplay(nullptr);
  // No connection leaves pixels at -1, which means the screen could not be read.
  if (!display) return d;
  XImage* image = XGetImage(display, DefaultRootWindow(display), r.left, r.top, static_cast<unsigned>(w),
                            static_cast<unsigned>(h), AllPlanes, ZPixmap);
  if (image) {
    d.pixels = 0;
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) {
        // Only the low 24 bits, red, green and blue, are compared, so the top byte is ignored.
        if ((XGetPixel(image, x, y) & 0xFFFFFFu) == (want[static_cast<std::size_t>(y) * w + x] & 0xFFFFFFu))
          continue;
        ++d.pixels;
        // Rows are counted within r: firstRow is set at the first difference, and lastRow moves to
        // each later one.
        if (d.firstRow < 0) d.firstRow = y;
        d.lastRow = y;
      }
    }
    XDestroyImage(image);
  }
  XCloseDisplay(display);
  return d;
}

CoveringWindow::CoveringWindow(const platform::Rect& r) : connection_(XOpenDisplay(nullptr)) {
  if (!connection_) return;
  // Placed and shown by the server at once, whatever window manager runs.
  XSetWindowAttributes attributes{};
  // Override-redirect lets the server place and map the window without asking any window manager.
  attributes.override_redirect = True;
  attributes.background_pixel = WhitePixel(connection_, DefaultScreen(connection_));
  window_ = XCreateWindow(connection_, DefaultRootWindow(connection_), r.left, r.top,
                          static_cast<unsigned>(r.Width()), static_cast<unsigned>(r.Height()), 0, CopyFromParent,
                          InputOutput, CopyFromParent, CWOverrideRedirect | CWBackPixel, &attributes);
  XMapRaised(connection_, window_);
  // XSync makes sure the window is shown before the constructor returns.
  XSync(connection_, False);
}

CoveringWindow::~CoveringWindow() {
  if (!connection_) return;
  XDestroyWindow(connection_, window_);
  XCloseDisplay(connection_);
}

#else

ScreenDifference CompareScreenWithWholeRedraw(const platform::Rect&, const std::uint32_t*, int, int, int, bool) {
  return {};
}

CoveringWindow::CoveringWindow(const platform::Rect&) {}
CoveringWindow::~CoveringWindow() {}

#endif

}  // namespace platformtest
