// Creation and release of the engine object, start-up, shutdown, the frame
// loop, the text log and screenshots. Its states are in kite_states.cpp.
#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <ctime>
#include <new>

#include "engine/kite_impl.h"
#include "platform/clock.h"
#include "platform/desktop.h"
#include "platform/machine.h"
#include "platform/system.h"

Kite_Impl* Kite_Impl::instance_ = nullptr;
int Kite_Impl::refCount_ = 0;

namespace {

constexpr std::size_t kMaxErrorText = 255;
// A time step longer than this is taken as a stall (a dragged window, a
// breakpoint) and replaced by a small step, so nothing jumps.
constexpr float kMaxTimeStep = 0.2f;
constexpr float kStallTimeStep = 0.01f;
constexpr std::uint32_t kCountingSecondMs = 1000;
// With a fixed step the loop sleeps while more than this remains, and spins
// for the rest so that frames start on time.
constexpr std::uint32_t kSpinMarginMs = 3;
constexpr int kMaxSnapshots = 1000;
// The most a run writes to "app.log".
constexpr std::size_t kMaxLogBytes = 2u << 20;
constexpr char kLogFullNote[] = "The log has reached its limit of 2 MiB: later lines of this run are left out.";

std::string FormatV(const char* format, va_list args) {
  va_list copy;
  va_copy(copy, args);
  int length = std::vsnprintf(nullptr, 0, format, copy);
  va_end(copy);
  if (length <= 0) return std::string();
  std::string text(static_cast<std::size_t>(length), '\0');
  std::vsnprintf(text.data(), text.size() + 1, format, args);
  return text;
}

}  // namespace

Kite* kiteCreate(int version) {
  if (version != KITE_VERSION) return nullptr;
  if (!Kite_Impl::instance_) {
    Kite_Impl::instance_ = new (std::nothrow) Kite_Impl();
    if (!Kite_Impl::instance_) return nullptr;
  }
  ++Kite_Impl::refCount_;
  return Kite_Impl::instance_;
}

Kite_Impl::Kite_Impl()
    : logGate(kMaxLogBytes, kLogFullNote, [this](const std::string& line) { return AppendLogLine(line); }) {
  appPath = platform::ExecutableFolder();
  std::replace(appPath.begin(), appPath.end(), '/', '\\');
  if (appPath.empty() || appPath.back() != '\\') appPath += '\\';
}

Kite_Impl::~Kite_Impl() { ClearInput(); }

void Kite_Impl::SetAppFolder(const std::string& folder) {
  appPath = folder;
  std::replace(appPath.begin(), appPath.end(), '/', '\\');
}

void Kite_Impl::Release() {
  if (--refCount_ > 0) return;
  if (window) System_Shutdown();
  logGate.Flush();
  Resource_RemoveAllPacks();
  instance_ = nullptr;
  refCount_ = 0;
  delete this;
}

// ---- errors and the text log ----

void Kite_Impl::System_Log(const char* format, ...) {
  if (logFile.empty() || !format) return;
  va_list args;
  va_start(args, format);
  const std::string line = FormatV(format, args);
  va_end(args);
  logGate.Pass(line);
}

std::size_t Kite_Impl::AppendLogLine(const std::string& line) {
  // Opened and closed for every line so that a crash loses nothing.
  std::FILE* file = platform::OpenFile(logFile, "ab");
  if (!file) return 0;
  const std::string text = line + '\n';
  const std::size_t written = std::fwrite(text.data(), 1, text.size(), file);
  return std::fclose(file) == 0 ? written : 0;
}

void Kite_Impl::PostError(const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::string message = FormatV(format, args);
  va_end(args);
  System_Log("%s", message.c_str());
  errorText = message.substr(0, kMaxErrorText);
}

const char* Kite_Impl::System_GetErrorMessage() { return errorText.c_str(); }

// ---- start-up and shutdown ----

platform::WindowParams Kite_Impl::WindowLayout() const {
  platform::WindowParams params;
  params.title = title;
  params.clientWidth = screenWidth;
  params.clientHeight = screenHeight;
  params.fullScreen = !windowed;
  params.parent = parentWindow;
  params.iconName = iconName ? iconName : "";
  params.windowedRect = windowedRect;
  return params;
}

