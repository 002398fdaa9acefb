// The application object: start-up checks, the window that must fit the
// desktop, and the refused way back to windowed mode.
#include <string>
#include <vector>

#include "App/localized_strings.h"
#include "app_fixture.h"
#include "platform/audio.h"

namespace apptest {
namespace {

// Counts every start position of needle and moves on by one after each hit, so overlapping matches
// count: "aaa" holds "aa" twice.
int Count(const std::string& text, const std::string& needle) {
  int count = 0;
  for (std::size_t at = text.find(needle); at != std::string::npos; at = text.find(needle, at + 1)) ++count;
  return count;
}

// What a message box shows when there is no display.
std::string Box(const char* captionKey, const char* textKey) {
  // The tests capture stderr and count how often this exact line appears in it.
  return Text(captionKey) + ": " + Text(textKey) + "\n";
}

// The form RecordingApplication::ShowMessage stores: caption and text joined by " / ".
std::string CannotSwitch() { return Text("WARNING") + " / " + Text("CANNOT_SWITCH_WINDOWED"); }

TEST_F(ApplicationTest, WindowFitsOnlyWhenTheDesktopIsLargerBothWays) {
  struct Case {
    int desktopWidth, desktopHeight;
    bool fits;
  };
  // Both sides must be strictly larger than the window. 1025 x 769 fits a 1024 x 768 window, while
  // 1024 x 768 (both equal) and 1280 x 768 (height equal) do not.
  const Case cases[] = {
      {1280, 1024, true},  {1025, 769, true},   {1024, 768, false},
      {1280, 768, false},  {1024, 1024, false}, {800, 600, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.desktopWidth) + " x " + std::to_string(c.desktopHeight));
    SetDesktop(c.desktopWidth, c.desktopHeight);
    testing::internal::CaptureStderr();
    auto application = StartApplication(1024, 768);
    const std::string boxes = testing::internal::GetCapturedStderr();

    EXPECT_EQ(application->IsWindowTooLarge(), !c.fits);
    EXPECT_EQ(application->IsFullScreen(), !c.fits);
    EXPECT_EQ(Count(boxes, Box("WARNING", "FORCING_FULLSCREEN")), c.fits ? 0 : 1);
    // The switch at start-up is the application's own: nobody is told or asked.
    EXPECT_EQ(application->fullScreenChanges, 0);
    EXPECT_TRUE(application->messages.empty());
  }
}

TEST_F(ApplicationTest, FullScreenStartOnASmallDesktopShowsNoWarning) {
  // Windowed=0 means the settings already ask for full screen, so the window being too large is no
  // reason to warn.
  WriteSettings(false);
  SetDesktop(1024, 768);
  testing::internal::CaptureStderr();
  auto application = StartApplication();
  EXPECT_EQ(Count(testing::internal::GetCapturedStderr(), Text("FORCING_FULLSCREEN")), 0);
  EXPECT_TRUE(application->IsFullScreen());
  EXPECT_TRUE(application->IsWindowTooLarge());
}

TEST_F(ApplicationTest, AfterAForcedSwitchEveryWayBackToWindowedIsRefused) {
  SetDesktop(1024, 768);
  testing::internal::CaptureStderr();
  auto application = StartApplication();
  // Throws away the start-up warning box so it cannot mix with what the test checks next.
  testing::internal::GetCapturedStderr();
  ASSERT_TRUE(application->IsFullScreen());

  PressAltEnter();
  EXPECT_TRUE(application->IsFullScreen());
  EXPECT_EQ(application->fullScreenChanges, 0);

  application->SetFullscreen(false);
  EXPECT_TRUE(application->IsFullScreen());

  // Both refusals go through the message operation, which a derived
  // application may hand to its scripts.
  EXPECT_EQ(application->messages, (std::vector<std::string>{CannotSwitch(), CannotSwitch()}));
}

// On the default 1280 x 1024 desktop the 1024 x 768 window fits, so neither direction is refused
// and no message appears.
TEST_F(ApplicationTest, OnAFittingDesktopTheDisplayModeSwitchesBothWays) {
  auto application = StartApplication();
  ASSERT_FALSE(application->IsFullScreen());

  PressAltEnter();
  EXPECT_TRUE(application->IsFullScreen());
  EXPECT_EQ(application->fullScreenChanges, 1);
  PressAltEnter();
  EXPECT_FALSE(application->IsFullScreen());
  EXPECT_EQ(application->fullScreenChanges, 2);

  application->SetFullscreen(true);
  EXPECT_TRUE(application->IsFullScreen());
  application->SetFullscreen(false);
  EXPECT_FALSE(application->IsFullScreen());
  EXPECT_TRUE(application->messages.empty());
}

TEST_F(ApplicationTest, SettingTheModeItIsAlreadyInDoesNothing) {
  SetDesktop(1024, 768);
  testing::internal::CaptureStderr();
  auto application = StartApplication();
  testing::internal::GetCapturedStderr();

  // The forced start already made it full screen, so asking for full screen again changes nothing
  // and says nothing.
  application->SetFullscreen(true);
  EXPECT_TRUE(application->IsFullScreen());
  EXPECT_TRUE(application->messages.empty());
  EXPECT_EQ(application->fullScreenChanges, 0);
}

TEST_F(ApplicationTest, RegainedFocusReadsTheDesktopAgainAndForcesFullScreenWhenItShrank) {
  auto application = StartApplication();
  ASSERT_FALSE(application->IsFullScreen());

  // A full gain-and-loss cycle comes first, so the later activation is a regain after a real loss
  // of focus.
  SendActivation(true);
  SendActivation(false);
  EXPECT_FALSE(application->HasFocus());
  // The desktop shrinks while focus is away, and the regain is expected to notice it.
  SetDesktop(1024, 768);
  testing::internal::CaptureStderr();
  SendActivation(true);
  EXPECT_EQ(Count(testing::internal::GetCapturedStderr(), Box("WARNING", "FORCING_FULLSCREEN")), 1);

  EXPECT_TRUE(application->HasFocus());
  EXPECT_EQ(application->GetDesktopWidth(), 1024);
  EXPECT_TRUE(application->IsFullScreen());
}

// The probe device may stand in the way of the audio manager's own, so it
// must be gone before the engine object opens that one.
TEST_F(ApplicationTest, TheSoundProbeIsClosedBeforeTheRealDeviceOpens) {
  std::vector<std::string> events;
  struct RecordingDevice : platform::AudioDevice {
    RecordingDevice(std::vector<std::string>& log, int number) : log(log), number(number) {}
    ~RecordingDevice() override { log.push_back("close " + std::to_string(number)); }
    std::shared_ptr<platform::AudioStream> OpenSound(const std::string&, bool) override { return nullptr; }
    void SetPaused(bool) override {}
    std::vector<std::string>& log;
    int number;
  };
  // Numbers the devices in the order they open: 1 is the probe, 2 the audio manager's own.
  int opened = 0;
  {
    auto application = MakeApplication();
    application->SetAudioDeviceOpener([&](const std::string&) -> std::shared_ptr<platform::AudioDevice> {
      events.push_back("open " + std::to_string(++opened));
      return std::make_shared<RecordingDevice>(events, opened);
    });
    testing::internal::CaptureStderr();
    ASSERT_TRUE(application->Init());
    EXPECT_EQ(Count(testing::internal::GetCapturedStderr(), Text("NO_SOUND_CARD")), 0);
    // The probe is closed before the second device opens, and no NO_SOUND_CARD warning appears
    // because a device was found.
    EXPECT_EQ(events, (std::vector<std::string>{"open 1", "close 1", "open 2"}));
  }
  EXPECT_EQ(events, (std::vector<std::string>{"open 1", "close 1", "open 2", "close 2"}));
}

TEST_F(ApplicationTest, NoSoundDeviceWarnsOnceBeforeStartUpAndGoesOn) {
  auto application = MakeApplication();
  // Every opening fails and returns a null device.
  application->SetAudioDeviceOpener([](const std::string&) { return std::shared_ptr<platform::AudioDevice>(); });
  testing::internal::CaptureStderr();
  EXPECT_TRUE(application->Init());
  const std::string boxes = testing::internal::GetCapturedStderr();
  // One warning, and Init still returns true: a missing sound device does not stop start-up.
  EXPECT_EQ(Count(boxes, Box("WARNING", "NO_SOUND_CARD")), 1);
}

TEST_F(ApplicationTest, StartUpFailsWhenTheEngineObjectCannotStart) {
  auto application = MakeApplication();
  // A pack that does not exist in the test folder makes the engine object's start fail.
  application->SetResourcePack("missing.pak");
  EXPECT_FALSE(application->Init());
  // Start-up fails before the mode-switch callbacks are installed.
  EXPECT_EQ(engine()->GetCallback(BeforeModeSwitchCallback), nullptr);
}

TEST_F(ApplicationTest, StartUpUnlocksTheFrameRateAndInstallsTheSwitchCallbacks) {
  auto application = StartApplication();
  EXPECT_EQ(engine()->System_GetStateInt(FrameRate), 0);
  EXPECT_NE(engine()->GetCallback(BeforeModeSwitchCallback), nullptr);
  EXPECT_NE(engine()->GetCallback(AfterModeSwitchCallback), nullptr);
  EXPECT_EQ(GetApplication(), application.get());
  EXPECT_EQ(application->GetCursorMode(), CursorArrow);
  EXPECT_TRUE(application->HasFocus());
}

TEST_F(ApplicationTest, MinimizeMinimisesTheMainWindow) {
  auto application = StartApplication();
  application->Minimize();
  // Checked on the engine's window, not on the application.
  EXPECT_TRUE(engine()->GetWindow().IsMinimized());
}

}  // namespace
}  // namespace apptest
