// The hint: four emitters circling the hinted object for four seconds, then
// a burst.
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "App/script_manager.h"
#include "Entities/particle_system_entity.h"
#include "Screens/Level/hint.h"
#include "engine/kite_particle.h"
#include "level_fixture.h"

namespace leveltest {
namespace {

// Tolerance for emitter offsets, which are computed by rotation and so are not exact.
constexpr float kNear = 1e-3f;

// The script's GetHintZ returns the target's depth plus 1. With the target "key" at depth 6, the
// hint's depth is 7.
class HintTest : public LevelTest {
 protected:
  void SetUp() override {
    LevelTest::SetUp();
    WritePng("white.png", 8, 8, 0xFFFFFFFF);
    ASSERT_TRUE(Run("function GetHintZ(target) return target:GetZ() + 1 end"));
    target_ = Object("key", Frame("white.png", 0, 0, 8, 8), 300, 200, 6);
    hint_ = new Hint;
  }
  void TearDown() override {
    // Removes GetHintZ so that later tests start without it.
    Run("GetHintZ = nil");
    LevelTest::TearDown();
  }

  // The emitters' offsets from the hint's centre.
  std::vector<std::pair<float, float>> Offsets() const {
    std::vector<std::pair<float, float>> offsets;
    // Offsets are in the order the hint returns its emitters; ExpectOffsets compares them in that
    // order.
    for (CParticleSystemEntity* emitter : hint_->GetEmitters()) offsets.emplace_back(emitter->GetX(), emitter->GetY());
    return offsets;
  }

  // Whether each emitter has had its burst.
  std::vector<bool> Bursts() const {
    std::vector<bool> bursts;
    for (CParticleSystemEntity* emitter : hint_->GetEmitters())
      bursts.push_back(emitter->GetParticleSystem()->info.emission == 400);
    return bursts;
  }

  // Takes back the burst marks, so that a later burst would show.
  void ForgetBursts() {
    // Emission 10 clears the mark, so only a later burst can set 400 again.
    for (CParticleSystemEntity* emitter : hint_->GetEmitters()) emitter->GetParticleSystem()->info.emission = 10;
  }

