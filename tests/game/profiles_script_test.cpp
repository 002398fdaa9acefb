// The player profiles as the scripts reach them: through "GM" and the
// "SPlayer" records it gives.
#include <gtest/gtest.h>

#include <string>

#include "game_fixture.h"
#include "tests/framework/temp_folder.h"

namespace gametest {
namespace {

class ProfilesScriptTest : public GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    GM().SetUsersFile("data\\users.xml");
  }
};

TEST_F(ProfilesScriptTest, ScriptsManageProfilesThroughTheGameManager) {
  ASSERT_TRUE(Run("ok = GM:AddPlayer('Ann') and GM:AddPlayer('Bob') "
                  "ann = GM:GetPlayer('ANN') "
                  "ann.m_gameState:AddState('level', '3') "
                  "GM:SetCurrPlayer('Ann') "
                  "GM:SetMusicVolume(0.25) "
                  "GM:SetShowCustomCursor(false)"));
  EXPECT_TRUE(Bool("ok"));
  EXPECT_EQ(Text("ann.name"), "Ann");
  EXPECT_EQ(Number("GM:GetProfilesCount()"), 2);
  EXPECT_EQ(Text("GM:GetLastPlayer().name"), "Bob");
  EXPECT_EQ(Text("GM:GetCurrPlayer().name"), "Ann");
  EXPECT_EQ(Number("GM:GetMusicVolume()"), 0.25);
  EXPECT_FALSE(Bool("GM:GetShowCustomCursor()"));
  EXPECT_TRUE(Bool("GM:GetPlayer('nobody') == nil"));
  EXPECT_FALSE(Bool("GM:AddPlayer('../x')"));
  EXPECT_EQ(Text("GM.last_players_load_result_"), "");
  // The record's game state is the stored one: the save writes its state.
  ASSERT_TRUE(GM().SavePlayers());
  EXPECT_NE(frameworktest::ReadFile(dir_ / "save/data/Ann_state.xml").find("<State Name=\"level\" Value=\"3\"/>"),
            std::string::npos);

  // A record that left the list stays usable.
  ASSERT_TRUE(Run("deleted = GM:DeletePlayer('Ann')"));
  EXPECT_TRUE(Bool("deleted"));
  EXPECT_EQ(Text("ann.name"), "Ann");
  EXPECT_TRUE(Bool("ann.m_gameState:HasState('level')"));
  EXPECT_EQ(Text("GM:GetCurrPlayer().name"), "Bob");
  EXPECT_TRUE(LuaErrors().empty());
}

// A player's name names their state file, and the list holds one player per
// name: a script reads it but cannot change it, so no two players end up
// with one name and no progress goes to a file the next start never reads.
TEST_F(ProfilesScriptTest, AScriptCannotRenameAPlayer) {
  ASSERT_TRUE(Run("GM:AddPlayer('Ann') GM:AddPlayer('Bob') GM:SetCurrPlayer('Bob') "
                  "GM:GetPlayer('Bob').m_gameState:AddState('level', '4')"));
  EXPECT_TRUE(FailsWithOneError("GM:GetPlayer('Bob').name = 'Ann'", "'name' is read only"));
  EXPECT_TRUE(FailsWithOneError("GM:GetCurrPlayer().name = 'Cy'", "'name' is read only"));
  EXPECT_EQ(Text("GM:GetPlayer('Bob').name"), "Bob");
  EXPECT_EQ(Text("GM:GetPlayer('Ann').name"), "Ann");
  ASSERT_TRUE(GM().SavePlayers());

  CPlayerProfiles again;
  again.SetUsersFile("data\\users.xml");
  again.LoadPlayers();
  EXPECT_EQ(again.last_players_load_result_, "");
  ASSERT_EQ(again.GetProfilesCount(), 2);
  ASSERT_NE(again.GetCurrPlayer(), nullptr);
  EXPECT_EQ(again.GetCurrPlayer()->name, "Bob");
  EXPECT_TRUE(again.GetCurrPlayer()->m_gameState.HasState("level"));
}

}  // namespace
}  // namespace gametest
