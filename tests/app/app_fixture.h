// Starts an application headless in a fresh folder: "app.ini" in the
// current directory, the save folder below it, a manual clock, an injected
// desktop size and a fake sound device. The application text table holds
// its built-in texts only.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "App/application.h"
#include "engine/kite_impl.h"
#include "platform/clock.h"
#include "platform/window.h"
#include "tests/framework/temp_folder.h"

namespace apptest {

// Notes what reaches the operations a derived application may take over.
class RecordingApplication : public CApplication {
 public:
  void ShowMessage(const std::string& caption, const std::string& text) override {
    messages.push_back(caption + " / " + text);
  }
  void OnFullScreenChange() override { ++fullScreenChanges; }

  std::vector<std::string> messages;
  int fullScreenChanges = 0;
};

// The application text of the key, as the built-in table has it.
std::string Text(const char* key);

class ApplicationTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  void WriteSettings(bool windowed);
  void SetDesktop(int width, int height);
  // Made, not started; the window is width x height.
  std::unique_ptr<RecordingApplication> MakeApplication(float width = 1024, float height = 768);
  // Made and started; the test fails when start-up does.
  std::unique_ptr<RecordingApplication> StartApplication(float width = 1024, float height = 768);

  Kite_Impl* engine() const { return kite_; }
  // Alt+Enter as the window procedure receives it.
  void PressAltEnter();
  void SendActivation(bool activated);

  frameworktest::TempFolder dir_;
  std::string save_ = dir_ / "save/";
  platform::ManualClock clock_{1000};

 private:
  std::string previous_;
  Kite_Impl* kite_ = nullptr;
  platform::DisplayMode desktop_{1280, 1024, 32};
};

}  // namespace apptest
