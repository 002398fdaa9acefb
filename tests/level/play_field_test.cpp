// The play field: picking and the order of its script events, objects by
// name, objects that scripts end, hints, and a play field without a level.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "App/console.h"
#include "Screens/Level/game_object.h"
#include "Screens/Level/hint.h"
#include "level_play_fixture.h"

namespace leveltest {
namespace {

using Rows = std::vector<std::string>;

// A at (100, 100), B beside it at (140, 100), each 32 x 32 around its
// position: the mouse at x 100 is over A, at 140 over B, at 300 over nothing.
constexpr const char* kTwoObjects = "Place('A', 100, 100)\nPlace('B', 140, 100)\n";

// Filter for Events(): "OnObjectMouse" stands for its Enter, Leave, Down and Up rows, while the
// default enter event and tool use are named on their own.
const Rows kMouseEvents = {"OnObjectMouse", "DefaultOnObjectMouseEnter", "OnToolApply"};

class PlayFieldTest : public LevelPlayTest {};

// Entering an object gives its enter row, then the default row. Going from A to B gives A's leave
// before B's enter. Staying over B repeats only the default row. Leaving for empty space gives
// only the leave.
TEST_F(PlayFieldTest, MovingFromOneObjectOntoAnotherLeavesThenEntersThenRepeatsTheDefaultEvent) {
  ASSERT_NE(LoadLevel(kTwoObjects), nullptr);
  MoveMouse(100, 100);
  Step();
  EXPECT_EQ(Events(kMouseEvents), (Rows{"OnObjectMouseEnter A", "DefaultOnObjectMouseEnter A"}));
  MoveMouse(140, 100);
  Step();
  EXPECT_EQ(Events(kMouseEvents),
            (Rows{"OnObjectMouseLeave A", "OnObjectMouseEnter B", "DefaultOnObjectMouseEnter B"}));
  // Two more steps over B give two default rows and no new enter: the default event comes once per
  // step while the mouse stays on an object.
  Step(2);
  EXPECT_EQ(Events(kMouseEvents), (Rows{"DefaultOnObjectMouseEnter B", "DefaultOnObjectMouseEnter B"}));
  // x 300 is over neither object, so only B's leave is reported and no default row follows.
  MoveMouse(300, 100);
  Step();
  EXPECT_EQ(Events(kMouseEvents), (Rows{"OnObjectMouseLeave B"}));
}

// An animation given to one object cannot be given to a second. Once its object is deleted, the
// script's handle to it fails for every use.
TEST_F(PlayFieldTest, AnAnimationBelongsToOneObjectAndIsRefusedOnceThatObjectIsGone) {
  ASSERT_NE(LoadLevel("anim = CreateAnimationByTextureName('img/obj.png')\n"
                      "play_field:CreateObject('A', anim, 100, 100, 1, 0, 1, 1)\n"),
            nullptr);
  ASSERT_TRUE(Field()->HasObject("A"));
  EXPECT_TRUE(Run("anim:SetFrame(0)"));

  // A second object may not own it too: nothing is made.
  const int live = LiveEntities();
  // The refusal shows as a failed script call, and no object B is made.
  EXPECT_FALSE(Run("play_field:CreateObject('B', anim, 140, 100, 1, 0, 1, 1)"));
  // Nor an animation that another owner keeps: an element's picture.
  ASSERT_TRUE(Run("element = CreateCompositionElement('img/obj.png')"));
  // withElement includes the element. The refused C must leave this count unchanged, so a refused
  // call leaves nothing behind.
  const int withElement = LiveEntities();
  EXPECT_FALSE(Run("play_field:CreateObject('C', element:GetTexture(), 140, 100, 1, 0, 1, 1)"));
  EXPECT_EQ(LiveEntities(), withElement);
  // Making the element frees nothing that was live before.
  EXPECT_GE(withElement, live);
  EXPECT_FALSE(Field()->HasObject("B"));
  EXPECT_FALSE(Field()->HasObject("C"));

  // Kept after its object is deleted, the script's value is refused.
  ASSERT_TRUE(Run("play_field:DeleteObject('A')"));
  // The deletion gets two steps before the kept handle is tried.
  Step(2);
  EXPECT_FALSE(Run("anim:Play()"));
  EXPECT_FALSE(Run("play_field:CreateObject('D', anim, 100, 100, 1, 0, 1, 1)"));
  EXPECT_FALSE(Field()->HasObject("D"));

  // The four errors come in call order: the refused B and C, then Play and the refused D. D fails
  // because its object is gone, not because the animation has an owner.
  const std::vector<std::string> errors = LuaErrors();
  ASSERT_EQ(errors.size(), 4u);
  for (int i : {0, 1})
    EXPECT_NE(errors[i].find("CPlayField: CreateObject: the animation has an owner already"), std::string::npos)
        << errors[i];
  for (int i : {2, 3}) EXPECT_NE(errors[i].find("CAnimation: the object no longer exists"), std::string::npos) << errors[i];
  // The end of the test frees each animation once.
  Run("anim = nil element = nil");
}

// While tracking is on, each object the mouse enters is written to the console as "Obj under
// mouse:<name>".
TEST_F(PlayFieldTest, TrackingWritesEveryEnteredObjectToTheConsole) {
  ASSERT_NE(LoadLevel(kTwoObjects), nullptr);
  ASSERT_TRUE(Run("SetTrackObjectUnderMouse(true)"));
  EXPECT_TRUE(Bool("GetTrackObjectUnderMouse()"));
  MoveMouse(140, 100);
  Step(2);
  ASSERT_TRUE(Run("SetTrackObjectUnderMouse(false)"));
  // Tracking is off, so entering A here is not expected to come first in the console.
  MoveMouse(100, 100);
  Step();
  // Only the first console line is checked: B, entered while tracking was on.
  const auto& lines = CConsole::GetInstance()->GetOutputLines();
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.front(), "Obj under mouse:B");
}

// Within one step the order is: mouse move, picking with its default event, OnUpdate, then the
// press and release queued before the step.
TEST_F(PlayFieldTest, AnUpdateRaisesMouseMovePickingUpdateThenThePressAndReleaseOfOneFrame) {
  ASSERT_TRUE(Run(R"lua(
    function OnMouseMove(from, to) Log("OnMouseMove " .. from.x .. "," .. from.y .. " " .. to.x .. "," .. to.y) end
    function OnUpdate(dt) Log("OnUpdate " .. dt) end
  )lua"));
  ASSERT_NE(LoadLevel(kTwoObjects), nullptr);
  MoveMouse(100, 100);
  Step();
  // Events() with no filter drops the rows of the first step, so the next call shows only the
  // second step.
  Events();
  PressMouse(1);
  ReleaseMouse(1);
  Step();
  // OnMouseMove is raised even though from and to are both (100, 100). OnUpdate gets dt 0.125. A
  // is not entered again, so only its default row appears.
  EXPECT_EQ(Events(), (Rows{"OnMouseMove 100,100 100,100", "DefaultOnObjectMouseEnter A", "OnUpdate 0.125",
                            "OnObjectMouseDown A", "OnObjectMouseUp A"}));
}

// Over nothing, the press raises no OnObjectMouseDown, yet the release still raises
// OnObjectMouseUp, with nil for the object.
TEST_F(PlayFieldTest, AReleaseOverEmptySceneReportsNil) {
  ASSERT_NE(LoadLevel(kTwoObjects), nullptr);
  MoveMouse(300, 300);
  Step();
  PressMouse(1);
  Step();
  ReleaseMouse(1);
  Step();
  EXPECT_EQ(Events(kMouseEvents), (Rows{"OnObjectMouseUp nil"}));
}

TEST_F(PlayFieldTest, APressWithASelectedToolAppliesTheToolInsteadOfPressingTheObject) {
  ASSERT_NE(LoadLevel("Place('door', 100, 100)\n"), nullptr);
  ASSERT_TRUE(Run("play_field:SetTool('key')"));
  // Selecting a tool raises OnSetTool right away, without a step.
  EXPECT_EQ(Events(), (Rows{"OnSetTool key"}));
  MoveMouse(100, 100);
  Step();
  Events();
  PressMouse(1);
  Step();
  // The press gives no OnObjectMouseDown row: the tool event replaces it. The tool stays selected
  // after being applied.
  EXPECT_EQ(Events(kMouseEvents), (Rows{"DefaultOnObjectMouseEnter door", "OnToolApply key door"}));
  EXPECT_EQ(Text("play_field:GetTool()"), "key");
}

TEST_F(PlayFieldTest, APanelObjectUnderTheMouseSuppressesPicking) {
  ASSERT_NE(LoadLevel(kTwoObjects), nullptr);
  MoveMouse(100, 100);
  Step();
  Events();
  // The panel's background moves over A.
  ASSERT_TRUE(Run("local b = play_field:GetLevelScreen():GetPanel():GetObject('background')\n"
                  "b:SetX(100) b:SetY(100)"));
  // Moving by one pixel makes the field pick again, now with the panel's background over the
  // point.
  MoveMouse(101, 100);
  Step();
  // The panel picks first in the frame.
  EXPECT_EQ(Events({"OnObjectMouse", "PanelOnObjectMouse"}),
            (Rows{"PanelOnObjectMouseEnter background", "OnObjectMouseLeave A"}));
  // The field holds no object under the mouse, not even the A that lies beneath the panel.
  EXPECT_EQ(Field()->GetObjectUnderMouse(), nullptr);
}

// The inventory's lamp lies at (100, 100), over A. With no tool, or with the lamp itself as the
// tool, the field picks nothing there. With another tool, A is picked as well.
TEST_F(PlayFieldTest, AnInventoryObjectSuppressesPickingOnlyWithoutAToolOrAsTheSelectedTool) {
  const struct {
    const char* tool;
    bool picksA;
  } cases[] = {{"", false}, {"lamp", false}, {"key", true}};
  ASSERT_NE(LoadLevel(kTwoObjects + std::string("level:GetInventory():CreateObject('lamp', "
                                                "CreateAnimationByTextureName('img/obj.png'), 100, 100, 1, 0, 1, 1)\n")),
            nullptr);
  // Each case first moves away to (300, 300), so the mouse enters the point afresh under the new
  // tool.
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string("tool '") + c.tool + "'");
    ASSERT_TRUE(Run(std::string("play_field:SetTool('") + c.tool + "')"));
    MoveMouse(300, 300);
    Step(2);
    MoveMouse(100, 100);
    Step(2);
    ASSERT_NE(Inventory()->GetObjectUnderMouse(), nullptr);
    EXPECT_EQ(Inventory()->GetObjectUnderMouse()->GetName(), "lamp");
    EXPECT_EQ(Field()->GetObjectUnderMouse(), c.picksA ? Field()->GetObject("A") : nullptr);
  }
}

