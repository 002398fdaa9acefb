// What a frame of the game costs: the sample game run through the real game
// application and frame loop on the manual clock (frames of 1/60 s), in the
// study level (its opening comics clicked through) and on the menu, with the
// CPU time of each frame's update, render and present. Each run is a process
// of its own (a fresh start, and its peak memory read by the parent).
// Headless runs always; when a display is present, also in the 1024 x 768
// window and full screen, with the whole process's CPU time per frame, the
// framebuffer rows given to the display per frame, and, on a desktop the
// benchmark started, the X server's CPU time per frame beside the game's.
// "unchanged present" is a present of a frame already shown: what finding
// that no row changed costs.
//
//   game_frame_bench [--frames N] [--rounds N] [--scene level|menu]
//                    [--headless-only | --windowed | --fullscreen] [--desktop WxH]
//                    [--check-screen]
//
// --windowed or --fullscreen measures only that mode on the display.
// --desktop runs the display's measurements on a virtual desktop of that
// size, an Xvfb server the benchmark starts (and the headless ones on a
// desktop of that size). --rounds repeats the set, the modes interleaved.
// --check-screen ends each display run by moving the pointer over the scene
// for a while, then reads the screen back from the X server and compares it
// with a whole redraw of the last frame shown; a difference fails the run.
// Measure a Release build, pinned to one core (taskset -c 2 ...): the
// desktop's server then shares the core. The sound device is a recording
// fake, so no mixing is counted.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "Base/GameManager/game_manager.h"
#include "Screens/Level/PlayField/play_field.h"
#include "Screens/Level/level_screen.h"
#include "Screens/load_screen.h"
#include "Screens/menu_screen.h"
#include "Screens/players_screen.h"
#include "engine/kite_impl.h"
#include "game_app.h"
#include "platform/audio_fake.h"
#include "platform/clock.h"
#include "platform/render.h"
#include "platform/window.h"
#include "platform/window_internal.h"
#include "startup_registration.h"
#include "tests/platform/x_desktop.h"

