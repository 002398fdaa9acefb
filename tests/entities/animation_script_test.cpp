// The animation family as scripts drive it: key-frame effectors with start
// delays and life windows, compositions and their end actions, and the
// texture effector.
#include <string>
#include <vector>

#include "lua_fixture.h"

namespace entitytest {
namespace {

using AnimationScriptTest = LuaTest;

// A root entity and an effector moving its x from 0 to 100 in 1 s.
constexpr char kEffectorOnRoot[] =
    "s = CreateAutoRegisterEntity()\n"
    "e = CreateAnimationEffector() e:AttachTo(s) e:SetKey(1, 0, 0) e:SetKey(1, 1, 100)\n";

// PlayAt's delay holds the effector on its start keys. The SetX(40) is overwritten with the start
// key's 0 at once, and not only after the delay.
TEST_F(AnimationScriptTest, PlayAtHoldsTheStartKeysUntilTheDelayIsUsedUp) {
  ASSERT_TRUE(Run(std::string(kEffectorOnRoot) + "s:SetX(40) e:PlayAt(0.5)"));
  EXPECT_EQ(Number("s:GetX()"), 0);
  Step();  // both admitted by the entity manager
  for (int update = 1; update <= 3; ++update) {
    Step();
    EXPECT_EQ(Number("s:GetX()"), 0) << "update " << update;
  }
  Step();
  // The fourth update after admission moves x to 12.5, which is an eighth of the way from 0 to
  // 100.
  EXPECT_EQ(Number("s:GetX()"), 12.5);
  EXPECT_TRUE(LuaErrors().empty());
}

// The keys run from 0 to 3 s and the window from 1 to 2 s. The window's ends count as inside: 7
// updates (0.875 s) hidden, 8 (1 s) and 16 (2 s) visible, 17 (2.125 s) and 24 (3 s) hidden.
TEST_F(AnimationScriptTest, LifeWindowHidesOutsideAndShowsAtBothEnds) {
  ASSERT_TRUE(Run("s = CreateAutoRegisterEntity()\n"
                  "e = CreateAnimationEffector() e:AttachTo(s) e:SetKey(1, 0, 0) e:SetKey(1, 3, 30)\n"
                  "e:SetLifeTime(1, 2) e:Play()"));
  Step();  // admitted; the first update comes with the next step
  struct Sample {
    int updates;  // of 0.125 s each
    bool visible;
  };
  int done = 0;
  for (const Sample& s : {Sample{7, false}, Sample{8, true}, Sample{16, true}, Sample{17, false}, Sample{24, false}}) {
    Step(s.updates - done);
    done = s.updates;
    EXPECT_EQ(Bool("s:IsVisible()"), s.visible) << "at " << s.updates * 0.125;
  }
  // SetToStart with a window after 0 hides at once.
  ASSERT_TRUE(Run("e:SetToFinish() e:SetLifeTime(0, 3) e:SetToFinish()"));
  EXPECT_TRUE(Bool("s:IsVisible()"));
  ASSERT_TRUE(Run("e:SetLifeTime(1, 2) e:SetToStart()"));
  EXPECT_FALSE(Bool("s:IsVisible()"));
  EXPECT_TRUE(LuaErrors().empty());
}

// The keys end at 3 s but the window at 5 s, so the animation lasts 5 s. x stays at the last key's
// 30 until the end, and the pause comes in the update after 5 s.
TEST_F(AnimationScriptTest, LifeWindowPastTheLastKeyLengthensTheAnimation) {
  ASSERT_TRUE(Run("s = CreateAutoRegisterEntity()\n"
                  "e = CreateAnimationEffector() e:AttachTo(s) e:SetKey(1, 0, 0) e:SetKey(1, 3, 30)\n"
                  "e:SetLifeTime(1, 5) e:Play()"));
  Step(1 + 40);  // 5 s
  EXPECT_FALSE(Bool("e:IsPaused()"));
  EXPECT_EQ(Number("s:GetX()"), 30);
  Step();
  EXPECT_TRUE(Bool("e:IsPaused()"));
  EXPECT_TRUE(Bool("s:IsVisible()"));  // the end is at 5, inside the window
}

TEST_F(AnimationScriptTest, AttachingToAMissingNameWarnsOnceAndKeepsTheTarget) {
  ASSERT_TRUE(Run(std::string(kEffectorOnRoot) + "s:SetName('root') t = CreateAutoRegisterEntity() t:SetName('other')"));
  Step();
  // The name is not found: the warning appears once and the effector keeps driving s. Four updates
  // of 0.125 s after Play give 50.
  ASSERT_TRUE(Run("e:AttachTo('no.such') e:Play()"));
  int warnings = 0;
  for (const std::string& row : LogRows()) warnings += row == "Warning: Attaching to a NULL object";
  EXPECT_EQ(warnings, 1);
  Step(4);
  EXPECT_EQ(Number("s:GetX()"), 50);

  // A name that is found: the scene-object-free overloads pick by type.
  ASSERT_TRUE(Run("e:AttachTo('other') e:Play()"));
  Step(2);
  EXPECT_EQ(Number("t:GetX()"), 25);
  EXPECT_EQ(Number("s:GetX()"), 50);
  EXPECT_TRUE(LuaErrors().empty());
}

// Both script references are dropped before stepping. Only the registered effector on key 1 moves
// x to 50, while the plain one on key 2 leaves y at 0.
TEST_F(AnimationScriptTest, OnlyRegisteredEffectorsAdvanceByThemselves) {
  ASSERT_TRUE(Run("s = CreateAutoRegisterEntity()\n"
                  "a = AnimationEffector() a:AttachTo(s) a:SetKey(2, 0, 0) a:SetKey(2, 1, 100) a:Play()\n"
                  "r = AutoRegAnimationEffector() r:AttachTo(s) r:SetKey(1, 0, 0) r:SetKey(1, 1, 100) r:Play()\n"
                  "a = nil r = nil collectgarbage()"));
  Step(5);
  EXPECT_EQ(Number("s:GetX()"), 50);
  EXPECT_EQ(Number("s:GetY()"), 0);
  EXPECT_TRUE(LuaErrors().empty());
  // The unregistered one is freed with the rest at shutdown, once.
  ShutDown();
}

// ---- sequences ---------------------------------------------------------------

// A sequence attached to a root entity, reporting its end action's calls.
constexpr char kSequenceOnRoot[] =
    "done = 0\n"
    "function Done(sequence) done = done + 1 ended = sequence end\n"
    "root = CreateAutoRegisterEntity()\n"
    "q = CreateCompositionSequence() q:AttachTo(root) q:SetEndAction('Done')\n";

// Duration 2 at speed 2 takes 1 s, which is 8 updates. After them the time line reads exactly 2,
// yet the end action waits for the ninth update, runs once and receives the sequence itself.
TEST_F(AnimationScriptTest, SequenceWithSpeedEndsInItsNinthUpdateAndIsDeleted) {
  const int before = LiveEntities();
  ASSERT_TRUE(Run(std::string(kSequenceOnRoot) + "q:SetDuration(2) q:SetSpeed(2) q:Play()"));
  Step();  // admitted
  Step(8);
  EXPECT_EQ(Number("done"), 0);
  EXPECT_EQ(Number("q:GetCurrentTime()"), 2);
  Step();
  EXPECT_EQ(Number("done"), 1);
  EXPECT_TRUE(Bool("ended == q"));
  Step();
  EXPECT_EQ(Number("done"), 1);
  // The sequence was deleted after its end, and only the root remains.
  EXPECT_EQ(LiveEntities(), before + 1);  // the root
  // The value now refers to a deleted sequence: a script error, not a crash.
  EXPECT_FALSE(Run("q:Play()"));
  EXPECT_EQ(LuaErrors().size(), 1u);
}

// Duration 1: after 8 updates the time reads 1, and the next update wraps it to 0, not 0.125. The
// end action never runs.
TEST_F(AnimationScriptTest, CyclicSequenceStartsAgainWithoutItsEndAction) {
  ASSERT_TRUE(Run(std::string(kSequenceOnRoot) + "q:SetDuration(1) q:SetCyclic(true) q:Play()"));
  Step(1 + 8);
  EXPECT_EQ(Number("q:GetCurrentTime()"), 1);
  Step();
  EXPECT_EQ(Number("q:GetCurrentTime()"), 0);
  Step(20);
  EXPECT_EQ(Number("done"), 0);
  EXPECT_TRUE(Bool("q:IsCyclic()"));
}

// Not destroyed on end: the sequence stops paused after 0.5 s, and its end action does not repeat
// while it waits. Play restarts it at 0, and the end action runs again 5 updates later.
TEST_F(AnimationScriptTest, SequenceKeptAtItsEndStopsAndPlaysAgain) {
  ASSERT_TRUE(Run(std::string(kSequenceOnRoot) + "q:SetDuration(0.5) q:SetDestroysOnEnd(false) q:Play()"));
  Step(1 + 5);
  EXPECT_EQ(Number("done"), 1);
  EXPECT_TRUE(Bool("q:IsPaused()"));
  Step(4);
  EXPECT_EQ(Number("done"), 1);
  ASSERT_TRUE(Run("q:Play()"));
  EXPECT_FALSE(Bool("q:IsPaused()"));
  EXPECT_EQ(Number("q:GetCurrentTime()"), 0);
  Step(5);
  EXPECT_EQ(Number("done"), 2);
  EXPECT_FALSE(Bool("q:DestroysOnEnd()"));
}

TEST_F(AnimationScriptTest, PausePlayAndResume) {
  ASSERT_TRUE(Run(std::string(kSequenceOnRoot) + "q:SetDuration(10) q:Play()"));
  Step(1 + 2);
  ASSERT_TRUE(Run("q:Pause() q:Play()"));  // rewound, still paused
  EXPECT_EQ(Number("q:GetCurrentTime()"), 0);
  Step(2);
  EXPECT_EQ(Number("q:GetCurrentTime()"), 0);
  // Resume carries on from the paused 0, so two updates give 0.25.
  ASSERT_TRUE(Run("q:Resume()"));
  Step(2);
  EXPECT_EQ(Number("q:GetCurrentTime()"), 0.25);
  ASSERT_TRUE(Run("q:Resume()"));  // running: from the beginning
  EXPECT_EQ(Number("q:GetCurrentTime()"), 0);
  ASSERT_TRUE(Run("q:PlayAt(0.25)"));
  Step(2);
  EXPECT_EQ(Number("q:GetCurrentTime()"), 0.125);
}

// Without AttachTo, the sequence gets no updates, so its end action never runs. With the script
// reference dropped, it is freed at ShutDown.
TEST_F(AnimationScriptTest, SequenceNeverAttachedNeverPlaysAndIsFreedAtShutdown) {
  ASSERT_TRUE(Run("done = 0 function Done() done = done + 1 end\n"
                  "q = CreateCompositionSequence() q:SetDuration(0.25) q:SetEndAction('Done') q:Play()\n"
                  "q = nil collectgarbage()"));
  Step(10);
  EXPECT_EQ(Number("done"), 0);
  ShutDown();
}

// First replaces the end action and collects garbage while it is still running, yet it finishes
// its own line. On the replay, Second runs, so the log reads "first second".
TEST_F(AnimationScriptTest, EndActionReplacedInsideItselfRunsToItsEnd) {
  ASSERT_TRUE(Run("log = ''\n"
                  "function Second() log = log .. ' second' end\n"
                  "function First(q) q:SetEndAction('Second') collectgarbage() log = log .. 'first' end\n"
                  "root = CreateAutoRegisterEntity()\n"
                  "q = CreateCompositionSequence() q:AttachTo(root) q:SetDestroysOnEnd(false)\n"
                  "q:SetDuration(0.125) q:SetEndAction('First') q:Play()"));
  Step(3);
  ASSERT_TRUE(Run("q:Play()"));
  Step(2);
  EXPECT_EQ(Text("log"), "first second");
  EXPECT_TRUE(LuaErrors().empty());
}

TEST_F(AnimationScriptTest, SequenceSettingsReadBack) {
  ASSERT_TRUE(Run("q = CreateCompositionSequence()"));
  // Defaults: duration 1, speed 1, destroyed on end, not cyclic. An unknown element name gives
  // nil.
  EXPECT_EQ(Number("q:GetDuration()"), 1);
  EXPECT_EQ(Number("q:GetSpeed()"), 1);
  EXPECT_TRUE(Bool("q:DestroysOnEnd()"));
  EXPECT_FALSE(Bool("q:IsCyclic()"));
  EXPECT_TRUE(Bool("q:GetElementByName('none') == nil"));
  // Setting and then resetting the clipping rectangle raises no script error.
  ASSERT_TRUE(Run("q:SetSpeed(0.5) q:SetDuration(3) q:SetClippingRect(1, 2, 3, 4) q:ResetClippingRect()"));
  EXPECT_EQ(Number("q:GetSpeed()"), 0.5);
  EXPECT_EQ(Number("q:GetDuration()"), 3);
  EXPECT_TRUE(LuaErrors().empty());
}

// ---- texture effector ---------------------------------------------------------

TEST_F(AnimationScriptTest, TextureEffectorOnAnEntityWithoutAnimationDoesNothing) {
  // With nothing to animate, the speed is still stored. Stop does not leave the effector paused,
  // and Destroy followed by an update raises no error.
  ASSERT_TRUE(Run("s = CreateAutoRegisterEntity()\n"
                  "t = CreateTextureEffector() t:AttachTo(s) t:SetSpeed(40) t:Play() t:Stop()"));
  EXPECT_EQ(Number("t:GetSpeed()"), 40);
  Step(4);
  EXPECT_FALSE(Bool("t:IsPaused()"));
  ASSERT_TRUE(Run("t:Destroy()"));
  Step();
  EXPECT_TRUE(LuaErrors().empty());
}

// The sprite keeps its texture rectangle at x1 = 0 and shows red at its position. Attaching to a
// bare AnimEntity raises no error either.
TEST_F(AnimationScriptTest, TextureEffectorOnASpriteLeavesItsPictureAlone) {
  WritePng("red.png", 64, 64, 0xFFFF0000);
  ASSERT_TRUE(Run("sp = CreateSprite() sp:SetSprite('red.png') sp:SetXY(100, 100)\n"
                  "t = CreateTextureEffector() t:AttachTo(sp) t:SetSpeed(40) t:Play()\n"
                  "ae = AnimEntity() u = CreateTextureEffector() u:AttachToAnimation(ae) u:Play()"));
  Step(5);
  EXPECT_EQ(Number("sp:GetTextureRect().x1"), 0);
  EXPECT_TRUE(PixelNear(100, 100, 0xFFFF0000));
  EXPECT_TRUE(LuaErrors().empty());
}

}  // namespace
}  // namespace entitytest
