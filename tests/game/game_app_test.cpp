// The game application started headless as the program starts it, with a
// start-up script that records which script functions it is called by.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "App/console.h"
#include "App/localized_strings.h"
#include "engine/kite.h"
#include "game_app.h"
#include "game_fixture.h"
#include "platform/termination.h"
#include "platform/window.h"
#include "tests/framework/temp_folder.h"

namespace gametest {
namespace {

// `calls or {}` keeps the table that PrepareStart has already reset. Each hook records its own
// name, and DisplayMessage records caption, text and code joined by '|'.
constexpr const char* kRecordingInit = R"(
calls = calls or {}
function Record(text) calls[#calls + 1] = text end
Record('GameInit')
function PreloadSounds() Record('PreloadSounds') end
function StartApplication() Record('StartApplication') end
function AppFocusLost() Record('AppFocusLost') end
function AppFocusGain() Record('AppFocusGain') end
function FullScreenChange() Record('FullScreenChange') end
function DisplayMessage(caption, text, code) Record(caption .. '|' .. text .. '|' .. code) end
)";

class GameAppTest : public GameTest {
 protected:
  std::unique_ptr<CApplication> MakeApplication() override {
    auto app = std::make_unique<GameApp>();
    // Addresses are recorded instead of opened, and every open is reported as successful.
    app->SetUrlOpener([this](const std::string& address) {
      opened_.push_back(address);
      return true;
    });
    return app;
  }

  void PrepareStart(CApplication& app) override {
    app.m_width = 1024;
    app.m_height = 768;
    // When smallDesktop_ is set, the desktop reports the same 1024 by 768 size as the window.
    if (smallDesktop_) platform::OverrideDesktopMode(&small_);
    WriteFile(CGameManager::kInitScript, kRecordingInit);
    // The focus lost while the start-up runs reaches no script, even one
    // that is defined already.
    ASSERT_TRUE(Run("calls = {} function AppFocusLost() calls[#calls + 1] = 'too early' end"));
    // Neither call may leave "too early" or any other entry, since Calls() must begin with
    // GameInit.
    app.OnFocusLost();
    app.OnFocusGain();
  }

  // The cast is valid because MakeApplication always makes a GameApp.
  GameApp& Game() { return static_cast<GameApp&>(App()); }

  // Lua arrays start at 1, so indices 1 through #calls are read in order.
  std::vector<std::string> Calls() {
    std::vector<std::string> calls;
    const int count = static_cast<int>(Number("#calls"));
    for (int i = 1; i <= count; ++i) calls.push_back(Text("calls[" + std::to_string(i) + "]"));
    return calls;
  }

