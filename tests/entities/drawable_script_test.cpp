// What scripts do with sprites and animations: the sprite entity's drawing
// rule, script-constructed sprites, colour texts, texture rectangles and the
// animations made from a texture name.
#include <cmath>
#include <cstdint>
#include <string>

#include "Entities/anim_ex_entity.h"
#include "Entities/animation.h"
#include "Entities/sprite_ex_entity.h"
#include "Entities/texture_scroll.h"
#include "engine/kite_impl.h"
#include "framework/unowned_script_objects.h"
#include "lua_fixture.h"

namespace entitytest {
namespace {

// Opaque black, the colour every pixel outside the drawn square is expected to keep.
constexpr std::uint32_t kBlack = 0xFF000000;

// Shared by the sprite and animation tests; the LuaTest base supplies Run, Step, Pixel and the
// error list that these tests check.
class DrawableScriptTest : public LuaTest {
 protected:
  void SetUp() override {
    LuaTest::SetUp();
    // Written before every test so that SetSprite('white.png') resolves; the 64 x 64 size is what
    // the expected squares and texture rectangles below rely on.
    WritePng("white.png", 64, 64, 0xFFFFFFFF);
  }

  // The back buffer against a picture made in code: every pixel inside the
  // square [left, right) x [top, bottom) has the colour inside, every other
  // one is black. The software device may be a step off per channel.
  void ExpectSquare(int left, int top, int right, int bottom, std::uint32_t inside) {
    // Counts the mismatching pixels; only the first three are reported, so a wholly wrong frame
    // does not flood the output.
    int wrong = 0;
    // Scans the full 800 x 600 back buffer, so a stray pixel anywhere also fails the test.
    for (int y = 0; y < 600; ++y) {
      for (int x = 0; x < 800; ++x) {
        const bool in = x >= left && x < right && y >= top && y < bottom;
        const std::uint32_t want = in ? inside : kBlack;
        const std::uint32_t got = Pixel(x, y);
        // Shifts 0, 8 and 16 cover the three colour channels; alpha is never compared. The break
        // after the first bad channel counts each pixel once.
        for (int shift = 0; shift < 24; shift += 8) {
          const int difference = static_cast<int>((got >> shift) & 0xFF) - static_cast<int>((want >> shift) & 0xFF);
          if (difference > 1 || difference < -1) {
            if (++wrong <= 3) ADD_FAILURE() << "pixel " << x << ", " << y << " is " << std::hex << got;
            break;
          }
        }
      }
    }
    EXPECT_EQ(wrong, 0);
  }

