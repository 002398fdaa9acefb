// Scene objects natively: construction, drawing with the world opacity and a
// clip rectangle, the particle effect, children and the script-kept opacity.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "Entities/particle_system_entity.h"
#include "engine/kite_particle.h"
#include "level_fixture.h"

namespace leveltest {
namespace {

using ROZOFramework::CEntity;

// Each test gets the white 8 by 8 texture; objects are built from frames of it.
class GameObjectTest : public LevelTest {
 protected:
  void SetUp() override {
    LevelTest::SetUp();
    WritePng("white.png", 8, 8, 0xFFFFFFFF);
  }

  CAnimation* White(std::uint32_t color = 0xFFFFFFFF, float fps = 0) {
    CAnimation* animation = Frame("white.png", 0, 0, 8, 8, fps);
    animation->SetColor(color);
    return animation;
  }

  // Counts log rows equal to the whole text, not rows that merely contain it.
  int Count(const std::string& row) const {
    const std::vector<std::string> rows = LogRows();
    return static_cast<int>(std::count(rows.begin(), rows.end(), row));
  }
};

// Compares floats bit for bit, so results must be the exact single-precision values.
std::uint32_t Bits(float value) {
  std::uint32_t bits = 0;
  std::memcpy(&bits, &value, sizeof bits);
  return bits;
}

TEST_F(GameObjectTest, ConstructionTakesOpacityFromTheAlphaByteWithoutScalingIt) {
  struct Case {
    std::uint32_t color;
    float opacity;
  };
  // Alpha 0 gives opacity 0, and any non-zero alpha (1, 0x80, 0xFF) gives 1, not alpha/255. The
  // color itself stays as it was given.
  for (const Case& c : {Case{0x00FFFFFF, 0}, Case{0x01FFFFFF, 1}, Case{0x80FFFFFF, 1}, Case{0xFFFFFFFF, 1}}) {
    CGameObject* object = new CGameObject("o", White(c.color), 10, 20, 3, 0.5f, 2, 3);
    EXPECT_EQ(object->GetOpacity(), c.opacity) << std::hex << c.color;
    EXPECT_EQ(object->GetAnimation()->GetColor(0), c.color);
  }
  CGameObject* object = new CGameObject("name", White(0xFFFFFFFF, 4), 10, 20, 3, 0.5f, 2, 3);
  EXPECT_TRUE(Manager().Holds(object));  // the manager's from the start
  EXPECT_EQ(object->GetName(), "name");
  EXPECT_EQ(object->GetX(), 10);
  EXPECT_EQ(object->GetY(), 20);
  EXPECT_EQ(object->GetZ(), 3);
  EXPECT_EQ(object->GetAngle(), 0.5f);
  EXPECT_EQ(object->GetScaleX(), 2);
  EXPECT_EQ(object->GetScaleY(), 3);
  EXPECT_EQ(object->GetLayer(), 0);
  EXPECT_TRUE(object->GetAnimation()->IsPlaying());
  EXPECT_FALSE(Object("still", White(), 0, 0)->GetAnimation()->IsPlaying());
}

TEST_F(GameObjectTest, DegreesBecomeRadiansThroughSinglePrecisionPi) {
  // 180 degrees gives 3.14159274f, the float nearest pi, and 90 degrees gives 1.5707964f.
  EXPECT_EQ(Bits(DegreesToRadians(180)), Bits(3.14159274f));
  EXPECT_EQ(Bits(DegreesToRadians(90)), Bits(1.5707964f));
  EXPECT_EQ(DegreesToRadians(0), 0);
  // CreateGameObject takes its angle in degrees and stores radians.
  CGameObject* object = CreateGameObject("turned", White(), 0, 0, 0, 180, 1, 1);
  ASSERT_NE(object, nullptr);
  EXPECT_EQ(Bits(object->GetAngle()), Bits(3.14159274f));
}

TEST_F(GameObjectTest, AnObjectWithoutAnAnimationIsRefusedWithAWarning) {
  const int before = LiveEntities();
  // A null animation returns nullptr, creates no entity and logs exactly one warning row.
  EXPECT_EQ(CreateGameObject("nothing", nullptr, 0, 0, 0, 0, 1, 1), nullptr);
  EXPECT_EQ(LiveEntities(), before);
  EXPECT_EQ(Count("Warning: CreateObject: no animation for the object \"nothing\"; nothing was created."), 1);
}

TEST_F(GameObjectTest, DrawingAppliesTheWorldOpacityForThatDrawOnly) {
  // Alpha 128 of white over black: 128 at full opacity, 64 at half, be it
  // the object's own opacity or its parent's.
  struct Case {
    float own, parent;
    std::uint32_t grey;
  };
  // The expected grey is 128 times the product of the two opacities. For example, 0.5 times 1
  // gives 64, and 64 * 0x010101 gives the pixel 0xFF404040.
  for (const Case& c : {Case{1, 1, 128}, Case{0.5f, 1, 64}, Case{1, 0.5f, 64}}) {
    auto* parent = new CAutoRegisterEntity;
    parent->SetOpacity(c.parent);
    CAnimation* shared = White(0x80FFFFFF);
    CGameObject* object = Object("o", shared, 100, 100);
    object->AttachTo(parent);
    object->SetOpacity(c.own);
    Step(2);
    EXPECT_EQ(Pixel(103, 103), 0xFF000000 | c.grey * 0x010101) << c.own << " " << c.parent;
    EXPECT_EQ(shared->GetColor(0), 0x80FFFFFFu);  // put back after the draw
    // Destroying the parent takes the object with it; the two steps clear both before the next
    // case.
    parent->Destroy();
    Step(2);
  }
}

TEST_F(GameObjectTest, AClipRectangleLimitsTheObjectAndIsLiftedAfterIt) {
  CGameObject* clipped = Object("clipped", White(), 100, 100, 1);
  // Pixels 102 to 104 are lit and 101 and 105 are not: three pixels from 102, on both axes.
  clipped->SetClippingRect(102, 102, 3, 3);
  Object("after", White(), 200, 100, 2);  // drawn later, in the whole screen
  Step(2);
  EXPECT_EQ(Pixel(101, 101), 0xFF000000u);
  EXPECT_EQ(Pixel(102, 102), 0xFFFFFFFFu);
  EXPECT_EQ(Pixel(104, 104), 0xFFFFFFFFu);
  EXPECT_EQ(Pixel(105, 105), 0xFF000000u);
  // (207, 107) is the far corner of "after". It is lit, so the clip no longer applies once the
  // clipped object is drawn.
  EXPECT_EQ(Pixel(207, 107), 0xFFFFFFFFu);
}

TEST_F(GameObjectTest, AFollowingEffectStaysOnTheFrame) {
  // A fixed seed keeps the particle run the same from one test run to the next.
  Engine()->Random_Seed(7);
  auto* parent = new CAutoRegisterEntity;
  parent->SetZ(2);
  CAnimation* animation = White();
  animation->SetHotSpot(4, 4);
  CGameObject* object = Object("o", animation, 300, 200, 1);
  object->AttachTo(parent);
  object->SetScale(1.5f);
  object->AddParticleSystem("no-such.psi", "no-such-sprite", true);
  CParticleSystemEntity* effect = object->GetParticleSystemEntity();
  ASSERT_NE(effect, nullptr);
  EXPECT_EQ(effect->GetParent(), parent);  // beside the object, not under it
  // Until the first update, the effect sits at depth 0.001 and is not yet placed.
  EXPECT_EQ(effect->GetZ(), 0.001f);
  Step();  // admitted
  float minX = 1e9f, maxX = -1e9f, minY = 1e9f, maxY = -1e9f;
  for (int update = 0; update < 200; ++update) {
    Step();
    // Whole steps of the screen scale from the object's screen position,
    // the frame's bounds included.
    const float x = effect->GetX(), y = effect->GetY();
    ASSERT_TRUE(x >= 300 - 6 && x <= 300 + 6 && y >= 200 - 6 && y <= 200 + 6) << x << ", " << y;
    minX = std::min(minX, x), maxX = std::max(maxX, x), minY = std::min(minY, y), maxY = std::max(maxY, y);
  }
  EXPECT_EQ(minX, 294);
  EXPECT_EQ(maxX, 306);
  EXPECT_EQ(minY, 194);
  EXPECT_EQ(maxY, 206);
  // The parent's depth 2 plus the object's depth 1 gives 3, plus 0.1, so 3.1.
  EXPECT_EQ(effect->GetZ(), 3.1f);  // the object's screen depth + 0.1

  // Without follow the effect stays where it was put.
  CGameObject* still = Object("still", White(), 50, 50);
  still->AddParticleSystem("no-such.psi", "", false);
  Step(3);
  EXPECT_EQ(still->GetParticleSystemEntity()->GetX(), 0);
  EXPECT_EQ(still->GetParticleSystemEntity()->GetZ(), 0.001f);
}

TEST_F(GameObjectTest, ResetEndsTheEffectAndASecondEffectLeavesTheFirstAlone) {
  CGameObject* object = Object("o", White(), 100, 100);
  EXPECT_FALSE(object->HasParticleSystem());
  // Reset with no effect does nothing.
  object->ResetParticleSystem();  // nothing to reset
  object->AddParticleSystem("first.psi", "", false);
  CParticleSystemEntity* first = object->GetParticleSystemEntity();
  // A second AddParticleSystem replaces only the handle; the first effect stays alive and in the
  // manager.
  object->AddParticleSystem("second.psi", "", true);
  CParticleSystemEntity* second = object->GetParticleSystemEntity();
  ASSERT_NE(first, second);
  Step(2);
  EXPECT_TRUE(Manager().Holds(first));
  EXPECT_FALSE(first->IsDestroyed());

  EXPECT_GE(second->GetParticleSystem()->GetAge(), 0);  // fired
  object->ResetParticleSystem();
  EXPECT_FALSE(object->HasParticleSystem());
  // An age of -2 together with zero live particles marks the system as stopped.
  EXPECT_EQ(second->GetParticleSystem()->GetAge(), -2.0f);  // stopped, particles gone
  EXPECT_EQ(second->GetParticleSystem()->GetParticlesAlive(), 0);
  EXPECT_FALSE(second->IsVisible());
  EXPECT_TRUE(second->IsPaused());
  EXPECT_TRUE(second->IsDestroyed());
  Step(2);
  EXPECT_FALSE(Manager().Holds(second));
  EXPECT_TRUE(Manager().Holds(first));
}

TEST_F(GameObjectTest, AnEffectThatWentWithItsParentIsForgotten) {
  // A tool moved away from the parent its effect hangs under.
  auto* room = new CAutoRegisterEntity;
  auto* inventory = new CAutoRegisterEntity;
  CGameObject* tool = Object("tool", White(), 100, 100);
  tool->AttachTo(room);
  tool->AddParticleSystem("sparkle.psi", "", true);
  Step();
  // The effect remains under the room, so destroying the room deletes it while the tool lives on
  // under inventory.
  tool->AttachTo(inventory);
  room->Destroy();
  Step(3);  // the effect is deleted with the room; the tool follows on
  EXPECT_FALSE(tool->HasParticleSystem());
  EXPECT_EQ(tool->GetParticleSystemEntity(), nullptr);
  // After the effect is gone, Reset must not touch it; the tool is still held two steps later.
  tool->ResetParticleSystem();
  Step(2);
  EXPECT_TRUE(Manager().Holds(tool));
}

TEST_F(GameObjectTest, DestroyChildrenDestroysAndDetachesEveryChild) {
  CGameObject* object = Object("o", White(), 0, 0);
  std::vector<CEntity*> children;
  for (int i = 0; i < 3; ++i) {
    children.push_back(new CAutoRegisterEntity);
    children.back()->AttachTo(object);
  }
  // Each child is destroyed and detached at once, and the object itself stays alive.
  object->DestroyChildren();
  EXPECT_TRUE(object->GetChildren().empty());
  for (CEntity* child : children) {
    EXPECT_TRUE(child->IsDestroyed());
    EXPECT_EQ(child->GetParent(), nullptr);
  }
  EXPECT_FALSE(object->IsDestroyed());
}

TEST_F(GameObjectTest, MaxOpacityIsKeptWithinZeroAndOne) {
  CGameObject* object = Object("o", White(), 0, 0);
  EXPECT_EQ(object->GetMaxOpacity(), 1);
  for (auto [value, kept] : {std::pair{0.25f, 0.25f}, std::pair{1.5f, 1.0f}, std::pair{-0.2f, 0.0f}}) {
    object->SetMaxOpacity(value);
    EXPECT_EQ(object->GetMaxOpacity(), kept) << value;
  }
  // Max opacity is kept apart from the drawing opacity, which stays 1.
  EXPECT_EQ(object->GetOpacity(), 1);  // the drawing's opacity is another
}

}  // namespace
}  // namespace leveltest
