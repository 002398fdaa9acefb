// The sample game's shell on its real data/, headless: the title movie with
// its resource group, the players screen with eleven profiles (scrolling,
// deleting), the menu's title composition, mist and Play key, the tester's
// console command in the level, the window's focus and full-screen events,
// and credits that roll once, open the studio's page and give the menu back.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "App/console.h"
#include "Base/GameManager/player_profiles.h"
#include "Screens/Level/level_screen.h"
#include "Screens/credits_screen.h"
#include "Screens/load_screen.h"
#include "Screens/menu_screen.h"
#include "Screens/movie_screen.h"
#include "Screens/players_screen.h"
#include "engine/kite_resource_desc.h"
#include "engine/kite_resource_manager.h"
#include "engine/kite.h"
#include "framework/audio_manager.h"
#include "framework/track.h"
#include "game_app.h"
#include "tests/e2e/sample_game_fixture.h"
#include "platform/window.h"
#include "tests/framework/temp_folder.h"
#include "tests/game/profile_file_check.h"

namespace e2etest {
namespace {

constexpr int kConsoleKey = 192;
constexpr int kEscapeKey = 27;

class ShellScreensTest : public SampleGameTest {
 protected:
  void PrepareStart(CApplication& app) override {
    SampleGameTest::PrepareStart(app);
    // The credits roll in about a second instead of a minute.
    ASSERT_TRUE(Run("CREDITS_SPEED = 4000"));
  }

