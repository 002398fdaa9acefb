// The application text table: the built-in warning texts stand ahead of
// the file's entries, and a missing key says which key it was.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "App/localized_strings.h"
#include "engine/kite_impl.h"
#include "tests/framework/temp_folder.h"

namespace {

constexpr char kNoSoundCard[] = "Sound card not detected. The game will continue without audio.";
constexpr char kForcingFullScreen[] =
    "Your screen resolution is not supported for windowed game mode.\n"
    "Game will be automatically switched to full screen.";
constexpr char kCannotSwitch[] =
    "The game cannot be switched to windowed mode\nbecause your screen resolution is not supported.";

// Text files are read through the engine, relative to its folder, which is
// the test's own here.
class LocalizedStringsTest : public ::testing::Test {
 protected:
  // The engine is created first because Load reads its path relative to the engine's app folder,
  // here the temp folder. Clear is needed because texts_ is a process-wide instance, so a table
  // loaded by an earlier test would otherwise still answer here.
  void SetUp() override {
    kite_ = static_cast<Kite_Impl*>(kiteCreate(KITE_VERSION));
    kite_->SetAppFolder(dir_.Path());
    std::filesystem::create_directories(dir_ / "data/text");
    texts_->Clear();
  }
  void TearDown() override {
    // Cleared before the engine is released, so the shared instance holds nothing from this test
    // when the next one starts.
    texts_->Clear();
    kite_->Release();
  }

  // Prepends the "[KITESTRINGTABLE]" header line, and each call rewrites the file, so a second
  // call drops the first call's entries.
  void WriteTexts(const std::string& entries) {
    frameworktest::WriteFile(dir_ / "data/text/english.txt", "[KITESTRINGTABLE]\n" + entries);
  }

  frameworktest::TempFolder dir_;
  Kite_Impl* kite_ = nullptr;
  // GetInstance returns the same object in every test, which is why SetUp and TearDown both clear
  // it.
  CLocalizedStrings* texts_ = CLocalizedStrings::GetInstance();
};

TEST_F(LocalizedStringsTest, BeforeAnyLoadEveryKeyGivesTheBareMarker) {
  // With no table loaded, the marker comes back without the key. After a Load, a missing key gets
  // its name appended to the marker, as the next tests show.
  EXPECT_EQ(texts_->GetString("WARNING"), "$ NO STRING $");
  EXPECT_EQ(texts_->GetString("Anything"), "$ NO STRING $");
  EXPECT_FALSE(texts_->HasString("WARNING"));
}

TEST_F(LocalizedStringsTest, AMissingFileStillGivesTheFourBuiltInTexts) {
  // No file was written, so Load finds nothing, yet the four built-in texts still answer.
  texts_->Load("data\\text\\english.txt");
  EXPECT_EQ(texts_->GetString("NO_SOUND_CARD"), kNoSoundCard);
  EXPECT_EQ(texts_->GetString("WARNING"), "Warning!");
  EXPECT_EQ(texts_->GetString("FORCING_FULLSCREEN"), kForcingFullScreen);
  EXPECT_EQ(texts_->GetString("CANNOT_SWITCH_WINDOWED"), kCannotSwitch);
}

TEST_F(LocalizedStringsTest, FileEntriesAreFoundAndMissingKeysAreNamed) {
  WriteTexts("MENU_PLAY = \"Play\"\nWARNING = \"Careful\"\n");
  texts_->Load("data\\text\\english.txt");
  EXPECT_EQ(texts_->GetString("MENU_PLAY"), "Play");
  EXPECT_TRUE(texts_->HasString("MENU_PLAY"));
  EXPECT_EQ(texts_->GetString("WARNING"), "Warning!") << "the built-in text hides the file's";
  EXPECT_EQ(texts_->GetString("MENU_QUIT"), "$ NO STRING $MENU_QUIT");
  EXPECT_FALSE(texts_->HasString("MENU_QUIT"));
  EXPECT_EQ(texts_->GetString("menu_play"), "$ NO STRING $menu_play") << "keys compare exactly";
}

TEST_F(LocalizedStringsTest, ALoadReplacesTheWholeTable) {
  WriteTexts("FIRST = \"one\"\n");
  texts_->Load("data\\text\\english.txt");
  WriteTexts("SECOND = \"two\"\n");
  texts_->Load("data\\text\\english.txt");
  // FIRST appears only in the first file, so its absence shows the second Load dropped the old
  // entries rather than merging with them.
  EXPECT_EQ(texts_->GetString("FIRST"), "$ NO STRING $FIRST");
  EXPECT_EQ(texts_->GetString("SECOND"), "two");
  EXPECT_EQ(texts_->GetString("WARNING"), "Warning!");

  // Clear goes back to the state before any load: the bare marker again, and no key name after it.
  texts_->Clear();
  EXPECT_EQ(texts_->GetString("SECOND"), "$ NO STRING $");
}

}  // namespace