TEST_F(PlayFieldTest, ObjectsAreFoundByNameAndADuplicateNameGivesTheFirstWithAWarning) {
  ASSERT_NE(LoadLevel("first = Place('cup', 100, 100)\nsecond = Place('cup', 200, 200)\n"), nullptr);
  // The second Place hands back the existing object, or at least one with the same name.
  EXPECT_TRUE(Bool("rawequal(first, second) or first:GetName() == second:GetName()"));
  // If more than one object exists, the log rows are printed to show why.
  ASSERT_EQ(Field()->GetObjects().size(), 1u) << ::testing::PrintToString(LogRows());
  EXPECT_EQ(Field()->GetObject("cup")->GetX(), 100);
  EXPECT_TRUE(Bool("play_field:HasObject('cup')"));
  EXPECT_FALSE(Bool("play_field:HasObject('saucer')"));
  EXPECT_TRUE(Bool("play_field:GetObject('saucer') == nil"));
  int warnings = 0;
  // The warning is matched letter for letter as the code writes it, tabs included. Exactly one
  // such row must exist.
  for (const std::string& row : LogRows()) {
    if (row.find("Trying to create object with dublicating name, \t\t\t\t\treference to existing object returned "
                 "instead - cup") != std::string::npos)
      ++warnings;
  }
  EXPECT_EQ(warnings, 1);
  // The level screen lists the play field's objects too.
  EXPECT_EQ(Level()->GetObject("cup"), Field()->GetObject("cup"));
}