namespace {

constexpr int kFrameMs[] = {17, 17, 16};  // 1/60 s on a whole-millisecond clock
constexpr int kWarmUpFrames = 60;

double ThreadCpuMs() {
  timespec t;
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

double ProcessCpuMs() {
  timespec t;
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

// Another process's CPU time: from /proc/<pid>/schedstat, its time on a
// CPU in nanoseconds, else from /proc/<pid>/stat, its user and system time
// (the 14th and 15th fields) in clock ticks, a hundredth of a second, too
// coarse for a few hundred frames. Negative when neither can be read.
double OtherProcessCpuMs(pid_t pid) {
  if (pid <= 0) return -1;
  const std::string proc = "/proc/" + std::to_string(pid);
  char line[1024] = {};
  auto readLine = [&line](const std::string& path) {
    FILE* f = std::fopen(path.c_str(), "r");
    if (!f) return false;
    const bool read = std::fgets(line, sizeof line, f) != nullptr;
    std::fclose(f);
    return read;
  };
  unsigned long long ns = 0;
  if (readLine(proc + "/schedstat") && std::sscanf(line, "%llu", &ns) == 1) return static_cast<double>(ns) / 1e6;
  const char* rest = readLine(proc + "/stat") ? std::strrchr(line, ')') : nullptr;  // the name may hold spaces
  unsigned long long user = 0, system = 0;
  if (!rest || std::sscanf(rest + 2, "%*c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %llu %llu", &user, &system) != 2)
    return -1;
  return static_cast<double>(user + system) * 1e3 / static_cast<double>(sysconf(_SC_CLK_TCK));
}

pid_t g_xServer = -1;  // the desktop's X server when the benchmark started it
bool g_checkScreen = false;

// One frame's figures, in CPU milliseconds.
struct FrameCost {
  double update = 0, render = 0, present = 0;
};

// The game's loop runs one frame per Step; the callbacks time its parts.
struct Driver {
  GameApp* app = nullptr;
  Kite_Impl* kite = nullptr;
  platform::ManualClock clock{1000};
  int frame = 0;
  bool framePending = false;
  FrameCost last;
};
Driver g_driver;

bool TimedFrame() {
  if (!g_driver.framePending) return true;
  g_driver.framePending = false;
  const double start = ThreadCpuMs();
  g_driver.app->Frame();
  g_driver.last.update = ThreadCpuMs() - start;
  // The loop's next pass ends it; it needs a millisecond to have passed,
  // and it starts the next frame's time.
  g_driver.clock.Advance(1);
  return false;
}

// The render as the game does it, present included; then the same back
// buffer is shown once more, which finds that no row changed.
bool TimedRender() {
  const double start = ThreadCpuMs();
  g_driver.app->Render();
  g_driver.last.render = ThreadCpuMs() - start;
  const double presentStart = ThreadCpuMs();
  g_driver.kite->GetRenderDevice()->Present();
  g_driver.last.present = ThreadCpuMs() - presentStart;
  return false;
}

bool PlainRender() {
  g_driver.app->Render();
  return false;
}

void Step(int frames = 1) {
  for (int i = 0; i < frames; ++i) {
    g_driver.clock.Advance(kFrameMs[g_driver.frame++ % 3]);
    g_driver.framePending = true;
    g_driver.kite->System_Start();
  }
}

void Post(const platform::Message& message) { g_driver.kite->GetWindow().Post(message); }

void Click(int x, int y) {
  Post(platform::MouseMessage(platform::MessageKind::MouseMove, x, y));
  Step();
  Post(platform::MouseMessage(platform::MessageKind::ButtonDown, x, y, 1));
  Step();
  Post(platform::MouseMessage(platform::MessageKind::ButtonUp, x, y, 1));
  Step();
}

void Type(const std::string& text) {
  for (const char c : text) {
    const int key = (c >= 'a' && c <= 'z') ? c - 'a' + 'A' : c;
    Post(platform::KeyMessage(platform::MessageKind::KeyDown, key, c));
    Post(platform::KeyMessage(platform::MessageKind::KeyUp, key));
    Step();
  }
}

template <class Screen>
bool StepUntil(int frames) {
  for (int i = 0; i < frames; ++i) {
    if (dynamic_cast<Screen*>(GetGameManager()->GetCurrentScreen())) return true;
    Step();
  }
  return dynamic_cast<Screen*>(GetGameManager()->GetCurrentScreen()) != nullptr;
}

// Through the logo, the movie, the loading screen and a new player to the
// menu; then, for the level, its Play button and a click through each of
// its opening comics.
bool Reach(const std::string& scene) {
  if (!StepUntil<CLoadScreen>(600)) return false;
  auto* loading = dynamic_cast<CLoadScreen*>(GetGameManager()->GetCurrentScreen());
  for (int i = 0; i < 1200 && !loading->IsPromptShown(); ++i) Step();
  Post(platform::KeyMessage(platform::MessageKind::KeyDown, 32, ' '));
  Step();
  Post(platform::KeyMessage(platform::MessageKind::KeyUp, 32));
  if (!StepUntil<CPlayersScreen>(60)) return false;
  Step();
  Type("Ann");
  Click(150, 446);  // New
  Click(150, 706);  // OK
  if (!StepUntil<CMenuScreen>(120)) return false;
  Step(90);
  if (scene == "menu") return true;
  Click(512, 366);  // Play
  if (!StepUntil<CLevelScreen>(30)) return false;
  Step(2);
  CPlayField* field = dynamic_cast<CLevelScreen*>(GetGameManager()->GetCurrentScreen())->GetPlayField();
  for (int i = 0; i < 60 && field && field->GetQueuedComicsCount() != 0; ++i) {
    Click(600, 80);
    Step(10);
  }
  if (!field || field->GetQueuedComicsCount() != 0) return false;
  Step(120);
  return true;
}

struct Spread {
  double median = 0, low = 0, high = 0;  // the median and the 10th and 90th percentiles
};

Spread SpreadOf(std::vector<double> values) {
  Spread s;
  if (values.empty()) return s;
  std::sort(values.begin(), values.end());
  const auto at = [&values](double q) { return values[static_cast<std::size_t>(q * (values.size() - 1) + 0.5)]; };
  s.median = at(0.5);
  s.low = at(0.1);
  s.high = at(0.9);
  return s;
}

void PrintSpread(const char* what, const std::vector<double>& values) {
  const Spread s = SpreadOf(values);
  std::printf("  %-8s %7.3f ms  (p10 %.3f, p90 %.3f)\n", what, s.median, s.low, s.high);
}

// How a run shows the game: no display, the 1024 x 768 window, or full screen.
enum class Mode { Headless, Window, FullScreen };

const char* ModeName(Mode mode) {
  switch (mode) {
    case Mode::Window:
      return "window";
    case Mode::FullScreen:
      return "fullscreen";
    default:
      return "headless";
  }
}

// Moves the pointer over the scene for a while (the scene answers with
// highlights and its cursor), lets it rest, and compares what the X server
// shows in the window's place with a whole redraw of the last frame: the
// back buffer scaled into an output of the window's size from nothing.
bool ScreenEqualsWholeRedraw() {
#if QB_HAVE_X11
  for (int i = 0; i < 240; ++i) {
    Post(platform::MouseMessage(platform::MessageKind::MouseMove, 40 + (i * 37) % 940, 30 + (i * 23) % 700));
    Step();
  }
  Step(30);
  const platform::SurfacePixels frame = g_driver.kite->GetRenderDevice()->BackBuffer();
  const platform::Window& window = g_driver.kite->GetWindow();
  const platform::Rect r = window.WindowRect();
  const platformtest::ScreenDifference d = platformtest::CompareScreenWithWholeRedraw(
      r, frame.pixels, frame.width, frame.height, frame.pitch, window.IsFullScreen());
  if (d.pixels < 0) {
    std::fprintf(stderr, "the screen check could not reach the X server\n");
    return false;
  }
  std::printf("  screen after moving and resting: %ld of %d pixels differ from a whole redraw\n", d.pixels,
              r.Width() * r.Height());
  std::fflush(stdout);
  return d.pixels == 0;
#else
  std::fprintf(stderr, "the screen check needs Xlib\n");
  return false;
#endif
}

// The window's present against a whole-frame present of its size (the
// frame copied into the framebuffer and all of it given to the display),
// each showing the same recorded run of the game's frames, the game's and
// the X server's CPU counted, the two interleaved.
void CompareWithWholeFramePresents(int rounds) {
  constexpr int kRecorded = 60;
  platform::Window& window = g_driver.kite->GetWindow();
  platform::RenderDevice* device = g_driver.kite->GetRenderDevice();
  const platform::SurfacePixels first = device->BackBuffer();
  const int w = first.width, h = first.height;
  std::vector<std::vector<std::uint32_t>> frames;
  for (int i = 0; i < kRecorded; ++i) {
    Step();
    const platform::SurfacePixels p = device->BackBuffer();
    std::vector<std::uint32_t>& copy = frames.emplace_back(static_cast<std::size_t>(w) * h);
    for (int y = 0; y < h; ++y)
      std::memcpy(&copy[static_cast<std::size_t>(y) * w], p.pixels + static_cast<std::size_t>(y) * p.pitch,
                  static_cast<std::size_t>(w) * 4);
  }
  SDL_Window* sdl = platform::SdlWindowOf(window);
  auto ours = [&](const std::vector<std::uint32_t>& f) { window.Present(f.data(), w, h, w, false); };
  auto whole = [&](const std::vector<std::uint32_t>& f) {
    SDL_Surface* s = SDL_GetWindowSurface(sdl);
    if (!s || SDL_LockSurface(s) != 0) return;
    s->userdata = nullptr;  // no longer what the window put there itself
    for (int y = 0; y < std::min(h, s->h); ++y)
      std::memcpy(static_cast<char*>(s->pixels) + static_cast<std::size_t>(y) * s->pitch,
                  &f[static_cast<std::size_t>(y) * w], static_cast<std::size_t>(std::min(w, s->w)) * 4);
    SDL_UnlockSurface(s);
    SDL_UpdateWindowSurface(sdl);
  };
  double gameMs[2] = {0, 0}, serverMs[2] = {0, 0};
  for (int round = 0; round < rounds; ++round) {
    for (int which = 0; which < 2; ++which) {
      // One frame first, not counted: ours starts from what the other left.
      if (which == 0) ours(frames.back()); else whole(frames.back());
      const double game = ProcessCpuMs(), server = OtherProcessCpuMs(g_xServer);
      for (const auto& f : frames) {
        if (which == 0) ours(f); else whole(f);
      }
      gameMs[which] += ProcessCpuMs() - game;
      serverMs[which] += OtherProcessCpuMs(g_xServer) - server;
    }
  }
  const double n = static_cast<double>(rounds) * kRecorded;
  std::printf("  present of %d recorded frames, %d rounds interleaved, CPU per frame (game + X server):\n", kRecorded,
              rounds);
  const char* names[2] = {"ours", "whole frame"};
  for (int which = 0; which < 2; ++which)
    std::printf("    %-12s %7.3f + %7.3f = %7.3f ms\n", names[which], gameMs[which] / n, serverMs[which] / n,
                (gameMs[which] + serverMs[which]) / n);
  std::fflush(stdout);
}

// Starts the game, puts it in the mode, reaches the scene and times frames
// there.
bool MeasureScene(const std::string& scene, Mode mode, int frames) {
  CPointer<GameApp> app(new GameApp);
  app->SetAudioDeviceOpener([](const std::string&) -> std::shared_ptr<platform::AudioDevice> {
    return std::make_shared<platform::FakeAudioDevice>();
  });
  if (!app->Init()) {
    std::fprintf(stderr, "the game did not start\n");
    return false;
  }
  g_driver.app = app.Get();
  g_driver.kite = static_cast<Kite_Impl*>(app->GetKite());
  g_driver.kite->System_SetStateFunc(FrameCallback, &TimedFrame);
  g_driver.kite->System_SetStateFunc(RenderCallback, &PlainRender);
  // A fresh save folder starts full screen; the window is the game's own switch.
  if (mode != Mode::Headless) app->SetFullscreen(mode == Mode::FullScreen);
  if (!Reach(scene)) {
    std::fprintf(stderr, "the %s was not reached\n", scene.c_str());
    return false;
  }
  std::string shown = ModeName(mode);
  if (mode != Mode::Headless && (g_driver.kite->GetWindow().IsHeadless() || app->IsFullScreen() != (mode == Mode::FullScreen))) {
    std::fprintf(stderr, "the %s did not run in the %s\n", scene.c_str(), shown.c_str());
    return false;
  }
  if (mode == Mode::FullScreen) {
    const platform::Rect r = g_driver.kite->GetWindow().WindowRect();
    shown += " " + std::to_string(r.Width()) + "x" + std::to_string(r.Height());
  }

  // The whole process, as a player's system counts it, without the extra
  // present of the timed frames; and the X server's share of showing them.
  Step(kWarmUpFrames);
  const platform::Window& window = g_driver.kite->GetWindow();
  const double processStart = ProcessCpuMs(), serverStart = OtherProcessCpuMs(g_xServer);
  const long long rowsStart = platform::RowsPut(window);
  Step(frames);
  const double processPerFrame = (ProcessCpuMs() - processStart) / frames;
  const double serverEnd = OtherProcessCpuMs(g_xServer);
  const double serverPerFrame = serverStart >= 0 && serverEnd >= 0 ? (serverEnd - serverStart) / frames : -1;
  const double rowsPerFrame = static_cast<double>(platform::RowsPut(window) - rowsStart) / frames;

  g_driver.kite->System_SetStateFunc(RenderCallback, &TimedRender);
  std::vector<double> update, render, present, whole;
  for (int i = 0; i < frames; ++i) {
    Step();
    update.push_back(g_driver.last.update);
    render.push_back(g_driver.last.render);
    present.push_back(g_driver.last.present);
    whole.push_back(g_driver.last.update + g_driver.last.render);
  }
  std::printf("%s, %s, %d frames, CPU per frame:\n", scene.c_str(), shown.c_str(), frames);
  PrintSpread("update", update);
  PrintSpread("render", render);
  PrintSpread("frame", whole);
  PrintSpread("unchanged present", present);
  std::printf("  process  %7.3f ms a frame (all threads)\n", processPerFrame);
  if (mode != Mode::Headless && serverPerFrame >= 0) {
    std::printf("  X server %7.3f ms a frame\n", serverPerFrame);
    std::printf("  both     %7.3f ms a frame\n", processPerFrame + serverPerFrame);
  }
  if (mode != Mode::Headless) std::printf("  rows put %7.1f a frame\n", rowsPerFrame);
  std::fflush(stdout);
  if (mode == Mode::Window && g_xServer > 0) CompareWithWholeFramePresents(20);
  if (g_checkScreen && mode != Mode::Headless && !ScreenEqualsWholeRedraw()) return false;
  g_driver.app = nullptr;
  g_driver.kite = nullptr;
  return true;
}

// One run in this process: a fresh save folder, the game beside its data/.
int RunScene(const std::string& scene, Mode mode, int frames, const platform::DisplayMode& desktop) {
  char folder[] = "/tmp/game-frame-bench-XXXXXX";
  if (!mkdtemp(folder)) return 1;
  setenv("XDG_DATA_HOME", folder, 1);
  const std::string self = platform::ExecutableFolder();
  if (chdir(self.c_str()) != 0) return 1;

  platform::SetClock(&g_driver.clock);
  // Headless there is no desktop: one of the size asked for.
  if (mode == Mode::Headless) platform::OverrideDesktopMode(&desktop);
  RunStartupRegistration();
  const bool measured = MeasureScene(scene, mode, frames);
  platform::SetClock(nullptr);
  const std::string remove = std::string("rm -rf ") + folder;
  return measured && std::system(remove.c_str()) == 0 ? 0 : 1;
}

// Runs one scene in a child process and reports its peak memory.
bool RunChild(const char* self, const std::string& scene, Mode mode, int frames, const std::string& desktop) {
  const pid_t pid = fork();
  if (pid < 0) return false;
  if (pid == 0) {
    if (mode == Mode::Headless) setenv("SDL_VIDEODRIVER", "dummy", 1);
    const std::string count = std::to_string(frames), server = std::to_string(g_xServer);
    execl(self, self, "--run", scene.c_str(), "--mode", ModeName(mode), "--frames", count.c_str(), "--desktop",
          desktop.c_str(), "--x-server", server.c_str(), g_checkScreen ? "--check-screen" : "--",
          static_cast<char*>(nullptr));
    _exit(127);
  }
  int status = 0;
  rusage usage{};
  if (wait4(pid, &status, 0, &usage) != pid) return false;
  std::printf("  peak RSS %.1f MB\n\n", usage.ru_maxrss / 1024.0);
  std::fflush(stdout);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

bool ParseSize(const std::string& text, platform::DisplayMode& mode) {
  int w = 0, h = 0;
  if (std::sscanf(text.c_str(), "%dx%d", &w, &h) != 2 || w < 1024 || h < 768) return false;
  mode.width = w, mode.height = h;
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  int frames = 600, rounds = 1;
  std::string only, run, runMode, desktop;
  bool headlessOnly = false, windowed = true, fullScreen = true;
  const char* usage =
      "usage: %s [--frames N] [--rounds N] [--scene level|menu] [--headless-only | --windowed | --fullscreen] "
      "[--desktop WxH] [--check-screen]\n";
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--frames" && i + 1 < argc) {
      frames = std::max(1, std::atoi(argv[++i]));
    } else if (arg == "--rounds" && i + 1 < argc) {
      rounds = std::max(1, std::atoi(argv[++i]));
    } else if (arg == "--scene" && i + 1 < argc) {
      only = argv[++i];
    } else if (arg == "--run" && i + 1 < argc) {
      run = argv[++i];
    } else if (arg == "--mode" && i + 1 < argc) {
      runMode = argv[++i];
    } else if (arg == "--desktop" && i + 1 < argc) {
      desktop = argv[++i];
    } else if (arg == "--x-server" && i + 1 < argc) {
      g_xServer = std::atoi(argv[++i]);
    } else if (arg == "--check-screen") {
      g_checkScreen = true;
    } else if (arg == "--") {
    } else if (arg == "--headless-only") {
      headlessOnly = true;
    } else if (arg == "--windowed") {
      fullScreen = false;
    } else if (arg == "--fullscreen") {
      windowed = false;
    } else {
      std::fprintf(stderr, usage, argv[0]);
      return 2;
    }
  }
  platform::DisplayMode desk{1280, 1024, 32};
  if (!desktop.empty() && !ParseSize(desktop, desk)) {
    std::fprintf(stderr, "--desktop takes a size of at least 1024x768, such as 1920x1080\n");
    return 2;
  }
  if (!run.empty()) {
    const Mode mode = runMode == "window" ? Mode::Window : runMode == "fullscreen" ? Mode::FullScreen : Mode::Headless;
    return RunScene(run, mode, frames, desk);
  }

  setenv("SDL_AUDIODRIVER", "dummy", 1);
  // The display's runs on a virtual desktop of the size asked for, stopped
  // with the benchmark.
  platformtest::VirtualDesktop virtualDesktop;
  if (!headlessOnly && !desktop.empty()) {
    const std::string failed = virtualDesktop.Start(desk.width, desk.height);
    if (!failed.empty()) {
      std::fprintf(stderr, "%s\n", failed.c_str());
      return 1;
    }
    setenv("DISPLAY", virtualDesktop.Name().c_str(), 1);
    unsetenv("WAYLAND_DISPLAY");
  }
  g_xServer = virtualDesktop.Server();
  const bool display = !headlessOnly && (std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY"));
  const std::string size = std::to_string(desk.width) + "x" + std::to_string(desk.height);
  const char* self = "/proc/self/exe";
  bool ok = true;
  for (int round = 0; round < rounds; ++round) {
    for (const std::string scene : {"level", "menu"}) {
      if (!only.empty() && scene != only) continue;
      ok = RunChild(self, scene, Mode::Headless, frames, size) && ok;
      if (display && windowed) ok = RunChild(self, scene, Mode::Window, frames, size) && ok;
      if (display && fullScreen) ok = RunChild(self, scene, Mode::FullScreen, frames, size) && ok;
    }
  }
  return ok ? 0 : 1;
}