bool Kite_Impl::System_Initiate() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  platform::OsVersion os = platform::GetOsVersion();
  platform::MemoryStatus memory = platform::GetMemoryStatus();
  osMajorVersion = platform::kDesktopSystemMajorVersion;

  System_Log("Kite Started..\n");
  System_Log("Kite version: %X.%X", KITE_VERSION >> 8, KITE_VERSION & 0xFF);
  System_Log("Date: %02d.%02d.%d, %02d:%02d:%02d\n", local.tm_mday, local.tm_mon + 1,
             local.tm_year + 1900, local.tm_hour, local.tm_min, local.tm_sec);
  System_Log("Application: %s", title.c_str());
  System_Log("OS: Linux %ld.%ld.%ld", os.major, os.minor, os.build);
  System_Log("Memory: %ldK total, %ldK free\n", static_cast<long>(memory.totalBytes >> 10),
             static_cast<long>(memory.availableBytes >> 10));

  // The two layouts: windowed centred on the desktop (a child window fills
  // its parent's corner and is always windowed), full screen at the origin.
  platform::DisplayMode desktop = platform::DesktopMode();
  if (parentWindow) {
    windowed = true;
    windowedRect = {0, 0, screenWidth, screenHeight};
  } else {
    int left = (desktop.width - screenWidth) / 2;
    int top = (desktop.height - screenHeight) / 2;
    windowedRect = {left, top, left + screenWidth, top + screenHeight};
  }
  fullScreenRect = {0, 0, screenWidth, screenHeight};

  window = platform::Window::Create(
      WindowLayout(), [this](const platform::Message& msg) { return WindowProc(msg); });
  if (!window) {
    PostError("Can't create window");
    return false;
  }

  window->PaintBlack();
  window->Show();
  Random_Seed(0);
  powerStatus = ReadPowerStatus();

  int cx = 0, cy = 0;
  window->CursorPos(cx, cy);
  mouseX = static_cast<float>(cx);
  mouseY = static_cast<float>(cy);
  std::fill(std::begin(keyFlags), std::end(keyFlags), 0);

  if (!GfxInit()) {
    System_Shutdown();
    return false;
  }
  if (!SoundInit()) {
    System_Shutdown();
    return false;
  }

  window->PaintBlack();
  System_Log("Init done.\n");

  time = 0;
  frameRefTime = secondStart = platform::CurrentClock().Milliseconds();
  elapsed = 0;
  frameCount = 0;
  fps = 0;

  window->InstallKeyboardHook([this](const platform::HookKeyEvent& e) { return KeyboardHook(e); });
  hookInstalled = true;
  loopDepth = 0;
  return true;
}

void Kite_Impl::System_Shutdown() {
  System_Log("\nFinishing..");
  if (window && hookInstalled) window->RemoveKeyboardHook();
  hookInstalled = false;
  CloseSearch();
  ClearInput();
  SoundDone();
  GfxDone();
  if (window) {
    if (!window->IsDestroyed()) window->Destroy();
    window.reset();
  }
  System_Log("The End.");
}

int Kite_Impl::ReadPowerStatus() { return platform::PowerStatus(); }

// ---- the frame loop ----

bool Kite_Impl::System_Start() {
  if (!window) {
    PostError("System_Start: System_Initiate wasn't called");
    return false;
  }
  if (!frameFunc) {
    PostError("System_Start: No frame function defined");
    return false;
  }

  ++loopDepth;
  active = true;
  platform::Clock& clock = platform::CurrentClock();

  for (;;) {
    if (!parentWindow) {
      platform::Message msg;
      if (window->PeekMessage(msg)) {
        if (msg.kind == platform::MessageKind::Quit) {
          // A quit ends every running loop: an outer loop sees it again.
          if (loopDepth > 1) window->PostQuit(msg.exitCode);
          break;
        }
        DispatchMessage(msg);
        continue;
      }
    }

    UpdateMouseOver();

    if (!active && !dontSuspend && !closeFrameDue) {
      clock.Sleep(1);
      continue;
    }
    // Nobody sees a minimised or hidden window: frames that run while it is
    // inactive draw nothing, and the loop waits for them asleep rather than
    // spinning.
    if (unseen) clock.Sleep(1);

    do {
      elapsed = clock.Milliseconds() - frameRefTime;
    } while (elapsed < 1);

    if (elapsed >= fixedDelta) {
      deltaTime = static_cast<float>(elapsed) / 1000.0f;
      if (deltaTime > kMaxTimeStep)
        deltaTime = fixedDelta ? static_cast<float>(fixedDelta) / 1000.0f : kStallTimeStep;
      time += deltaTime;

      frameRefTime = clock.Milliseconds();
      if (frameRefTime - secondStart > kCountingSecondMs) {
        fps = frameCount;
        frameCount = 0;
        secondStart = frameRefTime;
        powerStatus = ReadPowerStatus();
      } else {
        ++frameCount;
      }

      closeFrameDue = false;
      if (frameFunc()) break;
      if (renderFunc && !unseen) renderFunc();
      if (parentWindow) break;
      ClearInput();
    } else if (elapsed + kSpinMarginMs < fixedDelta) {
      clock.Sleep(1);
    }

    if (switchBackTime > 0 && Timer_GetTime() >= switchBackTime) {
      ToggleWindowed();
      switchBackTime = -1;
    }
  }

  ClearInput();
  if (--loopDepth == 0) active = false;
  return true;
}

float Kite_Impl::Timer_GetTime() { return time; }
float Kite_Impl::Timer_GetDelta() { return deltaTime; }
int Kite_Impl::Timer_GetFPS() { return fps; }

// ---- shell and screenshots ----

bool Kite_Impl::System_Launch(const char* path) {
  return path && platform::OpenWithDesktop(path);
}

void Kite_Impl::System_Snapshot(const char* fileName) {
  std::string path;
  if (fileName) {
    path = Resource_MakePath(fileName);
  } else {
    // The first free number: an existing shot is never overwritten.
    for (int n = 0; n < kMaxSnapshots && path.empty(); ++n) {
      char name[32];
      std::snprintf(name, sizeof name, "shot%03d.bmp", n);
      std::string candidate = Resource_MakePath(name);
      if (!platform::FileExists(candidate)) path = candidate;
    }
    if (path.empty()) return;
  }
  if (GfxHasDevice()) GfxSaveBackBuffer(path);
}

void Kite_Impl::System_SetCursor(kiteCursor cursor) { windowCursor = cursor; }