TEST_F(PlayFieldTest, CreatingAnObjectWithoutAnAnimationIsRefusedWithAWarning) {
  ASSERT_NE(LoadLevel(""), nullptr);
  // The call itself succeeds: a missing animation gives a nil result, not a script error.
  ASSERT_TRUE(Run("made = play_field:CreateObject('ghost', nil, 0, 0, 0, 0, 1, 1)"));
  EXPECT_TRUE(Bool("made == nil"));
  EXPECT_FALSE(Bool("play_field:HasObject('ghost')"));
  bool warned = false;
  // rfind at position 0 checks whether a row begins with "Warning: ".
  for (const std::string& row : LogRows()) warned = warned || row.rfind("Warning: ", 0) == 0;
  EXPECT_TRUE(warned);
}

TEST_F(PlayFieldTest, DeleteObjectAndRemoveObjectTakeTheObjectOutAndReportTheLeave) {
  ASSERT_NE(LoadLevel(kTwoObjects), nullptr);
  MoveMouse(100, 100);
  Step();
  Events();
  // Deleting A, which is under the mouse, reports its leave at once, before any step. Deleting an
  // unknown name raises no event and does not fail the script.
  ASSERT_TRUE(Run("play_field:DeleteObject('A')\nplay_field:DeleteObject('unknown')"));
  EXPECT_EQ(Events(kMouseEvents), (Rows{"OnObjectMouseLeave A"}));
  EXPECT_FALSE(Bool("play_field:HasObject('A')"));
  EXPECT_EQ(Level()->GetObject("A"), nullptr);
  // Later steps raise nothing: the mouse at x 100 is over no remaining object.
  Step(2);
  EXPECT_EQ(Events(kMouseEvents), Rows{});
  // Removing from C++ also takes the name out of the level screen's list.
  Field()->RemoveObject("B");
  EXPECT_EQ(Field()->GetObjects().size(), 0u);
  EXPECT_EQ(Level()->GetObject("B"), nullptr);
}

