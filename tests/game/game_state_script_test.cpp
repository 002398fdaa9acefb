// Game states made and driven by scripts.
#include <gtest/gtest.h>

#include <string>

#include "game_fixture.h"

namespace gametest {
namespace {

class GameStateScriptTest : public GameTest {
 protected:
  // Reads a file from the fixture's folder `dir_`, with `relative` taken from that folder.
  std::string File(const std::string& relative) { return frameworktest::ReadFile(dir_ / relative); }
};

TEST_F(GameStateScriptTest, RecordIsTheStoredOneAndOutlivesItsState) {
  // `GetState` hands back the stored record itself, so `AddValue` through `record` shows in a
  // later `GetState('door')` call. The door then holds 'open' at index 0 and 'locked' at index 1.
  ASSERT_TRUE(Run("state = CGameState('progress.xml') "
                  "state:AddState('door', 'open') "
                  "record = state:GetState('door') "
                  "record:AddValue('locked')"));
  EXPECT_EQ(Number("state:GetState('door'):GetSize()"), 2);
  EXPECT_EQ(Text("state:GetState('door'):Get(1)"), "locked");
  EXPECT_TRUE(Bool("record:HasValue('open')"));

  // Removing the last value drops the state. The record stays usable, and writing to it afterwards
  // does not bring 'door' back.
  ASSERT_TRUE(Run("state:RemoveState('door', 'open') state:RemoveState('door', 'locked')"));
  EXPECT_FALSE(Bool("state:HasState('door')"));
  ASSERT_TRUE(Run("record:AddValue('kept')"));
  EXPECT_EQ(Text("record:Get(0)"), "kept");
  EXPECT_FALSE(Bool("state:HasState('door')"));

  // `Clear` drops 'key' from the state, yet `kept` still reads its value.
  ASSERT_TRUE(Run("state:AddState('key', 'found') kept = state:GetState('key') state:Clear()"));
  EXPECT_EQ(Text("kept:Get(0)"), "found");
  // Releasing every reference and collecting destroys the state, which saves the file. No state is
  // left, so `<Data/>` is empty.
  EXPECT_TRUE(Run("state = nil record = nil kept = nil collectgarbage('collect')"));
  // Collected: the destruction wrote what was left.
  EXPECT_EQ(File("progress.xml"), "<GameState>\n    <Data/>\n</GameState>");
}

TEST_F(GameStateScriptTest, MissingStatesAndValuesAreScriptErrors) {
  ASSERT_TRUE(Run("state = CGameState('progress.xml') state:AddState('a', '1')"));
  // `Get` counts from 0, so index 1 is past the single value and -1 is refused. Each failing `Run`
  // adds one row to `LuaErrors`, three in all.
  EXPECT_FALSE(Run("state:GetState('missing')"));
  EXPECT_FALSE(Run("state:GetState('a'):Get(1)"));
  EXPECT_FALSE(Run("state:GetState('a'):Get(-1)"));
  ASSERT_EQ(LuaErrors().size(), 3u);
  EXPECT_NE(LuaErrors()[0].find("CGameState: no state named \"missing\""), std::string::npos);
  EXPECT_NE(LuaErrors()[1].find("CGameStateRecord: no value at 1"), std::string::npos);
  EXPECT_FALSE(Bool("state:HasState('missing')"));
  // `SetState` replaces the single value of 'a'. A record can also be made on its own, without any
  // state.
  ASSERT_TRUE(Run("state:SetState('a', '2') free = CGameState.CGameStateRecord() free:AddValue('x')"));
  EXPECT_EQ(Text("state:GetState('a'):Get(0)"), "2");
  EXPECT_EQ(Number("free:GetSize()"), 1);
  Run("state = nil free = nil collectgarbage('collect')");
}

// A saved file's text would end at a NUL, and the rest of the profile with
// it: such a value or name is refused where a script stores it.
TEST_F(GameStateScriptTest, ANulByteIsRefusedWhereverAScriptStoresIt) {
  // Each of the four refusals below leaves one error row and stores nothing.
  ASSERT_TRUE(Run("state = CGameState('progress.xml') state:AddState('a', '1') record = state:GetState('a')"));
  EXPECT_FALSE(Run("state:AddState('b', 'x\\0y')"));
  EXPECT_FALSE(Run("state:AddState('c\\0', 'x')"));
  EXPECT_FALSE(Run("state:SetState('a', '\\0')"));
  EXPECT_FALSE(Run("record:AddValue('tail\\0')"));
  ASSERT_EQ(LuaErrors().size(), 4u);
  for (const std::string& error : LuaErrors())
    EXPECT_NE(error.find("cannot hold a NUL byte"), std::string::npos) << error;
  EXPECT_FALSE(Bool("state:HasState('b')"));
  EXPECT_EQ(Number("record:GetSize()"), 1);
  EXPECT_EQ(Text("record:Get(0)"), "1");
  // Every other byte is stored.
  ASSERT_TRUE(Run("state:AddState('d', '\\1\\r\\255')"));
  EXPECT_EQ(Number("#state:GetState('d'):Get(0)"), 3);
  Run("state = nil record = nil collectgarbage('collect')");
}

// A file with `Preferences` and a `Checksum` is left byte for byte when its state is collected. A
// warning row naming the file is logged instead.
TEST_F(GameStateScriptTest, CollectedStateLeavesAProfileFileWhole) {
  const std::string profile =
      "<GameState>\n    <Data>\n        <Preferences Music=\"1\"/>\n"
      "        <State Name=\"a\" Value=\"1\"/>\n    </Data>\n    <Checksum Value=\"12\"/>\n</GameState>";
  WriteFile("profile.xml", profile);
  ASSERT_TRUE(Run("state = CGameState('profile.xml') state:AddState('b', '2') state = nil collectgarbage('collect')"));
  EXPECT_EQ(File("profile.xml"), profile);
  bool warned = false;
  for (const std::string& row : LogRows())
    warned = warned || (row.rfind("Warning: ", 0) == 0 && row.find("profile.xml") != std::string::npos);
  EXPECT_TRUE(warned);
}

}  // namespace
}  // namespace gametest
