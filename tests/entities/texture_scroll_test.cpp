// The texture effector on a started application: what the scrolled picture
// looks like, and that it leaves other entities alone.
#include <string>

#include "Entities/texture_effector.h"
#include "engine/kite_animation.h"
#include "framework/anim_entity.h"
#include "framework/entity_manager.h"
#include "framework/sprite_entity.h"
#include "lua_fixture.h"
#include "tga_image.h"

using ROZOFramework::CAnimEntity;
using ROZOFramework::CSpriteEntity;

namespace entitytest {
namespace {

constexpr std::uint32_t kRed = 0xFFFF0000;
constexpr std::uint32_t kBlue = 0xFF0000FF;

class TextureScrollTest : public LuaTest {
 protected:
  void SetUp() override {
    LuaTest::SetUp();
    // Left half red, right half blue.
    WriteFile("strip.tga", TgaImage(64, 64, [](int x, int) { return x < 32 ? kRed : kBlue; }));
    texture_ = App().GetKite()->Texture_Load("strip.tga");
    ASSERT_NE(texture_, 0u);
  }
  void TearDown() override {
    App().GetKite()->Texture_Free(texture_);
    LuaTest::TearDown();
  }

  template <class Entity>
  Entity* Add(Entity* entity) {
    App().GetEntityManager()->AddEntity(entity);
    return entity;
  }

  CTextureEffector* ScrollOn(ROZOFramework::CEntity* target) {
    auto* effector = new CTextureEffector;  // registers itself
    effector->AttachTo(target);
    effector->SetSpeed(40);
    effector->Play();
    return effector;
  }

  kiteTexture texture_ = 0;
};

TEST_F(TextureScrollTest, FortyPixelsASecondMoveThePictureTwentyInHalfASecondAndWrap) {
  auto* water = Add(new CAnimEntity);
  kiteAnimation picture(texture_, 1, 1.0f, 0, 0, 64, 64);
  water->SetAnimationCopy(&picture);
  water->SetXY(100, 100);
  CTextureEffector* effector = ScrollOn(water);
  Step();  // admitted
  effector->Stop();  // changes nothing for this effector
  Step(4);
  float x, y, w, h;
  water->GetAnimation()->GetTextureRect(&x, &y, &w, &h);
  EXPECT_EQ(x, 20);
  EXPECT_EQ(w, 64);

  // Texture columns 20..83 from the left edge: red to 11, blue to 43, then
  // the left of the picture again.
  struct Probe {
    int x;
    std::uint32_t color;
  };
  for (const Probe& p : {Probe{100, kRed}, Probe{111, kRed}, Probe{113, kBlue}, Probe{142, kBlue},
                         Probe{145, kRed}, Probe{163, kRed}}) {
    EXPECT_TRUE(PixelNear(p.x, 130, p.color));
  }
}

TEST_F(TextureScrollTest, OnAnythingButAnAnimationEntityNothingMoves) {
  auto* sprite = Add(new CSpriteEntity);
  kiteSprite picture(texture_, 0, 0, 64, 64);
  sprite->SetSpriteCopy(&picture);
  ScrollOn(sprite);
  auto* empty = Add(new CAnimEntity);
  ScrollOn(empty);
  Step(5);
  float x, y, w, h;
  sprite->GetSprite()->GetTextureRect(&x, &y, &w, &h);
  EXPECT_EQ(x, 0);
  EXPECT_EQ(empty->GetAnimation(), nullptr);
}

}  // namespace
}  // namespace entitytest