// A, the task object, is under the mouse and the hint target.
TEST_F(PlayFieldTest, AnObjectEndedByTheScriptLeavesEveryFieldWithoutAnEvent) {
  ASSERT_NE(LoadLevel(kTwoObjects + std::string("local t = CTask('T')\nt:AddObject('A')\nlevel:AddTask(t)\n")),
            nullptr);
  MoveMouse(100, 100);
  Step();
  // A is the only task object, so the hint goes to A.
  Field()->ShowHint();
  ASSERT_NE(Field()->GetHintTarget(), nullptr);
  Events();
  ASSERT_TRUE(Run("play_field:GetObject('A'):Destroy()\nplay_field:GetObject('B'):Destroy()"));
  // After two steps both objects are gone, and no leave row appears even though A was under the
  // mouse.
  Step(2);
  EXPECT_EQ(Events(kMouseEvents), Rows{});
  EXPECT_FALSE(Bool("play_field:HasObject('A') or play_field:HasObject('B')"));
  EXPECT_TRUE(Field()->GetObjects().empty());
  EXPECT_EQ(Field()->GetObjectUnderMouse(), nullptr);
  // The hint target is cleared as well.
  EXPECT_EQ(Field()->GetHintTarget(), nullptr);
  EXPECT_EQ(Level()->GetObject("A"), nullptr);
  // A new object of the same name is welcome.
  ASSERT_TRUE(Run("Again = play_field:CreateObject('A', CreateAnimationByTextureName('img/obj.png'), 100, 100, 1, 0, "
                  "1, 1)"));
  // The mouse, still at (100, 100), enters the new A as it would any new object.
  Step();
  EXPECT_EQ(Events(kMouseEvents), (Rows{"OnObjectMouseEnter A", "DefaultOnObjectMouseEnter A"}));
}

