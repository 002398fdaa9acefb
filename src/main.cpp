// Starts the engine window and runs the frame loop until the window closes.
#include <cstdio>
#include <string>

#include "engine/kite.h"
#include "platform/window.h"

namespace {

Kite* g_kite = nullptr;

bool FrameFunc() { return false; }

bool RenderFunc() {
  if (g_kite->Gfx_BeginScene()) {
    g_kite->Gfx_Clear(0xFF000000);
    g_kite->Gfx_EndScene();
  }
  return false;
}

}  // namespace

int main() {
  // A window nobody can see would leave the program running unnoticed.
  const std::string noDesktop = platform::NoDesktopReason();
  if (!noDesktop.empty()) {
    std::fprintf(stderr, "quillbury: %s\n", noDesktop.c_str());
    return 1;
  }
  g_kite = kiteCreate(KITE_VERSION);
  if (!g_kite) return 1;
  g_kite->System_SetStateString(LogFile, "app.log");
  g_kite->System_SetStateString(WindowTitle, "Quillbury");
  g_kite->System_SetStateInt(ScreenWidth, 1024);
  g_kite->System_SetStateInt(ScreenHeight, 768);
  g_kite->System_SetStateBool(Windowed, true);
  g_kite->System_SetStateBool(HideMouse, false);
  g_kite->System_SetStateBool(SoundEnabled, false);
  g_kite->System_SetStateInt(FrameRate, 60);
  g_kite->System_SetStateFunc(FrameCallback, FrameFunc);
  g_kite->System_SetStateFunc(RenderCallback, RenderFunc);
  if (g_kite->System_Initiate()) g_kite->System_Start();
  g_kite->System_Shutdown();
  g_kite->Release();
  return 0;
}
