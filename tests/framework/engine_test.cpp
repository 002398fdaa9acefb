// The engine object: start-up from "app.ini" in the save folder, the two
// logs, the frame step and shutdown.
#include <unistd.h>

#include <filesystem>

#include "engine/kite_impl.h"
#include "framework/audio_manager.h"
#include "framework/engine.h"
#include "framework/entity_manager.h"
#include "framework/save_folder.h"
#include "framework/string_manager.h"
#include "platform/audio_fake.h"
#include "platform/clock.h"
#include "platform/window.h"
#include "plain_engine.h"
#include "temp_folder.h"

namespace frameworktest {
namespace {

using ROZOFramework::CEngine;

// Settings in CRLF lines; language 3 points at data\text\lang.txt while SetUp writes
// data/Text/Lang.txt, and the first test still expects its string, so the lookup has to bear both
// the separator and the case difference.
constexpr char kIni[] =
    "[SYSTEM]\r\nWindowed=1\r\nSysCursor=1\r\nLanguage=3\r\n"
    "[LANGUAGES]\r\n3=data\\text\\lang.txt\r\n";

// Runs each test in a fresh current directory holding "app.ini" and a
// language file, with the save folder below it.
class EngineObjectTest : public ::testing::Test {
 protected:
  // Moves into the temporary folder first so relative paths used by the engine resolve inside it,
  // then installs the manual clock so frame times come only from clock_.Advance.
  void SetUp() override {
    previous_ = std::filesystem::current_path();
    std::filesystem::current_path(dir_.Path());
    WriteFile(dir_ / "app.ini", kIni);
    std::filesystem::create_directories(dir_ / "data/Text");
    WriteFile(dir_ / "data/Text/Lang.txt", "[KITESTRINGTABLE]\nHello = \"Bonjour\"\n");
    std::filesystem::create_directories(save_);
    platform::SetClock(&clock_);
    // The program runs from its own folder, so the engine's application
    // folder and the current directory are one; here both are the test's.
    kite_ = static_cast<Kite_Impl*>(kiteCreate(KITE_VERSION));
    kite_->SetAppFolder(dir_.Path());
  }
  // Undoes SetUp in reverse order: releases the Kite object, removes the clock and returns to the
  // previous directory.
  void TearDown() override {
    kite_->Release();
    platform::SetClock(nullptr);
    std::filesystem::current_path(previous_);
  }

  // withAudio picks what the device opener returns: a fake device, or null, which start-up logs as
  // Audio device is NOT created.
  std::unique_ptr<PlainEngine> MakeEngine(bool withAudio = false) {
    auto engine = std::make_unique<PlainEngine>();
    engine->m_saveFolder = save_;
    engine->m_title = "Quillbury";
    engine->m_version = "test";
    engine->SetAudioDeviceOpener([withAudio](const std::string&) -> std::shared_ptr<platform::AudioDevice> {
      if (!withAudio) return nullptr;
      return std::make_shared<platform::FakeAudioDevice>();
    });
    return engine;
  }

  std::string AppLog() const { return ReadFile(save_ + "app.log"); }
  std::string HtmlLog() const { return ReadFile(save_ + "Log.html"); }

