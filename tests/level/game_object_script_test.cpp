// Scene objects as the scripts see them: every "CGameObject" method, the
// inherited entity and clip-rectangle methods, and the effector's "AttachTo"
// overloads chosen by the argument's class.
#include <lua.hpp>

#include <string>

#include "App/script_manager.h"
#include "level_fixture.h"

namespace leveltest {
namespace {

// Each test starts with "cup": an 8 by 4 frame of the white 8 by 8 texture, at (100, 50) and depth
// 2, already bound to the script global "cup". The base SetUp runs first because the texture and
// the object depend on it.
class GameObjectScriptTest : public LevelTest {
 protected:
  void SetUp() override {
    LevelTest::SetUp();
    WritePng("white.png", 8, 8, 0xFFFFFFFF);
    object_ = Object("cup", Frame("white.png", 0, 0, 8, 4), 100, 50, 2);
    Show("cup", object_);
  }

  // The object as the script global of the name.
  static void Show(const char* global, CGameObject* object) {
    // The object is pushed as a CGameObject pointer, so the script sees the scene object's methods
    // as well as the inherited entity ones.
    lua_State* L = CScriptManager::GetInstance()->GetLuaState();
    PushScriptArgument<CGameObject*>(L, object);
    lua_setglobal(L, global);
  }

  CGameObject* object_ = nullptr;
};

TEST_F(GameObjectScriptTest, EveryMethodReachesTheObject) {
  EXPECT_EQ(Text("cup:GetName()"), "cup");
  EXPECT_EQ(Number("cup:GetAnimation():GetWidth()"), 8);
  EXPECT_EQ(Number("cup:GetAnimation():GetHeight()"), 4);

  EXPECT_FALSE(Bool("cup:HasParticleSystem()"));
  ASSERT_TRUE(Run("cup:AddParticleSystem('sparkle.psi', 'Sparkle', true)"));
  EXPECT_TRUE(Bool("cup:HasParticleSystem()"));
  ASSERT_TRUE(Run("cup:ResetParticleSystem()"));
  EXPECT_FALSE(Bool("cup:HasParticleSystem()"));

  // DestroyChildren is checked natively right after the call, with no step, so the children list
  // must already be empty.
  ASSERT_TRUE(Run("child = CreateAutoRegisterEntity() child:AttachTo(cup) cup:DestroyChildren()"));
  EXPECT_TRUE(object_->GetChildren().empty());

  EXPECT_EQ(Number("cup:GetMaxOpacity()"), 1);
  // SetMaxOpacity clamps to the range 0 to 1: 1.5 is kept as 1, and -0.2 is kept as 0.
  ASSERT_TRUE(Run("cup:SetMaxOpacity(1.5)"));
  EXPECT_EQ(Number("cup:GetMaxOpacity()"), 1);
  ASSERT_TRUE(Run("cup:SetMaxOpacity(-0.2)"));
  EXPECT_EQ(Number("cup:GetMaxOpacity()"), 0);
  EXPECT_TRUE(LuaErrors().empty());
}

TEST_F(GameObjectScriptTest, InheritedEntityAndClipMethodsWork) {
  ASSERT_TRUE(Run("cup:SetXY(10, 20) cup:SetZ(4) cup:Hide()"));
  EXPECT_EQ(object_->GetX(), 10);
  EXPECT_EQ(object_->GetY(), 20);
  EXPECT_EQ(object_->GetZ(), 4);
  EXPECT_FALSE(Bool("cup:IsVisible()"));

  // The third argument reads back as x2 unchanged.
  ASSERT_TRUE(Run("cup:SetClippingRect(1, 2, 3, 4)"));
  ASSERT_TRUE(object_->IsClippingEnabled());
  EXPECT_EQ(object_->GetClippingRect().x2, 3);
  CGameObject* plate = Object("plate", Frame("white.png", 0, 0, 8, 8), 0, 0);
  Show("plate", plate);
  // Plate copies cup's rectangle before cup resets its own, so plate keeps y2 = 4 while cup's
  // clipping is off.
  ASSERT_TRUE(Run("plate:AssignClippingRect(cup) cup:ResetClippingRect()"));
  EXPECT_FALSE(object_->IsClippingEnabled());
  EXPECT_TRUE(plate->IsClippingEnabled());
  EXPECT_EQ(plate->GetClippingRect().y2, 4);
  EXPECT_TRUE(LuaErrors().empty());
}

TEST_F(GameObjectScriptTest, TheEffectorAttachesToAnObjectAnEntityOrAName) {
  // Channel 1 (x) is keyed from 0 to 80 over one second. The first step admits the effector; the
  // next four steps of 1/8 s each cover half that second, so x is 40.
  ASSERT_TRUE(Run("e = CreateAnimationEffector() e:AttachTo(cup) e:SetKey(1, 0, 0) e:SetKey(1, 1, 80) e:Play()"));
  Step(1 + 4);
  EXPECT_EQ(object_->GetX(), 40);

  ASSERT_TRUE(Run("box = CreateAutoRegisterEntity() box:SetName('box')\n"
                  "f = CreateAnimationEffector() f:AttachTo(box) f:SetKey(1, 0, 0) f:SetKey(1, 1, 80) f:Play()"));
  Step(1 + 2);
  EXPECT_EQ(Number("box:GetX()"), 20);
  ASSERT_TRUE(Run("g = CreateAnimationEffector() g:AttachTo('box') g:SetKey(2, 0, 0) g:SetKey(2, 1, 80) g:Play()"));
  Step(1 + 2);
  EXPECT_EQ(Number("box:GetY()"), 20);
  EXPECT_TRUE(LuaErrors().empty());

  // The scene object's own form is one of the three the binding chooses
  // from.
  EXPECT_FALSE(Run("e:AttachTo(5)"));
  ASSERT_EQ(LuaErrors().size(), 1u);
  const std::string candidates = LuaErrors()[0];
  for (const char* form : {"(AutoRegAnimationEffector*,CGameObject*)", "(AutoRegAnimationEffector*,std::string const&)",
                           "(AutoRegAnimationEffector&,CEntity*)"})
    EXPECT_NE(candidates.find(form), std::string::npos) << form << " in " << candidates;
}

TEST_F(GameObjectScriptTest, ADeletedObjectIsAScriptErrorNotACrash) {
  // Two steps after Destroy the object is deleted, so the script still holds a handle whose target
  // is gone.
  object_->Destroy();
  Step(2);
  EXPECT_FALSE(Run("cup:GetName()"));
  ASSERT_EQ(LuaErrors().size(), 1u);
  EXPECT_NE(LuaErrors()[0].find("CGameObject: the entity no longer exists"), std::string::npos) << LuaErrors()[0];
}

}  // namespace
}  // namespace leveltest
