// What scripts see of entities: the "CEntity" methods, auto-registered
// entities, and values that outlive their entity.
#include <string>
#include <vector>

#include "lua_fixture.h"

namespace entitytest {
namespace {

using EntityScriptTest = LuaTest;

TEST_F(EntityScriptTest, AutoRegisteredEntityKeepsLocalValuesAndFollowsItsParent) {
  ASSERT_TRUE(Run("p = CreateAutoRegisterEntity()\n"
                  "p:SetXY(100, 50) p:SetScale(2) p:SetAngle(0) p:SetOpacity(0.5) p:SetZ(3) p:SetLayer(4)\n"
                  "c = CreateAutoRegisterEntity()\n"
                  "c:SetX(10) c:SetY(20) c:SetOpacity(0.5) c:SetZ(1) c:AttachTo(p)"));
  EXPECT_EQ(Number("c:GetX()"), 10);
  EXPECT_EQ(Number("c:GetY()"), 20);
  EXPECT_EQ(Number("c:GetScrX()"), 120);
  EXPECT_EQ(Number("c:GetScrY()"), 90);
  EXPECT_EQ(Number("c:GetScrZ()"), 4);
  EXPECT_EQ(Number("c:GetLayer()"), 4);
  EXPECT_EQ(Number("p:GetScale()"), 2);
  EXPECT_EQ(Number("p:GetOpacity()"), 0.5);
  EXPECT_EQ(Number("c:GetPos().x"), 10);
  EXPECT_EQ(Number("c:GetPosition().y"), 20);
  ASSERT_TRUE(Run("c:SetScrXY(200, 150)"));
  EXPECT_EQ(Number("c:GetX()"), 50);
  EXPECT_EQ(Number("c:GetY()"), 50);
  ASSERT_TRUE(Run("c:SetScaleX(3) c:SetScaleY(0.5)"));
  EXPECT_EQ(Number("c:GetScale()"), 3);
  EXPECT_TRUE(LuaErrors().empty());
}

TEST_F(EntityScriptTest, VisibilityPauseAndNameFollowTheEntity) {
  ASSERT_TRUE(Run("p = CreateAutoRegisterEntity() c = CreateAutoRegisterEntity() c:AttachTo(p)"));
  EXPECT_TRUE(Bool("c:IsVisible()"));
  ASSERT_TRUE(Run("p:Hide()"));
  EXPECT_FALSE(Bool("c:IsVisible()"));
  ASSERT_TRUE(Run("p:Show() c:SetVisible(false)"));
  EXPECT_FALSE(Bool("c:IsVisible()"));
  ASSERT_TRUE(Run("c:SetVisible(true) p:Stop()"));
  EXPECT_TRUE(Bool("c:IsVisible()"));
  EXPECT_TRUE(Bool("c:IsPaused()"));
  ASSERT_TRUE(Run("p:Go()"));
  EXPECT_FALSE(Bool("c:IsPaused()"));
  EXPECT_TRUE(Run("c:SetName('child')"));
}

TEST_F(EntityScriptTest, AttachToRefusesItselfAndItsDescendants) {
  ASSERT_TRUE(Run("a = CreateAutoRegisterEntity() b = CreateAutoRegisterEntity() c = CreateAutoRegisterEntity()\n"
                  "a:SetXY(1, 1) b:SetXY(10, 10) c:SetXY(100, 100)\n"
                  "b:AttachTo(a) c:AttachTo(b)\n"
                  "a:AttachTo(a) a:AttachTo(c) a:AttachTo(b) b:AttachTo(b) a:AttachTo(nil)"));
  // Had any of them been taken, the walks below would never end.
  EXPECT_EQ(Number("a:GetScrX()"), 1);
  EXPECT_EQ(Number("c:GetScrX()"), 111);
  EXPECT_TRUE(LuaErrors().empty());
}

TEST_F(EntityScriptTest, CallsThroughAValueWhoseEntityWasDeletedAreScriptErrors) {
  const int before = LiveEntities();
  ASSERT_TRUE(Run("e = CreateAutoRegisterEntity() e:Destroy()"));
  // Destroyed but not yet deleted: the entity still answers.
  EXPECT_EQ(Number("e:GetX()"), 0);
  // Admitted by the first update, deleted by the second.
  Step(2);
  EXPECT_EQ(LiveEntities(), before);
  EXPECT_FALSE(Run("e:SetXY(1, 1)"));
  EXPECT_FALSE(Run("v = e:GetPos()"));
  EXPECT_FALSE(Run("e:Destroy()"));
  const std::vector<std::string> errors = LuaErrors();
  ASSERT_EQ(errors.size(), 3u);
  for (const std::string& error : errors)
    EXPECT_NE(error.find("CAutoRegisterEntity: the entity no longer exists"), std::string::npos) << error;
  // A value of a deleted entity is still a value: it can be passed around
  // and compared with nil without touching the entity.
  EXPECT_TRUE(Run("assert(e ~= nil) local t = { e }"));
}

TEST_F(EntityScriptTest, ADeletedParentCannotBeAttachedTo) {
  ASSERT_TRUE(Run("p = CreateAutoRegisterEntity() c = CreateAutoRegisterEntity() p:Destroy()"));
  Step(2);
  EXPECT_FALSE(Run("c:AttachTo(p)"));
  EXPECT_EQ(LuaErrors().size(), 1u);
  EXPECT_EQ(Number("c:GetScrX()"), 0);
}

}  // namespace
}  // namespace entitytest
