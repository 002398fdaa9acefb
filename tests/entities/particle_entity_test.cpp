// The particle-system entity: fired by its first update, emitting at its
// screen position times its screen scale, frozen while it is not visible.
#include <cmath>
#include <string>
#include <vector>

#include "Entities/auto_register_entity.h"
#include "Entities/entity_ownership.h"
#include "Entities/particle_system_entity.h"
#include "engine/kite_particle.h"
#include "engine/kite_sprite.h"
#include "lua_fixture.h"

namespace entitytest {
namespace {

class ParticleEntityTest : public LuaTest {
 protected:
  void SetUp() override {
    LuaTest::SetUp();
    // 10 particles a second for 2 s, each living 1 s at 10 pixels a second.
    WriteFile("trickle.psi", frameworktest::ReadFile(QB_ENGINE_TEST_DATA "/particles/trickle.psi"));
    parent_ = new CAutoRegisterEntity;
    parent_->SetScale(2);
    entity_ = new CParticleSystemEntity;
    entity_->AttachTo(parent_);
    entity_->SetXY(50, 30);
    GiveToEntityManager(entity_);
  }
  void TearDown() override {
    // The system draws with the sprite until the entity goes.
    ShutDown();
    LuaTest::TearDown();
  }

  std::vector<kiteVector> Particles() const {
    const kiteParticleSystem* system = entity_->GetParticleSystem();
    std::vector<kiteVector> where;
    for (int i = 0; i < system->GetParticlesAlive(); ++i) where.push_back(system->GetParticles()[i].location);
    return where;
  }

  kiteSprite sprite_{0, 0, 0, 2, 2};
  CAutoRegisterEntity* parent_ = nullptr;
  CParticleSystemEntity* entity_ = nullptr;
};

TEST_F(ParticleEntityTest, WithoutASystemNothingHappens) {
  Step(3);
  EXPECT_EQ(entity_->GetParticleSystem(), nullptr);
}

TEST_F(ParticleEntityTest, FirstUpdateFiresAndTheEmitterSitsAtTwiceTheScreenPositionUnderAParentScaledByTwo) {
  entity_->LoadSystem("trickle.psi", &sprite_);
  ASSERT_NE(entity_->GetParticleSystem(), nullptr);
  EXPECT_LT(entity_->GetParticleSystem()->GetAge(), 0);  // a new system is stopped
  // Admitted by the first update, fired by its own first one.
  Step(1);
  EXPECT_LT(entity_->GetParticleSystem()->GetAge(), 0);
  Step(1);
  EXPECT_GE(entity_->GetParticleSystem()->GetAge(), 0);
  // Once the particles made on the way from the origin have died, every
  // live one was born at (100, 60) x 2 and has moved at most 10 pixels.
  Step(12);
  const std::vector<kiteVector> particles = Particles();
  ASSERT_FALSE(particles.empty());
  for (const kiteVector& p : particles) {
    EXPECT_LE(std::hypot(p.x - 200, p.y - 120), 11) << p.x << ", " << p.y;
  }
}

TEST_F(ParticleEntityTest, HiddenItsParticlesFreezeAndShownTheyMoveOn) {
  entity_->LoadSystem("trickle.psi", &sprite_);
  Step(6);
  ASSERT_FALSE(Particles().empty());
  parent_->Hide();
  const std::vector<kiteVector> frozen = Particles();
  Step(3);
  const std::vector<kiteVector> later = Particles();
  ASSERT_EQ(later.size(), frozen.size());
  for (std::size_t i = 0; i < frozen.size(); ++i) {
    EXPECT_EQ(later[i].x, frozen[i].x);
    EXPECT_EQ(later[i].y, frozen[i].y);
  }
  parent_->Show();
  Step(1);
  const std::vector<kiteVector> moved = Particles();
  ASSERT_FALSE(moved.empty());
  EXPECT_TRUE(moved.size() != frozen.size() || moved[0].x != frozen[0].x || moved[0].y != frozen[0].y);
}

TEST_F(ParticleEntityTest, ASystemLoadedAfterTheFirstUpdateStaysStopped) {
  entity_->LoadSystem("trickle.psi", &sprite_);
  Step(2);
  entity_->LoadSystem("trickle.psi", &sprite_);
  Step(4);
  EXPECT_LT(entity_->GetParticleSystem()->GetAge(), 0);
  EXPECT_EQ(entity_->GetParticleSystem()->GetParticlesAlive(), 0);
}

}  // namespace
}  // namespace entitytest