  CGameObject* target_ = nullptr;
  Hint* hint_ = nullptr;
};

void ExpectOffsets(const std::vector<std::pair<float, float>>& actual,
                   const std::vector<std::pair<float, float>>& expected, const char* when) {
  ASSERT_EQ(actual.size(), expected.size()) << when;
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_NEAR(actual[i].first, expected[i].first, kNear) << when << ", emitter " << i;
    EXPECT_NEAR(actual[i].second, expected[i].second, kNear) << when << ", emitter " << i;
  }
}

TEST_F(HintTest, ShowingPutsFourEmittersAroundTheTargetThatTurnHalfACircleASecond) {
  EXPECT_TRUE(hint_->IsPaused());  // nothing turns before the first showing
  hint_->Show(target_);
  EXPECT_FALSE(hint_->IsPaused());
  EXPECT_EQ(hint_->GetTimeLeft(), 4);
  EXPECT_EQ(hint_->GetScrX(), 300);
  EXPECT_EQ(hint_->GetScrY(), 200);
  EXPECT_EQ(hint_->GetZ(), 7);  // from "GetHintZ"(target)
  // Radius 60 at 0, 90, 180 and 270 degrees around the centre.
  ExpectOffsets(Offsets(), {{60, 0}, {0, 60}, {-60, 0}, {0, -60}}, "shown");
  for (CParticleSystemEntity* emitter : hint_->GetEmitters()) EXPECT_EQ(emitter->GetParent(), hint_);

  Step();  // the hint and its emitters are admitted
  // Eight steps of 1/8 s make one second, a half turn, so (60, 0) moves to (-60, 0) and the others
  // swap in the same way.
  Step(8);
  ExpectOffsets(Offsets(), {{-60, 0}, {0, -60}, {60, 0}, {0, 60}}, "after 1 s");
  EXPECT_TRUE(LuaErrors().empty());
}

TEST_F(HintTest, TheCirclingStopsOnceInTheFrameThatRunsOutTheTime) {
  // Updates of any length, as the entity manager would pass them.
  hint_->Show(target_);
  // 3.875 s of the 4 s leaves 0.125 s. The next update of 0.5 s overruns the time, and the burst
  // must come in that update.
  hint_->Update(3.875f);  // 0.125 s left
  EXPECT_EQ(Bursts(), std::vector<bool>(4, false));
  hint_->Update(0.5f);
  EXPECT_EQ(Bursts(), std::vector<bool>(4, true));
  const kiteParticleSystemInfo& info = hint_->GetEmitters()[0]->GetParticleSystem()->info;
  EXPECT_EQ(info.lifetime, 0.8f);
  // The spread is two pi in single precision.
  EXPECT_EQ(info.spread, 6.2831855f);
  EXPECT_EQ(info.speedMin, 20);
  EXPECT_EQ(info.speedMax, 30);
  EXPECT_EQ(info.particleLifeMin, 1);
  EXPECT_EQ(info.particleLifeMax, 2);
  ForgetBursts();
  const float before = Offsets()[0].first;
  // Eight more updates of 1/8 s: the emitters keep turning, but the burst does not come again.
  for (int update = 0; update < 8; ++update) hint_->Update(0.125f);
  EXPECT_EQ(Bursts(), std::vector<bool>(4, false));  // no second stop
  EXPECT_NE(Offsets()[0].first, before);             // still turning
}

TEST_F(HintTest, AnEarlyStopBurstsAtOnceAndNotAgainWhenTheTimeRunsOut) {
  hint_->Show(target_);
  Step();
  // Twelve steps of 1/8 s are 1.5 s, well before the 4 s end.
  Step(12);  // 1.5 s
  hint_->StopCircling();
  EXPECT_EQ(hint_->GetTimeLeft(), 0);
  EXPECT_EQ(Bursts(), std::vector<bool>(4, true));
  EXPECT_EQ(hint_->GetEmitters()[0]->GetParticleSystem()->GetAge(), 0);  // fired now

  ForgetBursts();
  // Twenty-four further steps pass the original 4 s mark, yet no second burst comes.
  Step(24);  // past 4 s
  EXPECT_EQ(Bursts(), std::vector<bool>(4, false));
}

TEST_F(HintTest, AnEmitterWhoseOwnEmissionIs400NeverGetsTheBurst) {
  // A 128 byte record with an int32 emission of 400 at byte 4 and a float lifetime of 3 at byte 8.
  // Its emission already equals the burst mark, so the burst's lifetime of 0.8 must not be applied
  // and 3 remains.
  std::string record(128, '\0');
  const std::int32_t emission = 400;
  const float lifetime = 3;
  std::memcpy(&record[4], &emission, 4);
  std::memcpy(&record[8], &lifetime, 4);
  WriteFile("data/ParticleSystem/HintNew.psi", record);
  hint_->Show(target_);
  Step();
  hint_->StopCircling();
  for (CParticleSystemEntity* emitter : hint_->GetEmitters()) EXPECT_EQ(emitter->GetParticleSystem()->info.lifetime, 3);
}

TEST_F(HintTest, ANewShowingReplacesTheEmitters) {
  hint_->Show(target_);
  Step(5);
  const std::vector<CParticleSystemEntity*> old = hint_->GetEmitters();
  CGameObject* other = Object("other", Frame("white.png", 0, 0, 8, 8), 100, 50, 2);
  // The old emitters are marked destroyed at once. Time, place and depth are taken from the new
  // target: depth 2 plus 1 gives 3.
  hint_->Show(other);
  for (CParticleSystemEntity* emitter : old) EXPECT_TRUE(emitter->IsDestroyed());
  EXPECT_EQ(hint_->GetTimeLeft(), 4);
  EXPECT_EQ(hint_->GetScrX(), 100);
  EXPECT_EQ(hint_->GetZ(), 3);
  ExpectOffsets(Offsets(), {{60, 0}, {0, 60}, {-60, 0}, {0, -60}}, "shown again");
  Step(2);
  for (CParticleSystemEntity* emitter : old) EXPECT_FALSE(Manager().Holds(emitter));
  EXPECT_EQ(hint_->GetEmitters().size(), 4u);
}

TEST_F(HintTest, AFailingDepthFunctionGivesDepthZeroAndOneReportPerShowing) {
  struct Case {
    const char* script;
    const char* error;
  };
  // The three cases are: no function, a function that raises an error, and a result that is not a
  // number.
  for (const Case& c : {Case{"GetHintZ = nil", "attempt to call a nil value"},
                        Case{"function GetHintZ() error('no depth') end", "no depth"},
                        Case{"function GetHintZ() return 'deep' end", "GetHintZ: the result is not a number"}}) {
    ASSERT_TRUE(Run(c.script));
    const std::size_t before = LuaErrors().size();
    // Setting a depth of 5 first shows that the failure sets the depth to 0 rather than leaving
    // the old value.
    hint_->SetZ(5);
    hint_->Show(target_);
    EXPECT_EQ(hint_->GetZ(), 0) << c.script;
    // Showing twice must add exactly two errors, one for each showing.
    hint_->Show(target_);
    const std::vector<std::string> errors = LuaErrors();
    ASSERT_EQ(errors.size(), before + 2) << c.script;
    EXPECT_NE(errors.back().find(c.error), std::string::npos) << errors.back();
    EXPECT_EQ(hint_->GetEmitters().size(), 4u);  // the showing goes on
  }
}

TEST_F(HintTest, WithoutTheSpriteTheEmittersRunAndDrawNothing) {
  hint_->Show(target_);
  Step(9);
  for (CParticleSystemEntity* emitter : hint_->GetEmitters()) {
    EXPECT_EQ(emitter->GetParticleSystem()->info.sprite, nullptr);
    EXPECT_FALSE(emitter->IsDestroyed());
  }
  // 60 pixels right of the target, where the first emitter starts, stays black: no sprite is
  // drawn.
  EXPECT_EQ(Pixel(360, 200), 0xFF000000u);
}

}  // namespace
}  // namespace leveltest
