// Rendering through the engine: batches and their flush points, blend words,
// scenes, clipping and the global transform, render targets, textures,
// device loss and reset, presentation sets and snapshots.
#include <array>
#include <climits>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "engine/kite_sprite.h"
#include "engine_fixture.h"

namespace enginetest {
namespace {

using platform::PixelFormat;

// Colours are 0xAARRGGBB; Pixel and the texel checks drop alpha and compare 0xRRGGBB.
constexpr std::uint32_t kBlack = 0xFF000000u;
constexpr std::uint32_t kWhite = 0xFFFFFFFFu;
constexpr std::uint32_t kRed = 0xFFFF0000u;
constexpr std::uint32_t kGreen = 0xFF00FF00u;
constexpr std::uint32_t kBlue = 0xFF0000FFu;
constexpr float kQuarterTurn = 1.5707963f;

// An uncompressed DDS image: 16, 24 or 32-bit pixels with the given masks
// (red, green, blue, alpha; alpha 0 for none).
std::vector<std::uint8_t> MakeDds(int width, int height, int bits,
                                  const std::array<std::uint32_t, 4>& masks, std::uint32_t pixel) {
  std::vector<std::uint8_t> out = {'D', 'D', 'S', ' '};
  // Writes the value low byte first in the given number of bytes.
  auto put = [&out](std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
  };
  put(124, 4);
  put(0x100F, 4);  // caps, height, width, pitch, pixel format
  put(static_cast<std::uint32_t>(height), 4);
  put(static_cast<std::uint32_t>(width), 4);
  // Row pitch in bytes: 4 pixels of 24 bits give 12.
  put(static_cast<std::uint32_t>(width * bits / 8), 4);
  put(0, 4);  // depth
  put(0, 4);  // mip levels
  for (int i = 0; i < 11; ++i) put(0, 4);
  put(32, 4);
  put(0x40 | (masks[3] ? 0x1 : 0), 4);  // RGB, with alpha pixels
  put(0, 4);
  put(static_cast<std::uint32_t>(bits), 4);
  for (std::uint32_t mask : masks) put(mask, 4);
  put(0x1000, 4);  // a texture
  for (int i = 0; i < 4; ++i) put(0, 4);
  // Each pixel keeps only its low bits / 8 bytes, so 0xF800 under the R5G6B5 masks is pure red and
  // 0x00FF00 as 24 bits is green.
  for (int i = 0; i < width * height; ++i) put(pixel, bits / 8);
  return out;
}

// Masks in the order MakeDds writes them: red, green, blue, alpha.
const std::array<std::uint32_t, 4> kArgbMasks = {0xFF0000u, 0xFF00u, 0xFFu, 0xFF000000u};
const std::array<std::uint32_t, 4> kRgb24Masks = {0xFF0000u, 0xFF00u, 0xFFu, 0};
const std::array<std::uint32_t, 4> kR5G6B5Masks = {0xF800u, 0x07E0u, 0x001Fu, 0};

// Corners run top-left, top-right, bottom-right, bottom-left at depth 0.5, with texture
// coordinates spanning the whole texture.
kiteQuad Rect(float x, float y, float w, float h, std::uint32_t colour, kiteTexture tex = 0,
              int blend = BLEND_DEFAULT) {
  kiteQuad q;
  const float corners[4][2] = {{x, y}, {x + w, y}, {x + w, y + h}, {x, y + h}};
  const float uv[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  for (int i = 0; i < 4; ++i) {
    q.v[i] = kiteVertex{corners[i][0], corners[i][1], 0.5f, colour, uv[i][0], uv[i][1], 0, 0};
  }
  q.tex = tex;
  q.blend = blend;
  return q;
}

class GraphicsTest : public EngineTest {
 protected:
  // The desktop-mode override is cleared before the engine goes, so one test's override does not
  // reach the next.
  void TearDown() override {
    platform::OverrideDesktopMode(nullptr);
    EngineTest::TearDown();
  }

  // Sound is off; the log's relative name is read back by Log from tempDir/app.log.
  bool Start(int width = 1024, int height = 768, bool windowed = true, bool depth = false) {
    engine->System_SetStateString(LogFile, "app.log");
    engine->System_SetStateInt(ScreenWidth, width);
    engine->System_SetStateInt(ScreenHeight, height);
    engine->System_SetStateBool(Windowed, windowed);
    engine->System_SetStateBool(DepthBuffer, depth);
    engine->System_SetStateBool(SoundEnabled, false);
    return engine->System_Initiate();
  }

  platform::RenderDevice& Device() { return *engine->gfx.device; }
  std::string Error() { return engine->System_GetErrorMessage(); }

  // The back buffer's pitch counts pixels; alpha is dropped so callers compare 0xRRGGBB.
  std::uint32_t Pixel(int x, int y) {
    platform::SurfacePixels back = Device().BackBuffer();
    return back.pixels[y * back.pitch + x] & 0xFFFFFFu;
  }

  // A texture of one colour made with Texture_Create and filled through a lock.
  kiteTexture Solid(int width, int height, std::uint32_t colour) {
    // The fill uses the texture's own sizes, so any padding beyond the requested width and height
    // gets the colour too.
    kiteTexture tex = engine->Texture_Create(width, height);
    std::uint32_t* pixels = engine->Texture_Lock(tex, false);
    std::fill_n(pixels, engine->Texture_GetWidth(tex) * engine->Texture_GetHeight(tex), colour);
    engine->Texture_Unlock(tex);
    return tex;
  }

  kiteTexture LoadDds(const std::vector<std::uint8_t>& file) {
    return engine->Texture_Load(reinterpret_cast<const char*>(file.data()),
                                static_cast<std::uint32_t>(file.size()));
  }

  std::string Log() {
    std::ifstream in(tempDir + "/app.log");
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  // Draws inside one screen scene cleared to black.
  template <typename Draw>
  void Scene(Draw draw) {
    // A failed ASSERT here returns from Scene only: the draw is skipped and the test goes on.
    ASSERT_TRUE(engine->Gfx_BeginScene()) << Error();
    engine->Gfx_Clear(kBlack);
    draw();
    engine->Gfx_EndScene();
  }
};

// ---- batches ----

TEST_F(GraphicsTest, TheThousandAndFirstQuadDrawsTheFirstThousandAndStartsANewBatch) {
  ASSERT_TRUE(Start());
  // A 2-pixel grid of 100 quads per row; quad 1000 goes to (0, 20).
  auto at = [](int i) { return std::pair<int, int>(i % 100 * 2, i / 100 * 2); };
  int before = 0;
  Scene([&] {
    before = engine->gfx.drawCalls;
    for (int i = 0; i < 1000; ++i) {
      kiteQuad q =
          Rect(static_cast<float>(at(i).first), static_cast<float>(at(i).second), 1, 1, kWhite);
      engine->Gfx_RenderQuad(&q);
    }
    // A thousand quads fill one batch without drawing; the next quad forces it out and EndScene
    // draws the last, two draw calls in all.
    EXPECT_EQ(engine->gfx.drawCalls, before) << "a full batch waits for the next quad";
    kiteQuad last =
        Rect(static_cast<float>(at(1000).first), static_cast<float>(at(1000).second), 1, 1, kWhite);
    engine->Gfx_RenderQuad(&last);
    EXPECT_EQ(engine->gfx.drawCalls, before + 1);
  });
  EXPECT_EQ(engine->gfx.drawCalls, before + 2);
  for (int i = 0; i <= 1000; ++i)
    ASSERT_EQ(Pixel(at(i).first, at(i).second), 0xFFFFFFu) << "quad " << i;
  // (1, 1) falls between grid cells and keeps the black clear.
  EXPECT_EQ(Pixel(1, 1), 0u);
}

TEST_F(GraphicsTest, ALineAfterTexturedQuadsDrawsThemAndIsDrawnWithoutTexture) {
  ASSERT_TRUE(Start());
  kiteTexture green = Solid(4, 4, kGreen);
  Scene([&] {
    kiteQuad q = Rect(0, 0, 4, 4, kWhite, green);
    engine->Gfx_RenderQuad(&q);
    // Switching to a line flushes the textured quad as one draw call and leaves both texture
    // stages empty.
    int before = engine->gfx.drawCalls;
    engine->Gfx_RenderLine(10, 50, 90, 50, kRed);
    EXPECT_EQ(engine->gfx.drawCalls, before + 1);
    EXPECT_EQ(Device().GetTexture(0), nullptr);
    EXPECT_EQ(Device().GetTexture(1), nullptr);
  });
  // White vertices times a green texture leave green.
  EXPECT_EQ(Pixel(1, 1), 0x00FF00u);
  // Either row may hold the line drawn along y = 50, depending on how it is rounded.
  EXPECT_TRUE(Pixel(50, 49) == 0xFF0000u || Pixel(50, 50) == 0xFF0000u)
      << "the line in its own colour";
  engine->Texture_Free(green);
}

TEST_F(GraphicsTest, ATripleAfterQuadsDrawsThemAndIsDrawnWithItsTextureAlone) {
  ASSERT_TRUE(Start());
  kiteTexture green = Solid(4, 4, kGreen);
  kiteTexture red = Solid(4, 4, kRed);
  Scene([&] {
    kiteQuad q = Rect(0, 0, 4, 4, kWhite, green);
    // The red texture goes on stage 1 with its own coordinates covering it like the first.
    q.tex2 = red;
    q.v[1].tx2 = q.v[2].tx2 = q.v[2].ty2 = q.v[3].ty2 = 1;
    engine->Gfx_RenderQuad(&q);
    EXPECT_EQ(Device().GetTexture(1), DeviceTexture(red));
    kiteTriple t{};
    t.v[0] = kiteVertex{10, 10, 0.5f, kWhite, 0, 0, 0, 0};
    t.v[1] = kiteVertex{30, 10, 0.5f, kWhite, 1, 0, 0, 0};
    t.v[2] = kiteVertex{10, 30, 0.5f, kWhite, 0, 1, 0, 0};
    t.tex = green;
    t.blend = BLEND_DEFAULT;
    int before = engine->gfx.drawCalls;
    engine->Gfx_RenderTriple(&t);
    EXPECT_EQ(engine->gfx.drawCalls, before + 1);
    EXPECT_EQ(Device().GetTexture(1), nullptr);
  });
  // Green times red multiplies every channel to zero.
  EXPECT_EQ(Pixel(1, 1), 0u) << "green times red";
  EXPECT_EQ(Pixel(12, 12), 0x00FF00u);
  // The triangle's long edge is x + y = 40, and (28, 28) sums to 56.
  EXPECT_EQ(Pixel(28, 28), 0u) << "beyond the triangle's long edge";
  engine->Texture_Free(green);
  engine->Texture_Free(red);
}

TEST_F(GraphicsTest, TwoBlendWordsOnOneTextureAreTwoBatchesDrawnInOrder) {
  ASSERT_TRUE(Start());
  kiteTexture white = Solid(4, 4, kWhite);
  int before = 0;
  Scene([&] {
    // Same texture, different blend words: the word change ends a batch, and the batches are drawn
    // in the order given.
    before = engine->gfx.drawCalls;
    kiteQuad first = Rect(0, 0, 10, 10, kRed, white, BLEND_ALPHABLEND);
    kiteQuad second = Rect(5, 5, 10, 10, kBlue, white, BLEND_ALPHABLEND | BLEND_ZWRITE);
    engine->Gfx_RenderQuad(&first);
    engine->Gfx_RenderQuad(&second);
  });
  EXPECT_EQ(engine->gfx.drawCalls, before + 2);
  EXPECT_EQ(Pixel(2, 2), 0xFF0000u);
  EXPECT_EQ(Pixel(7, 7), 0x0000FFu) << "the second word's quad lies on top";
  engine->Texture_Free(white);
}

TEST_F(GraphicsTest, DirectBatchesHoldWhatTheirKindFitsAndRefuseOtherKindsAndCounts) {
  ASSERT_TRUE(Start());
  ASSERT_TRUE(engine->Gfx_BeginScene());
  // The counts all fit 4000 vertices: 1000 × 4, 2000 × 2 and 1333 × 3 = 3999.
  for (auto [kind, most] : {std::pair{KITEPRIM_LINES, 2000}, std::pair{KITEPRIM_TRIPLES, 1333},
                            std::pair{KITEPRIM_QUADS, 1000}}) {
    int max = 0;
    EXPECT_NE(engine->Gfx_StartBatch(kind, 0, 0, BLEND_DEFAULT, &max), nullptr);
    EXPECT_EQ(max, most) << "kind " << kind;
    engine->Gfx_FinishBatch(0);
  }

  int max = -1;
  // Kind 0 is none of the three: no buffer, max left untouched, and an error naming the function.
  EXPECT_EQ(engine->Gfx_StartBatch(0, 0, 0, BLEND_DEFAULT, &max), nullptr);
  EXPECT_EQ(max, -1);
  EXPECT_NE(Error().find("Gfx_StartBatch"), std::string::npos) << Error();

  engine->Gfx_EndScene();

  // Two quads are written straight into the batch buffer; count says how many FinishBatch should
  // draw.
  auto twoQuads = [&](int count) {
    Scene([&] {
      kiteVertex* v = engine->Gfx_StartBatch(KITEPRIM_QUADS, 0, 0, BLEND_DEFAULT, &max);
      ASSERT_NE(v, nullptr);
      kiteQuad a = Rect(0, 0, 2, 2, kRed), b = Rect(4, 0, 2, 2, kGreen);
      std::copy(a.v, a.v + 4, v);
      std::copy(b.v, b.v + 4, v + 4);
      engine->Gfx_FinishBatch(count);
    });
  };
  // 1001 is more than a quad batch holds, so the count is refused and (0, 0) keeps the black
  // clear.
  twoQuads(1001);
  EXPECT_NE(Error().find("Gfx_FinishBatch"), std::string::npos) << Error();
  EXPECT_EQ(Pixel(0, 0), 0u) << "a refused count draws nothing";
  twoQuads(2);
  EXPECT_EQ(Pixel(0, 0), 0xFF0000u);
  EXPECT_EQ(Pixel(5, 1), 0x00FF00u);
}

// ---- blend words ----

TEST_F(GraphicsTest, ColourAddAndMultiplyApplyFromTheFirstWordAfterStartUpAndAfterAReset) {
  ASSERT_TRUE(Start());
  // A 0x80 grey texture under 0x40 vertex colour: adding gives 0x80 + 0x40 = 0xC0 per channel,
  // multiplying 0x80 × 0x40 / 255 ≈ 0x20.
  kiteTexture grey = Solid(4, 4, 0xFF808080u);
  auto draw = [&](int blend) {
    Scene([&] {
      kiteQuad q = Rect(0, 0, 4, 4, 0xFF404040u, grey, blend);
      engine->Gfx_RenderQuad(&q);
    });
    return Pixel(1, 1);
  };
  constexpr std::uint32_t kAdded = 0xC0C0C0u, kMultiplied = 0x202020u;
  // Alternating words checks that each change of colour mode reaches the device, including the
  // first after start-up and the first after the reset.
  EXPECT_EQ(draw(BLEND_COLORADD | BLEND_ALPHABLEND), kAdded) << "first word after start-up";
  EXPECT_EQ(draw(BLEND_ALPHABLEND), kMultiplied);
  EXPECT_EQ(draw(BLEND_COLORADD | BLEND_ALPHABLEND), kAdded);
  // One restore confirms that this frame-rate change reset the device.
  engine->System_SetStateInt(FrameRate, -1);  // resets the device
  ASSERT_EQ(Hooks().restores, 1);
  EXPECT_EQ(draw(BLEND_COLORADD | BLEND_ALPHABLEND), kAdded) << "first word after the reset";
  engine->Texture_Free(grey);
}

TEST_F(GraphicsTest, ExplicitFactorsReplaceTheOrdinaryOnesUntilTheNextOrdinaryWord) {
  ASSERT_TRUE(Start());
  constexpr int kSourceOne = 0x20, kDestinationZero = 0x4000;
  constexpr std::uint32_t kHalfRed = 0x80FF0000u;
  auto overBlue = [&](int blend) {
    ASSERT_TRUE(engine->Gfx_BeginScene());
    engine->Gfx_Clear(kBlue);
    kiteQuad q = Rect(0, 0, 4, 4, kHalfRed, 0, blend);
    engine->Gfx_RenderQuad(&q);
    engine->Gfx_EndScene();
  };
  // Source factor one and destination factor zero let the half-transparent red replace the blue
  // clear entirely.
  overBlue(BLEND_EXPLICIT | BLEND_ALPHABLEND | kSourceOne | kDestinationZero);
  EXPECT_EQ(Pixel(1, 1), 0xFF0000u) << "one and zero: the source replaces the target";
  // Same low bits as the explicit word: the ordinary factors still come back.
  overBlue(BLEND_ALPHABLEND);
  // Ordinary blending at alpha 0x80 over blue: red 0xFF × 128/255 = 0x80, blue 0xFF × 127/255 =
  // 0x7F.
  EXPECT_EQ(Pixel(1, 1), 0x80007Fu);
}

// ---- scenes ----

TEST_F(GraphicsTest, ASecondBeginSceneFailsAndTheFirstSceneStaysOpen) {
  ASSERT_TRUE(Start());
  // The refused second BeginScene must not end the first: one present, and the quad still drawn.
  int presents = Device().PresentCount();
  ASSERT_TRUE(engine->Gfx_BeginScene());
  EXPECT_FALSE(engine->Gfx_BeginScene());
  EXPECT_EQ(Error(), "Gfx_BeginScene: Scene is already being rendered");
  engine->Gfx_Clear(kBlack);
  kiteQuad q = Rect(0, 0, 2, 2, kGreen);
  engine->Gfx_RenderQuad(&q);
  engine->Gfx_EndScene();
  EXPECT_EQ(Device().PresentCount(), presents + 1);
  EXPECT_EQ(Pixel(1, 1), 0x00FF00u);
}

TEST_F(GraphicsTest, DrawingOutsideASceneDoesNothing) {
  // Without a scene quads and lines are dropped, StartBatch gives null, and the unmatched EndScene
  // draws nothing.
  ASSERT_TRUE(Start());
  kiteQuad q = Rect(0, 0, 2, 2, kGreen);
  engine->Gfx_RenderQuad(&q);
  engine->Gfx_RenderLine(0, 0, 10, 10);
  int max = 0;
  EXPECT_EQ(engine->Gfx_StartBatch(KITEPRIM_QUADS, 0, 0, BLEND_DEFAULT, &max), nullptr);
  engine->Gfx_EndScene();
  EXPECT_EQ(Pixel(1, 1), 0u);
  EXPECT_EQ(engine->gfx.drawCalls, 0);
}

TEST_F(GraphicsTest, AClearCoversWhatWasQueuedBeforeIt) {
  ASSERT_TRUE(Start());
  // The quad is queued before the clear, yet the clear's colour is what remains.
  Scene([&] {
    kiteQuad q = Rect(0, 0, 4, 4, kGreen);
    engine->Gfx_RenderQuad(&q);
    engine->Gfx_Clear(kBlue);
  });
  EXPECT_EQ(Pixel(1, 1), 0x0000FFu);
}

// ---- clipping and the global transform ----

TEST_F(GraphicsTest, TheClipRectangleIsCutToTheTarget) {
  ASSERT_TRUE(Start(800, 600));
  struct Case {
    int x, y, w, h;
    int vx, vy, vw, vh;
  };
  // (-10, -10) with 100 × 100 keeps 90 × 90 from the origin; (750, 580) keeps 50 × 20 inside 800 ×
  // 600; a rectangle wholly outside or with a negative height becomes an empty viewport.
  const Case cases[] = {
      {-10, -10, 100, 100, 0, 0, 90, 90},
      {0, 0, 0, 0, 0, 0, 800, 600},  // width 0: the whole target
      {750, 580, 100, 100, 750, 580, 50, 20},
      {900, 0, 50, 50, 0, 0, 0, 0},  // wholly outside: nothing
      {-100, 10, 50, 50, 0, 0, 0, 0},
      {10, 10, 20, -5, 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    engine->Gfx_SetClipping(c.x, c.y, c.w, c.h);
    const platform::Viewport& v = Device().GetViewport();
    EXPECT_EQ((std::array<int, 4>{v.x, v.y, v.width, v.height}),
              (std::array<int, 4>{c.vx, c.vy, c.vw, c.vh}))
        << c.x << ", " << c.y << ", " << c.w << ", " << c.h;
  }
}

TEST_F(GraphicsTest, AClipRectangleMapsPixelsOneToOneAndOneOutsideTheTargetDrawsNothing) {
  ASSERT_TRUE(Start(800, 600));
  auto fullScreenQuad = [&] {
    kiteQuad q = Rect(0, 0, 800, 600, kGreen);
    engine->Gfx_RenderQuad(&q);
  };
  Scene([&] {
    // One pixel maps to one pixel: the 20 × 20 clip keeps x and y from 10 to 29 exactly.
    engine->Gfx_SetClipping(10, 10, 20, 20);
    fullScreenQuad();
  });
  for (auto [x, y] : {std::pair{10, 10}, std::pair{29, 29}})
    EXPECT_EQ(Pixel(x, y), 0x00FF00u) << x << ", " << y;
  for (auto [x, y] : {std::pair{9, 10}, std::pair{30, 29}, std::pair{10, 9}, std::pair{10, 30}})
    EXPECT_EQ(Pixel(x, y), 0u) << x << ", " << y;

  // No arguments clear the clipping.
  engine->Gfx_SetClipping();
  Scene([&] {
    // A clip wholly outside gives an empty viewport; its projection must still be finite and
    // nothing may be drawn.
    engine->Gfx_SetClipping(900, 700, 50, 50);
    fullScreenQuad();
  });
  for (const auto& row : Device().ProjectionTransform().m)
    for (float value : row) EXPECT_TRUE(std::isfinite(value));
  EXPECT_EQ(Pixel(0, 0), 0u);
  EXPECT_EQ(Pixel(799, 599), 0u);

  Scene([&] {
    engine->Gfx_SetClipping();
    fullScreenQuad();
  });
  EXPECT_EQ(Pixel(799, 599), 0x00FF00u) << "clipping cleared again";
}

TEST_F(GraphicsTest, TheTransformScalesAndRotatesAboutItsPointThenShifts) {
  ASSERT_TRUE(Start());
  // The transform is reset inside each scene so the next draw starts untransformed.
  auto drawWith = [&](auto transform, float x, float y, float w, float h) {
    Scene([&] {
      transform();
      kiteQuad q = Rect(x, y, w, h, kGreen);
      engine->Gfx_RenderQuad(&q);
      engine->Gfx_SetTransform();
    });
  };
  // Centre (0, 0), shift (100, 50), no turn: the 4 × 4 quad lands on 100..103 × 50..53.
  drawWith([&] { engine->Gfx_SetTransform(0, 0, 100, 50, 0, 1, 1); }, 0, 0, 4, 4);
  EXPECT_EQ(Pixel(100, 50), 0x00FF00u);
  EXPECT_EQ(Pixel(103, 53), 0x00FF00u);
  EXPECT_EQ(Pixel(104, 50), 0u);
  EXPECT_EQ(Pixel(1, 1), 0u);

  // Scaling by 2 about (10, 10) keeps that corner and makes the 2 × 2 quad 4 × 4, covering 10..13.
  drawWith([&] { engine->Gfx_SetTransform(10, 10, 0, 0, 0, 2, 2); }, 10, 10, 2, 2);
  EXPECT_EQ(Pixel(13, 13), 0x00FF00u);
  EXPECT_EQ(Pixel(14, 13), 0u);

  // A quarter turn about (20, 20): the quad 4 wide and 2 high turns upwards.
  drawWith([&] { engine->Gfx_SetTransform(20, 20, 0, 0, kQuarterTurn, 1, 1); }, 20, 20, 4, 2);
  // (21, 17) lies in the turned quad above (20, 20); (23, 21), inside the unturned one, is now
  // empty.
  EXPECT_EQ(Pixel(21, 17), 0x00FF00u);
  EXPECT_EQ(Pixel(23, 21), 0u);
}

TEST_F(GraphicsTest, AVerticalScaleOfZeroResetsTheViewWhateverTheOtherArguments) {
  ASSERT_TRUE(Start());
  engine->Gfx_SetTransform(10, 20, 30, 40, 1, 2, 3);
  // A nonzero vertical scale leaves a translation in the view's fourth row.
  EXPECT_NE(Device().ViewTransform().m[3][0], 0.0f);
  engine->Gfx_SetTransform(10, 20, 30, 40, 1, 2, 0);
  const platform::Matrix4 identity = platform::MatrixIdentity();
  // The vertical scale of 0 gives back the identity view bit for bit.
  EXPECT_EQ(std::memcmp(&Device().ViewTransform(), &identity, sizeof identity), 0);
}

// ---- pixels through the drawables ----

TEST_F(GraphicsTest, ASpriteCoversExactlyItsPixels) {
  ASSERT_TRUE(Start());
  kiteTexture red = Solid(4, 4, kRed);
  {
    // The sprite is scoped to this block so it is gone before its texture is freed.
    kiteSprite sprite(red, 0, 0, 4, 4);
    Scene([&] { sprite.Render(10, 20); });
  }
  // All 16 pixels of the 4 × 4 sprite at (10, 20) are red and each neighbour past an edge is
  // black: no half-pixel shift.
  for (int y = 20; y < 24; ++y)
    for (int x = 10; x < 14; ++x) ASSERT_EQ(Pixel(x, y), 0xFF0000u) << x << ", " << y;
  for (auto [x, y] : {std::pair{9, 20}, std::pair{14, 20}, std::pair{10, 19}, std::pair{10, 24}})
    EXPECT_EQ(Pixel(x, y), 0u) << x << ", " << y;
  engine->Texture_Free(red);
}

TEST_F(GraphicsTest, ARotatedSpriteTurnsAboutItsHotSpot) {
  ASSERT_TRUE(Start());
  kiteTexture red = Solid(32, 16, kRed);
  {
    // Only a 20 × 10 part of the 32 × 16 texture is drawn; turned about its hot spot (0, 0) at
    // (100, 100) it covers x 90..100 and y 100..120.
    kiteSprite sprite(red, 0, 0, 20, 10);
    // A quarter turn takes the top edge downwards and the left edge leftwards.
    Scene([&] { sprite.RenderEx(100, 100, kQuarterTurn); });
  }
  EXPECT_EQ(Pixel(95, 110), 0xFF0000u);
  EXPECT_EQ(Pixel(91, 119), 0xFF0000u);
  EXPECT_EQ(Pixel(105, 105), 0u);
  EXPECT_EQ(Pixel(95, 95), 0u);
  engine->Texture_Free(red);
}

// ---- render targets ----

TEST_F(GraphicsTest, ATargetIsDrawnIntoWithoutPresentingAndReadBackThroughItsTexture) {
  ASSERT_TRUE(Start());
  // A 100 × 50 target gets a 128 × 64 texture, the next powers of two.
  kiteTarget target = engine->Target_Create(100, 50, false);
  ASSERT_NE(target, 0u) << Error();
  kiteTexture texture = engine->Target_GetTexture(target);
  EXPECT_EQ(engine->Texture_GetWidth(texture), 128);
  EXPECT_EQ(engine->Texture_GetHeight(texture), 64);
  int presents = Device().PresentCount();
  ASSERT_TRUE(engine->Gfx_BeginScene(target));
  engine->Gfx_Clear(kBlue);
  // Clipping is cut to the texture's 128, not the 100 asked for.
  engine->Gfx_SetClipping(0, 0, 200, 200);
  EXPECT_EQ(Device().GetViewport().width, 128) << "clipped to the target";
  kiteQuad q = Rect(2, 3, 1, 1, kRed);
  engine->Gfx_RenderQuad(&q);
  engine->Gfx_EndScene();
  // A scene on a target does not present.
  EXPECT_EQ(Device().PresentCount(), presents);

  const std::uint32_t* texels = engine->Texture_Lock(texture);
  ASSERT_NE(texels, nullptr);
  // Texels are read at the texture's pitch of 128: (2, 3) is at 3 × 128 + 2.
  EXPECT_EQ(texels[3 * 128 + 2] & 0xFFFFFFu, 0xFF0000u);
  EXPECT_EQ(texels[0] & 0xFFFFFFu, 0x0000FFu);
  engine->Texture_Unlock(texture);
  engine->Target_Free(target);
}

TEST_F(GraphicsTest, ClearingATargetWithoutDepthLeavesTheScreensDepthAlone) {
  // The screen has a depth buffer; the quad at z = 0 with depth writing leaves 0 at (1, 1).
  ASSERT_TRUE(Start(1024, 768, true, /*depth=*/true));
  Scene([&] {
    kiteQuad q = Rect(0, 0, 4, 4, kGreen, 0, BLEND_DEFAULT | BLEND_ZWRITE);
    for (kiteVertex& v : q.v) v.z = 0;
    engine->Gfx_RenderQuad(&q);
  });
  ASSERT_EQ(engine->gfx.screenDepth->ValueAt(1, 1), 0);

  kiteTarget plain = engine->Target_Create(16, 16, false);
  kiteTarget deep = engine->Target_Create(16, 16, true);
  // Clearing a target made without depth must leave the screen's depth at 0.
  ASSERT_TRUE(engine->Gfx_BeginScene(plain));
  engine->Gfx_Clear(kRed);
  engine->Gfx_EndScene();
  EXPECT_EQ(engine->gfx.screenDepth->ValueAt(1, 1), 0);
  const std::uint32_t* texels = engine->Texture_Lock(engine->Target_GetTexture(plain));
  EXPECT_EQ(texels[0] & 0xFFFFFFu, 0xFF0000u);
  engine->Texture_Unlock(engine->Target_GetTexture(plain));

  ASSERT_TRUE(engine->Gfx_BeginScene(deep));
  engine->Gfx_Clear(kRed);
  engine->Gfx_EndScene();
  const platform::DepthSurface* depth = TargetRecord(deep)->depth;
  ASSERT_NE(depth, nullptr);
  // A target made with depth gets its own depth surface, which the clear sets to 0xFFFF.
  EXPECT_EQ(depth->ValueAt(1, 1), 0xFFFF);
  engine->Target_Free(plain);
  engine->Target_Free(deep);
}

TEST_F(GraphicsTest, AfterTheCurrentTargetIsFreedScenesGoWhereTheyAreAsked) {
  ASSERT_TRUE(Start());
  auto clearTo = [&](kiteTarget target, std::uint32_t colour) {
    ASSERT_TRUE(engine->Gfx_BeginScene(target));
    engine->Gfx_Clear(colour);
    engine->Gfx_EndScene();
  };
  // Clearing the screen to black first lets (0, 0) show later that the screen was not drawn on.
  clearTo(0, kBlack);
  kiteTarget first = engine->Target_Create(32, 32, false);
  clearTo(first, kRed);
  engine->Target_Free(first);
  // A new record may take the freed one's place in memory, so the freed one
  // must not stay the current target.
  EXPECT_EQ(engine->gfx.currentTarget, nullptr);
  EXPECT_EQ(Device().RenderTarget(), nullptr);
  kiteTarget second = engine->Target_Create(32, 32, false);
  clearTo(second, kGreen);
  const std::uint32_t* texels = engine->Texture_Lock(engine->Target_GetTexture(second));
  ASSERT_NE(texels, nullptr);
  EXPECT_EQ(texels[0] & 0xFFFFFFu, 0x00FF00u);
  engine->Texture_Unlock(engine->Target_GetTexture(second));
  EXPECT_EQ(Pixel(0, 0), 0u) << "the screen was not drawn on";
  engine->Target_Free(second);
  engine->Target_Free(second);  // unknown by now: ignored
}

// ---- textures ----

TEST_F(GraphicsTest, OnlyLoadedTexturesKnowTheirImageSize) {
  ASSERT_TRUE(Start());
  // Created and target textures report 128 × 64 and an image size of 0; only the loaded DDS knows
  // its 100 × 60 picture, and texture 0 reports zeros.
  kiteTexture made = engine->Texture_Create(100, 60);
  kiteTarget target = engine->Target_Create(100, 60, false);
  kiteTexture loaded = LoadDds(MakeDds(100, 60, 32, kArgbMasks, kRed));
  ASSERT_NE(loaded, 0u) << Error();
  struct Case {
    const char* what;
    kiteTexture tex;
    int width, height, imageWidth, imageHeight;
  };
  for (const Case& c : {Case{"created", made, 128, 64, 0, 0},
                        Case{"target", engine->Target_GetTexture(target), 128, 64, 0, 0},
                        Case{"loaded", loaded, 128, 64, 100, 60}, Case{"none", 0, 0, 0, 0, 0}}) {
    EXPECT_EQ(engine->Texture_GetWidth(c.tex), c.width) << c.what;
    EXPECT_EQ(engine->Texture_GetHeight(c.tex), c.height) << c.what;
    EXPECT_EQ(engine->Texture_GetWidth(c.tex, true), c.imageWidth) << c.what;
    EXPECT_EQ(engine->Texture_GetHeight(c.tex, true), c.imageHeight) << c.what;
  }
  engine->Texture_Free(loaded);
  // Freeing the only loaded texture empties the engine's list of them.
  EXPECT_EQ(engine->gfx.loadedTextures.size(), 0u);
  engine->Texture_Free(made);
  engine->Target_Free(target);
}

TEST_F(GraphicsTest, TexturesLoadFromFilesAndDdsKeepsItsFormatWhereTheDeviceHasIt) {
  ASSERT_TRUE(Start());
  // Reads the format of the device texture behind the handle.
  auto format = [](kiteTexture tex) { return DeviceTexture(tex)->Format(); };
  kiteTexture kept = LoadDds(MakeDds(4, 4, 16, kR5G6B5Masks, 0xF800));
  ASSERT_NE(kept, 0u);
  EXPECT_EQ(format(kept), PixelFormat::R5G6B5);
  engine->errorText.clear();
  // The device texture keeps its 16-bit pixels, so Lock has no 32-bit pixels to hand out.
  EXPECT_EQ(engine->Texture_Lock(kept), nullptr) << "16-bit pixels cannot be handed out";
  EXPECT_EQ(Error(), "") << "and that is no error";

  // 24-bit pixels are no format of the device: loaded again, converted.
  kiteTexture converted = LoadDds(MakeDds(4, 4, 24, kRgb24Masks, 0x00FF00));
  ASSERT_NE(converted, 0u) << Error();
  // The 24-bit green is converted with full alpha: 0x00FF00 becomes 0xFF00FF00.
  EXPECT_EQ(format(converted), PixelFormat::A8R8G8B8);
  const std::uint32_t* texels = engine->Texture_Lock(converted);
  ASSERT_NE(texels, nullptr);
  EXPECT_EQ(texels[0], 0xFF00FF00u);
  engine->Texture_Unlock(converted);

  std::vector<std::uint8_t> file = MakeDds(2, 2, 32, kArgbMasks, kBlue);
  std::ofstream(tempDir + "/blue.dds", std::ios::binary)
      .write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
  // The relative name finds the file just written into tempDir.
  kiteTexture fromFile = engine->Texture_Load("blue.dds");
  ASSERT_NE(fromFile, 0u) << Error();
  EXPECT_EQ(engine->Texture_GetWidth(fromFile, true), 2);

  EXPECT_EQ(engine->Texture_Load("missing.png"), 0u);
  const char garbage[] = "not an image at all";
  EXPECT_EQ(engine->Texture_Load(garbage, sizeof garbage), 0u);
  // This message is left by the garbage load, the last of the two failures.
  EXPECT_EQ(Error(), "Can't create texture");
  for (kiteTexture tex : {kept, converted, fromFile}) engine->Texture_Free(tex);
}

TEST_F(GraphicsTest, LockingARectangleGivesItsFirstPixelAndNullOutsideLevelZero) {
  ASSERT_TRUE(Start());
  kiteTexture tex = engine->Texture_Create(16, 8);
  std::uint32_t* whole = engine->Texture_Lock(tex, false);
  ASSERT_NE(whole, nullptr);
  engine->Texture_Unlock(tex);
  // Rectangle locks point into the same pitch-16 storage: (4, 2) is 2 × 16 + 4 past the start and
  // the last pixel (15, 7) is 7 × 16 + 15.
  EXPECT_EQ(engine->Texture_Lock(tex, true, 4, 2, 2, 2), whole + 2 * 16 + 4);
  engine->Texture_Unlock(tex);
  EXPECT_EQ(engine->Texture_Lock(tex, true, 15, 7, 1, 1), whole + 7 * 16 + 15);
  engine->Texture_Unlock(tex);

  struct Case {
    int left, top, width, height;
  };
  // Each case reaches past the 16 × 8 texture: left 16, top 8, a negative left, 10 + 7 = 17
  // columns, and INT_MAX offsets whose sums with the sizes would overflow int; all must fail with
  // the lock error.
  for (const Case& c : {Case{16, 0, 1, 1}, Case{0, 8, 1, 1}, Case{-1, 0, 2, 2}, Case{10, 0, 7, 1},
                        Case{INT_MAX, 0, 10, 10}, Case{0, INT_MAX, 1, INT_MAX}}) {
    engine->errorText.clear();
    EXPECT_EQ(engine->Texture_Lock(tex, true, c.left, c.top, c.width, c.height), nullptr)
        << c.left << ", " << c.top << ", " << c.width << ", " << c.height;
    EXPECT_EQ(Error(), "Can't lock texture");
  }
  engine->Texture_Free(tex);
}

// ---- device loss, reset and presentation ----

TEST_F(GraphicsTest, ALostDeviceSkipsFramesUntilItCanBeResetAndThenIsRestored) {
  ASSERT_TRUE(Start());
  kiteTexture green = Solid(4, 4, kGreen);
  kiteTarget target = engine->Target_Create(16, 16, false);
  int drawn = 0;
  // Drawing only when BeginScene succeeds makes drawn count the frames that really rendered.
  Hooks().render = [&] {
    if (engine->Gfx_BeginScene()) {
      ++drawn;
      engine->Gfx_Clear(kBlack);
      kiteQuad q = Rect(0, 0, 4, 4, kWhite, green);
      engine->Gfx_RenderQuad(&q);
      engine->Gfx_EndScene();
    }
    return false;
  };
  engine->errorText.clear();
  Device().ForceCooperativeLevel(platform::CooperativeLevel::Lost);
  RunFrames(3);  // the last frame ends the loop before its render
  // The two frames that reached the hook found BeginScene refused while the device was lost.
  EXPECT_EQ(Hooks().renders, 2);
  EXPECT_EQ(drawn, 0);
  EXPECT_EQ(Hooks().restores, 0);
  EXPECT_EQ(Error(), "") << "a lost device is no error";

  // NotReset lets the engine reset the device: one restore, and both rendered frames draw.
  Device().ForceCooperativeLevel(platform::CooperativeLevel::NotReset);
  RunFrames(3);
  EXPECT_EQ(drawn, 2);
  EXPECT_EQ(Hooks().restores, 1);
  EXPECT_EQ(Pixel(1, 1), 0x00FF00u) << "the managed texture survived";

  // After the reset the target's texture handle is valid again and the target can be drawn into.
  ASSERT_NE(engine->Target_GetTexture(target), 0u) << "the target was made anew";
  ASSERT_TRUE(engine->Gfx_BeginScene(target));
  engine->Gfx_Clear(kRed);
  engine->Gfx_EndScene();
  const std::uint32_t* texels = engine->Texture_Lock(engine->Target_GetTexture(target));
  ASSERT_NE(texels, nullptr);
  EXPECT_EQ(texels[0] & 0xFFFFFFu, 0xFF0000u);
  engine->Texture_Unlock(engine->Target_GetTexture(target));
}

TEST_F(GraphicsTest, ModeSwitchesAndFrameRateChangesResetWithTheirPresentation) {
  ASSERT_TRUE(Start());
  EXPECT_TRUE(Device().Params().windowed);
  // Leaving windowed mode resets the device once with the new presentation.
  engine->System_SetStateBool(Windowed, false);
  EXPECT_FALSE(Device().Params().windowed);
  EXPECT_EQ(Hooks().restores, 1);

  // Each frame-rate change switches vsync and resets again: three restores in all.
  engine->System_SetStateInt(FrameRate, -1);
  EXPECT_TRUE(Device().Params().vsync);
  engine->System_SetStateInt(FrameRate, 60);
  EXPECT_FALSE(Device().Params().vsync);
  EXPECT_EQ(Hooks().restores, 3);
}

TEST_F(GraphicsTest, PresentationFormatsFollowTheDesktopAndTheBitsPerPixelState) {
  struct Case {
    const char* what;
    int desktopBits, screenBpp;
    bool windowed;
    bool starts;
    std::string error;
    PixelFormat format;  // of the device
    int bppState;
    const char* modeLine;
  };
  // A 16-bit desktop forces R5G6B5 even when 32 bits are asked for and rewrites ScreenBpp to 16;
  // an 8-bit desktop stops start-up with a message that depends on windowed or full screen.
  const Case cases[] = {
      {"32-bit desktop", 32, 32, true, true, "", PixelFormat::X8R8G8B8, 32,
       "Mode: 320 x 240 x X8R8G8B8"},
      {"16-bit full screen", 32, 16, false, true, "", PixelFormat::R5G6B5, 16,
       "Mode: 320 x 240 x R5G6B5"},
      {"16-bit desktop", 16, 32, true, true, "", PixelFormat::R5G6B5, 16,
       "Mode: 320 x 240 x R5G6B5"},
      {"unknown desktop, windowed", 8, 32, true, false, "Can't determine desktop video mode",
       PixelFormat::Unknown, 0, ""},
      {"unknown desktop, full screen", 8, 32, false, false,
       "Can't find appropriate full screen video mode", PixelFormat::Unknown, 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case starts from a fresh engine, with the desktop override in place before Start.
    TearDown();
    SetUp();
    platform::DisplayMode desktop{1024, 768, c.desktopBits};
    platform::OverrideDesktopMode(&desktop);
    engine->System_SetStateInt(ScreenBpp, c.screenBpp);
    ASSERT_EQ(Start(320, 240, c.windowed), c.starts) << Error();
    EXPECT_EQ(Error(), c.error);
    if (!c.starts) continue;
    EXPECT_EQ(Device().Params().format, c.format);
    EXPECT_EQ(engine->System_GetStateInt(ScreenBpp), c.bppState);
    EXPECT_NE(Log().find(c.modeLine), std::string::npos) << Log();
  }
}

TEST_F(GraphicsTest, SnapshotsGoToTheFirstFreeNumberAndHoldTheBackBuffer) {
  ASSERT_TRUE(Start(64, 32));
  // shot000 and shot002 already exist, so the snapshot must take shot001.
  for (const char* name : {"shot000.bmp", "shot002.bmp"})
    std::ofstream(tempDir + "/" + name) << "x";
  Scene([&] {
    kiteQuad q = Rect(0, 0, 8, 8, kRed);
    engine->Gfx_RenderQuad(&q);
  });
  engine->System_Snapshot();
  const std::string shot = tempDir + "/shot001.bmp";
  ASSERT_TRUE(std::filesystem::exists(shot));
  // The 64 × 32 snapshot is read back through the texture loader; 64 is already a power of two, so
  // texel rows are 64 apart.
  kiteTexture image = engine->Texture_Load(shot.c_str());
  ASSERT_NE(image, 0u) << Error();
  EXPECT_EQ(engine->Texture_GetWidth(image, true), 64);
  EXPECT_EQ(engine->Texture_GetHeight(image, true), 32);
  const std::uint32_t* texels = engine->Texture_Lock(image);
  ASSERT_NE(texels, nullptr);
  // (1, 1) lies in the red 8 × 8 quad; (20, 20) keeps the black clear.
  EXPECT_EQ(texels[1 * 64 + 1] & 0xFFFFFFu, 0xFF0000u);
  EXPECT_EQ(texels[20 * 64 + 20] & 0xFFFFFFu, 0u);
  engine->Texture_Unlock(image);
  engine->Texture_Free(image);
}

}  // namespace
}  // namespace enginetest
