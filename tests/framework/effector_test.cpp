/*
 * Runs the animation effector the way the manager does: SetUp admits a probe target, adds an
 * effector, attaches it and runs one zero-length update so both are admitted before each test.
 * Tests set keys with SetKey, start playback with Play and advance time only through Frame, then
 * check the effector's time, paused flag and mode and the target's properties. Two tables feed
 * parameterized suites: play modes sampled after every 0.5 s step, and one case per track read
 * halfway through a 1 s ramp.
 */
#include <gtest/gtest.h>

#include <cstddef>
#include <functional>
#include <limits>
#include <vector>

#include "entity_probe.h"
#include "framework/animation_effector.h"
#include "tests/case_name.h"

using ROZOFramework::CAnimationEffector;
using ROZOFramework::CEntity;

namespace entitytest {
namespace {

// Default frame length; 0.5 is exact in binary, so two steps land exactly on the 1 s end of
// SetRampOfX and times can be compared with EXPECT_EQ.
constexpr float kStep = 0.5f;

class EffectorTest : public EntityTest {
 protected:
  void SetUp() override {
    target = Admit("target");
    effector = new CAnimationEffector;
    manager->AddEntity(effector);
    effector->AttachTo(target);
    manager->Update(0);  // admitted; paused, so not updated
  }

  // x runs from 0 at 0 s to 10 at 1 s.
  static void SetRampOfX(CAnimationEffector* animation) {
    animation->SetKey(CAnimationEffector::kKeyX, 0, 0);
    animation->SetKey(CAnimationEffector::kKeyX, 1, 10);
  }

  // One frame of the manager, which updates the effector unless it is paused.
  void Frame(float dt = kStep) { manager->Update(dt); }

