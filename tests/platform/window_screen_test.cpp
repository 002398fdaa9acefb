// What the window's presents leave on a real display, read back from an X
// server this program starts for itself: after frames that change a few
// rows, a window over it, full screen and back, or a frame that waited for
// the refresh, the screen shows the last frame as a whole redraw of it
// would. Skipped, saying why, where no server starts.
#include <gtest/gtest.h>

#include <SDL.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/window.h"
#include "platform/window_internal.h"
#include "tests/platform/x_desktop.h"

// SDL's X11 driver starts the system's D-Bus library, which keeps a buffer
// for the life of the process: not ours to free.
extern "C" const char* __lsan_default_suppressions() { return "leak:libdbus-1.so\n"; }

namespace platform {
namespace {

using platformtest::CompareScreenWithWholeRedraw;
using platformtest::CoveringWindow;
using platformtest::ScreenDifference;
using platformtest::VirtualDesktop;

constexpr int kDesktopWidth = 1024, kDesktopHeight = 768;
// Far above the time an expose takes to come from a server of our own.
constexpr std::chrono::milliseconds kExposeWait{10000};
// Scaled in full screen by a fraction, with bars above and below.
constexpr int kWidth = 320, kHeight = 200;

using Frame = std::vector<std::uint32_t>;

// Frame n of a moving run: a background whose every pixel differs from its
// neighbours, and a box that moves by more than its height from one frame
// to the next, so that each present changes two bands of rows apart.
Frame MovingFrame(int n) {
  constexpr int kBoxWidth = 40, kBoxHeight = 20;
  const int left = (10 + 23 * n) % (kWidth - kBoxWidth), top = (5 + 37 * n) % (kHeight - kBoxHeight);
  Frame f(static_cast<std::size_t>(kWidth) * kHeight);
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      const bool box = x >= left && x < left + kBoxWidth && y >= top && y < top + kBoxHeight;
      const std::uint32_t background = (x * 5 & 0xFFu) << 16 | (y * 3 & 0xFFu) << 8 | ((x + y) & 0xFFu);
      f[static_cast<std::size_t>(y) * kWidth + x] = 0xFF000000u | (box ? 0xFFFF00u ^ (n * 0x1F3Du) : background);
    }
  }
  return f;
}

// The same frame with every colour turned over: different in every row.
Frame Inverted(Frame f) {
  for (std::uint32_t& p : f) p ^= 0x00FFFFFFu;
  return f;
}

struct ModeCase {
  const char* name;
  bool fullScreen;
};
const ModeCase kModes[] = {{"in a window", false}, {"in full screen", true}};

class WindowScreenTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    desktop_ = new VirtualDesktop;
    const std::string notStarted = desktop_->Start(kDesktopWidth, kDesktopHeight);
    // A server that started and then hung is a fault, not a machine without one.
    (desktop_->Hung() ? failure_ : skip_) = notStarted;
    if (!notStarted.empty()) return;
    // This program's own server, in place of the headless driver every
    // test program starts with; nothing else runs in it.
    setenv("DISPLAY", desktop_->Name().c_str(), 1);
    unsetenv("WAYLAND_DISPLAY");
    unsetenv("SDL_VIDEODRIVER");
    if (!InitVideo())
      skip_ = std::string("SDL's video did not start on Xvfb: ") + SDL_GetError();
    else if (HeadlessVideo() || std::strcmp(SDL_GetCurrentVideoDriver(), "x11") != 0)
      skip_ = std::string("SDL reached no X11 display but ") + SDL_GetCurrentVideoDriver();
  }

  static void TearDownTestSuite() {
    // SDL lets go of the server before it ends: Xlib ends a program whose
    // server went away.
    if (SDL_WasInit(SDL_INIT_VIDEO)) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    delete desktop_;
    desktop_ = nullptr;
    setenv("SDL_VIDEODRIVER", "dummy", 1);
  }

  void SetUp() override {
    if (!failure_.empty()) FAIL() << failure_;
    if (!skip_.empty()) GTEST_SKIP() << skip_;
  }

  static std::unique_ptr<Window> Open(bool fullScreen) {
    WindowParams p;
    p.title = "screen";
    p.clientWidth = kWidth;
    p.clientHeight = kHeight;
    p.fullScreen = fullScreen;
    return Window::Create(p, [](const Message&) -> std::intptr_t { return 0; });
  }

  // Takes the window's events, as the game's loop does before each frame,
  // then presents the frame.
  static void Show(Window& w, const Frame& f, bool vsync = false) {
    Message m;
    while (w.PeekMessage(m)) {
    }
    w.Present(f.data(), kWidth, kHeight, kWidth, vsync);
  }

  // Blocks until SDL took an expose of the window from the server (the
  // window has seen it by then), for at most kExposeWait.
  static void WaitForExpose(const Window& w) {
    const Uint32 id = SDL_GetWindowID(SdlWindowOf(w));
    const auto deadline = std::chrono::steady_clock::now() + kExposeWait;
    SDL_Event e;
    for (;;) {
      const auto left =
          std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
      if (left <= 0 || SDL_WaitEventTimeout(&e, static_cast<int>(left)) != 1) break;
      if (e.type == SDL_WINDOWEVENT && e.window.windowID == id && e.window.event == SDL_WINDOWEVENT_EXPOSED)
        return;
    }
    const std::string error = SDL_GetError();
    ADD_FAILURE() << "no expose of the window came within " << kExposeWait.count() << " ms"
                  << (error.empty() ? "" : ": " + error);
  }

  static ::testing::AssertionResult ShowsWholly(const Window& w, const Frame& f) {
    const Rect r = w.WindowRect();
    const ScreenDifference d = CompareScreenWithWholeRedraw(r, f.data(), kWidth, kHeight, kWidth, w.IsFullScreen());
    if (d.pixels == 0) return ::testing::AssertionSuccess();
    if (d.pixels < 0) return ::testing::AssertionFailure() << "the screen could not be read";
    return ::testing::AssertionFailure() << d.pixels << " pixels differ from a whole redraw, in rows " << d.firstRow
                                         << " to " << d.lastRow << " of the window's " << r.Height();
  }

  static VirtualDesktop* desktop_;
  static std::string skip_, failure_;
};