  // Reads the engine's loaded-texture count through the implementation class, so the tests can see
  // a texture shared between users and released by the last one.
  int LoadedTextures() { return static_cast<int>(static_cast<Kite_Impl*>(App().GetKite())->LoadedTextureCount()); }
};

TEST_F(DrawableScriptTest, SpriteFadesByItsChainTruncatingAndDrawsAtTheLargerScale) {
  ASSERT_TRUE(Run("p = CreateAutoRegisterEntity() p:SetOpacity(0.5)\n"
                  "s = CreateSprite() s:SetSprite('white.png') s:AttachTo(p) s:SetOpacity(0.5) s:SetXY(100, 100)"));
  Step(2);
  // 255 x 0.25 = 63.75, truncated; the 64 x 64 sprite is centred on (100, 100).
  ExpectSquare(68, 68, 132, 132, 0xFF3F3F3F);

  // A 64-pixel sprite scaled by 2 spans 128 pixels, so centred on 100 it covers 36..164. The
  // square is that size on both axes although only X was scaled.
  ASSERT_TRUE(Run("s:SetScaleX(2)"));
  Step();
  ExpectSquare(36, 36, 164, 164, 0xFF3F3F3F);
  EXPECT_TRUE(LuaErrors().empty());
}

// The sprite built by Sprite() survives two garbage collections because the unowned-object
// registry holds it. GetPosition is a script error while GetPos works.
TEST_F(DrawableScriptTest, ScriptConstructedSpriteLivesOnAndIsFreedOnceAtShutdown) {
  const int before = LiveEntities();
  ASSERT_TRUE(Run("s = Sprite() collectgarbage() collectgarbage() s:SetXY(1, 2)"));
  EXPECT_EQ(Number("s:GetPos().x"), 1);
  EXPECT_FALSE(Run("v = s:GetPosition()"));
  EXPECT_EQ(LuaErrors().size(), 1u);
  // Attaching the sprite to itself is accepted without error, and its screen X stays at its own X
  // of 1.
  ASSERT_TRUE(Run("s:AttachTo(s)"));
  EXPECT_EQ(Number("s:GetScrX()"), 1);

  // Drawn under a drawn parent, until the parent goes.
  ASSERT_TRUE(Run("p = CreateAutoRegisterEntity() p:SetXY(200, 150)\n"
                  "s:SetSprite('white.png') s:SetXY(0, 0) s:AttachTo(p)"));
  Step(2);
  EXPECT_EQ(Pixel(200, 150), 0xFFFFFFFF);
  ASSERT_TRUE(Run("p:Destroy()"));
  Step(2);
  EXPECT_EQ(Pixel(200, 150), kBlack);
  // The sprite outlives its destroyed parent, one entity above the starting count, until ShutDown
  // frees it through the registry.
  EXPECT_EQ(LiveEntities(), before + 1);
  EXPECT_EQ(ROZOFramework::CUnownedScriptObjects::Instance().Count(), 1u);
  ShutDown();
  EXPECT_EQ(LiveEntities(), before);
  EXPECT_EQ(ROZOFramework::CUnownedScriptObjects::Instance().Count(), 0u);
}

// Step(2) lets the destroy take effect before the sprite is used. The final Step checks that
// frames still run after the failed calls.
TEST_F(DrawableScriptTest, CallsOnADeletedSpriteAreTwoScriptErrorsAndNothingElse) {
  ASSERT_TRUE(Run("s = CreateSprite() s:SetSprite('white.png') s:Destroy()"));
  Step(2);
  EXPECT_FALSE(Run("s:SetXY(1, 1)"));
  EXPECT_FALSE(Run("s:GetPos()"));
  const std::vector<std::string> errors = LuaErrors();
  ASSERT_EQ(errors.size(), 2u);
  for (const std::string& error : errors)
    EXPECT_NE(error.find("Sprite: the entity no longer exists"), std::string::npos) << error;
  Step();
}

// Hexadecimal text is read with either letter case and always given back as eight upper-case
// digits. Decimal text is also read: 4278190080 is 0xFF000000. Text that parses to neither gives
// 0.
TEST_F(DrawableScriptTest, ColourTextsReadAsHexadecimalOrDecimal) {
  ASSERT_TRUE(Run("a = CreateAnimationByTextureName('white.png')"));
  struct Case {
    const char* text;
    double color;
    const char* back;
  };
  const Case cases[] = {
      {"0xFF102030", 0xFF102030u, "0xFF102030"},
      {"0xff10a0b0", 0xFF10A0B0u, "0xFF10A0B0"},
      {"0x102030", 0x0F102030u, "0x0F102030"},  // the 'x' is a digit F
      {"4278190080", 0xFF000000u, "0xFF000000"},
      {"abc", 0, "0x00000000"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    ASSERT_TRUE(Run(std::string("a:SetColor('") + c.text + "')"));
    // A colour set from text applies to all four corners.
    for (int corner = 0; corner < 4; ++corner)
      EXPECT_EQ(Number("a:GetColor(" + std::to_string(corner) + ")"), c.color);
    EXPECT_EQ(Text("a:GetColorStr()"), c.back);
  }
  // Four corners, no more.
  EXPECT_FALSE(Run("a:GetColor(4)"));
  // A negative corner is an error just as 4 is, so the two failed calls give exactly two script
  // errors.
  EXPECT_FALSE(Run("a:GetColor(-1)"));
  EXPECT_EQ(LuaErrors().size(), 2u);
}

// The hot spot is the image centre: 100 x 50 gives 50, 25. The animation has a single frame at
// speed 1.
TEST_F(DrawableScriptTest, AnimationFromATextureNameTakesTheImageSizeAndFreesTheTextureWithTheLastOne) {
  WritePng("hundred.png", 100, 50, 0xFFFFFFFF);
  const int before = LoadedTextures();
  ASSERT_TRUE(Run("a = CreateAnimationByTextureName('hundred.png') b = CreateAnimationByTextureName('hundred.png')"));
  EXPECT_EQ(Number("a:GetWidth()"), 100);
  EXPECT_EQ(Number("a:GetHeight()"), 50);
  EXPECT_EQ(Number("a:GetHotX()"), 50);
  EXPECT_EQ(Number("a:GetHotY()"), 25);
  EXPECT_EQ(Number("a:GetFrames()"), 1);
  EXPECT_EQ(Number("a:GetSpeed()"), 1);
  // One texture for both, padded to 128 x 64.
  EXPECT_EQ(LoadedTextures(), before + 1);
  kiteTexture texture = 0;
  {
    // A third animation made in code takes the same cached texture. Its reported size is the
    // padded 128 x 64, not the image's 100 x 50.
    CAnimation* animation = CAnimation::CreateFromTextureName("hundred.png");
    texture = animation->GetTexture();
    EXPECT_EQ(App().GetKite()->Texture_GetWidth(texture), 128);
    EXPECT_EQ(App().GetKite()->Texture_GetHeight(texture), 64);
    delete animation;
  }
  // Deleting that third animation releases nothing, because the two script animations still use
  // the texture.
  EXPECT_EQ(LoadedTextures(), before + 1);
  // Nobody took the two: the registry of unowned objects keeps them.
  EXPECT_EQ(ROZOFramework::CUnownedScriptObjects::Instance().Count(), 2u);
}

// The texture is counted once for both animations and is unloaded only when the second of them is
// deleted.
TEST_F(DrawableScriptTest, TheLastAnimationOfATextureFreesIt) {
  WritePng("hundred.png", 100, 50, 0xFFFFFFFF);
  const int before = LoadedTextures();
  CAnimation* first = CAnimation::CreateFromTextureName("hundred.png");
  CAnimation* second = CAnimation::CreateFromTextureName("hundred.png");
  EXPECT_EQ(LoadedTextures(), before + 1);
  delete first;
  EXPECT_EQ(LoadedTextures(), before + 1);
  delete second;
  EXPECT_EQ(LoadedTextures(), before);
}

TEST_F(DrawableScriptTest, AnUnresolvableTextureNameFailsTheScriptCall) {
  EXPECT_FALSE(Run("a = CreateAnimationByTextureName('no/such/picture')"));
  EXPECT_EQ(LuaErrors().size(), 1u);
}

TEST_F(DrawableScriptTest, ChangeTextureRectWrapsByTheImageSizeAndNeverLoopsForEver) {
  WritePng("wide.png", 256, 32, 0xFFFFFFFF);
  CAnimation* animation = CAnimation::CreateFromTextureName("wide.png");
  struct Case {
    float left, dx, expected;
  };
  // Sums at or beyond the width of 256 wrap by it: 250 + 10 = 260 gives 4, 255 + 1 gives 0, and
  // 100 + 512 gives 100. A huge step wraps to fmod(1e30, 256) without looping. A negative sum such
  // as -300 is kept as it is, and an infinite or NaN step leaves the left edge at 7.
  const Case cases[] = {
      {250, 10, 4},       {0, -300, -300}, {255, 1, 0},          {100, 512, 100},
      {0, 1e30f, animation ? std::fmod(1e30f, 256.0f) : 0},    {7, INFINITY, 7},
      {7, NAN, 7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dx);
    // Resetting the rectangle on each pass keeps the cases independent of one another.
    animation->SetTextureRect(c.left, 0, 256, 32);
    ChangeTextureRect(*animation, c.dx, 0);
    float x = 0, y = 0, w = 0, h = 0;
    animation->GetTextureRect(&x, &y, &w, &h);
    EXPECT_EQ(x, c.expected);
    EXPECT_EQ(w, 256);
    EXPECT_EQ(h, 32);
  }
  delete animation;

  // Without a texture nothing changes.
  kiteSprite untextured(0, 3, 4, 10, 10);
  ChangeTextureRect(untextured, 1000, 1000);
  float x = 0, y = 0, w = 0, h = 0;
  untextured.GetTextureRect(&x, &y, &w, &h);
  EXPECT_EQ(x, 3);
  EXPECT_EQ(y, 4);

  // From a script the same method accepts steps past both sides of the image without raising an
  // error.
  ASSERT_TRUE(Run("a = CreateAnimationByTextureName('wide.png') a:ChangeTextureRect(300, 40)"));
}

TEST_F(DrawableScriptTest, TextureRectOfASpriteGoesRoundUnchanged) {
  ASSERT_TRUE(Run("s = CreateSprite() s:SetSprite('white.png')\n"
                  "r = s:GetTextureRect() s:SetTextureRect(r) r2 = s:GetTextureRect()"));
  EXPECT_EQ(Number("r.x1"), 0);
  EXPECT_EQ(Number("r.x2"), 64);
  EXPECT_EQ(Number("r.y2"), 64);
  EXPECT_TRUE(Bool("r.x1 == r2.x1 and r.y1 == r2.y1 and r.x2 == r2.x2 and r.y2 == r2.y2"));
  ASSERT_TRUE(Run("r = Rect() r.x1 = 16 r.y1 = 8 r.x2 = 32 r.y2 = 16 s:SetTextureRect(r) r3 = s:GetTextureRect()"));
  // The set rectangle reads back unchanged: 16 + 8 + 32 + 16 = 72.
  EXPECT_EQ(Number("r3.x1 + r3.y1 + r3.x2 + r3.y2"), 72);
  // Without a sprite the rectangle methods do nothing.
  ASSERT_TRUE(Run("e = CreateSprite() e:SetTextureRect(r) e:SetHotSpot(1, 1) z = e:GetTextureRect()"));
  EXPECT_EQ(Number("z.x2"), 0);
}

// A second SetSprite resets the rectangle to the whole new 256 x 32 texture instead of keeping the
// 64 x 64 one.
TEST_F(DrawableScriptTest, SetSpriteTwiceCoversTheWholeNewTexture) {
  WritePng("wide.png", 256, 32, 0xFFFFFFFF);
  ASSERT_TRUE(Run("s = CreateSprite() s:SetSprite('white.png') s:SetSprite('wide.png') r = s:GetTextureRect()"));
  EXPECT_EQ(Number("r.x2"), 256);
  EXPECT_EQ(Number("r.y2"), 32);
}

TEST_F(DrawableScriptTest, AnimationScriptMethodsKeepFramesAndRatesSafe) {
  WritePng("strip.png", 64, 16, 0xFFFFFFFF);
  ASSERT_TRUE(Run("a = CreateAnimationByTextureName('strip.png')\n"
                  "a:SetTextureRect(0, 0, 16, 16) a:SetFrames(4) a:SetFrame(6)"));
  // The frame wraps by the frame count: frame 6 of 4 frames reads as 2.
  EXPECT_EQ(Number("a:GetFrame()"), 2);
  ASSERT_TRUE(Run("a:SetSpeed(12)"));
  EXPECT_NEAR(Number("a:GetSpeed()"), 12, 1e-5);
  ASSERT_TRUE(Run("a:SetFrames(0) a:SetFrame(5) a:SetTextureRect(0, 0, 16, 16) a:Rewind(true)"));
  // A frame count of 0 becomes 1, and frame 5 of a single frame reads as 0.
  EXPECT_EQ(Number("a:GetFrames()"), 1);
  EXPECT_EQ(Number("a:GetFrame()"), 0);
  ASSERT_TRUE(Run("a:SetMode(6) a:Play() a:Stop()"));
  EXPECT_FALSE(Bool("a:IsPlaying()"));
  // Resume restarts the playback that Stop ended. Mode 6 is kept as given, and the hot spot 3 + 4
  // gives 7.
  ASSERT_TRUE(Run("a:Resume() a:SetHotSpot(3, 4) a:SetBlendMode(2) a:SetFlip(true, false, true)"));
  EXPECT_TRUE(Bool("a:IsPlaying()"));
  EXPECT_EQ(Number("a:GetMode()"), 6);
  EXPECT_EQ(Number("a:GetHotX() + a:GetHotY()"), 7);
  EXPECT_TRUE(LuaErrors().empty());
}

// With no animation, the animation calls do nothing and raise no error, while position, scale and
// depth still apply: 5 + 6 = 11, and the scale reads 3 from SetScaleXY(2, 3).
TEST_F(DrawableScriptTest, AnimEntityWithoutAnimationKeepsItsColourAndIgnoresTheRest) {
  ASSERT_TRUE(Run("e = CreateAnimationEntity() e:SetAnimRef('NoSuchAnimation')\n"
                  "e:SetHotSpot(1, 2) e:Play() e:SetFrame(3) e:SetFlip(true, true, false) e:SetBlendMode(1)\n"
                  "e:SetMode(4) e:SetColor('0x80FF0000') e:SetPosXY(5, 6) e:SetScaleXY(2, 3) e:SetPosZ(0.5)\n"
                  "u = AnimEntity()"));
  EXPECT_TRUE(Bool("e:GetAnimation() == nil"));
  EXPECT_EQ(Number("e:GetX() + e:GetY()"), 11);
  EXPECT_EQ(Number("e:GetScale()"), 3);
  EXPECT_EQ(Number("e:GetZ()"), 0.5);
  // Only u, built by AnimEntity(), is held by the unowned-object registry.
  EXPECT_EQ(ROZOFramework::CUnownedScriptObjects::Instance().Count(), 1u);
  Step(2);
  EXPECT_TRUE(LuaErrors().empty());
}

}  // namespace
}  // namespace entitytest

namespace entitytest {
namespace {

// A resource script with one animation: four 16 x 16 frames at 8 frames a
// second, looping.
class AnimEntityScriptTest : public LuaTest {
 protected:
  // Runs before the application starts, so the resource script that defines 'walk' is loaded with
  // it.
  void PrepareStart(CApplication& app) override {
    WritePng("strip.png", 64, 16, 0xFFFFFFFF);
    WriteFile("game.res",
              "Texture strip { filename = \"strip.png\" }\n"
              "Animation walk { texture = strip rect = 0, 0, 16, 16 frames = 4 fps = 8 mode = FORWARD, LOOP }\n");
    app.m_resourceScript = "game.res";
  }
};

TEST_F(AnimEntityScriptTest, AnimationFromTheResourceScriptPlaysColouredAndIsShared) {
  ASSERT_TRUE(Run("e = CreateAnimationEntity() e:SetAnimRef('walk') e:SetHotSpot(8, 8) e:Play()\n"
                  "e:SetColor('0x80FF0000')"));
  ASSERT_TRUE(Bool("e:GetAnimation() ~= nil"));
  EXPECT_EQ(Number("e:GetAnimation():GetWidth()"), 16);
  // The colour text set through the entity reads back from its animation unchanged.
  EXPECT_EQ(Text("e:GetAnimation():GetColorStr()"), "0x80FF0000");
  // Admitted by the first update; the next starts the clock, then a frame
  // a step.
  Step(4);
  EXPECT_EQ(Number("e:GetAnimation():GetFrame()"), 2);
  ASSERT_TRUE(Run("e:SetFrame(-1) e:SetMode(5)"));
  // Frame -1 wraps to the last of the four frames.
  EXPECT_EQ(Number("e:GetAnimation():GetFrame()"), 3);
  // A second entity shares the one animation of the resource script.
  ASSERT_TRUE(Run("f = AnimEntity() f:SetAnimRef('walk')"));
  // Mode 5, set through e, is seen through f, which shows that the animation object is shared.
  EXPECT_TRUE(Bool("f:GetAnimation():GetMode() == 5"));
  ASSERT_TRUE(Run("f:SetAnimRef('nothing')"));
  // An unknown name clears the entity's animation rather than keeping the previous one.
  EXPECT_TRUE(Bool("f:GetAnimation() == nil"));
  EXPECT_TRUE(LuaErrors().empty());
}

// Rates and frame counts a script sets on a playing animation later keep
// the entity's updates finite and its frame within the strip.
TEST_F(AnimEntityScriptTest, RatesAndFrameCountsSetWhilePlayingKeepTheUpdateFinite) {
  ASSERT_TRUE(Run("e = CreateAnimationEntity() e:SetAnimRef('walk') e:Play() a = e:GetAnimation()"));
  Step(2);
  // The cases are a negative, an infinite, a huge and a NaN speed, then frame counts of 0 and -3.
  // Each one gets two updates before the frame is checked.
  for (const char* change : {"a:SetSpeed(-8)", "a:SetSpeed(1/0)", "a:SetSpeed(1e30)", "a:SetSpeed(0/0)",
                             "a:SetSpeed(8) a:SetFrames(0)", "a:SetFrames(-3)"}) {
    SCOPED_TRACE(change);
    ASSERT_TRUE(Run(change));
    Step(2);
    EXPECT_TRUE(Bool("a:GetFrame() >= 0 and a:GetFrame() < a:GetFrames()"));
  }
  EXPECT_TRUE(LuaErrors().empty());
}

TEST_F(DrawableScriptTest, SpritesByNameKeepTheirTextureCachedUntilTheLastGoes) {
  const int before = LoadedTextures();
  // Two sprites that name the same file load a single texture.
  ASSERT_TRUE(Run("s = CreateSprite() s:SetSprite('white.png') t = CreateSprite() t:SetSprite('white.png')"));
  EXPECT_EQ(LoadedTextures(), before + 1);
  ASSERT_TRUE(Run("s:Destroy()"));
  Step(2);
  EXPECT_EQ(LoadedTextures(), before + 1);
  // Another texture releases the first.
  ASSERT_TRUE(Run("t:SetSprite('')"));
  EXPECT_EQ(LoadedTextures(), before);
  EXPECT_EQ(Number("t:GetTextureRect().x2"), 1);
}

}  // namespace
}  // namespace entitytest

namespace entitytest {
namespace {

// The native entities load through the same name cache: one texture for both, unloaded only when
// the second entity is deleted.
TEST_F(DrawableScriptTest, FrameworkEntitiesTakeTexturesByNameFromTheCache) {
  WritePng("strip.png", 64, 16, 0xFFFFFFFF);
  const int before = LoadedTextures();
  auto* animated = new CAnimExEntity;
  // Four 16 x 16 frames starting at 0, 0; the hot spot is put at the frame centre, 8, 8.
  animated->SetAnimationFromTexture("strip.png", 4, 8, 0, 0, 16, 16);
  auto* region = new CSpriteExEntity;
  region->SetSprite("strip.png", 16, 0, 32, 8);
  EXPECT_EQ(LoadedTextures(), before + 1);

  ASSERT_NE(animated->GetAnimation(), nullptr);
  float x = 0, y = 0, w = 0, h = 0;
  animated->GetAnimation()->GetHotSpot(&x, &y);
  EXPECT_EQ(x, 8);
  EXPECT_EQ(y, 8);
  EXPECT_EQ(animated->GetAnimation()->GetFrames(), 4);
  EXPECT_EQ(animated->GetColor(), 0xFFFFFFFFu);
  region->GetSprite()->GetTextureRect(&x, &y, &w, &h);
  // The region is 16, 0, 32 x 8, so 16 + 0 + 32 + 8 = 56, and its hot spot is that region's
  // centre, 16, 4.
  EXPECT_EQ(x + y + w + h, 56);
  region->GetSprite()->GetHotSpot(&x, &y);
  EXPECT_EQ(x, 16);
  EXPECT_EQ(y, 4);

  delete animated;
  EXPECT_EQ(LoadedTextures(), before + 1);
  delete region;
  EXPECT_EQ(LoadedTextures(), before);
}

}  // namespace
}  // namespace entitytest
