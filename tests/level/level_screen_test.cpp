// The level screen: tasks, the flight of found objects to the panel, the
// completion, cheats, focus, the pause button and comics queued by the play
// field.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "Entities/particle_system_entity.h"
#include "Screens/Level/game_object.h"
#include "framework/entity_manager.h"
#include "level_play_fixture.h"

namespace leveltest {
namespace {

using Rows = std::vector<std::string>;

// Task "TASK_A" lists A and B, task "TASK_C" lists C.
constexpr const char* kTwoTasks = R"lua(
Place('A', 100, 100) Place('B', 200, 100) Place('C', 300, 100)
local t = CTask('TASK_A', 'TASK_AS') t:AddObject('A') t:AddObject('B') level:AddTask(t)
local u = CTask('TASK_C') u:AddObject('C') level:AddTask(u)
)lua";

// Prefixes for Events(prefixes): "OnObjectReachPanel" also matches "OnObjectReachPanel A".
const Rows kFlightEvents = {"OnLastItemFound", "OnObjectReachPanel", "OnAllItemsFound"};

class LevelScreenTest : public LevelPlayTest {
 protected:
  // Calls the play field's OnObjectFound directly instead of clicking. An assertion failure here
  // only returns from Find; the calling test keeps running.
  void Find(const std::string& name) {
    ASSERT_TRUE(Run("play_field:OnObjectFound(play_field:GetObject('" + name + "'))"));
  }
  // Frames of 0.125 s until the row comes (at most the limit); the number
  // of frames it took, or -1.
  int FramesUntil(const std::string& row, int limit = 40) {
    // Frames are counted from 1, so a row in the first step gives 1. Every other row drained on
    // the way is lost to later Events() calls.
    for (int frame = 1; frame <= limit; ++frame) {
      StepGame();
      for (const std::string& event : Events()) {
        if (event == row) return frame;
      }
    }
    return -1;
  }
};

TEST_F(LevelScreenTest, ALevelRunsTheInventoryAndPanelScriptsBeforeItsOwnAndIsThenMadeCurrent) {
  // Taken before the load because LoadLevel itself drains Events(), so the load's rows are read
  // straight from LuaRows.
  const std::size_t before = LuaRows().size();
  ASSERT_NE(LoadLevel("Log('level script')\n"), nullptr);
  const Rows rows = LuaRows();
  // The inventory script runs, then the panel script, then the level script, then OnSceneLoad with
  // the level path as the field's name, and LevelLoaded last.
  EXPECT_EQ(Rows(rows.begin() + static_cast<std::ptrdiff_t>(before), rows.end()),
            (Rows{"InventoryOnSceneLoad", "PanelOnSceneLoad", "level script", "OnSceneLoad levels/level.lua",
                  "LevelLoaded"}));
  EXPECT_EQ(Field()->GetParent(), Level());
  EXPECT_EQ(Panel()->GetParent(), Level());
  EXPECT_EQ(Inventory()->GetParent(), Level());
  EXPECT_EQ(Level()->GetName(), kLevelPath);
  // Made by a script, a level screen is not made current.
  ASSERT_TRUE(Run(std::string("other = CLevelScreen('") + kLevelPath + "')"));
  EXPECT_EQ(GM().GetCurrentScreen(), Level());
  // The script-made screen has no tasks of its own but does have a panel.
  EXPECT_TRUE(Bool("other:GetNTasks() == 0 and other:GetPanel() ~= nil"));
}

TEST_F(LevelScreenTest, TasksAreCopiedAndAtMostTwelveAreActive) {
  std::string script;
  // Thirteen tasks: the first 12 become active and T13 waits. 'late' is added to each task after
  // AddTask, so it never reaches the stored copy.
  for (int i = 1; i <= 13; ++i) {
    const std::string n = std::to_string(i);
    script += "Place('o" + n + "', " + std::to_string(30 * i) + ", 300)\n"
              "do local t = CTask('T" + n + "') t:AddObject('o" + n + "') level:AddTask(t) t:AddObject('late') end\n";
  }
  ASSERT_NE(LoadLevel(script), nullptr);
  EXPECT_EQ(Number("play_field:GetLevelScreen():GetNTasks()"), 12);
  EXPECT_EQ(Level()->GetNWaitingTasks(), 1u);
  EXPECT_TRUE(Bool("play_field:GetLevelScreen():IsTaskObject('o12')"));
  EXPECT_FALSE(Bool("play_field:GetLevelScreen():IsTaskObject('o13')"));
  EXPECT_FALSE(Bool("play_field:GetLevelScreen():IsTaskObject('late')"));
  EXPECT_TRUE(Bool("play_field:GetLevelScreen():GetTask('o13') == nil"));
  EXPECT_TRUE(Bool("play_field:GetLevelScreen():HasTask(CTask('T3'))"));
  EXPECT_FALSE(Bool("play_field:GetLevelScreen():HasTask(CTask('T13'))"));
  // "GetTask" lends the stored task itself.
  ASSERT_TRUE(Run("play_field:GetLevelScreen():GetTask('o1'):OnObjectFound('o1')"));
  // A find on the task moves its object from the remaining count into the on-the-way count.
  EXPECT_EQ(Level()->GetTask("o1")->GetNumberOfObjects(), 0u);
  EXPECT_EQ(Level()->GetTask("o1")->GetNumberOfObjectsOnTheWay(), 1u);
  // The waiting task's object does not hold up the completion.
  for (int i = 2; i <= 12; ++i) Find("o" + std::to_string(i));
  ASSERT_TRUE(Run("play_field:OnObjectFound(play_field:GetObject('o1'))"));
  EXPECT_GT(FramesUntil("OnAllItemsFound"), 0);
}

TEST_F(LevelScreenTest, TheLastFindRaisesLastItemAtOnceAndAllItemsAfterTheArrival) {
  ASSERT_NE(LoadLevel("Place('A', 100, 100)\nlocal t = CTask('TASK_A') t:AddObject('A') level:AddTask(t)\n"), nullptr);
  Find("A");
  // OnLastItemFound is raised inside the find itself, before any frame runs.
  EXPECT_EQ(Events(kFlightEvents), (Rows{"OnLastItemFound"}));
  int frames = 0;
  Rows events;
  // Bounded at 40 frames (5 s) so a flight that never arrives cannot hang the test.
  while (events.empty() && frames < 40) {
    StepGame();
    ++frames;
    events = Events(kFlightEvents);
  }
  // 1.85 s: the timer runs the arrival in the frame after the one that
  // passes it.
  EXPECT_EQ(frames, 16);
  EXPECT_EQ(events, (Rows{"OnObjectReachPanel A", "OnAllItemsFound"}));
  // Forty more frames raise nothing: completion is reported once.
  StepGame(40);
  EXPECT_EQ(Events(kFlightEvents), Rows{});
}

TEST_F(LevelScreenTest, TwoFindsHalfASecondApartCompleteOnceAfterTheSecondArrival) {
  ASSERT_NE(LoadLevel(kTwoTasks), nullptr);
  // C and A are found back to back and B four frames (0.5 s) later; OnLastItemFound waits for B,
  // the arrivals come in the order of the finds, and OnAllItemsFound follows the last one.
  Find("C");
  Find("A");
  StepGame(4);
  EXPECT_EQ(Events(kFlightEvents), Rows{});
  Find("B");
  EXPECT_EQ(Events(kFlightEvents), (Rows{"OnLastItemFound"}));
  StepGame(40);
  EXPECT_EQ(Events(kFlightEvents), (Rows{"OnObjectReachPanel C", "OnObjectReachPanel A", "OnObjectReachPanel B",
                                         "OnAllItemsFound"}));
}

TEST_F(LevelScreenTest, TasksWithoutObjectsNeverComplete) {
  // A task with no objects is never counted as done, so the level never completes.
  ASSERT_NE(LoadLevel("level:AddTask(CTask('EMPTY'))\n"), nullptr);
  StepGame(40);
  EXPECT_EQ(Events(kFlightEvents), Rows{});
}

TEST_F(LevelScreenTest, TheFlightLiftsTheObjectAboveThePanelAndEndsAtItsLine) {
  ASSERT_NE(LoadLevel(kTwoTasks), nullptr);
  CGameObject* a = Field()->GetObject("A");
  ASSERT_NE(a, nullptr);
  Find("A");
  // At the find, the object is lifted to 10 above the cornice's screen z so it is drawn over the
  // panel.
  EXPECT_EQ(a->GetZ(), Panel()->GetObject("cornice")->GetScrZ() + 10);
  EXPECT_FALSE(Field()->HasObject("A"));
  EXPECT_EQ(Level()->GetTask("A")->GetNumberOfObjectsOnTheWay(), 1u);
  float lineX = 0;
  float lineY = 0;
  ASSERT_TRUE(Panel()->GetTaskTextPos("TASK_A", lineX, lineY));
  // After 15 frames the object is still counted on the way; the 16th frame, the arrival, clears
  // it.
  StepGame(15);
  EXPECT_EQ(Level()->GetTask("A")->GetNumberOfObjectsOnTheWay(), 1u);
  StepGame();
  EXPECT_EQ(Level()->GetTask("A")->GetNumberOfObjectsOnTheWay(), 0u);
  // The path's keys are stepped by the entity manager from the frame after
  // the find: by now they have run out at the line.
  StepGame();
  EXPECT_NEAR(a->GetScrX(), lineX, 0.01);
  EXPECT_NEAR(a->GetScrY(), lineY, 0.01);
}

TEST_F(LevelScreenTest, AFindUnderTheMouseLeavesFindsFliesAndLeavesAgainOnRemoval) {
  // Redefined before loading so it logs how many objects A's task still lists while the callback
  // runs.
  ASSERT_TRUE(Run("function OnObjectFound(o) Log('OnObjectFound ' .. o:GetName() .. ' flying ' .. "
                  "play_field:GetLevelScreen():GetTask('A'):GetNumberOfObjects()) end"));
  ASSERT_NE(LoadLevel(kTwoTasks), nullptr);
  // The mouse sits on A's spot, so A is under the mouse before the find; Events() discards the
  // enter rows.
  MoveMouse(100, 100);
  StepGame();
  Events();
  Find("A");
  // The task still lists A while "OnObjectFound" runs: the flight comes after.
  EXPECT_EQ(Events({"OnObjectFound", "OnObjectMouseLeave"}),
            (Rows{"OnObjectMouseLeave A", "OnObjectFound A flying 2", "OnObjectMouseLeave A"}));
  // After the removal, the next frame reports no enter or leave, and no default enter for what is
  // now under the mouse.
  StepGame();
  EXPECT_EQ(Events({"OnObjectMouse", "DefaultOnObjectMouseEnter"}), Rows{});
}

TEST_F(LevelScreenTest, AFlightToATaskWithoutALineEndsWhereItStartsAndStillCounts) {
  ASSERT_NE(LoadLevel("Place('A', 100, 100)\n"), nullptr);
  // Added after the panel laid out its lines: the task has none.
  ASSERT_TRUE(Run("local t = CTask('LATE') t:AddObject('A') play_field:GetLevelScreen():AddTask(t)"));
  EXPECT_EQ(Panel()->GetTaskLabel("LATE"), nullptr);
  CGameObject* a = Field()->GetObject("A");
  Find("A");
  // Seventeen frames is past the 16-frame arrival; with no line to fly to, the object stays at
  // 100, 100.
  StepGame(17);
  EXPECT_NEAR(a->GetScrX(), 100, 0.01);
  EXPECT_NEAR(a->GetScrY(), 100, 0.01);
  EXPECT_EQ(Events(kFlightEvents), (Rows{"OnLastItemFound", "OnObjectReachPanel A", "OnAllItemsFound"}));
}

TEST_F(LevelScreenTest, AnObjectFoundTwiceFliesOnceButBothEventsAreRaised) {
  ASSERT_NE(LoadLevel(kTwoTasks), nullptr);
  ASSERT_TRUE(Run("a = play_field:GetObject('A')\nplay_field:OnObjectFound(a)\nplay_field:OnObjectFound(a)"));
  EXPECT_EQ(Events({"OnObjectFound"}), (Rows{"OnObjectFound A", "OnObjectFound A"}));
  // Only one flight starts, though both finds raised OnObjectFound.
  EXPECT_EQ(Level()->GetFlyingCount(), 1);
  StepGame(40);
  EXPECT_EQ(Events({"OnObjectReachPanel"}), (Rows{"OnObjectReachPanel A"}));
}

TEST_F(LevelScreenTest, AnObjectOfNoActiveTaskStaysInTheScene) {
  ASSERT_NE(LoadLevel(kTwoTasks + std::string("Place('stray', 400, 100)\n")), nullptr);
  // stray belongs to no task: it still gets the leave and OnObjectFound rows but stays in the
  // field.
  Find("stray");
  EXPECT_EQ(Events({"OnObjectFound", "OnObjectMouseLeave"}), (Rows{"OnObjectMouseLeave stray", "OnObjectFound stray"}));
  EXPECT_TRUE(Field()->HasObject("stray"));
  EXPECT_EQ(Level()->GetFlyingCount(), 0);
}

TEST_F(LevelScreenTest, AnObjectDeletedDuringItsFlightLeavesTheFlight) {
  ASSERT_NE(LoadLevel(kTwoTasks), nullptr);
  ASSERT_TRUE(Run("a = play_field:GetObject('A')"));
  Find("A");
  // Ten frames make 1.25 s, before the 16-frame arrival.
  StepGame(10);  // past the start of the trail
  ASSERT_TRUE(Run("a:Destroy()"));
  StepGame(40);
  EXPECT_EQ(Events({"OnObjectReachPanel"}), Rows{});
  EXPECT_EQ(Level()->GetFlyingCount(), 0);
  // The rest of the level still completes.
  Find("B");
  Find("C");
  // With A's flight gone, finding B and C still completes the level.
  EXPECT_GT(FramesUntil("OnAllItemsFound"), 0);
}

TEST_F(LevelScreenTest, TheTrailGoesWithTheObjectAfterTheFade) {
  ASSERT_NE(LoadLevel(kTwoTasks), nullptr);
  CGameObject* a = Field()->GetObject("A");
  // Liveness is checked by id because the object and trail pointers may dangle once deleted.
  const std::uint64_t objectId = a->GetId();
  Find("A");
  StepGame(12);  // 1.5 s: travelling with its trail
  CParticleSystemEntity* trail = a->GetParticleSystemEntity();
  ASSERT_NE(trail, nullptr);
  const std::uint64_t trailId = trail->GetId();
  // Twelve more frames bring the total to 24 (3 s), past the arrival at 2 s plus the 0.3 s fade.
  StepGame(12);  // the arrival, the fade of 0.3 s and the deletion
  EXPECT_FALSE(ROZOFramework::CEntity::IsLive(objectId));
  EXPECT_FALSE(ROZOFramework::CEntity::IsLive(trailId));
}

TEST_F(LevelScreenTest, LosingTheFocusFreezesTheFlightWhichStillArrivesAfterItsUnpausedTime) {
  ASSERT_NE(LoadLevel(kTwoTasks), nullptr);
  CGameObject* a = Field()->GetObject("A");
  Find("A");
  StepGame(10);
  // The Pause button takes the focus from the level ten frames into the flight.
  Level()->ButtonPress("Pause");
  auto* manager = ROZOFramework::CEntityManager::GetCurrent();
  // Two frames let the pause take effect before the position and scale are sampled.
  StepGame(2);
  const float x = a->GetScrX();
  const float y = a->GetScrY();
  const float scale = a->GetScaleX();
  StepGame(30);
  EXPECT_EQ(a->GetScrX(), x);
  EXPECT_EQ(a->GetScrY(), y);
  EXPECT_EQ(a->GetScaleX(), scale);
  EXPECT_EQ(Events({"OnObjectReachPanel"}), Rows{});
  manager->SetFocusTo(Level());
  // The same 16 frames as a flight that nothing interrupts: 10 before the
  // pause, 6 after it.
  EXPECT_EQ(FramesUntil("OnObjectReachPanel A"), 6);
}

TEST_F(LevelScreenTest, PauseOpensThePauseScreenOnTopAndOtherButtonsReachTheScript) {
  ASSERT_NE(LoadLevel(kTwoTasks), nullptr);
  // Hint goes to the script's OnButtonPress; the check on Pause below shows that Pause does not.
  Level()->ButtonPress("Hint");
  EXPECT_EQ(Events({"OnButtonPress"}), (Rows{"OnButtonPress Hint"}));
  Level()->ButtonPress("Pause");
  EXPECT_EQ(Events({"OnButtonPress"}), Rows{});
  StepGame();
  const auto& focusStack = ROZOFramework::CEntityManager::GetCurrent()->GetFocusStack();
  ASSERT_FALSE(focusStack.empty());
  ROZOFramework::CEntity* focus = focusStack.back();
  EXPECT_NE(focus, Level());
  // The focus top is a new entity on layer 50000, not the level.
  EXPECT_EQ(focus->GetLayer(), 50000);
  EXPECT_TRUE(Field()->IsPaused());
  // A "no" answer to "SetPaused" resumes the level.
  Level()->OnAnswerYesNo("SetPaused", false);
  EXPECT_TRUE(Level()->IsPaused() == false);
}

TEST_F(LevelScreenTest, FTenRaisesAllItemsFoundOnEveryPressOnlyWithCheatsEnabled) {
  ASSERT_NE(LoadLevel(kTwoTasks), nullptr);
  constexpr int kF10 = 0x79;
  // With cheats off, two F10 presses raise nothing; with cheats on, each press raises one.
  // Draining per pass keeps the counts apart: 0, then 2.
  for (int cheats : {0, 1}) {
    App().GetKite()->Ini_SetInt("System", "CheatsEnabled", cheats);
    for (int press = 0; press < 2; ++press) {
      PressKey(kF10);
      StepGame();
      ReleaseKey(kF10);
      StepGame();
    }
    EXPECT_EQ(Events({"OnAllItemsFound"}).size(), cheats ? 2u : 0u) << cheats;
  }
  // Resets the setting so later tests start with cheats off.
  App().GetKite()->Ini_SetInt("System", "CheatsEnabled", 0);
}

TEST_F(LevelScreenTest, OnlyTheLastQueuedComicsEndFunctionRunsAndThePanelModeComesBack) {
  WriteFile("data/Comics/one.xml", "<comics/>");
  WriteFile("data/Comics/two.xml", "<comics/>");
  // Mode 1 is set first so the test can see it restored after the comics.
  ASSERT_NE(LoadLevel(kTwoTasks + std::string("play_field:GetLevelScreen():GetPanel():SetMode(1)\n")), nullptr);
  ASSERT_TRUE(Run("function EndOne() Log('EndOne') end\nfunction EndTwo() Log('EndTwo') end\n"
                  "play_field:CreateComics('one', 'EndOne', false)\nplay_field:CreateComics('two', 'EndTwo', false)"));
  // Queuing comics switches the panel to mode 2.
  EXPECT_EQ(Panel()->GetMode(), 2);
  EXPECT_EQ(Field()->GetQueuedComicsCount(), 2u);
  StepGame(10);
  // The mode goes to 2 and back to 1, and only the last queued end function, EndTwo, runs.
  EXPECT_EQ(Events({"End", "PanelOnModeChanged"}), (Rows{"PanelOnModeChanged 2", "PanelOnModeChanged 1", "EndTwo"}));
  EXPECT_EQ(Panel()->GetMode(), 1);
  EXPECT_EQ(Field()->GetQueuedComicsCount(), 0u);
}

TEST_F(LevelScreenTest, AComicEndingWhileTheLevelIsPausedDefersItsEndFunctionToTheResume) {
  WriteFile("data/Comics/one.xml", "<comics/>");
  ASSERT_NE(LoadLevel(kTwoTasks), nullptr);
  ASSERT_TRUE(Run("function EndOne() Log('EndOne') end\nplay_field:CreateComics('one', 'EndOne', true)"));
  // Right after the comic opens, the level itself is paused.
  Level()->GetTimer().Add([this] { Level()->Stop(); }, 0, "", false, 0, -1, false);
  StepGame(10);
  EXPECT_TRUE(Level()->IsPaused());
  EXPECT_EQ(Events({"End"}), Rows{});
  // The end function runs only once both the level and the play field are resumed.
  Level()->Go();
  Field()->Go();
  EXPECT_EQ(Events({"End"}), (Rows{"EndOne"}));
}

TEST_F(LevelScreenTest, ProfilesAreSavedWhenALevelStartsAndWhenItsPlayFieldGoes) {
  GM().SetUsersFile("users.xml");
  const std::string users = GM().GetUsersFile();
  // The users file must not exist before the load, so its presence later shows a save.
  ASSERT_FALSE(std::ifstream(users).good());
  ASSERT_NE(LoadLevel(kTwoTasks), nullptr);
  EXPECT_TRUE(std::ifstream(users).good());
  // Deleted so the file's return proves a second save when the play field goes.
  std::remove(users.c_str());
  Level()->DestroySelf();
  StepGame(2);
  EXPECT_TRUE(std::ifstream(users).good());
}

TEST_F(LevelScreenTest, ALevelPlayedToTheEndAndLeftLeavesNothingOfItsOwnBehind) {
  // One frame first, so the count taken before the load includes whatever the fixture's first
  // frame creates.
  StepGame();
  const int before = LiveEntities();
  ASSERT_NE(LoadLevel(kTwoTasks + std::string("level:GetPanel():SetMode(1)\n")), nullptr);
  MoveMouse(100, 100);
  StepGame();
  // A hint, finds, flights and a Hint press after completion make every kind of entity the level
  // creates.
  Field()->ShowHint();
  Find("A");
  StepGame(4);
  Find("B");
  Find("C");
  EXPECT_GT(FramesUntil("OnAllItemsFound"), 0);
  Level()->ButtonPress("Hint");
  // The objects still fading out on their way to destruction go too.
  ASSERT_TRUE(Run("play_field:GetLevelScreen():ExitToMenu()"));
  StepGame(3);
  EXPECT_TRUE(Bool("play_field == nil"));
  // Only the menu is new.
  EXPECT_EQ(LiveEntities(), before + 1);
}

TEST_F(LevelScreenTest, ATaskKeptPastItsLevelIsAScriptError) {
  ASSERT_NE(LoadLevel(kTwoTasks), nullptr);
  ASSERT_TRUE(Run("kept = play_field:GetLevelScreen():GetTask('A')"));
  Level()->DestroySelf();
  StepGame(2);
  const std::size_t before = LuaErrors().size();
  // Using a task after its level is gone fails the chunk with exactly one error.
  EXPECT_FALSE(Run("n = kept:GetNumberOfObjects()"));
  ASSERT_EQ(LuaErrors().size(), before + 1);
  EXPECT_NE(LuaErrors().back().find("CTask: the object no longer exists"), std::string::npos);
}

// A level script may keep the play field's timer in a global: after a level
// change every use of it is one script error, and the new level's timer
// works.
TEST_F(LevelScreenTest, APlayFieldTimerKeptAcrossALevelChangeIsAScriptErrorOnEachUse) {
  ASSERT_NE(LoadLevel(kTwoTasks), nullptr);
  // The old field's timer is kept in a global, with a counter to show which timer actually runs.
  ASSERT_TRUE(Run("kept = play_field:GetTimer() done = 0"));
  Level()->DestroySelf();
  StepGame(2);
  ASSERT_NE(LoadLevel(kTwoTasks), nullptr);
  for (const char* use : {"kept:Clear()", "TimerDoString('done = done + 1', 0, kept)", "Timer('Log', 0, kept)"})
    EXPECT_TRUE(FailsWithOneError(use, "Timer: the object no longer exists")) << use;
  // The new field's timer runs the string once within three frames, leaving done at 1.
  ASSERT_TRUE(Run("TimerDoString('done = done + 1', 0, play_field:GetTimer())"));
  StepGame(3);
  EXPECT_EQ(Number("done"), 1);
}

TEST_F(LevelScreenTest, ExitToMenuFadesTheMenuInFromAFifthAndEndsTheLevel) {
  ASSERT_NE(LoadLevel(kTwoTasks), nullptr);
  ASSERT_TRUE(Run("play_field:GetLevelScreen():ExitToMenu()"));
  // ExitToMenu pauses the field at once.
  EXPECT_TRUE(Field()->IsPaused());
  StepGame();
  ROZOFramework::CEntity* menu = nullptr;
  // The menu is found by its entity name; if several matched, the last one is kept.
  for (ROZOFramework::CEntity* entity : App().GetEntityManager()->GetEntities())
    if (entity->GetName() == "MenuScreen") menu = entity;
  ASSERT_NE(menu, nullptr);
  EXPECT_FLOAT_EQ(menu->GetOpacity(), 0.2f);
  // Its first frame fades it in from 0.2 at two units a second.
  StepGame();
  // 0.2 + 2 × 0.125 = 0.45.
  EXPECT_FLOAT_EQ(menu->GetOpacity(), 0.2f + 2 * 0.125f);
  StepGame();
  // The level is gone by the second frame after the exit, and so is the play_field global.
  EXPECT_EQ(Level(), nullptr);
  EXPECT_TRUE(Bool("play_field == nil"));
}

}  // namespace
}  // namespace leveltest
