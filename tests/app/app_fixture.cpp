/*
 * Sets up and takes down the headless world the application tests run in. SetUp moves the current
 * directory into the temporary folder, writes the settings, and installs the manual clock and the
 * fake desktop. Only then does it create the engine object and load the texts. TearDown clears the
 * texts, releases the engine, and removes the desktop and clock overrides, putting the old
 * directory back last. MakeApplication fills in the window size and save folder and supplies a
 * fake sound device; StartApplication also runs Init. The key and activation helpers feed messages
 * straight to the engine's window procedure.
 */
#include "app_fixture.h"

#include <filesystem>

#include "App/localized_strings.h"
#include "platform/audio_fake.h"

namespace apptest {

std::string Text(const char* key) { return CLocalizedStrings::GetInstance()->GetString(key); }

void ApplicationTest::SetUp() {
  // Kept so that TearDown can return the process to where it was.
  previous_ = std::filesystem::current_path();
  std::filesystem::current_path(dir_.Path());
  std::filesystem::create_directories(save_);
  WriteSettings(true);
  platform::SetClock(&clock_);
  // Every reading moves the clock on, so the frame loop never waits.
  clock_.SetStepPerRead(1);
  SetDesktop(1280, 1024);
  // The program runs from its own folder: the engine's application folder
  // and the current directory are one, here the test's.
  kite_ = static_cast<Kite_Impl*>(kiteCreate(KITE_VERSION));
  kite_->SetAppFolder(dir_.Path());
  // A relative path, read from the test folder because the current directory was moved first.
  CLocalizedStrings::GetInstance()->Load("data\\text\\english.txt");
}

void ApplicationTest::TearDown() {
  // The table holds an engine reference of its own.
  CLocalizedStrings::GetInstance()->Clear();
  kite_->Release();
  platform::OverrideDesktopMode(nullptr);
  platform::SetClock(nullptr);
  std::filesystem::current_path(previous_);
}

void ApplicationTest::WriteSettings(bool windowed) {
  frameworktest::WriteFile(dir_ / "app.ini", std::string("[SYSTEM]\r\nWindowed=") + (windowed ? "1" : "0") +
                                                 "\r\nSysCursor=0\r\n");
  // Leaves the test folder's app.ini as the only settings file, holding the mode just chosen.
  std::filesystem::remove(save_ + "app.ini");
}

void ApplicationTest::SetDesktop(int width, int height) {
  desktop_ = platform::DisplayMode{width, height, 32};
  platform::OverrideDesktopMode(&desktop_);
}

std::unique_ptr<RecordingApplication> ApplicationTest::MakeApplication(float width, float height) {
  auto application = std::make_unique<RecordingApplication>();
  application->m_saveFolder = save_;
  application->m_width = width;
  application->m_height = height;
  application->SetAudioDeviceOpener(
      [](const std::string&) -> std::shared_ptr<platform::AudioDevice> {
        return std::make_shared<platform::FakeAudioDevice>();
      });
  return application;
}

std::unique_ptr<RecordingApplication> ApplicationTest::StartApplication(float width, float height) {
  auto application = MakeApplication(width, height);
  EXPECT_TRUE(application->Init());
  return application;
}

void ApplicationTest::PressAltEnter() {
  kite_->WindowProc(platform::KeyMessage(platform::MessageKind::SysKeyDown, KITEK_ENTER));
}

void ApplicationTest::SendActivation(bool activated) {
  kite_->WindowProc(platform::ActivateMessage(activated));
}

}  // namespace apptest