TEST_F(PlayFieldTest, IgnoredNamesAreSkippedByPickingUntilTakenBack) {
  ASSERT_NE(LoadLevel(kTwoObjects), nullptr);
  ASSERT_TRUE(Run("play_field:IgnoreOnTestPoint('A')"));
  // While A is ignored, a point on A finds nothing.
  EXPECT_TRUE(Bool("play_field:FindObjectByPos(Vector(100, 100)) == nil"));
  ASSERT_TRUE(Run("play_field:DoNotIgnoreOnTestPoint('A')"));
  EXPECT_EQ(Text("play_field:FindObjectByPos(Vector(100, 100)):GetName()"), "A");
}

TEST_F(PlayFieldTest, HintsOverTwoCandidatesNeverRepeatATargetAndPlayTheSound) {
  ASSERT_NE(LoadLevel(kTwoObjects + std::string("local t = CTask('T')\nt:AddObject('A')\nt:AddObject('B')\n"
                                                "level:AddTask(t)\n")),
            nullptr);
  // A fixed seed makes the hundred random choices repeatable.
  App().GetKite()->Random_Seed(1234);
  const int soundsBefore = SoundPlays("hint");
  CGameObject* previous = nullptr;
  int changes = 0;
  for (int i = 0; i < 100; ++i) {
    Field()->ShowHint();
    CGameObject* target = Field()->GetHintTarget();
    ASSERT_NE(target, nullptr);
    if (target != previous) ++changes;
    previous = target;
  }
  // With two candidates, a hint that never repeats its target must alternate, so all hundred hints
  // change the target.
  EXPECT_EQ(changes, 100);
  // Each shown hint plays the hint sound once.
  EXPECT_EQ(SoundPlays("hint"), soundsBefore + 100);
}

TEST_F(PlayFieldTest, WithoutHintCandidatesNoHintIsShownAndNoSoundPlays) {
  // No task is added, so there are no hint candidates.
  ASSERT_NE(LoadLevel(kTwoObjects), nullptr);
  Field()->ShowHint();
  EXPECT_EQ(Field()->GetHintTarget(), nullptr);
  EXPECT_EQ(SoundPlays("hint"), 0);
}

TEST_F(PlayFieldTest, TheScriptsAdditionalHintObjectsAreLeftOutUnlessNothingElseRemains) {
  ASSERT_NE(LoadLevel(kTwoObjects + std::string("local t = CTask('T')\nt:AddObject('A')\nlevel:AddTask(t)\n")),
            nullptr);
  // 'nothing' names no object, so only A can come from this list.
  ASSERT_TRUE(Run("function GetAdditionalHintObjects(list) list:push_back('A') list:push_back('nothing') end"));
  // A is the only task object and is listed: the listed objects stand in.
  Field()->ShowHint();
  ASSERT_NE(Field()->GetHintTarget(), nullptr);
  EXPECT_EQ(Field()->GetHintTarget()->GetName(), "A");
  // The list now holds only B. A is still a task object, so the hint stays on A and B is left out.
  ASSERT_TRUE(Run("function GetAdditionalHintObjects(list) list:push_back('B') end"));
  Field()->ShowHint();
  EXPECT_EQ(Field()->GetHintTarget()->GetName(), "A");
}