  // The movie's group: its card's sprite is loaded with the group and, as
  // nothing asked for it, freed with it.
  bool IntroLoaded() {
    const ResDesc* card = App().GetResourceManager()->FindDesc(RESKIND_SPRITE, "IntroCard");
    return card && card->handle != 0;
  }
  void TypeLine(const std::string& line) {
    for (char c : line) {
      TypeChar(c);
      Step();
    }
    TypeChar('\r');
    Step();
  }
};

// Eleven profiles fill more than the list's ten rows: Up and Down scroll it
// and stop at its ends; deleting one brings the count back to ten, where
// neither scrolls. The menu's P key then plays, and in the level the console
// finds an object by name while the window's focus rests and wakes the music.
TEST_F(ShellScreensTest, ElevenProfilesScrollDeleteOneThenPlayKeyConsoleFindAndFocus) {
  ASSERT_NE(StepUntilCurrent<CMovieScreen>(40), nullptr);
  EXPECT_TRUE(IntroLoaded());
  ASSERT_NO_FATAL_FAILURE(ReachPlayers());
  EXPECT_FALSE(IntroLoaded());
  const Rows names = {"Ann", "Bob", "Cid", "Dee", "Eve", "Fay", "Gus", "Hal", "Ivy", "Jon", "Kim"};
  for (const std::string& name : names) NewPlayer(name);
  ASSERT_EQ(Number("GM:GetProfilesCount()"), 11);
  // The newest is chosen and shown on the last row.
  EXPECT_EQ(Text("PLAYERS:GetSelectedPlayer()"), "Kim");
  EXPECT_TRUE(Bool("PLAYERS:ScrollUpEnabled()"));
  EXPECT_FALSE(Bool("PLAYERS:ScrollDownEnabled()"));
  ClickAt(874, 446);  // Up
  EXPECT_FALSE(Bool("PLAYERS:ScrollUpEnabled()"));
  EXPECT_TRUE(Bool("PLAYERS:ScrollDownEnabled()"));
  ClickAt(874, 446);  // Up at the top: nothing
  ClickAt(874, 526);  // Down
  ClickAt(874, 526);  // Down at the bottom: nothing
  EXPECT_EQ(Starting(LuaRows(), "OnScroll"), (Rows{"OnScrollUp", "OnScrollDown"}));

  // Delete asks first: Escape keeps the player, and the players screen's
  // buttons take no click while the question is open.
  ClickAt(150, 526);  // Delete
  EXPECT_EQ(Starting(LuaRows(), "AskDeletePlayer"), Rows{"AskDeletePlayer Kim"});
  ClickAt(150, 706);  // OK, under the question
  EXPECT_TRUE(Bool("MENU == nil"));
  PressKey(kEscapeKey);
  Step();
  ReleaseKey(kEscapeKey);
  Step();
  EXPECT_EQ(Starting(LuaRows(), "OnKeepPlayer"), Rows{"OnKeepPlayer Kim"});
  EXPECT_EQ(Number("GM:GetProfilesCount()"), 11);
  EXPECT_TRUE(Bool("CONFIRM_DELETE == nil"));
  // Asked again and answered Delete, the chosen one goes; the first player
  // left is chosen instead.
  ClickAt(150, 526);  // Delete
  ClickAt(512, 462);  // the question's Delete
  EXPECT_EQ(Starting(LuaRows(), "OnDeletePlayer"), Rows{"OnDeletePlayer Kim"});
  EXPECT_EQ(Number("GM:GetProfilesCount()"), 10);
  EXPECT_FALSE(Bool("GM:GetPlayer('Kim') ~= nil"));
  Step();
  EXPECT_EQ(Text("PLAYERS:GetSelectedPlayer()"), "Ann");
  EXPECT_FALSE(Bool("PLAYERS:ScrollUpEnabled()"));
  EXPECT_FALSE(Bool("PLAYERS:ScrollDownEnabled()"));
  ClickAt(150, 706);  // OK
  ASSERT_NE(StepUntilCurrent<CMenuScreen>(8), nullptr);
  Step(4);

  // P plays, with the mouse nowhere near the Play button.
  MoveMouse(900, 100);
  PressKey(80);
  Step();
  ReleaseKey(80);
  CLevelScreen* level = StepUntilCurrent<CLevelScreen>(4);
  ASSERT_NE(level, nullptr);
  Step(2);
  EXPECT_EQ(Starting(LuaRows(), "OnPlay").back(), "OnPlay");

  // The console: its command is offered, a wrong name is answered, a right
  // one finds the object as a click would.
  PressKey(kConsoleKey);
  Step();
  ReleaseKey(kConsoleKey);
  TypeLine("find Nothing");
  TypeLine("find Book");
  Step(2);
  const Rows lua = LuaRows();
  EXPECT_EQ(Starting(lua, "RegisterConsoleCommands"), Rows{"RegisterConsoleCommands"});
  EXPECT_EQ(Starting(lua, "ProcessConsoleCommand"),
            (Rows{"ProcessConsoleCommand find Nothing", "ProcessConsoleCommand find Book"}));
  EXPECT_EQ(Starting(lua, "OnObjectFound"), Rows{"OnObjectFound Book"});
  PressKey(kConsoleKey);
  Step();
  ReleaseKey(kConsoleKey);

  // The music rests while the window is away.
  ROZOFramework::CMusicTrack* theme = App().GetAudioManager()->FindMusic("Theme");
  ASSERT_NE(theme, nullptr);
  ASSERT_TRUE(theme->IsPlaying());
  Post(platform::ActivateMessage(false));
  Step(40);
  EXPECT_FALSE(theme->IsPlaying());
  // Each step runs the engine's loop afresh, which starts active: the gain
  // is the engine's callback itself.
  static_cast<GameApp&>(App()).OnFocusGain();
  Step(4);
  EXPECT_TRUE(theme->IsPlaying());
  EXPECT_EQ(Starting(LuaRows(), "AppFocus"), (Rows{"AppFocusLost", "AppFocusGain"}));
  ExpectCleanLog();
}

// The menu's title composition settles and stays; the mist's texture moves.
// Credits: the studio's page opened once from its button, the list rolled
// once, then the menu back in front, shown again. Alt+Enter and the options'
// box both switch the window, and the box shows the mode each time.
TEST_F(ShellScreensTest, MenuTitleMistCreditsRollOnceAndFullScreenFollowsTheOptionsBox) {
  ASSERT_NO_FATAL_FAILURE(ReachMenuAsNewPlayer());
  CMenuScreen* menu = dynamic_cast<CMenuScreen*>(GM().GetCurrentScreen());
  ASSERT_NE(menu, nullptr);
  const std::uint32_t mistBefore = Pixel(300, 700);
  Step(40);
  EXPECT_EQ(Starting(LuaRows(), "OnMenuTitleSettled"), Rows{"OnMenuTitleSettled"});
  EXPECT_FALSE(Bool("MENU_TITLE:GetElementByName('Title') == nil"));
  EXPECT_NE(Pixel(300, 700), mistBefore);

  ClickAt(512, 526);  // Credits
  ASSERT_NE(dynamic_cast<CreditsScreen*>(GM().GetCurrentScreen()), nullptr);
  ClickAt(134, 726);  // Website
  EXPECT_EQ(opened_, Rows{"https://www.example.org/quillbury"});
  for (int i = 0; i < 60 && GM().GetCurrentScreen() != menu; ++i) Step();
  EXPECT_EQ(GM().GetCurrentScreen(), menu);
  EXPECT_TRUE(Bool("CREDITS == nil"));
  Step(8);
  EXPECT_FALSE(menu->IsHiddenInChain());
  EXPECT_EQ(Starting(LuaRows(), "CreditsFinished"), Rows{"CreditsFinished"});
  EXPECT_EQ(opened_.size(), 1u);

  ClickAt(512, 446);  // Options
  const bool before = App().IsFullScreen();
  ClickAt(378, 416);  // the full-screen box
  EXPECT_NE(App().IsFullScreen(), before);
  EXPECT_EQ(Number("FULL_SCREEN_BOX:GetState()"), App().IsFullScreen() ? 1 : 0);
  Post(platform::KeyMessage(platform::MessageKind::SysKeyDown, KITEK_ENTER));
  Step();
  EXPECT_EQ(App().IsFullScreen(), before);
  EXPECT_EQ(Number("FULL_SCREEN_BOX:GetState()"), before ? 1 : 0);
  EXPECT_EQ(Starting(LuaRows(), "FullScreenChange"), Rows{std::string("FullScreenChange ") + (before ? "true" : "false")});
  ExpectCleanLog();
}

// The menu's buttons sound as the mouse comes over them and as they are
// pressed; the options' Back presses with the same sound.
TEST_F(ShellScreensTest, MenuButtonsSoundOnHoverAndPress) {
  ASSERT_NO_FATAL_FAILURE(ReachMenuAsNewPlayer());
  MoveMouse(900, 100);
  Step(2);
  const std::size_t before = SoundsPlayed().size();
  MoveMouse(512, 446);  // over Options
  Step(2);
  MoveMouse(512, 526);  // over Credits
  Step(2);
  ClickAt(512, 446);  // Options
  ASSERT_TRUE(Bool("OPTIONS ~= nil"));
  ClickAt(890, 726);  // Back
  const Rows played = SoundsPlayed();
  EXPECT_EQ(Rows(played.begin() + static_cast<std::ptrdiff_t>(before), played.end()),
            (Rows{"MouseOver", "MouseOver", "MouseOver", "OnButtonPress", "OnButtonPress"}));
  ExpectCleanLog();
}

// A minimised game is silent: the menu's theme and the credits' wind stop
// being heard with the window, and go on, still playing, once it shows
// again; losing the focus alone silences nothing.
TEST_F(ShellScreensTest, MinimisingSilencesMusicAndSoundsAndRestoringBringsThemBack) {
  ASSERT_NO_FATAL_FAILURE(ReachMenuAsNewPlayer());
  ClickAt(512, 526);  // Credits
  ASSERT_TRUE(Bool("CREDITS ~= nil"));
  ROZOFramework::CMusicTrack* theme = App().GetAudioManager()->FindMusic("Theme");
  ASSERT_NE(theme, nullptr);
  ASSERT_TRUE(theme->IsPlaying());
  ASSERT_TRUE(Audio().StreamOf("data\\Sound\\Wind.wav")->IsPlaying());
  Post(platform::ActivateMessage(false));
  Step(2);
  EXPECT_FALSE(Audio().Paused());
  Post(platform::ActivateMessage(false, true));
  Step(2);
  EXPECT_TRUE(Audio().Paused());
  Post(platform::ActivateMessage(true));
  Step(2);
  EXPECT_FALSE(Audio().Paused());
  EXPECT_TRUE(theme->IsPlaying());
  EXPECT_TRUE(Audio().StreamOf("data\\Sound\\Wind.wav")->IsPlaying());
  ExpectCleanLog();
}

// A name typed beyond ASCII: SDL hands each letter over as UTF-8 text with
// a key that has no code of its own, as a text tool types it. The name field
// holds the letters in the game's code page, and the next start reads the
// same bytes back from "users.xml".
TEST_F(ShellScreensTest, ANameTypedBeyondAsciiKeepsItsLettersThroughUsersXml) {
  ASSERT_NO_FATAL_FAILURE(ReachPlayers());
  const std::string name = "Zo\xEB \xC5\xDF\x80";
  for (const char* letter : {"Z", "o", "\xC3\xAB", " ", "\xC3\x85", "\xC3\x9F", "\xE2\x82\xAC"}) {
    SDL_Event key{};
    key.type = SDL_KEYDOWN;
    key.key.state = SDL_PRESSED;
    key.key.keysym.scancode = SDL_SCANCODE_UNKNOWN;
    SDL_Event text{};
    text.type = SDL_TEXTINPUT;
    SDL_strlcpy(text.text.text, letter, sizeof text.text.text);
    ASSERT_EQ(SDL_PushEvent(&key), 1);
    ASSERT_EQ(SDL_PushEvent(&text), 1);
    key.type = SDL_KEYUP;
    key.key.state = SDL_RELEASED;
    ASSERT_EQ(SDL_PushEvent(&key), 1);
    Step();
  }
  ASSERT_EQ(Text("NAME_FIELD:GetText()"), name);
  ClickAt(150, 446);  // New
  EXPECT_EQ(Text("PLAYERS:GetSelectedPlayer()"), name);
  EXPECT_EQ(LuaErrors(), Rows{});
  ASSERT_TRUE(GM().SavePlayers());  // as the program does when it ends

  std::string users;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(dir_.Path()))
    if (entry.path().filename() == "users.xml") users = frameworktest::ReadFile(entry.path().string());
  EXPECT_NE(users.find("\"" + name + "\""), std::string::npos) << users;
  CPlayerProfiles nextRun;
  nextRun.SetUsersFile("data\\users.xml");
  ASSERT_TRUE(nextRun.LoadPlayers());
  ASSERT_NE(nextRun.GetPlayer(name), nullptr);
  EXPECT_EQ(nextRun.GetPlayer(name)->name, name);
}

// The name field takes no more letters than a profile's name may have and
// says why it stops there; a name New refuses says why under the field, in
// the game's own words. A note lasts until the name changes.
TEST_F(ShellScreensTest, TheNameFieldSaysWhyANameIsRefusedUntilTheNextKey) {
  ASSERT_NO_FATAL_FAILURE(ReachPlayers());
  const int longest = static_cast<int>(Number("GM:GetMaxNameLength()"));
  for (int i = 0; i < longest + 8; ++i) {
    TypeChar('a' + i % 26);
    Step();
  }
  const std::string typed = Text("NAME_FIELD:GetText()");
  ASSERT_EQ(typed.size(), static_cast<std::size_t>(longest));
  EXPECT_EQ(Starting(LuaRows(), "NameRefused").back(), "NameRefused NAME_TOO_LONG");
  const std::string tooLong = Text("NAME_NOTE:GetText()");
  EXPECT_NE(tooLong.find(std::to_string(longest)), std::string::npos) << tooLong;
  TypeChar('\b');
  Step();
  EXPECT_EQ(Text("NAME_NOTE:GetText()"), "");
  TypeChar('z');
  Step();
  EXPECT_EQ(Text("NAME_NOTE:GetText()"), "");
  ASSERT_EQ(Text("NAME_FIELD:GetText()"), typed.substr(0, longest - 1) + "z");
  ClickAt(150, 446);  // New
  EXPECT_EQ(Text("PLAYERS:GetSelectedPlayer()"), typed.substr(0, longest - 1) + "z");
  ASSERT_NO_FATAL_FAILURE(NewPlayer("Ann"));

  struct Case {
    const char* typed;
    const char* why;
  };
  const Case cases[] = {{"", "NAME_EMPTY"}, {"   ", "NAME_EMPTY"}, {"aNN", "NAME_TAKEN"}, {".", "NAME_REFUSED"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    ASSERT_TRUE(Run("NAME_FIELD:SetText('')"));
    for (const char* letter = c.typed; *letter; ++letter) {
      TypeChar(*letter);
      Step();
    }
    ClickAt(150, 446);  // New
    EXPECT_EQ(Starting(LuaRows(), "NameRefused").back(), std::string("NameRefused ") + c.why);
    const std::string said = Text(std::string("GetString('") + c.why + "')");
    EXPECT_FALSE(said.empty());
    EXPECT_EQ(Text("NAME_NOTE:GetText()"), said);
  }
  // The next key that changes the name takes the note away.
  TypeChar('x');
  Step();
  EXPECT_EQ(Text("NAME_NOTE:GetText()"), "");
  EXPECT_EQ(Number("GM:GetProfilesCount()"), 2);
  ASSERT_TRUE(Run("NAME_FIELD:SetText('')"));
  ASSERT_NO_FATAL_FAILURE(NewPlayer("Bob"));
  EXPECT_EQ(Text("NAME_NOTE:GetText()"), "");
  ExpectCleanLog();
}

// A save folder as a damaged disk left it: the players list is damaged, Ann
// and Bob's saved games are whole, Cy's is damaged.
class DamagedSavesTest : public ShellScreensTest {
 protected:
  void PrepareStart(CApplication& app) override {
    ShellScreensTest::PrepareStart(app);
    std::filesystem::create_directories(dir_ / "save/data");
    const std::string whole = gametest::FileWithChecksum("GameState",
                                                         "<Data>\n"
                                                         "    <State Name=\"level\" Value=\"2\"/>\n"
                                                         "</Data>");
    WriteFile("save/data/Ann_state.xml", whole);
    WriteFile("save/data/Bob_state.xml", whole);
    WriteFile("save/data/Cy_state.xml", whole.substr(0, whole.size() / 2));
    WriteFile("save/data/users.xml", "<Players>\n    <Profiles CurrentPlayer=\"Ann\">");
  }
};

// The first players screen tells, in the game's words, how many players
// came back from their own saved games and whose could not be read; the
// players screen reached again from the menu tells nothing more.
TEST_F(DamagedSavesTest, ThePlayersScreenTellsOnceWhatTheStartRestoredAndDropped) {
  ASSERT_NO_FATAL_FAILURE(ReachPlayers());
  EXPECT_EQ(Number("GM:GetProfilesCount()"), 2);
  const Rows told = {"Note " + Text("GetString('PLAYERS_RESTORED')") + " 2",
                     "Note " + Text("GetString('PLAYERS_DROPPED')"), "Note Cy"};
  EXPECT_EQ(Starting(LuaRows(), "Note "), told);
  EXPECT_EQ(told[0].find("PLAYERS_RESTORED"), std::string::npos) << "a text of the table, not its key";

  ClickAt(150, 706);  // OK, with the first row's player
  ASSERT_NE(StepUntilCurrent<CMenuScreen>(8), nullptr);
  Step(4);
  ClickAt(134, 726);  // Players
  ASSERT_NE(StepUntilCurrent<CPlayersScreen>(8), nullptr);
  Step();
  EXPECT_EQ(Starting(LuaRows(), "Note "), told);
  EXPECT_EQ(LuaErrors(), Rows{});
}

}  // namespace
}  // namespace e2etest
