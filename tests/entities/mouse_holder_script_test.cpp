// The mouse holder as scripts see it through the global "MouseHolder" (set
// here as the game application sets it): it follows the injected mouse,
// moves the pointer when a script moves it, carries its children, and
// survives a script's attempts to end it.
#include <luabind/luabind.hpp>

#include <algorithm>
#include <string>

#include "App/script_manager.h"
#include "Entities/entity_binding.h"
#include "Entities/mouse_holder.h"
#include "engine/kite_impl.h"
#include "lua_fixture.h"

namespace entitytest {
namespace {

class MouseHolderScriptTest : public LuaTest {
 protected:
  void SetUp() override {
    LuaTest::SetUp();
    luabind::globals(CScriptManager::GetInstance()->GetLuaState())["MouseHolder"] = GetMouseHolder();
    Step(1);
  }

  bool Logged(const std::string& row) const {
    const std::vector<std::string> rows = LogRows();
    return std::find(rows.begin(), rows.end(), row) != rows.end();
  }
};

TEST_F(MouseHolderScriptTest, ScriptMoveReachesThePointerAndTheMouseOfThisFrame) {
  ASSERT_TRUE(Run("MouseHolder:SetXY(300, 200)"));
  EXPECT_EQ(App().GetMouseX(), 300);
  EXPECT_EQ(App().GetMouseY(), 200);
  int x = -1, y = -1;
  Kite_Impl::Instance()->GetWindow().CursorPos(x, y);
  EXPECT_EQ(x, 300);
  EXPECT_EQ(y, 200);
}

TEST_F(MouseHolderScriptTest, FollowsTheMouseWithItsChildren) {
  ASSERT_TRUE(Run("c = CreateAutoRegisterEntity() c:AttachTo(MouseHolder) c:SetXY(5, 5)"));
  MoveMouse(50, 60);
  Step(1);
  EXPECT_EQ(Number("MouseHolder:GetX()"), 50);
  EXPECT_EQ(Number("MouseHolder:GetY()"), 60);
  EXPECT_EQ(Number("c:GetScrX()"), 55);
  EXPECT_EQ(Number("c:GetScrY()"), 65);
  EXPECT_FALSE(Bool("MouseHolder:IsVisible()"));
}

TEST_F(MouseHolderScriptTest, SurvivesDestroyAndAParentThatDies) {
  const int live = LiveEntities();
  ASSERT_TRUE(Run("MouseHolder:Destroy()\n"
                  "p = CreateAutoRegisterEntity() MouseHolder:AttachTo(p) p:Destroy()"));
  Step(2);
  EXPECT_EQ(LiveEntities(), live);
  MoveMouse(7, 8);
  Step(1);
  EXPECT_EQ(Number("MouseHolder:GetX()"), 7);
  EXPECT_TRUE(LuaErrors().empty());
  EXPECT_TRUE(Logged("Warning: Destroy refused: the mouse holder lives for the whole run."));
  EXPECT_TRUE(Logged("Warning: AttachTo refused: the mouse holder lives for the whole run."));
}

}  // namespace
}  // namespace entitytest
