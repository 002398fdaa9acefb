// The rope as the level scripts drive it: "CreateRopeSimulation" and the
// seven methods of "RopeSimulation", a script that steps the rope itself,
// and a link texture that cannot be found.
#include <string>

#include "Screens/Level/rope_simulation.h"
#include "framework/entity.h"
#include "level_fixture.h"

namespace leveltest {
namespace {

const char* const kChain = "(10, 1, 10, 100, 20, 0, 400, 100, 2)";

class RopeScriptTest : public LevelTest {
 protected:
  void SetUp() override {
    LevelTest::SetUp();
    WritePng("rope.png", 8, 8, 0xFF8B5A2B);
    WritePng(RopeSimulation::kEndTexture, 8, 8, 0xFF2E8B57);
  }
};

TEST_F(RopeScriptTest, EveryMethodReachesTheRope) {
  const int before = LiveEntities();
  ASSERT_TRUE(Run(std::string("rope = CreateRopeSimulation('rope.png') rope:Initialization") + kChain));
  EXPECT_EQ(LiveEntities(), before + 1);
  EXPECT_EQ(Number("rope:GetPosition().x"), 400);
  EXPECT_EQ(Number("rope:GetPosition().y"), 280);

  // Stepped by the script alone from here; the second step reels in.
  ASSERT_TRUE(Run("rope:Stop() rope:Update(1/64) rope:Update(1/64)"));
  ASSERT_TRUE(Run("rope:Fixed(450, 200)"));
  EXPECT_EQ(Number("rope:GetPosition().x"), 450);
  ASSERT_TRUE(Run("rope:Update(1/64)"));
  EXPECT_EQ(Number("rope:GetPosition().y"), 200);

  // Held, the end is free of the pin and follows the mouse into the bounds.
  ASSERT_TRUE(Run("rope:SetRect(300, 120, 430, 170) rope:SetActive(true)"));
  MoveMouse(480, 180);
  Step(1);
  ASSERT_TRUE(Run("rope:Update(1/64)"));
  EXPECT_EQ(Number("rope:GetPosition().x"), 430);
  EXPECT_EQ(Number("rope:GetPosition().y"), 170);

  // Let go under a pull to the left: the end leaves the right bound.
  ASSERT_TRUE(Run("rope:SetActive(false) rope:SetAngleGravity(Vector(-5, 0))"));
  ASSERT_TRUE(Run("for i = 1, 30 do rope:Update(1/64) end"));
  EXPECT_LT(Number("rope:GetPosition().x"), 430);
  EXPECT_TRUE(LuaErrors().empty());

  // The script's value does not own the rope.
  ASSERT_TRUE(Run("rope = nil collectgarbage()"));
  Step(2);
  EXPECT_EQ(LiveEntities(), before + 1);
}

TEST_F(RopeScriptTest, AScriptThatStepsTheRopeEachFrameDoublesItsSpeed) {
  // One rope stepped by the script and the entity manager, one stepped
  // natively as often, one by the entity manager alone.
  ASSERT_TRUE(Run(std::string("scripted = CreateRopeSimulation('rope.png') scripted:Initialization") + kChain +
                  " scripted:SetAngleGravity(Vector(1, 2))"));
  auto* twice = new RopeSimulation("rope.png");
  auto* once = new RopeSimulation("rope.png");
  for (RopeSimulation* rope : {twice, once}) {
    rope->Initialization(10, 1, 10, 100, 20, 0, 400, 100, 2);
    rope->SetAngleGravity(kiteVector(1, 2));
  }
  for (int frame = 0; frame < 12; ++frame) {
    ASSERT_TRUE(Run("scripted:Update(1/64)"));
    twice->Update(1.0f / 64);
    Step(1, 1.0f / 32);  // 31 ms a frame for the entity manager
    EXPECT_EQ(static_cast<float>(Number("scripted:GetPosition().x")), twice->GetPosition().x) << frame;
    EXPECT_EQ(static_cast<float>(Number("scripted:GetPosition().y")), twice->GetPosition().y) << frame;
  }
  EXPECT_GT(twice->GetPosition().x - once->GetPosition().x, 1);
}

TEST_F(RopeScriptTest, ALinkTextureThatCannotBeFoundFailsTheCallAndLeavesTheRopeUninitialised) {
  ASSERT_TRUE(Run("lost = CreateRopeSimulation('data/Texture/Minigames/Rope/nothere.png')"));
  EXPECT_FALSE(Run(std::string("lost:Initialization") + kChain));
  ASSERT_EQ(LuaErrors().size(), 1u);
  EXPECT_NE(LuaErrors()[0].find("Specified wrong texture file name"), std::string::npos) << LuaErrors()[0];
  Step(10);
  ASSERT_TRUE(Run("lost:Update(0.125) lost:SetActive(true) lost:Update(0.125)"));
  EXPECT_EQ(Number("lost:GetPosition().x"), 0);
  EXPECT_EQ(Number("lost:GetPosition().y"), 0);
}

}  // namespace
}  // namespace leveltest
