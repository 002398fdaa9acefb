// A headless engine for tests: a manual clock, a 1024 x 768 window on SDL's
// dummy video driver, and callbacks that forward to std::functions so each
// test can say what its frame does.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "engine/kite_impl.h"
#include "platform/clock.h"
#include "platform/window.h"

namespace enginetest {

// A native path in the engine's own form: backslashes.
inline std::string WindowsForm(std::string path) {
  for (char& c : path)
    if (c == '/') c = '\\';
  return path;
}

struct Callbacks {
  std::function<bool()> frame, render, focusLost, focusGain, exit, before, after, restore;
  int frames = 0, renders = 0, focusLosts = 0, focusGains = 0, exits = 0, befores = 0,
      afters = 0, restores = 0, minimizes = 0, shows = 0;
};

// The callbacks are plain function pointers, so they reach the test's
// functions through this one process-wide record.
Callbacks& Hooks();

class EngineTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Sets the usual states and starts the engine windowed.
  void Initiate(bool windowed = true);
  // Runs the loop with a frame callback that advances the clock by stepMs
  // and stops after the given number of frames.
  void RunFrames(int count, std::uint32_t stepMs = 10);
  void Post(const platform::Message& msg) { engine->window->Post(msg); }

  platform::ManualClock clock{5000};
  Kite_Impl* engine = nullptr;
  std::string tempDir;
};

}  // namespace enginetest