  bool smallDesktop_ = false;
  platform::DisplayMode small_{1024, 768, 32};
  // The addresses passed to the replaced opener, in the order they came.
  std::vector<std::string> opened_;
};

TEST_F(GameAppTest, StartsInOrderAndWindowEventsReachScriptsOnlyWhenReady) {
  // Exactly three entries, so the focus events sent before the start reached no script.
  EXPECT_EQ(Calls(), (std::vector<std::string>{"GameInit", "PreloadSounds", "StartApplication"}));
  EXPECT_TRUE(Game().AreScriptsReady());
  EXPECT_TRUE(Bool("APP == GetGameApp() and APP ~= nil and MouseHolder ~= nil"));
  EXPECT_EQ(App().GetCursorMode(), CursorAnimated);
  ASSERT_NE(App().GetCursor(), nullptr);
  EXPECT_EQ(App().GetCursor()->GetName(), "CursorDefault");
  EXPECT_FALSE(App().m_drawCursor);
  EXPECT_TRUE(App().GetKite()->System_GetStateBool(RunWhenInactive));
  EXPECT_FALSE(App().GetKite()->System_GetStateBool(TextureClamp));

  Post(platform::ActivateMessage(false));
  Step();
  // Each step runs the engine's loop afresh, which starts active: the gain
  // is the engine's callback itself.
  Game().OnFocusGain();
  const std::vector<std::string> calls = Calls();
  // Three start-up entries plus the lost focus and the regained focus make five.
  ASSERT_EQ(calls.size(), 5u);
  EXPECT_EQ(calls[3], "AppFocusLost");
  EXPECT_EQ(calls[4], "AppFocusGain");

  // The scripts choose how a warning shows.
  Game().ShowMessage("Note", "anything");
  // Without a code, ShowMessage hands -1 to DisplayMessage.
  EXPECT_EQ(Calls().back(), "Note|anything|-1");
}

class SmallDesktopTest : public GameAppTest {
 protected:
  void SetUp() override {
    // The flag must be set before the base SetUp, because PrepareStart reads it during the start.
    smallDesktop_ = true;
    GameAppTest::SetUp();
  }
};

TEST_F(SmallDesktopTest, AltEnterThatCannotSwitchAsksTheScriptsWithCode57) {
  ASSERT_TRUE(App().IsFullScreen());
  // Alt+Enter arrives as a SysKeyDown of Enter.
  Post(platform::KeyMessage(platform::MessageKind::SysKeyDown, KITEK_ENTER));
  Step();
  EXPECT_TRUE(App().IsFullScreen());
  EXPECT_EQ(Calls().back(), "Warning!|" + CLocalizedStrings::GetInstance()->GetString("CANNOT_SWITCH_WINDOWED") + "|57");
}

TEST_F(GameAppTest, DelayedCursorChangesInTheFrameItsDelayRunsOut) {
  ASSERT_TRUE(Run("APP:SetCustomCursor('CursorDoorUp', 0.5)"));
  // After two steps of 0.2, 0.4 seconds have passed and the 0.5-second delay is still running. The
  // third step reaches 0.6, and the cursor changes in that same frame.
  Step(1, 0.2f);
  Step(1, 0.2f);
  EXPECT_EQ(App().GetCursor()->GetName(), "CursorDefault");
  Step(1, 0.2f);
  ASSERT_EQ(App().GetCursor()->GetName(), "CursorDoorUp");
  EXPECT_EQ(App().GetCursor()->GetSystemCursor(), platform::ProgramCursor(111));

  // Cursors are made once; naming the current one changes nothing.
  const CCursor* doorUp = App().GetCursor();
  // Setting 'CursorActive' twice must leave its system cursor unchanged.
  ASSERT_TRUE(Run("APP:SetCustomCursor('CursorActive') APP:SetCustomCursor('CursorActive')"));
  EXPECT_EQ(App().GetCursor()->GetSystemCursor(), platform::SystemCursor(platform::SystemCursorId::Hand));
  ASSERT_TRUE(Run("APP:SetCustomCursor('CursorDoorUp')"));
  // Switching back returns the very object made earlier, not a new cursor.
  EXPECT_EQ(App().GetCursor(), doorUp);
  ASSERT_TRUE(Run("APP:SetCustomCursor('SomethingElse')"));
  // An unknown name gives the same system cursor as a default-constructed CCursor.
  EXPECT_EQ(App().GetCursor()->GetSystemCursor(), CCursor().GetSystemCursor());
}

TEST_F(GameAppTest, ConsoleKeyOpensAndClosesTheConsole) {
  CConsole* console = CConsole::GetInstance();
  ASSERT_FALSE(console->IsVisible());
  PressKey(GameApp::kConsoleKey);
  Step();
  ReleaseKey(GameApp::kConsoleKey);
  Step();
  EXPECT_TRUE(console->IsVisible());
  EXPECT_FALSE(console->IsPaused());
  // Opening took a press and a release; the second press alone closes the console and pauses it.
  PressKey(GameApp::kConsoleKey);
  Step();
  EXPECT_FALSE(console->IsVisible());
  EXPECT_TRUE(console->IsPaused());
}

TEST_F(GameAppTest, ExitEndsTheLoopSavingDisplayModeAndProfiles) {
  ASSERT_TRUE(Run("GM:AddPlayer('Ann') GM:SetCurrPlayer('Ann') exitResult = APP:Exit()"));
  // Exit returns false to the script and sets m_quit to end the loop.
  EXPECT_FALSE(Bool("exitResult"));
  EXPECT_TRUE(App().m_quit);
  // The fixture's save folder, into which the display mode and both profile files are written.
  const std::string save = dir_ / "save/";
  EXPECT_NE(frameworktest::ReadFile(save + "app.ini").find("Windowed="), std::string::npos);
  EXPECT_TRUE(std::filesystem::exists(save + "data/users.xml"));
  EXPECT_TRUE(std::filesystem::exists(save + "data/Ann_state.xml"));
}

TEST_F(GameAppTest, FullScreenChangeTellsTheScriptsAndTheCurrentPlayer) {
  ASSERT_TRUE(Run("GM:AddPlayer('Ann') GM:SetCurrPlayer('Ann')"));
  SPlayer* ann = GM().GetCurrPlayer();
  // Only the change is asserted, so the test holds whichever mode the start chose.
  const bool before = App().IsFullScreen();
  Post(platform::KeyMessage(platform::MessageKind::SysKeyDown, KITEK_ENTER));
  Step();
  ASSERT_NE(App().IsFullScreen(), before);
  EXPECT_EQ(Calls().back(), "FullScreenChange");
  // The current player's m_fullScreen flag follows the new mode.
  EXPECT_EQ(ann->m_fullScreen, App().IsFullScreen());
}

TEST_F(GameAppTest, OpenUrlFromFileOpensOnlyAWebAddressAsItsFirstWord) {
  struct Case {
    const char* what;
    const char* text;  // null: no file
    std::vector<std::string> opened;
  };
  const Case cases[] = {
      {"the first word after blanks", "  https://x.example/a  b\n", {"https://x.example/a"}},
      {"any letter case", "HTTP://x.example", {"HTTP://x.example"}},
      {"a local file", "file:///etc/passwd", {}},
      {"an option", "-x", {}},
      {"an empty file", "", {}},
      {"a missing file", nullptr, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    opened_.clear();
    // Removing the file keeps an earlier case's file from reaching the missing-file case.
    std::filesystem::remove(dir_ / "url.txt");
    if (c.text) WriteFile("url.txt", c.text);
    ASSERT_TRUE(Run("APP:OpenUrlFromFile('url.txt')"));
    EXPECT_EQ(opened_, c.opened);
  }
}

// A folder that cannot be written stays the save folder (the saves there
// are still read; the start saves nothing), and the box names it.
TEST(GameAppSaveFolderTest, UsesTheUserDataFolderAndNamesItWhenItCannotBeWritten) {
  frameworktest::TempFolder dir;
  // The save folder is built below XDG_DATA_HOME, so the variable decides where the game saves.
  setenv("XDG_DATA_HOME", (dir / "xdg").c_str(), 1);
  {
    GameApp app;
    std::string folder = app.GetSaveFolder();
    // Backslashes are turned into '/' so the comparison holds whichever separator the folder uses.
    std::replace(folder.begin(), folder.end(), '\\', '/');
    EXPECT_EQ(folder, dir / "xdg/Tolvane/Quillbury/");
    EXPECT_TRUE(std::filesystem::is_directory(dir / "xdg/Tolvane/Quillbury"));
    // No writetest.dat is left behind in the folder.
    EXPECT_FALSE(std::filesystem::exists(dir / "xdg/Tolvane/Quillbury/writetest.dat"));
  }
  // A file where a folder should be: nothing can be written below it.
  frameworktest::WriteFile(dir / "blocked", "a file");
  setenv("XDG_DATA_HOME", (dir / "blocked").c_str(), 1);
  std::vector<std::string> boxes;
  // Each box is captured as caption|text instead of being shown; the shower is reset after the
  // second game.
  platform::SetMessageBoxShower(
      [&boxes](const std::string& caption, const std::string& text) { boxes.push_back(caption + "|" + text); });
  {
    GameApp app;
    std::string folder = app.GetSaveFolder();
    std::replace(folder.begin(), folder.end(), '\\', '/');
    EXPECT_EQ(folder, dir / "blocked/Tolvane/Quillbury/");
  }
  platform::SetMessageBoxShower(nullptr);
  EXPECT_EQ(boxes, std::vector<std::string>{"Storage path error|Unable to find suitable folder to save data.\n"
                                            "The game cannot write to this folder:\n" +
                                            dir / "blocked/Tolvane/Quillbury/" +
                                            "\nYour progress will not be saved."});
  // Unset so the variable does not carry over into later tests.
  unsetenv("XDG_DATA_HOME");
}

}  // namespace
}  // namespace gametest