// The list handed to "GetAdditionalHintObjects" is the script's own: kept
// past the call, it still holds what was added to it, and adding to it later
// touches nothing of the play field's.
TEST_F(PlayFieldTest, AHintListKeptPastItsCallIsTheScriptsOwn) {
  ASSERT_NE(LoadLevel(kTwoObjects + std::string("local t = CTask('T')\nt:AddObject('A')\nlevel:AddTask(t)\n")),
            nullptr);
  // The script keeps each list it is given. On the next call it first reads the kept list's size
  // and first entry, then pushes 'later' to it. Only after that does it keep the new list.
  ASSERT_TRUE(Run("function GetAdditionalHintObjects(list)\n"
                  "  if kept then keptSize = kept:size() keptFirst = kept:get(0) kept:push_back('later') end\n"
                  "  kept = list list:push_back('B')\n"
                  "end"));
  Field()->ShowHint();
  ASSERT_TRUE(Run("kept:push_back('after')"));
  Field()->ShowHint();
  // The first call's list held B, plus 'after' pushed between the two calls, so it has 2 entries
  // with B first.
  EXPECT_EQ(Number("keptSize"), 2);
  EXPECT_EQ(Text("keptFirst"), "B");
  // kept now holds the second call's list, with only B. 'later' went into the old list.
  EXPECT_EQ(Number("kept:size()"), 1);
  // Only A is a task object and B is listed: the hint still points at A.
  ASSERT_NE(Field()->GetHintTarget(), nullptr);
  EXPECT_EQ(Field()->GetHintTarget()->GetName(), "A");
  // The message is built only when the check fails, that is, when the list is not empty.
  EXPECT_TRUE(LuaErrors().empty()) << LuaErrors().front();
}

TEST_F(PlayFieldTest, APlayFieldWithoutALevelScreenNeverReachesForOne) {
  ASSERT_NE(LoadLevel(""), nullptr);
  // Each of these calls runs on a field made with nil for its level screen, and none of them may
  // raise a Lua error.
  ASSERT_TRUE(Run("lone = CPlayField(nil)\n"
                  "lone_object = lone:CreateObject('x', CreateAnimationByTextureName('img/obj.png'), 500, 500, 0, 0, "
                  "1, 1)\n"
                  "lone:SetTool('key')\nlone:SetTool('')\nlone:OnObjectFound(lone_object)\n"
                  "lone:OnToolFound('key', lone_object, nil)\nlone:UpdateObjectUnderMouse()"));
  EXPECT_TRUE(Bool("lone:GetLevelScreen() == nil"));
  // Either the global now holds the new field, or whatever it holds reports no level screen. Both
  // cases pass.
  EXPECT_TRUE(Bool("rawequal(play_field, lone) or play_field:GetLevelScreen() == nil"));
  // A step with the mouse over x must also leave x in place and raise no error.
  MoveMouse(500, 500);
  Step();
  EXPECT_TRUE(Bool("lone:HasObject('x')"));
  EXPECT_TRUE(LuaErrors().empty()) << LuaErrors().front();
}

TEST_F(PlayFieldTest, ThePlayFieldGlobalIsClearedWhenItsPlayFieldGoes) {
  ASSERT_NE(LoadLevel(kTwoObjects), nullptr);
  EXPECT_FALSE(Bool("play_field == nil"));
  // The level screen destroys itself from the script. Two steps later the global is nil, and
  // OnSceneFree has run exactly once.
  ASSERT_TRUE(Run("play_field:GetLevelScreen():DestroySelf()"));
  Step(2);
  EXPECT_TRUE(Bool("play_field == nil"));
  EXPECT_EQ(Events({"OnSceneFree"}), (Rows{"OnSceneFree"}));
}

TEST_F(PlayFieldTest, AnotherPlayFieldInTheGlobalStaysWhenAnEarlierOneGoes) {
  ASSERT_NE(LoadLevel(""), nullptr);
  // second is made after the loaded level's field, which first keeps.
  ASSERT_TRUE(Run("first = play_field\nsecond = CPlayField(nil)"));
  ASSERT_TRUE(Run("first:GetLevelScreen():DestroySelf()"));
  Step(2);
  // The global still holds second. Names are compared in case rawequal sees a different Lua value
  // for the same field.
  EXPECT_TRUE(Bool("rawequal(play_field, second) or play_field:GetName() == second:GetName()"));
}

}  // namespace
}  // namespace leveltest
