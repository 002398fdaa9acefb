/*
 * Starts the sample game for e2e tests and drives it to the players screen and the menu.
 * MakeApplication swaps the desktop opener of a GameApp for a recorder, and PrepareStart sets the
 * window size and copies data/ and "app.ini" into the test's folder. ReachMenuAsNewPlayer chains
 * ReachPlayers and NewPlayer, so each step expects the screen the previous one left. The remaining
 * helpers read the log and the audio record after the fact.
 */
#include "sample_game_fixture.h"

#include <filesystem>

#include "Screens/load_screen.h"
#include "Screens/menu_screen.h"
#include "Screens/players_screen.h"
#include "game_app.h"

namespace e2etest {

std::unique_ptr<CApplication> SampleGameTest::MakeApplication() {
  auto app = std::make_unique<GameApp>();
  // Returning true reports each address as opened, so the game goes on as if the desktop took it.
  app->SetUrlOpener([this](const std::string& address) {
    opened_.push_back(address);
    return true;
  });
  return app;
}

void SampleGameTest::PrepareStart(CApplication& app) {
  // The fixture's window is small; the game's is the size its screens are laid out for.
  app.m_width = 1024;
  app.m_height = 768;
  std::filesystem::copy(QB_GAME_DATA, dir_ / "data", std::filesystem::copy_options::recursive);
  std::filesystem::copy_file(std::string(QB_GAME_DATA) + "/app.ini", dir_ / "app.ini",
                             std::filesystem::copy_options::overwrite_existing);
}

void SampleGameTest::TearDown() {
  // These script globals are set to nil here, before the base teardown ends the application.
  Run("PLAYERS = nil NAME_FIELD = nil NAME_NOTE = nil MENU = nil MENU_TITLE = nil OPTIONS = nil CREDITS = nil "
      "FULL_SCREEN_BOX = nil play_field = nil AMBIENT = nil THEME = nil");
  GameTest::TearDown();
}

void SampleGameTest::ReachPlayers() {
  CLoadScreen* loading = StepUntilCurrent<CLoadScreen>(80);
  ASSERT_NE(loading, nullptr);
  // Steps at most 400 frames for the prompt; the assertion after it fails if the prompt never
  // shows.
  for (int i = 0; i < 400 && !loading->IsPromptShown(); ++i) Step();
  ASSERT_TRUE(loading->IsPromptShown());
  PressKey(32);
  Step();
  ReleaseKey(32);
  ASSERT_NE(StepUntilCurrent<CPlayersScreen>(8), nullptr);
  Step();
}

void SampleGameTest::NewPlayer(const std::string& name) {
  for (char c : name) {
    TypeChar(c);
    Step();
  }
  // The field must hold exactly the typed name before New is clicked, or the test stops here.
  ASSERT_EQ(Text("NAME_FIELD:GetText()"), name);
  ClickAt(150, 446);  // New
}

void SampleGameTest::ReachMenuAsNewPlayer() {
  ASSERT_NO_FATAL_FAILURE(ReachPlayers());
  ASSERT_NO_FATAL_FAILURE(NewPlayer("Ann"));
  ASSERT_EQ(Text("PLAYERS:GetSelectedPlayer()"), "Ann");
  ClickAt(150, 706);  // OK
  ASSERT_NE(StepUntilCurrent<CMenuScreen>(8), nullptr);
  Step(4);
}

void SampleGameTest::ExpectCleanLog() {
  EXPECT_EQ(LuaErrors(), Rows{});
  EXPECT_EQ(Starting(LogRows(), "Error: "), Rows{});
  EXPECT_EQ(Starting(LogRows(), "Warning: "), Rows{});
}

Rows SampleGameTest::Starting(const Rows& rows, const std::string& prefix) {
  Rows kept;
  for (const std::string& row : rows)
    if (row.compare(0, prefix.size(), prefix) == 0) kept.push_back(row);
  return kept;
}

Rows SampleGameTest::SoundsPlayed() {
  Rows names;
  for (const std::string& file : Audio().Plays()) {
    // Both separators count: "data\\Sound\\Door.wav" keeps "Door.wav"; with no dot, rfind gives
    // npos and the whole name is kept.
    const std::size_t folder = file.find_last_of("\\/");
    std::string name = folder == std::string::npos ? file : file.substr(folder + 1);
    names.push_back(name.substr(0, name.rfind('.')));
  }
  return names;
}

}  // namespace e2etest