  ProbeEntity* target = nullptr;
  CAnimationEffector* effector = nullptr;
};

// ---- play modes ----------------------------------------------------------

struct Sample {
  float time;
  float x;
  bool paused;
  int mode;
};

// One play mode: what labels failure messages, mode goes to SetMode, and afterEachStep holds the
// state expected after each successive Frame.
struct ModeCase {
  const char* what;
  int mode;
  std::vector<Sample> afterEachStep;  // one per 0.5 s step
};

class EffectorModeTest : public EffectorTest, public ::testing::WithParamInterface<ModeCase> {};

// Keys as SetRampOfX gives them; the animation lasts 1 s.
TEST_P(EffectorModeTest, FixedStepsFollowTheModesPath) {
  const ModeCase& c = GetParam();
  SetRampOfX(effector);
  effector->SetMode(c.mode);
  effector->Play();

  for (std::size_t i = 0; i < c.afterEachStep.size(); ++i) {
    Frame();
    const Sample& expected = c.afterEachStep[i];
    // Time is compared exactly: reaching the duration exactly is not the end.
    EXPECT_EQ(effector->GetTime(), expected.time) << c.what << ", step " << i + 1;
    EXPECT_FLOAT_EQ(target->GetX(), expected.x) << c.what << ", step " << i + 1;
    EXPECT_EQ(effector->IsPaused(), expected.paused) << c.what << ", step " << i + 1;
    EXPECT_EQ(effector->GetMode(), expected.mode) << c.what << ", step " << i + 1;
  }
}

// Traced on the 0-to-10 ramp: forward once reaches time 1 and x 10 on step two while still playing
// and pauses on step three, and mode 0 does the same as 2. Reverse once goes 0.5, then 0, then
// pauses. Loop goes 0.5, 1 and wraps to 0 on the next step. Ping-pong holds at 1 for one step
// while the mode turns from 8 to 9, walks back to 0 and turns to 8 again; mode 12 also becomes 9
// at its first turn, so from there it follows plain ping-pong.
const ModeCase kModeCases[] = {
    {"forward once (default)", 2,
     {{0.5f, 5, false, 2}, {1, 10, false, 2}, {1, 10, true, 2}, {1, 10, true, 2}}},
    {"forward once (no bits)", 0,
     {{0.5f, 5, false, 0}, {1, 10, false, 0}, {1, 10, true, 0}, {1, 10, true, 0}}},
    {"reverse once", 1,
     {{0.5f, 5, false, 1}, {0, 0, false, 1}, {0, 0, true, 1}, {0, 0, true, 1}}},
    {"loop", 4,
     {{0.5f, 5, false, 4}, {1, 10, false, 4}, {0, 0, false, 4}, {0.5f, 5, false, 4}, {1, 10, false, 4},
      {0, 0, false, 4}}},
    {"ping-pong", 8,
     {{0.5f, 5, false, 8}, {1, 10, false, 8}, {1, 10, false, 9}, {0.5f, 5, false, 9}, {0, 0, false, 9},
      {0, 0, false, 8}, {0.5f, 5, false, 8}}},
    {"ping-pong with loop", 12,
     {{0.5f, 5, false, 12}, {1, 10, false, 12}, {1, 10, false, 9}, {0.5f, 5, false, 9}, {0, 0, false, 9},
      {0, 0, false, 8}, {0.5f, 5, false, 8}}},
};

INSTANTIATE_TEST_SUITE_P(Modes, EffectorModeTest, ::testing::ValuesIn(kModeCases), testcases::ByWhat());

// ---- starting and stopping -----------------------------------------------

TEST_F(EffectorTest, NothingMovesBeforePlay) {
  target->SetX(7);
  SetRampOfX(effector);

  Frame();

  EXPECT_TRUE(effector->IsPaused());
  EXPECT_EQ(effector->GetTime(), 0);
  EXPECT_FLOAT_EQ(target->GetX(), 7);
}

TEST_F(EffectorTest, PlayWithoutATargetChangesNothing) {
  // Never attached: with no target, Play leaves it paused at time 0 despite its key.
  auto* loose = new CAnimationEffector;
  manager->AddEntity(loose);
  loose->SetKey(CAnimationEffector::kKeyX, 2, 10);

  loose->Play();
  Frame();

  EXPECT_TRUE(loose->IsPaused());
  EXPECT_EQ(loose->GetTime(), 0);
}

TEST_F(EffectorTest, GoAfterAOneShotEndResumesAtTheEndAndEndsAgain) {
  SetRampOfX(effector);
  effector->Play();
  for (int i = 0; i < 3; ++i) Frame();
  ASSERT_TRUE(effector->IsPaused());

  // Go resumes from time 1 instead of rewinding, so a single frame ends the animation again with x
  // still at the last key.
  effector->Go();
  Frame();

  EXPECT_TRUE(effector->IsPaused());
  EXPECT_EQ(effector->GetTime(), 1);
  EXPECT_FLOAT_EQ(target->GetX(), 10);
}

TEST_F(EffectorTest, SetToStartAndSetToFinishApplyTheEndKeysAndPause) {
  effector->SetKey(CAnimationEffector::kKeyY, 0.5f, 3);
  effector->SetKey(CAnimationEffector::kKeyY, 2, 8);
  effector->Play();

  // Y keys sit at 0.5 s and 2 s; SetToFinish jumps to the last key's time 2, applies its value 8
  // and pauses although Play was called.
  effector->SetToFinish();
  EXPECT_FLOAT_EQ(target->GetY(), 8);
  EXPECT_EQ(effector->GetTime(), 2);
  EXPECT_TRUE(effector->IsPaused());

  // SetToStart sets time 0, not the first key's 0.5 s, yet applies that key's value 3.
  effector->SetToStart();
  EXPECT_FLOAT_EQ(target->GetY(), 3);
  EXPECT_EQ(effector->GetTime(), 0);
  EXPECT_TRUE(effector->IsPaused());
}

TEST_F(EffectorTest, PausingTheTargetFreezesItsEffector) {
  SetRampOfX(effector);
  effector->Play();
  Frame();

  // Stopping the target pauses the effector through its ancestor, so this frame leaves time at
  // 0.5; resuming the target then lets it reach 1.
  target->Stop();
  Frame();
  EXPECT_TRUE(effector->IsPaused()) << "an ancestor is paused";
  EXPECT_EQ(effector->GetTime(), kStep);

  target->Go();
  Frame();
  EXPECT_EQ(effector->GetTime(), 2 * kStep);
}

TEST_F(EffectorTest, EffectorIsUpdatedButNeverDrawn) {
  effector->Show();
  EXPECT_FALSE(effector->IsInRenderList());
  EXPECT_TRUE(effector->IsUpdatable());
}

TEST_F(EffectorTest, EffectorDiesWithItsTarget) {
  // The effector is marked dead the moment its target is destroyed; the next sweep deletes both,
  // emptying the manager, which held only these two.
  target->Destroy();
  EXPECT_FALSE(effector->IsAlive());

  Frame();

  EXPECT_TRUE(manager->GetEntities().empty());
}

TEST_F(EffectorTest, EffectorWhoseTargetIsGoneDoesNothing) {
  auto* lone = new CEntity;
  auto* orphan = new CAnimationEffector;
  manager->AddEntity(orphan);
  orphan->AttachTo(lone);
  SetRampOfX(orphan);
  orphan->Play();

  // lone was never given to the manager; deleting it directly must leave the effector without a
  // parent, and with no target the next two frames advance nothing.
  delete lone;
  Frame();
  Frame();

  EXPECT_EQ(orphan->GetParent(), nullptr);
  EXPECT_EQ(orphan->GetTime(), 0);
}

// ---- keys ----------------------------------------------------------------

TEST_F(EffectorTest, KeyAtAnExistingTimeReplacesIt) {
  effector->SetKey(CAnimationEffector::kKeyAngle, 1, 0.25f);
  effector->SetKey(CAnimationEffector::kKeyAngle, 1, 0.75f);

  const auto& keys = effector->GetKeys(CAnimationEffector::kKeyAngle);
  ASSERT_EQ(keys.size(), 1u);
  EXPECT_FLOAT_EQ(keys[0].value, 0.75f);
}

TEST_F(EffectorTest, KeysGivenOutOfOrderPlayInTimeOrder) {
  // In time order the keys are 0 s at 0, 0.5 s at 20 and 1 s at 10: Play applies the time-0 key,
  // and at 0.25 s x is halfway from 0 to 20, which is 10.
  effector->SetKey(CAnimationEffector::kKeyX, 1, 10);
  effector->SetKey(CAnimationEffector::kKeyX, 0, 0);
  effector->SetKey(CAnimationEffector::kKeyX, 0.5f, 20);

  effector->Play();
  EXPECT_FLOAT_EQ(target->GetX(), 0);
  Frame(0.25f);
  EXPECT_FLOAT_EQ(target->GetX(), 10);
}

TEST_F(EffectorTest, KeysAreInTimeOrderRightAfterEachSetKey) {
  // Distinct times in scrambled order, each key using its time as value; the strict check after
  // every insertion rules out both misplaced and duplicate keys.
  const float times[] = {3, 1, 4, 0.5f, 5, 2, 0};
  for (float time : times) {
    effector->SetKey(CAnimationEffector::kKeyOpacity, time, time);
    const std::vector<ROZOFramework::CAnimationKey>& keys = effector->GetKeys(CAnimationEffector::kKeyOpacity);
    for (std::size_t i = 1; i < keys.size(); ++i) EXPECT_LT(keys[i - 1].time, keys[i].time);
  }
  EXPECT_EQ(effector->GetKeys(CAnimationEffector::kKeyOpacity).size(), 7u);
}

// A script can compute a NaN time (0/0). Many of them, among ordinary keys,
// must neither crash the key store nor make Play and updates misbehave
// under the sanitizers.
TEST_F(EffectorTest, NanKeyTimesAreStoredWithoutHarm) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  for (int i = 0; i < 40; ++i) {
    // Ordinary keys fall at 0, 0.125 and so on up to 4.875 s, each followed by a NaN-time key; a
    // NaN time compares equal to no time, so none is replaced and 80 keys remain.
    effector->SetKey(CAnimationEffector::kKeyY, static_cast<float>(i) / 8, static_cast<float>(i));
    effector->SetKey(CAnimationEffector::kKeyY, nan, -1);
  }
  EXPECT_EQ(effector->GetKeys(CAnimationEffector::kKeyY).size(), 80u);
  effector->Play();
  // Twenty 0.25 s frames cover 5 s, past every ordinary key; finishing the run is the pass
  // condition.
  for (int i = 0; i < 20; ++i) Frame(0.25f);
  SUCCEED();
}

TEST_F(EffectorTest, KeysOfUnknownTracksAreIgnored) {
  // Tracks 0 and 8 lie outside the 1 to 7 the track table uses; their keys are dropped, so nothing
  // is stored and the animation time stays 0.
  effector->SetKey(0, 5, 1);
  effector->SetKey(8, 5, 1);

  EXPECT_EQ(effector->GetAnimationTime(), 0);
  EXPECT_TRUE(effector->GetKeys(0).empty());
  EXPECT_TRUE(effector->GetKeys(8).empty());
}

TEST_F(EffectorTest, RemoveKeyTakesOnlyTheKeyOfThatExactTime) {
  SetRampOfX(effector);

  effector->RemoveKey(CAnimationEffector::kKeyX, 0.999f);
  effector->RemoveKey(CAnimationEffector::kKeyY, 1);
  EXPECT_EQ(effector->GetKeys(CAnimationEffector::kKeyX).size(), 2u);

  effector->RemoveKey(CAnimationEffector::kKeyX, 1);
  ASSERT_EQ(effector->GetKeys(CAnimationEffector::kKeyX).size(), 1u);
  EXPECT_FLOAT_EQ(effector->GetKeys(CAnimationEffector::kKeyX)[0].time, 0);
}

TEST_F(EffectorTest, SingleKeyIsAppliedByPlayAndNeverInterpolated) {
  effector->SetKey(CAnimationEffector::kKeyY, 0.25f, 4);
  SetRampOfX(effector);

  // A lone Y key is applied once by Play; later frames leave Y alone, as the -1 shows, while the X
  // ramp still reaches 5 at 0.5 s.
  effector->Play();
  EXPECT_FLOAT_EQ(target->GetY(), 4);
  target->SetY(-1);
  Frame();

  EXPECT_FLOAT_EQ(target->GetY(), -1);
  EXPECT_FLOAT_EQ(target->GetX(), 5);
}

TEST_F(EffectorTest, AnimationTimeShorterThanTheLastKeyEndsEarlyWithTheLastKeys) {
  SetRampOfX(effector);
  // 0.4 s is shorter than the ramp: the first 0.5 s frame clamps time to 0.4, pauses at once, and
  // gives x the last key's 10, not the ramp's 4 at that time.
  effector->SetAnimationTime(0.4f);

  effector->Play();
  Frame();

  EXPECT_FLOAT_EQ(target->GetX(), 10);
  EXPECT_EQ(effector->GetTime(), 0.4f);
  EXPECT_TRUE(effector->IsPaused());
}

TEST_F(EffectorTest, AfterALongStepATrackCatchesUpOneKeyPerUpdate) {
  // Keys at 0, 0.1, 0.2 and 2 s: each frame moves past at most one key, so at 0.5 s and 1 s x is
  // only 1 and then 2, and the frame to 1.5 s interpolates inside the last segment.
  effector->SetKey(CAnimationEffector::kKeyX, 0, 0);
  effector->SetKey(CAnimationEffector::kKeyX, 0.1f, 1);
  effector->SetKey(CAnimationEffector::kKeyX, 0.2f, 2);
  effector->SetKey(CAnimationEffector::kKeyX, 2, 20);
  effector->Play();

  Frame();  // passes key 1 only
  EXPECT_FLOAT_EQ(target->GetX(), 1);
  Frame();  // passes key 2 only
  EXPECT_FLOAT_EQ(target->GetX(), 2);
  Frame();  // on the last segment: 2 + (1.5 - 0.2) * 18 / 1.8
  EXPECT_FLOAT_EQ(target->GetX(), 15);
}

// ---- tracks --------------------------------------------------------------

struct TrackCase {
  // One track: type is the track passed to SetKey, from and to are its values at 0 s and 1 s, read
  // fetches the driven property, and expected is its value after one 0.5 s frame.
  const char* what;
  int type;
  float from, to;
  std::function<float(const CEntity&)> read;
  float expected;  // after 0.5 s of 1 s
};

class EffectorTrackTest : public EffectorTest, public ::testing::WithParamInterface<TrackCase> {};

TEST_P(EffectorTrackTest, TrackDrivesItsPropertyOfTheTarget) {
  const TrackCase& c = GetParam();
  effector->SetKey(c.type, 0, c.from);
  effector->SetKey(c.type, 1, c.to);
  effector->Play();

  Frame();

  EXPECT_FLOAT_EQ(c.read(*target), c.expected) << c.what;
}

const TrackCase kTrackCases[] = {
    {"x", 1, 0, 10, [](const CEntity& e) { return e.GetX(); }, 5},
    {"y", 2, -4, 4, [](const CEntity& e) { return e.GetY(); }, 0},
    {"angle", 3, 0, 2, [](const CEntity& e) { return e.GetAngle(); }, 1},
    {"opacity", 4, 0, 0.5f, [](const CEntity& e) { return e.GetOpacity(); }, 0.25f},
    {"opacity clamped", 4, 1, 2, [](const CEntity& e) { return e.GetOpacity(); }, 1},
    {"both scales, read as x", 5, 1, 3, [](const CEntity& e) { return e.GetScaleX(); }, 2},
    {"both scales, read as y", 5, 1, 3, [](const CEntity& e) { return e.GetScaleY(); }, 2},
    {"scale x", 6, 2, 4, [](const CEntity& e) { return e.GetScaleX(); }, 3},
    {"scale y", 7, 2, 4, [](const CEntity& e) { return e.GetScaleY(); }, 3},
};

INSTANTIATE_TEST_SUITE_P(Tracks, EffectorTrackTest, ::testing::ValuesIn(kTrackCases), testcases::ByWhat());

TEST_F(EffectorTest, PositionAndScaleTracksNotifyTheTarget) {
  effector->SetKey(CAnimationEffector::kKeyX, 0, 0);
  effector->SetKey(CAnimationEffector::kKeyScaleY, 0, 1);
  effector->SetKey(CAnimationEffector::kKeyOpacity, 0, 1);
  journal.clear();

  // The journal was cleared after SetKey, so these counts come from Play alone: one position and
  // one scale notice, with the opacity key adding to neither.
  effector->Play();

  EXPECT_EQ(Entries("position:target").size(), 1u);
  EXPECT_EQ(Entries("scale:target").size(), 1u);
}

}  // namespace
}  // namespace entitytest
