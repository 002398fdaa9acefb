// The inventory: tool records, slots around the anchor, moves into slots,
// removal, fading, and objects a script deletes under it.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "Screens/Level/game_object.h"
#include "engine/kite_vector.h"
#include "level_play_fixture.h"

namespace leveltest {
namespace {

using Rows = std::vector<std::string>;

// Tools key, saw and axe in the scene; the anchor belongs to the inventory.
constexpr const char* kTools = R"lua(
Place('key', 100, 100) Place('saw', 140, 100) Place('axe', 180, 100)
inventory = level:GetInventory()
inventory:CreateObject('anchor', CreateAnimationByTextureName('img/obj.png'), 0, 0, 0, 0, 1, 1)
)lua";

// Each test loads the level with kTools. The anchor is created in the inventory screen, and the
// tools are created in the play field.
class InventoryTest : public LevelPlayTest {
 protected:
  // GetToolInfo makes a record for a name it does not know, so calling this with a new name adds a
  // record.
  CGameObject* Tool(const std::string& name) { return Inventory()->GetToolInfo(name).GetTool(); }
  // Where slot i of an anchor at (0, 0) with angle 0 lies.
  static kiteVector Slot(int i) {
    // Slot 0 is (45, 473) itself; slot i is that vector turned by i fixed steps.
    kiteVector slot(45, 473);
    slot.Rotate(static_cast<float>(i) * 0.3354959785938263f);
    return slot;
  }
  int MoveEnds() {
    int ends = 0;
    // Counts log rows that contain this text; the tests treat that count as the number of moves
    // that ran to their end.
    for (const std::string& row : LogRows()) ends += row.find("info.m_tool->GetPosY()") != std::string::npos;
    return ends;
  }
};

TEST_F(InventoryTest, RecordsAreKeptByNameAndHasToolsIsTrueWhenEmpty) {
  ASSERT_NE(LoadLevel(kTools), nullptr);
  // HasTools reads true while no record exists and false once one is added.
  EXPECT_TRUE(Bool("inventory:HasTools()"));
  ASSERT_TRUE(Run("inventory:AddTool('key', ToolInfo(play_field:GetObject('key'), nil))"));
  EXPECT_FALSE(Bool("inventory:HasTools()"));
  EXPECT_TRUE(Bool("inventory:IsTool('key') and inventory:IsTool(play_field:GetObject('key'))"));
  EXPECT_EQ(Text("inventory:GetToolName(play_field:GetObject('key'))"), "key");
  // Picking in the scene skips it from now on.
  EXPECT_EQ(Field()->GetIgnoredNames().count("key"), 1u);
  // "GetToolInfo" lends the stored record; a new name makes one.
  ASSERT_TRUE(Run("inventory:GetToolInfo('saw').m_tool = play_field:GetObject('saw')"));
  EXPECT_EQ(Number("inventory:GetNTools()"), 2);
  EXPECT_EQ(Tool("saw"), Field()->GetObject("saw"));
  // Asking for an unknown name adds an empty third record.
  EXPECT_TRUE(Bool("inventory:GetToolInfo('nothing').m_tool == nil"));
  EXPECT_EQ(Number("inventory:GetNTools()"), 3);
}

TEST_F(InventoryTest, ARecordKeptPastItsRemovalIsAScriptError) {
  ASSERT_NE(LoadLevel(kTools), nullptr);
  ASSERT_TRUE(Run("inventory:AddTool('key', ToolInfo(play_field:GetObject('key'), nil)) "
                  "kept = inventory:GetToolInfo('key') inventory:RemoveTool('key')"));
  const std::size_t before = LuaErrors().size();
  // Both reading and writing through the kept record fail, so two errors are added.
  EXPECT_FALSE(Run("t = kept.m_tool"));
  EXPECT_FALSE(Run("kept.m_icon = play_field:GetObject('saw')"));
  ASSERT_EQ(LuaErrors().size(), before + 2);
  EXPECT_NE(LuaErrors().back().find("ToolInfo: the object no longer exists"), std::string::npos);
  // A record of the same name made again is a new one.
  EXPECT_TRUE(Bool("inventory:GetToolInfo('key').m_tool == nil"));
}

TEST_F(InventoryTest, EachAnchorAddsNineSlotsOnTheArc) {
  ASSERT_NE(LoadLevel(kTools), nullptr);
  ASSERT_TRUE(Run("inventory:SetToolsAnchor(inventory:GetObject('anchor'))"));
  ASSERT_EQ(Inventory()->GetSlots().size(), 9u);
  for (int i = 0; i < 9; ++i) {
    EXPECT_FLOAT_EQ(Inventory()->GetSlots()[static_cast<std::size_t>(i)].x, Slot(i).x) << i;
    EXPECT_FLOAT_EQ(Inventory()->GetSlots()[static_cast<std::size_t>(i)].y, Slot(i).y) << i;
  }
  // A second anchor call appends nine more slots rather than replacing the first nine, giving 18.
  ASSERT_TRUE(Run("inventory:SetToolsAnchor(inventory:GetObject('anchor'))"));
  EXPECT_EQ(Inventory()->GetSlots().size(), 18u);
}

TEST_F(InventoryTest, FoundToolsRestInTheirSlotsAndCloseTheGapWhenOneIsRemoved) {
  ASSERT_NE(LoadLevel(kTools + std::string("inventory:SetToolsAnchor(inventory:GetObject('anchor'))\n")), nullptr);
  ASSERT_TRUE(Run("for _, name in ipairs({'key', 'saw', 'axe'}) do\n"
                  "  local o = play_field:GetObject(name)\n"
                  "  play_field:OnToolFound(name, o, nil)\n"
                  "end"));
  EXPECT_EQ(Events({"OnToolFound"}), (Rows{"OnToolFound key", "OnToolFound saw", "OnToolFound axe"}));
  const char* names[] = {"key", "saw", "axe"};
  for (int i = 0; i < 3; ++i) {
    CGameObject* tool = Tool(names[i]);
    ASSERT_NE(tool, nullptr);
    EXPECT_EQ(tool->GetParent(), Inventory()->GetToolsAnchor()) << names[i];
    EXPECT_NEAR(tool->GetX(), Slot(i).x, 1e-3) << names[i];
    EXPECT_NEAR(tool->GetY(), Slot(i).y, 1e-3) << names[i];
    EXPECT_FALSE(Bool(std::string("inventory:IsToolLocked(inventory:GetToolInfo('") + names[i] + "').m_tool)"));
  }
  // Removing key shifts saw into slot 0 and axe into slot 1, and slot 2 is left with an empty
  // name.
  ASSERT_TRUE(Run("inventory:RemoveTool('key')"));
  EXPECT_FALSE(Bool("inventory:IsTool('key')"));
  EXPECT_NEAR(Tool("saw")->GetX(), Slot(0).x, 1e-3);
  EXPECT_NEAR(Tool("axe")->GetX(), Slot(1).x, 1e-3);
  EXPECT_EQ(Inventory()->GetSlots()[0].tool, "saw");
  EXPECT_EQ(Inventory()->GetSlots()[1].tool, "axe");
  EXPECT_EQ(Inventory()->GetSlots()[2].tool, "");
}

TEST_F(InventoryTest, ASecondMoveWithinAFlightEndsOnceAtItsOwnTime) {
  ASSERT_NE(LoadLevel(kTools + std::string("inventory:SetToolsAnchor(inventory:GetObject('anchor'))\n"
                                           "inventory:AddTool('key', ToolInfo(play_field:GetObject('key'), nil))\n")),
            nullptr);
  // A move of 1 s locks the tool for as long as it is in flight.
  ASSERT_TRUE(Run("inventory:MoveToolToFreeSlot('key', 1)"));
  EXPECT_TRUE(Bool("inventory:IsToolMoving('key')"));
  EXPECT_TRUE(Inventory()->IsToolLocked(Tool("key")));
  StepGame(4);
  // The second move starts four steps into the first. After seven more steps the first move's time
  // has passed with no end; one end comes only after four more steps, and none after that.
  ASSERT_TRUE(Run("inventory:MoveToolToFreeSlot('key', 1)"));
  StepGame(7);
  EXPECT_EQ(MoveEnds(), 0);
  StepGame(4);
  EXPECT_EQ(MoveEnds(), 1);
  EXPECT_FALSE(Bool("inventory:IsToolMoving('key')"));
  EXPECT_FALSE(Inventory()->IsToolLocked(Tool("key")));
  StepGame(10);
  EXPECT_EQ(MoveEnds(), 1);
}

// The replacing call runs from the inventory's timer in the very frame the
// first move falls due, before that move's turn.
TEST_F(InventoryTest, AMoveReplacedInTheFrameItFallsDueDoesNotEnd) {
  ASSERT_NE(LoadLevel(kTools + std::string("inventory:SetToolsAnchor(inventory:GetObject('anchor'))\n"
                                           "inventory:AddTool('key', ToolInfo(play_field:GetObject('key'), nil))\n")),
            nullptr);
  // The timer and the first move both fall due at 0.5 s. The timer's replacement runs first, so
  // the first move never ends and only the replacing 1 s move does.
  ASSERT_TRUE(Run("function Replace() inventory:MoveToolToFreeSlot('key', 1) end "
                  "Timer('Replace', 0.5, inventory:GetTimer()) inventory:MoveToolToFreeSlot('key', 0.5)"));
  StepGame(6);
  EXPECT_EQ(MoveEnds(), 0);
  EXPECT_TRUE(Bool("inventory:IsToolMoving('key')"));
  EXPECT_TRUE(Inventory()->IsToolLocked(Tool("key")));
  StepGame(10);
  EXPECT_EQ(MoveEnds(), 1);
  EXPECT_FALSE(Bool("inventory:IsToolMoving('key')"));
  EXPECT_TRUE(LuaErrors().empty());
}

TEST_F(InventoryTest, RemovingAToolInFlightEndsItsMoveWithoutRunningIt) {
  ASSERT_NE(LoadLevel(kTools + std::string("inventory:SetToolsAnchor(inventory:GetObject('anchor'))\n"
                                           "inventory:AddTool('key', ToolInfo(play_field:GetObject('key'), nil))\n")),
            nullptr);
  CGameObject* key = Tool("key");
  ASSERT_TRUE(Run("inventory:MoveToolToFreeSlot('key', 1)"));
  StepGame(2);
  // Removal in flight unlocks the tool at once; the move then never runs to its end, even after 20
  // steps.
  ASSERT_TRUE(Run("inventory:RemoveTool('key')"));
  EXPECT_FALSE(Inventory()->IsToolLocked(key));
  EXPECT_FALSE(Bool("inventory:IsToolMoving('key')"));
  StepGame(20);
  EXPECT_EQ(MoveEnds(), 0);
  EXPECT_FALSE(Bool("inventory:IsTool('key')"));
}

TEST_F(InventoryTest, ObjectsDeletedUnderTheInventoryAreForgotten) {
  ASSERT_NE(LoadLevel(kTools + std::string("inventory:SetToolsAnchor(inventory:GetObject('anchor'))\n"
                                           "inventory:AddTool('key', ToolInfo(play_field:GetObject('key'), "
                                           "play_field:GetObject('saw')))\n")),
            nullptr);
  ASSERT_TRUE(Run("inventory:MoveToolToFreeSlot('key', 1)"));
  StepGame(2);
  // Tool, icon and anchor are all destroyed while the move is in flight.
  ASSERT_TRUE(Run("inventory:GetToolInfo('key').m_tool:Destroy()\n"
                  "inventory:GetToolInfo('key').m_icon:Destroy()\n"
                  "inventory:GetObject('anchor'):Destroy()"));
  StepGame(20);
  EXPECT_EQ(MoveEnds(), 0);
  EXPECT_TRUE(Bool("inventory:GetToolInfo('key').m_tool == nil"));
  EXPECT_EQ(Inventory()->GetToolsAnchor(), nullptr);
  // Steps that need the objects are skipped.
  ASSERT_TRUE(Run("inventory:MoveToolToFreeSlot('key', 0)\ninventory:SetToolsVisible(true, 0.5)\n"
                  "inventory:RemoveTool('key')\nplay_field:SetTool('key')\nplay_field:SetTool('')"));
  EXPECT_TRUE(LuaErrors().empty());
}

TEST_F(InventoryTest, WithoutAnAnchorAToolMovesToTheOriginAndStaysWhereItHangs) {
  ASSERT_NE(LoadLevel(kTools + std::string("inventory:AddTool('key', ToolInfo(play_field:GetObject('key'), nil))\n")),
            nullptr);
  // With no anchor and no slots, the tool is placed at the origin and is not reparented.
  ASSERT_TRUE(Run("inventory:MoveToolToFreeSlot('key', 0)"));
  EXPECT_EQ(Tool("key")->GetX(), 0);
  EXPECT_EQ(Tool("key")->GetY(), 0);
  EXPECT_EQ(Tool("key")->GetParent(), Field());
}

TEST_F(InventoryTest, ToolsFadeOnlyWhenTheirVisibilityChanges) {
  ASSERT_NE(LoadLevel(kTools + std::string("inventory:AddTool('key', ToolInfo(play_field:GetObject('key'), nil))\n")),
            nullptr);
  // A tool begins at opacity 0.
  EXPECT_EQ(Tool("key")->GetOpacity(), 0);
  ASSERT_TRUE(Run("inventory:SetToolsVisible(true, 0.5)"));
  StepGame(2);
  const float halfway = Tool("key")->GetOpacity();
  EXPECT_GT(halfway, 0);
  // The visibility is unchanged, so the 0.5 s fade is not restarted. It finishes from the halfway
  // point and reaches 1 within four steps.
  ASSERT_TRUE(Run("inventory:SetToolsVisible(true, 0.5)"));
  StepGame(4);
  EXPECT_EQ(Tool("key")->GetOpacity(), 1);
  EXPECT_TRUE(Bool("inventory:IsToolsVisible()"));
}

TEST_F(InventoryTest, ASelectedToolIsRaisedAndItsInventoryObjectSuppressesPicking) {
  ASSERT_NE(LoadLevel(kTools + std::string("inventory:SetToolsAnchor(inventory:GetObject('anchor'))\n"
                                           "play_field:OnToolFound('key', play_field:GetObject('key'), nil)\n"
                                           "inventory:SetToolsVisible(true, 0)\n")),
            nullptr);
  CGameObject* key = Tool("key");
  const float layer = key->GetLayer();
  // Selecting the tool raises its layer by one and detaches it; clearing the selection restores
  // the layer. Only the selection logs an OnSetTool row.
  ASSERT_TRUE(Run("play_field:SetTool('key')"));
  EXPECT_EQ(key->GetLayer(), layer + 1);
  EXPECT_EQ(key->GetParent(), nullptr);
  ASSERT_TRUE(Run("play_field:SetTool('')"));
  EXPECT_EQ(key->GetLayer(), layer);
  EXPECT_EQ(Events({"OnSetTool"}), (Rows{"OnSetTool key"}));
}

TEST_F(InventoryTest, PauseFromTheInventoryReachesTheLevelScreen) {
  ASSERT_NE(LoadLevel(kTools), nullptr);
  // The press is logged as an inventory event at once; the level screen is paused and the sound
  // plays after one step.
  Inventory()->ButtonPress("Pause");
  EXPECT_EQ(Events({"InventoryOnButtonPress"}), (Rows{"InventoryOnButtonPress Pause"}));
  StepGame();
  EXPECT_TRUE(Field()->IsPaused());
  EXPECT_EQ(SoundPlays("OnButtonPress"), 1);
}

}  // namespace
}  // namespace leveltest
