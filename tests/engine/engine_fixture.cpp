/*
 * Builds a fresh engine for each test against a manual clock and a temporary app folder. Each
 * engine callback is a plain function that counts its call in the shared Hooks record; frame,
 * render, exit and before-mode-switch also forward to a test's std::function when one is set.
 * SetUp resets Hooks and installs the clock before creating the engine and registering the
 * callbacks. TearDown releases the engine, expects no instance left, and removes the folder.
 */
#include "engine_fixture.h"

#include <cstdlib>
#include <filesystem>

namespace enginetest {

Callbacks& Hooks() {
  static Callbacks hooks;
  return hooks;
}

namespace {

// With no hook, this returns true, the value RunFrames's own hook returns to end the loop.
bool Frame() {
  ++Hooks().frames;
  return Hooks().frame ? Hooks().frame() : true;
}
bool Render() {
  ++Hooks().renders;
  return Hooks().render ? Hooks().render() : false;
}
bool FocusLost() {
  ++Hooks().focusLosts;
  return false;
}
bool FocusGain() {
  ++Hooks().focusGains;
  return false;
}
bool Exit() {
  ++Hooks().exits;
  return Hooks().exit ? Hooks().exit() : true;
}
bool Before() {
  ++Hooks().befores;
  return Hooks().before ? Hooks().before() : true;
}
bool After() {
  ++Hooks().afters;
  return false;
}
bool Restore() {
  ++Hooks().restores;
  return true;
}
bool Minimize() {
  ++Hooks().minimizes;
  return false;
}
bool Show() {
  ++Hooks().shows;
  return false;
}

}  // namespace

void EngineTest::SetUp() {
  // Hooks is one static record, so counts and functions left by an earlier test would otherwise
  // carry over.
  Hooks() = Callbacks{};
  platform::SetClock(&clock);
  char pattern[] = "/tmp/qb-engine-XXXXXX";
  tempDir = mkdtemp(pattern);
  engine = static_cast<Kite_Impl*>(kiteCreate(KITE_VERSION));
  ASSERT_NE(engine, nullptr);
  engine->SetAppFolder(tempDir + "/");
  engine->System_SetStateFunc(FrameCallback, Frame);
  engine->System_SetStateFunc(RenderCallback, Render);
  engine->System_SetStateFunc(FocusLostCallback, FocusLost);
  engine->System_SetStateFunc(FocusGainCallback, FocusGain);
  engine->System_SetStateFunc(ExitCallback, Exit);
  engine->System_SetStateFunc(BeforeModeSwitchCallback, Before);
  engine->System_SetStateFunc(AfterModeSwitchCallback, After);
  engine->System_SetStateFunc(GfxRestoreCallback, Restore);
  engine->System_SetStateFunc(MinimizeCallback, Minimize);
  engine->System_SetStateFunc(RestoreCallback, Show);
}

void EngineTest::TearDown() {
  if (engine) engine->Release();
  EXPECT_EQ(Kite_Impl::Instance(), nullptr);
  platform::SetClock(nullptr);
  std::filesystem::remove_all(tempDir);
}

void EngineTest::Initiate(bool windowed) {
  engine->System_SetStateString(LogFile, "app.log");
  engine->System_SetStateInt(ScreenWidth, 1024);
  engine->System_SetStateInt(ScreenHeight, 768);
  engine->System_SetStateBool(Windowed, windowed);
  engine->System_SetStateBool(SoundEnabled, false);
  ASSERT_TRUE(engine->System_Initiate()) << engine->System_GetErrorMessage();
}

void EngineTest::RunFrames(int count, std::uint32_t stepMs) {
  int left = count;
  auto previous = Hooks().frame;
  // left and stepMs are captured by reference, which holds because System_Start runs the loop
  // before this function returns. previous is kept so a test's own frame hook still runs and can
  // stop the loop early.
  Hooks().frame = [&, previous] {
    bool stop = previous ? previous() : false;
    clock.Advance(stepMs);
    return stop || --left <= 0;
  };
  clock.Advance(stepMs);
  ASSERT_TRUE(engine->System_Start());
  Hooks().frame = previous;
}

}  // namespace enginetest