VirtualDesktop* WindowScreenTest::desktop_ = nullptr;
std::string WindowScreenTest::skip_;
std::string WindowScreenTest::failure_;

// Only the rows that changed are put, and the screen still ends up with
// the last frame whole.
TEST_F(WindowScreenTest, MovingFramesLeaveTheLastFrameWholeOnScreen) {
  constexpr int kFrames = 12;
  for (const ModeCase& mode : kModes) {
    SCOPED_TRACE(mode.name);
    auto w = Open(mode.fullScreen);
    ASSERT_TRUE(w);
    Show(*w, MovingFrame(0));
    const long long before = RowsPut(*w);
    for (int n = 1; n < kFrames; ++n) Show(*w, MovingFrame(n));
    EXPECT_TRUE(ShowsWholly(*w, MovingFrame(kFrames - 1)));
    EXPECT_LT(RowsPut(*w) - before, (kFrames - 1) * w->WindowRect().Height() / 2)
        << "the presents put whole frames, not the rows that changed";
  }
}

// What the display lost under another window is put again once that window
// goes, though the frame itself did not change.
TEST_F(WindowScreenTest, AWindowThatCoveredItLeavesNothingBehindOnceItGoes) {
  for (const ModeCase& mode : kModes) {
    SCOPED_TRACE(mode.name);
    auto w = Open(mode.fullScreen);
    ASSERT_TRUE(w);
    Show(*w, MovingFrame(0));
    const Rect r = w->WindowRect();
    {
      CoveringWindow cover(Rect{r.left + r.Width() / 4, r.top + r.Height() / 4, r.right - r.Width() / 4,
                                r.bottom - r.Height() / 4});
      ASSERT_TRUE(cover.Shown());
      for (int n = 1; n <= 4; ++n) Show(*w, MovingFrame(n));
      // Events that came before the cover goes are taken now, so that the
      // expose waited for is the one its going brings.
      Show(*w, MovingFrame(4));
    }
    WaitForExpose(*w);
    Show(*w, MovingFrame(4));
    EXPECT_TRUE(ShowsWholly(*w, MovingFrame(4)));
  }
}

TEST_F(WindowScreenTest, SwitchingToFullScreenAndBackShowsTheLastFrameEachTime) {
  auto w = Open(false);
  ASSERT_TRUE(w);
  const Rect windowed = w->WindowRect();
  int n = 0;
  for (const bool fullScreen : {false, true, false}) {
    SCOPED_TRACE(fullScreen ? "in full screen" : "in a window");
    if (fullScreen != w->IsFullScreen()) w->SetMode(fullScreen, windowed);
    for (int i = 0; i < 3; ++i) Show(*w, MovingFrame(++n));
    EXPECT_TRUE(ShowsWholly(*w, MovingFrame(n)));
  }
}

// A frame that waits for the refresh is drawn on the window by a renderer,
// SDL's software one straight into the window's framebuffer; the frames
// after it, presented without waiting, leave nothing of it.
TEST_F(WindowScreenTest, FramesAfterOneThatWaitedForTheRefreshLeaveNothingOfIt) {
  SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
  for (const ModeCase& mode : kModes) {
    SCOPED_TRACE(mode.name);
    auto w = Open(mode.fullScreen);
    ASSERT_TRUE(w);
    Show(*w, MovingFrame(0));
    Show(*w, Inverted(MovingFrame(0)), true);
    Show(*w, MovingFrame(0));
    EXPECT_TRUE(ShowsWholly(*w, MovingFrame(0)));
    Show(*w, MovingFrame(1));
    EXPECT_TRUE(ShowsWholly(*w, MovingFrame(1)));
  }
  SDL_SetHint(SDL_HINT_RENDER_DRIVER, nullptr);
}

}  // namespace
}  // namespace platform
