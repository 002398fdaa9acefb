// The one headless fixture for behaviour driven from Lua: a fresh folder as
// the current directory (settings, save folder and XDG_DATA_HOME inside it),
// an application started as the game starts it with the start-up
// registrations, a manual clock stepped in binary-exact amounts, injected
// input, the "Log.html" rows, the live-entity count, a fake sound device
// and the back buffer as pixels.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "App/application.h"
#include "platform/audio_fake.h"
#include "platform/clock.h"
#include "platform/window.h"
#include "tests/framework/temp_folder.h"

namespace entitytest {

class LuaTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Runs before the application starts, in the fixture's folder: a test
  // writes the files its start needs and sets the application's settings
  // (its resource script, for example).
  virtual void PrepareStart(CApplication& /*app*/) {}
  // The application the test starts: a plain one unless a test of a
  // derived application makes its own.
  virtual std::unique_ptr<CApplication> MakeApplication() { return std::make_unique<CApplication>(); }

  // Ends the application as the program ends it (the entity manager and
  // the registry of unowned script objects delete what they hold); the
  // fixture's other parts stay usable for checks.
  void ShutDown();

  // Runs a script text; false after a script error (its row is logged).
  bool Run(const std::string& lua);
  // The value of a script expression; 0, "" or false when it fails or has
  // another type (the failure is a test failure).
  double Number(const std::string& expression);
  std::string Text(const std::string& expression);
  bool Bool(const std::string& expression);

  // Frames of dt seconds each (use binary-exact steps such as 0.125): the
  // engine's frame and render, as its loop runs them. Input injected before
  // is seen by the first of them.
  void Step(int frames = 1, float dt = 0.125f);

  // Input, delivered through the window at the next Step.
  void MoveMouse(int x, int y);
  void PressMouse(int button);  // 1 left, 2 right, 4 middle
  void ReleaseMouse(int button);
  // Moves there, presses and releases the left button, a frame for each.
  void ClickAt(int x, int y);
  void PressKey(int key);
  void ReleaseKey(int key);
  void TypeChar(char c);

  // Every row of "Log.html" as "<kind>: <text>" (kind is Info, Debug,
  // Warning or Error), as reported: a repeat the log counted is read as
  // rows of its own (see reported_rows.h); the texts of the Info rows that
  // scripts wrote (after "Lua: "), and the messages of the script errors
  // (after "Lua error: ").
  std::vector<std::string> LogRows() const;
  std::vector<std::string> LuaRows() const;
  std::vector<std::string> LuaErrors() const;
  // Whether the script text fails with exactly one script error, and its
  // message holds the expected text.
  ::testing::AssertionResult FailsWithOneError(const std::string& lua, const std::string& message);
  // The rows as the file holds them now, repeats counted.
  std::vector<std::string> WrittenRows() const;

  // Entities alive in the process now.
  int LiveEntities() const;

  platform::FakeAudioDevice& Audio() { return *audio_; }
  CApplication& App() { return *app_; }

  // The back buffer as the last Step's render left it (ARGB).
  std::uint32_t Pixel(int x, int y) const;
  // Whether that pixel's red, green and blue each lie within the tolerance
  // (out of 255) of the colour's: the software device may round a step or
  // two away from the exact value.
  ::testing::AssertionResult PixelNear(int x, int y, std::uint32_t color, int tolerance = 2) const;
  // A golden frame that the test computes: whether every pixel of the back
  // buffer lies within the tolerance of the expected colour at its place.
  // A failure names the first pixel that differs and how many do.
  ::testing::AssertionResult FrameNear(const std::function<std::uint32_t(int x, int y)>& expected,
                                       int tolerance = 2) const;

  // The back buffer as the last Step's render left it, written as an opaque
  // PNG at the path (absolute, or relative to the fixture's folder).
  void SaveFramePng(const std::string& path) const;

  // Files of the fixture's folder, by a path relative to it.
  void WriteFile(const std::string& relative, const std::string& bytes) const;
  // A w x h PNG of one colour (ARGB).
  void WritePng(const std::string& relative, int width, int height, std::uint32_t argb) const;
  // A w x h PNG of the texels (ARGB, row by row from the top left).
  void WritePng(const std::string& relative, int width, int height, const std::vector<std::uint32_t>& texels) const;

  frameworktest::TempFolder dir_;
  platform::ManualClock clock_{1000};

 protected:
  // Any window message, delivered at the next Step.
  void Post(const platform::Message& message);

 private:
  static void WritePngFile(const std::filesystem::path& path, int width, int height,
                           const std::vector<std::uint32_t>& texels);

  std::string previous_;
  std::string save_;
  std::shared_ptr<platform::FakeAudioDevice> audio_ = std::make_shared<platform::FakeAudioDevice>();
  std::unique_ptr<CApplication> app_;
  platform::DisplayMode desktop_{1280, 1024, 32};
  std::vector<std::string> consoleLines_;
};

}  // namespace entitytest