  TempFolder dir_;
  // Built from dir_, which must therefore be declared above it; the trailing slash lets file names
  // be appended by plain concatenation.
  std::string save_ = dir_ / "save/";
  std::filesystem::path previous_;
  platform::ManualClock clock_{1000};
  Kite_Impl* kite_ = nullptr;
};

// Each needle must appear after the previous one.
void ExpectInOrder(const std::string& text, const std::vector<std::string>& needles) {
  std::size_t at = 0;
  for (const std::string& needle : needles) {
    std::size_t found = text.find(needle, at);
    ASSERT_NE(found, std::string::npos) << "missing, or out of order: " << needle << "\n" << text;
    at = found + needle.size();
  }
}

TEST_F(EngineObjectTest, FirstRunCopiesTheSettingsAndLogsEveryStartUpStep) {
  {
    // The inner scope destroys the engine before the logs are read, so its shutdown lines are
    // present; the copy of app.ini into the save folder is made during Init.
    auto engine = MakeEngine();
    ASSERT_TRUE(engine->Init());
    EXPECT_EQ(ReadFile(save_ + "app.ini"), kIni);
    Kite* kite = engine->GetKite();
    EXPECT_TRUE(kite->System_GetStateBool(Windowed));
    EXPECT_FALSE(kite->System_GetStateBool(HideMouse));
    EXPECT_FALSE(kite->System_GetStateBool(SoundEnabled));
    EXPECT_STREQ(kite->System_GetStateString(WindowTitle), "Quillbury");
    EXPECT_STREQ(engine->GetStringManager()->GetString("Hello"), "Bonjour");
    EXPECT_EQ(engine->GetResourceManager(), nullptr);
  }
  ExpectInOrder(AppLog(), {"Production name: Quillbury ( version: test )\n",
                           "Kite Started..",
                           "Init done.",
                           "----HINT: Kite is created.\n",
                           "----HINT: AudioManager is created.\n",
                           "-WARNING: Audio device is NOT created.\n",
                           "-WARNING: Resource file is not used.\n",
                           "----HINT: EntityManager is created.\n",
                           "----HINT: StringManager is created.\n",
                           "----HINT: StringManager is destroyed.\n",
                           "----HINT: EntityManager is destroyed (0).\n",
                           "----HINT: AudioManager is destroyed (0).\n",
                           "The End.\n",
                           "----HINT: Kite is destroyed.\n"});
  ExpectInOrder(HtmlLog(), {"Production name: Quillbury ( version: test )", "Kite is created.",
                            "Audio device is NOT created.", "EntityManager is created.",
                            "EntityManager is destroyed: 0", "AudioManager is destroyed: 0",
                            "Kite is destroyed."});
  // Destruction also clears the global engine pointer.
  EXPECT_EQ(ROZOFramework::g_pEngine, nullptr);
}

TEST_F(EngineObjectTest, SecondRunKeepsThePlayersEditedSettings) {
  const std::string edited = "[SYSTEM]\r\nWindowed=0\r\nSysCursor=0\r\n";
  WriteFile(save_ + "app.ini", edited);
  auto engine = MakeEngine();
  ASSERT_TRUE(engine->Init());
  EXPECT_EQ(ReadFile(save_ + "app.ini"), edited);
  EXPECT_FALSE(engine->GetKite()->System_GetStateBool(Windowed));
  // The player's copy is kept as it is: Windowed=0 turns off windowed mode and SysCursor=0 hides
  // the mouse, the reverse of the first run.
  EXPECT_TRUE(engine->GetKite()->System_GetStateBool(HideMouse));
  // No [LANGUAGES] entry: the default language file, which does not exist here.
  EXPECT_EQ(engine->GetStringManager()->GetString("Hello"), nullptr);
}

TEST_F(EngineObjectTest, AudioDeviceVolumesComeFromTheSettings) {
  // Writes the application folder's app.ini, not the save folder's, so the first-run copy carries
  // these volumes to the audio manager.
  WriteFile(dir_ / "app.ini", "[SYSTEM]\r\nSoundVolume=0.25\r\nMusicVolume=0.5\r\n");
  auto engine = MakeEngine(/*withAudio=*/true);
  ASSERT_TRUE(engine->Init());
  EXPECT_FLOAT_EQ(engine->GetAudioManager()->GetSoundVolume(), 0.25f);
  EXPECT_FLOAT_EQ(engine->GetAudioManager()->GetMusicVolume(), 0.5f);
  EXPECT_NE(AppLog().find("----HINT: Audio device is created.\n"), std::string::npos);
}

TEST_F(EngineObjectTest, WithoutASaveFolderFilesAreRelativeToTheCurrentDirectory) {
  auto engine = MakeEngine();
  // Empty save folder: both logs land in the current directory and no settings copy is made under
  // save.
  engine->m_saveFolder.clear();
  ASSERT_TRUE(engine->Init());
  engine.reset();
  EXPECT_TRUE(std::filesystem::exists(dir_ / "app.log"));
  EXPECT_TRUE(std::filesystem::exists(dir_ / "Log.html"));
  EXPECT_FALSE(std::filesystem::exists(save_ + "app.ini"));
}

TEST_F(EngineObjectTest, FailedEngineStartEndsStartUpWithNothingFurtherCreated) {
  // A desktop without a usable pixel format: the device cannot be created.
  platform::DisplayMode unusable;
  unusable.bitsPerPixel = 0;
  // Installed only around Init and cleared straight after, so later tests see the real desktop
  // mode.
  platform::OverrideDesktopMode(&unusable);
  auto engine = MakeEngine();
  EXPECT_FALSE(engine->Init());
  platform::OverrideDesktopMode(nullptr);
  EXPECT_EQ(engine->GetEntityManager(), nullptr);
  EXPECT_EQ(engine->GetStringManager(), nullptr);
  EXPECT_EQ(engine->GetResourceManager(), nullptr);
  // Of the managers only the audio one exists after the failure; entity, string and resource
  // managers stay null, and neither log records the Kite as created.
  EXPECT_NE(engine->GetAudioManager(), nullptr);
  std::string log = AppLog();
  EXPECT_NE(log.find("ERORR: Error Kite creating.\n"), std::string::npos) << log;
  EXPECT_EQ(log.find("Kite is created."), std::string::npos);
  EXPECT_NE(HtmlLog().find("Error Kite creating."), std::string::npos);
}

class ScaledEngine : public CEngine {
 public:
  bool OnFrame(float dt) override {
    seen = dt;
    return false;
  }
  // Starts at -1 so a frame that never ran is told apart from any real step.
  float seen = -1;
};

TEST_F(EngineObjectTest, TimeScaleScalesTheStepTheFrameSeesButNotTheEngineTimer) {
  ScaledEngine engine;
  engine.m_saveFolder = save_;
  engine.SetAudioDeviceOpener([](const std::string&) { return std::shared_ptr<platform::AudioDevice>(); });
  engine.m_timeScale = 0.5f;
  ASSERT_TRUE(engine.Init());
  // Setting m_quit before Run allows exactly one frame; the clock moves 100 units, which the Kite
  // timer reads as 0.1 s, and the time scale 0.5 halves only what OnFrame receives, giving 0.05.
  engine.m_quit = true;  // one frame
  clock_.Advance(100);
  engine.Run();
  EXPECT_FLOAT_EQ(engine.seen, 0.05f);
  EXPECT_FLOAT_EQ(engine.GetKite()->Timer_GetDelta(), 0.1f);
}

TEST_F(EngineObjectTest, SaveFolderIsCreatedOneLevelAtATimeAndTestedForWriting) {
  // Points the user data folder below the test folder; the backslash-separated subpath must be
  // created level by level as real directories.
  setenv("XDG_DATA_HOME", (dir_ / "xdg").c_str(), 1);
  std::string folder = ROZOFramework::GetSpecialFolderPath(ROZOFramework::kUserDataFolder,
                                                           "Tolvane\\Quillbury\\");
  unsetenv("XDG_DATA_HOME");
  EXPECT_TRUE(std::filesystem::is_directory(dir_ / "xdg/Tolvane/Quillbury"));
  // The returned path keeps its backslash ending, and IsFolderWritable leaves no writetest.dat
  // behind after its check; the common data folder yields an empty string.
  EXPECT_EQ(folder.back(), '\\');
  EXPECT_TRUE(ROZOFramework::IsFolderWritable(folder));
  EXPECT_FALSE(std::filesystem::exists(dir_ / "xdg/Tolvane/Quillbury/writetest.dat"));
  EXPECT_EQ(ROZOFramework::GetSpecialFolderPath(ROZOFramework::kCommonDataFolder, "x\\"), "");

  // A link planted under the test name is never written through.
  std::filesystem::create_directories(dir_ / "ro");
  WriteFile(dir_ / "victim.txt", "keep");
  std::filesystem::create_symlink(dir_ / "victim.txt", dir_ / "ro/writetest.dat");
  // With writetest.dat already a link to another file, the folder is reported unwritable and the
  // linked file keeps its content.
  EXPECT_FALSE(ROZOFramework::IsFolderWritable(dir_ / "ro/"));
  EXPECT_EQ(ReadFile(dir_ / "victim.txt"), "keep");
}

}  // namespace
}  // namespace frameworktest
