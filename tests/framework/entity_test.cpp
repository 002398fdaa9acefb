/*
 * Checks how entities behave in a hierarchy. It covers how screen position, angle, scale, depth,
 * layer and opacity combine from parent to child, and how SetScrXY inverts that. It also covers
 * what attaching, hiding, pausing, destroying and deleting do to a subtree and to the manager's
 * render list, and how ids and live counts follow lifetimes. Sprite and animation entities are
 * checked to draw with the chain's transform and opacity. Each test builds its own small tree
 * while the EntityTest fixture's manager exists, and ProbeEntity journals show which notifications
 * fire and in what order.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <new>

#include "engine/kite_animation.h"
#include "engine/kite_sprite.h"
#include "entity_probe.h"
#include "framework/anim_entity.h"
#include "framework/sprite_entity.h"
#include "tests/case_name.h"

using ROZOFramework::CAnimEntity;
using ROZOFramework::CCountBase;
using ROZOFramework::CEntity;
using ROZOFramework::CSpriteEntity;

namespace entitytest {
namespace {

constexpr float kHalfPi = 1.5707963f;
constexpr float kPi = 3.1415927f;
// The tolerance absorbs float error from sine and cosine of the truncated pi constants; for
// example, cos(kHalfPi) is near zero but not exactly zero.
constexpr float kTolerance = 1e-4f;

// One parent-child setup: the parent's position, angle and per-axis scale, the child's local
// position, and the screen position expected for the child.
struct ScreenCase {
  const char* what;
  float parentX, parentY, parentAngle, parentScaleX, parentScaleY;
  float childX, childY;
  float screenX, screenY;
};

// Worked rows: in the first, local (10, 0) is scaled by 2 to (20, 0), turned a quarter to (0, 20)
// and added to (100, 50), giving (100, 70). In the fourth, (2, 1) scaled by (1, 3) is (2, 3), a
// half turn makes it (-2, -3), and adding (5, 5) gives (3, 2), which shows scale is applied before
// rotation.
const ScreenCase kScreenCases[] = {
    {"rotated a quarter turn and doubled", 100, 50, kHalfPi, 2, 2, 10, 0, 100, 70},
    {"neither rotated nor scaled", 100, 50, 0, 1, 1, 10, -5, 110, 45},
    {"scaled unevenly", 0, 0, 0, 2, 3, 10, 10, 20, 30},
    {"half turn with uneven scale", 5, 5, kPi, 1, 3, 2, 1, 3, 2},
    {"rotated and scaled unevenly", -20, 40, kHalfPi, 2, 0.5f, 4, 8, -24, 48},
};

class ScreenTransformTest : public EntityTest, public ::testing::WithParamInterface<ScreenCase> {};

// The child is reset to the origin before SetScrXY, so the second half passes only if SetScrXY
// itself recomputes the local values from the screen point.
TEST_P(ScreenTransformTest, ChildSitsAtItsScreenPositionAndSetScrXYGivesBackTheLocalOne) {
  const ScreenCase& c = GetParam();
  CEntity parent, child;
  parent.SetXY(c.parentX, c.parentY);
  parent.SetAngle(c.parentAngle);
  parent.SetScaleX(c.parentScaleX);
  parent.SetScaleY(c.parentScaleY);
  child.AttachTo(&parent);
  child.SetXY(c.childX, c.childY);

  EXPECT_NEAR(child.GetScrX(), c.screenX, kTolerance) << c.what;
  EXPECT_NEAR(child.GetScrY(), c.screenY, kTolerance) << c.what;

  child.SetXY(0, 0);
  child.SetScrXY(c.screenX, c.screenY);
  EXPECT_NEAR(child.GetX(), c.childX, kTolerance) << c.what;
  EXPECT_NEAR(child.GetY(), c.childY, kTolerance) << c.what;
}

INSTANTIATE_TEST_SUITE_P(Cases, ScreenTransformTest, ::testing::ValuesIn(kScreenCases),
                         testcases::ByWhat());

// With uneven scale and two rotations in the chain, SetScrXY must invert the whole composed
// transform. The check is looser (1e-3) because the rounding of three levels adds up.
TEST_F(EntityTest, SetScrXYLandsExactlyOnTheScreenPointThroughADeepChain) {
  CEntity root, middle, leaf;
  root.SetXY(300, 200);
  root.SetAngle(0.7f);
  root.SetScaleX(1.5f);
  middle.AttachTo(&root);
  middle.SetXY(-40, 25);
  middle.SetAngle(-2.1f);
  middle.SetScaleY(0.25f);
  leaf.AttachTo(&middle);

  leaf.SetScrXY(512, 384);

  EXPECT_NEAR(leaf.GetScrX(), 512, 1e-3);
  EXPECT_NEAR(leaf.GetScrY(), 384, 1e-3);
}

// Drawing takes all five screen values from one walk up the chain; each must
// be exactly what its own getter gives.
TEST_F(EntityTest, ScreenTransformEqualsTheSeparateGettersExactly) {
  CEntity root, middle, leaf;
  root.SetXY(300.3f, 200.7f);
  root.SetAngle(0.7f);
  root.SetScaleX(1.5f);
  root.SetScaleY(-0.3f);
  middle.AttachTo(&root);
  middle.SetXY(-40.1f, 25.9f);
  middle.SetAngle(-2.1f);
  middle.SetScaleY(0.25f);
  leaf.AttachTo(&middle);
  leaf.SetXY(13.3f, -7.7f);
  leaf.SetAngle(0.3f);
  leaf.SetScaleX(1.1f);

  // EXPECT_EQ rather than EXPECT_NEAR: the combined transform and the single getters must do the
  // same float operations in the same order, or the rounding would differ.
  for (const CEntity* entity : {&root, &middle, &leaf}) {
    const CEntity::ScreenTransform screen = entity->GetScrTransform();
    EXPECT_EQ(screen.x, entity->GetScrX());
    EXPECT_EQ(screen.y, entity->GetScrY());
    EXPECT_EQ(screen.angle, entity->GetScrAngle());
    EXPECT_EQ(screen.scaleX, entity->GetScrScaleX());
    EXPECT_EQ(screen.scaleY, entity->GetScrScaleY());
    float x = 0, y = 0;
    entity->GetScrPosition(x, y);
    EXPECT_EQ(x, entity->GetScrX());
    EXPECT_EQ(y, entity->GetScrY());
  }
}

// Worked numbers: depths add (1 + 2 + 4 = 7), angles add (0.5 + 0.25), scales multiply per axis (2
// * 3 * 1 = 6 and 4 * 1 * 1 = 4), opacities multiply (0.5 * 0.5), and the layer is the nearest
// non-zero layer up the chain.
TEST_F(EntityTest, ScreenValuesCombineUpTheChain) {
  CEntity root, child, grandchild;
  root.SetZ(1);
  root.SetLayer(3);
  root.SetAngle(0.5f);
  root.SetScaleX(2);
  root.SetScaleY(4);
  root.SetOpacity(0.5f);
  root.SetXY(10, 20);
  child.AttachTo(&root);
  child.SetZ(2);
  child.SetAngle(0.25f);
  child.SetScaleX(3);
  child.SetOpacity(0.5f);
  child.SetXY(1, 1);
  grandchild.AttachTo(&child);
  grandchild.SetZ(4);
  grandchild.SetXY(1, 1);

  EXPECT_FLOAT_EQ(grandchild.GetScrZ(), 7);
  EXPECT_FLOAT_EQ(grandchild.GetLayer(), 3) << "a layer of 0 inherits, recursively";
  EXPECT_FLOAT_EQ(grandchild.GetScrAngle(), 0.75f);
  EXPECT_FLOAT_EQ(grandchild.GetScrScaleX(), 6);
  EXPECT_FLOAT_EQ(grandchild.GetScrScaleY(), 4);
  EXPECT_FLOAT_EQ(grandchild.GetScrScale(), 6);
  EXPECT_FLOAT_EQ(grandchild.GetScrOpacity(), 0.25f);
  // Rotation ignored: 10 + 1 * 2 + 1 * 6 and 20 + 1 * 4 + 1 * 4.
  EXPECT_FLOAT_EQ(grandchild.GetScrXNoRotation(), 18);
  EXPECT_FLOAT_EQ(grandchild.GetScrYNoRotation(), 28);

  // Once the child has a non-zero layer of its own it is nearer than the root's, so the grandchild
  // takes 5.
  child.SetLayer(5);
  EXPECT_FLOAT_EQ(grandchild.GetLayer(), 5);
  CEntity lone;
  EXPECT_FLOAT_EQ(lone.GetLayer(), 0) << "a root with layer 0 has layer 0";
}

// An entity's own angle and scale act only on its children and its drawing; its screen position
// uses just its parent's transform, so it stays at 50 + 5, 60 + 5.
TEST_F(EntityTest, OwnAngleAndScaleDoNotMoveTheEntityItself) {
  CEntity parent, child;
  parent.SetXY(50, 60);
  child.AttachTo(&parent);
  child.SetXY(5, 5);
  child.SetAngle(1.0f);
  child.SetScale(3);

  EXPECT_FLOAT_EQ(child.GetScrX(), 55);
  EXPECT_FLOAT_EQ(child.GetScrY(), 65);
  EXPECT_FLOAT_EQ(child.GetScale(), 3);
}

// Out-of-range values are clamped when set, so GetOpacity returns the clamped value, not the given
// one.
TEST_F(EntityTest, OpacityIsKeptWithinZeroAndOne) {
  const struct {
    float given, stored;
  } cases[] = {{1.5f, 1}, {-0.2f, 0}, {0.4f, 0.4f}, {1, 1}, {0, 0}};
  CEntity entity;
  for (const auto& c : cases) {
    entity.SetOpacity(c.given);
    EXPECT_FLOAT_EQ(entity.GetOpacity(), c.stored) << c.given;
  }
}

// Each position or scale change journals the parent and then its child. One SetXY gives a single
// pair rather than one pair per axis, and SetAngle and SetOpacity journal nothing.
TEST_F(EntityTest, PositionAndScaleSettersNotifyTheSubtreeButAngleAndOpacityDoNot) {
  ProbeEntity parent(&journal, "p"), child(&journal, "c");
  child.AttachTo(&parent);
  journal.clear();

  parent.SetX(1);
  parent.SetXY(1, 2);
  parent.SetScaleY(2);
  parent.SetAngle(1);
  parent.SetOpacity(0.5f);

  EXPECT_EQ(journal, (Journal{"position:p", "position:c", "position:p", "position:c", "scale:p", "scale:c"}));
}

// The child keeps local x 1, so its screen x becomes second's -100 plus 1. Reattaching journals
// only OnAttached, with no position notification.
TEST_F(EntityTest, AttachToMovesTheEntityToTheEndOfTheNewParentsChildren) {
  ProbeEntity first(&journal, "first"), second(&journal, "second"), other(&journal, "other"),
      child(&journal, "child");
  first.SetX(100);
  second.SetX(-100);
  other.AttachTo(&second);
  child.AttachTo(&first);
  child.SetX(1);
  journal.clear();

  child.AttachTo(&second);

  EXPECT_TRUE(first.GetChildren().empty());
  EXPECT_EQ(second.GetChildren(), (std::vector<CEntity*>{&other, &child}));
  EXPECT_EQ(child.GetParent(), &second);
  EXPECT_FLOAT_EQ(child.GetX(), 1) << "local values stay";
  EXPECT_FLOAT_EQ(child.GetScrX(), -99);
  EXPECT_EQ(journal, Journal{"attached:child"});
  EXPECT_EQ(child.GetFullName(), "second.child");
}

// A null parent is ignored rather than treated as a detach, and no OnAttached is journaled.
TEST_F(EntityTest, AttachingToNullLeavesTheEntityWhereItIs) {
  ProbeEntity parent(&journal, "p"), child(&journal, "c");
  child.AttachTo(&parent);
  journal.clear();

  child.AttachTo(nullptr);

  EXPECT_EQ(child.GetParent(), &parent);
  EXPECT_TRUE(journal.empty());
}

// Attaching top to itself or to either descendant, or middle to its own child, would form a cycle.
// Each of these calls is refused with nothing journaled, and the tree stays as built.
TEST_F(EntityTest, AttachToRefusesTheEntityItselfAndItsDescendants) {
  ProbeEntity top(&journal, "top"), middle(&journal, "middle"), bottom(&journal, "bottom");
  middle.AttachTo(&top);
  bottom.AttachTo(&middle);
  journal.clear();

  for (CEntity* parent : {static_cast<CEntity*>(&top), static_cast<CEntity*>(&middle),
                          static_cast<CEntity*>(&bottom)})
    top.AttachTo(parent);
  middle.AttachTo(&bottom);

  EXPECT_EQ(top.GetParent(), nullptr);
  EXPECT_EQ(middle.GetParent(), &top);
  EXPECT_EQ(top.GetChildren().size(), 1u);
  EXPECT_TRUE(journal.empty());
  EXPECT_EQ(bottom.GetFullName(), "top.middle.bottom");
}

// The three listed before hiding are parent, shown and grandchild, because hiddenItself was hidden
// and invisible was set invisible. Showing the parent again puts back those same three, while the
// other two keep their own state.
TEST_F(EntityTest, HidingAParentTakesItsSubtreeOutOfTheRenderListAndShowingPutsBackAllButTheHidden) {
  CEntity parent, shown, hiddenItself, invisible, grandchild;
  for (CEntity* child : {&shown, &hiddenItself, &invisible}) child->AttachTo(&parent);
  grandchild.AttachTo(&shown);
  invisible.SetVisible(false);
  hiddenItself.Hide();
  parent.Show();
  ASSERT_EQ(manager->GetRenderList().size(), 3u);

  parent.Hide();
  EXPECT_TRUE(manager->GetRenderList().empty());
  EXPECT_TRUE(grandchild.IsHiddenInChain());
  EXPECT_FALSE(grandchild.IsVisible());

  parent.Show();
  EXPECT_EQ(manager->GetRenderList().size(), 3u);
  EXPECT_TRUE(grandchild.IsInRenderList());
  EXPECT_FALSE(hiddenItself.IsInRenderList());
  EXPECT_FALSE(invisible.IsInRenderList());
}

// Pausing spreads downward only: stopping the child pauses the grandchild but leaves the parent
// running.
TEST_F(EntityTest, StoppingAParentPausesTheWholeSubtree) {
  CEntity parent, child, grandchild;
  child.AttachTo(&parent);
  grandchild.AttachTo(&child);

  parent.Stop();
  EXPECT_TRUE(child.IsPaused());
  EXPECT_TRUE(grandchild.IsPaused());

  parent.Go();
  EXPECT_FALSE(grandchild.IsPaused());
  child.Stop();
  EXPECT_FALSE(parent.IsPaused());
  EXPECT_TRUE(grandchild.IsPaused());
}

// Destroy only marks: the subtree stops being alive and visible, but it leaves the render list
// only when it is actually deleted.
TEST_F(EntityTest, DestroyMarksTheSubtreeButLeavesItInTheRenderListUntilDeleted) {
  CEntity parent, child;
  child.AttachTo(&parent);
  parent.Show();

  parent.Destroy();

  EXPECT_FALSE(parent.IsAlive());
  EXPECT_FALSE(child.IsAlive());
  EXPECT_FALSE(child.IsVisible());
  EXPECT_TRUE(child.IsInRenderList());
}

// With the parent at (100, 100) gone, the orphan's local (3, 4) becomes its screen position.
TEST_F(EntityTest, DeletingAParentLeavesItsChildrenAliveAsRoots) {
  auto* parent = new CEntity;
  CEntity child;
  parent->SetXY(100, 100);
  child.AttachTo(parent);
  child.SetXY(3, 4);

  delete parent;

  EXPECT_EQ(child.GetParent(), nullptr);
  EXPECT_TRUE(child.IsAlive());
  EXPECT_FLOAT_EQ(child.GetScrX(), 3);
  EXPECT_FLOAT_EQ(child.GetScrY(), 4);
}

TEST_F(EntityTest, DeletingAChildRemovesItFromItsParentAndFromTheRenderList) {
  CEntity parent;
  auto* child = new CEntity;
  child->AttachTo(&parent);
  ASSERT_TRUE(child->IsInRenderList());

  // The destructor has to unlink the child from both its parent and the render list; the Render
  // call below checks that no stale pointer remains.
  delete child;

  EXPECT_TRUE(parent.GetChildren().empty());
  EXPECT_TRUE(manager->GetRenderList().empty());
  manager->Render();  // would reach the freed child if it were still listed
}

// A sprite entity counts once, like a plain entity, so the two objects raise the count by exactly
// 2.
TEST_F(EntityTest, EveryEntityIsCountedWhileItLives) {
  const int before = CCountBase::GetLiveCount();
  {
    CEntity a;
    CSpriteEntity b;
    EXPECT_EQ(CCountBase::GetLiveCount(), before + 2);
  }
  EXPECT_EQ(CCountBase::GetLiveCount(), before);
}

// Placement new reuses one buffer, so both entities share an address. Their ids still differ,
// which shows ids do not come from the address.
TEST_F(EntityTest, AnIdIsLiveExactlyWhileItsEntityLivesAndIsNeverReused) {
  alignas(CEntity) unsigned char storage[sizeof(CEntity)];
  auto* first = new (storage) CEntity;
  const std::uint64_t firstId = first->GetId();
  EXPECT_TRUE(CEntity::IsLive(firstId));
  first->~CEntity();
  EXPECT_FALSE(CEntity::IsLive(firstId));

  // A new entity at the same address is another entity.
  auto* second = new (storage) CEntity;
  EXPECT_NE(second->GetId(), firstId);
  EXPECT_TRUE(CEntity::IsLive(second->GetId()));
  EXPECT_FALSE(CEntity::IsLive(firstId));
  second->~CEntity();
  EXPECT_FALSE(CEntity::IsLive(0));
}

class DrawingEntityTest : public EntityTest {
 protected:
  // A 10 x 20 untextured sprite with its hot spot at the top left.
  kiteSprite sprite{0, 0, 0, 10, 20};
};

// Same chain as the first screen case, so the sprite's corner lands at (100, 70). The 10 x 20
// extent scaled by 2 is 20 x 40, and a quarter turn takes (20, 40) to (-40, 20), giving the
// opposite corner at (60, 90).
TEST_F(DrawingEntityTest, SpriteIsDrawnAtTheScreenTransform) {
  CEntity parent;
  parent.SetXY(100, 50);
  parent.SetAngle(kHalfPi);
  parent.SetScale(2);
  CSpriteEntity entity;
  entity.AttachTo(&parent);
  entity.SetXY(10, 0);
  entity.SetSpriteShared(&sprite);

  entity.Render();

  // The top-left corner sits at the screen position; the opposite corner is
  // the 20 x 40 extent turned a quarter.
  const kiteQuad& quad = sprite.GetQuad();
  EXPECT_NEAR(quad.v[0].x, 100, kTolerance);
  EXPECT_NEAR(quad.v[0].y, 70, kTolerance);
  EXPECT_NEAR(quad.v[2].x, 100 - 40, kTolerance);
  EXPECT_NEAR(quad.v[2].y, 70 + 20, kTolerance);
}

// The shared sprite belongs to the test, so after a half-opacity draw its corner colours are back
// to opaque white. IsUpdatable being false shows that a sprite entity asks for no updates.
TEST_F(DrawingEntityTest, SharedSpriteIsOpaqueWhiteAgainAfterAFadedDraw) {
  CSpriteEntity faded;
  faded.SetOpacity(0.5f);
  faded.SetSpriteShared(&sprite);

  faded.Render();

  EXPECT_EQ(sprite.GetColor(0), 0xFFFFFFFFu);
  EXPECT_EQ(sprite.GetColor(3), 0xFFFFFFFFu);
  EXPECT_FALSE(faded.IsUpdatable());
}

// The copy keeps the source colour. Drawing scales its alpha by the chain opacity, 0xC0 (192) *
// 0.5 = 96 = 0x60, and leaves the colour bits as they are.
TEST_F(DrawingEntityTest, OwnedCopyKeepsTheFadedColourOfItsColourAndChain) {
  sprite.SetColor(0xC0123456);
  CEntity parent;
  parent.SetOpacity(0.5f);
  CSpriteEntity entity;
  entity.AttachTo(&parent);
  entity.SetSpriteCopy(&sprite);
  ASSERT_NE(entity.GetSprite(), &sprite);
  EXPECT_EQ(entity.GetColor(), 0xC0123456u);

  entity.Render();

  EXPECT_EQ(entity.GetSprite()->GetColor(1), 0x60123456u) << "alpha 0xC0 times 0.5";
  EXPECT_EQ(sprite.GetColor(1), 0xC0123456u) << "the original is untouched";
}

// The entity's own sprite is passed as the source, so the copy has to be taken before the old
// sprite is released.
TEST_F(DrawingEntityTest, SpriteEntityMayBeHandedACopyOfItsOwnSprite) {
  CSpriteEntity entity;
  entity.SetSpriteCopy(&sprite);

  entity.SetSpriteCopy(entity.GetSprite());
  entity.Render();

  EXPECT_NE(entity.GetSprite(), nullptr);
}

// With a null sprite or animation, Render and Update do nothing.
TEST_F(DrawingEntityTest, EntitiesWithoutADrawableDrawAndUpdateNothing) {
  CSpriteEntity spriteEntity;
  CAnimEntity animEntity;
  spriteEntity.SetSpriteShared(nullptr);
  spriteEntity.Render();
  animEntity.Update(1);
  animEntity.Render();
  EXPECT_EQ(spriteEntity.GetSprite(), nullptr);
  EXPECT_EQ(animEntity.GetAnimation(), nullptr);
}

// Three updates of 0.1 after the starting one reach frame 2. Unlike a shared sprite, the shared
// animation keeps its faded colour: 255 * 0.5 = 127.5, which is stored as alpha 0x7F.
TEST_F(DrawingEntityTest, AnimEntityAdvancesItsAnimationAndLeavesTheFadedColourOnIt) {
  kiteAnimation animation(0, 4, 10, 0, 0, 16, 16);
  animation.Play();
  auto* entity = new CAnimEntity;
  entity->SetAnimation(&animation);
  entity->SetOpacity(0.5f);
  manager->AddEntity(entity);
  manager->Update(0);  // admitted

  for (int i = 0; i < 3; ++i) manager->Update(0.1f);
  manager->Render();

  EXPECT_EQ(animation.GetFrame(), 2) << "the first update only starts the animation's clock";
  EXPECT_EQ(animation.GetColor(0), 0x7FFFFFFFu);
  // Destroy followed by an update lets the manager delete the entity while the stack animation
  // stays valid.
  entity->Destroy();
  manager->Update(0);  // the shared animation outlives the entity
}

// As with sprites, handing back its own copy must still leave a copy that is distinct from the
// source and has the same frame count.
TEST_F(DrawingEntityTest, AnimEntityOwnsACopyItIsHanded) {
  kiteAnimation animation(0, 4, 10, 0, 0, 16, 16);
  CAnimEntity entity;

  entity.SetAnimationCopy(&animation);
  entity.SetAnimationCopy(entity.GetAnimation());

  ASSERT_NE(entity.GetAnimation(), nullptr);
  EXPECT_NE(entity.GetAnimation(), &animation);
  EXPECT_EQ(entity.GetAnimation()->GetFrames(), 4);
}

}  // namespace
}  // namespace entitytest
