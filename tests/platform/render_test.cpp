// The software render device, driven the way the engine drives it: a screen
// projection with the half-pixel shift, quads as indexed triangle pairs, and
// pixel values checked against values worked out by hand.
#include "platform/render.h"

#include <gtest/gtest.h>

#include "platform/render_dxt.h"
#include "platform/render_pixel.h"
#include "platform/render_raster.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

namespace platform {
namespace {

constexpr std::uint32_t kBlack = 0xFF000000u, kWhite = 0xFFFFFFFFu;

Matrix4 ScreenProjection(int width, int height) {
  Matrix4 flip = MatrixScaling(1.0f, -1.0f, 1.0f);
  Matrix4 shift = MatrixTranslation(-0.5f, height + 0.5f, 0.0f);
  return MatrixMultiply(MatrixMultiply(flip, shift),
                        MatrixOrthoOffCenterLH(0.0f, float(width), 0.0f, float(height), 0.0f, 1.0f));
}

Vertex V(float x, float y, std::uint32_t colour = kWhite, float u = 0, float v = 0, float z = 0.5f) {
  return Vertex{x, y, z, colour, u, v, 0, 0};
}

// Four corners clockwise from the top left, textured 0..1 unless given.
struct Quad {
  Vertex v[4];
};

Quad Rectangle(float x0, float y0, float x1, float y1, std::uint32_t colour = kWhite,
               float u0 = 0, float v0 = 0, float u1 = 1, float v1 = 1, float z = 0.5f) {
  return Quad{{V(x0, y0, colour, u0, v0, z), V(x1, y0, colour, u1, v0, z),
               V(x1, y1, colour, u1, v1, z), V(x0, y1, colour, u0, v1, z)}};
}

class RenderTest : public ::testing::Test {
 protected:
  void SetUp() override { MakeDevice(8, 8); }

  void MakeDevice(int width, int height, bool depth = false,
                  PixelFormat format = PixelFormat::X8R8G8B8) {
    PresentParams params;
    params.width = width;
    params.height = height;
    params.format = format;
    params.depthBuffer = depth;
    device = RenderDevice::Create(nullptr, params);
    ASSERT_TRUE(device);
    vertices = device->CreateVertexBuffer(64);
    indices = device->CreateIndexBuffer(96);
    std::uint16_t* index = indices->Lock();
    for (int q = 0; q < 16; ++q) {
      const std::uint16_t n = static_cast<std::uint16_t>(4 * q);
      const std::uint16_t pattern[6] = {n, std::uint16_t(n + 1), std::uint16_t(n + 2),
                                        std::uint16_t(n + 2), std::uint16_t(n + 3), n};
      std::copy(pattern, pattern + 6, index + 6 * q);
    }
    indices->Unlock();
    device->SetStreamSource(vertices);
    device->SetIndices(indices);
    device->SetProjectionTransform(ScreenProjection(width, height));
    device->Clear(ClearTarget | ClearDepth, kBlack, 1.0f);
    ASSERT_TRUE(device->BeginScene());
  }

  // The engine's everyday states: alpha blending with alpha test at 1.
  void UseEngineStates() {
    device->SetAlphaBlendEnable(true);
    device->SetBlendFactors(BlendFactor::SourceAlpha, BlendFactor::InverseSourceAlpha);
    device->SetAlphaTest(true, 1);
  }

  void Fill(const Vertex* v, int count) {
    auto* out = static_cast<Vertex*>(vertices->Lock());
    std::copy(v, v + count, out);
    vertices->Unlock();
  }

  void DrawQuads(const std::vector<Quad>& quads) {
    auto* out = static_cast<Vertex*>(vertices->Lock());
    for (std::size_t q = 0; q < quads.size(); ++q) std::copy(quads[q].v, quads[q].v + 4, out + 4 * q);
    vertices->Unlock();
    int n = static_cast<int>(quads.size());
    ASSERT_TRUE(device->DrawIndexedPrimitive(PrimitiveType::TriangleList, 0, 4 * n, 0, 2 * n));
  }
  void DrawQuad(const Quad& q) { DrawQuads({q}); }

  // The same quad as two separate triangles, without the quad paths.
  void DrawAsTriangles(const Quad& q) {
    Vertex list[6] = {q.v[0], q.v[1], q.v[2], q.v[2], q.v[3], q.v[0]};
    Fill(list, 6);
    ASSERT_TRUE(device->DrawPrimitive(PrimitiveType::TriangleList, 0, 2));
  }

  void DrawTriangles(const std::vector<Vertex>& list) {
    Fill(list.data(), static_cast<int>(list.size()));
    ASSERT_TRUE(device->DrawPrimitive(PrimitiveType::TriangleList, 0, int(list.size()) / 3));
  }

  Texture* MakeTexture(int width, int height, const std::vector<std::uint32_t>& pixels,
                       PixelFormat format = PixelFormat::A8R8G8B8) {
    Texture* t = device->CreateTexture(width, height, 1, format);
    EXPECT_TRUE(t);
    // The level is a power of two: the image goes top left, the rest stays 0.
    std::vector<std::uint32_t> level(std::size_t(t->Width()) * t->Height(), 0u);
    for (int y = 0; y < height; ++y) {
      std::copy_n(pixels.begin() + y * width, width, level.begin() + y * t->Width());
    }
    EXPECT_TRUE(t->WritePixels(0, level.data(), t->Width()));
    return t;
  }

  std::uint32_t Pixel(int x, int y) const {
    SurfacePixels b = device->BackBuffer();
    return b.pixels[y * b.pitch + x];
  }
  std::vector<std::uint32_t> Frame() const {
    SurfacePixels b = device->BackBuffer();
    return std::vector<std::uint32_t>(b.pixels, b.pixels + b.pitch * b.height);
  }
  int CountPixels(std::uint32_t value) const {
    int n = 0;
    for (std::uint32_t p : Frame()) n += p == value;
    return n;
  }

  std::unique_ptr<RenderDevice> device;
  VertexBuffer* vertices = nullptr;
  IndexBuffer* indices = nullptr;
};

// ---- Coverage ---------------------------------------------------------------------------

// Block-compressed levels are whole 4x4 blocks: partial blocks count, and the
// smallest mip levels still take one block.
TEST(DxtLevelBytes, CountsWholeBlocks) {
  EXPECT_EQ(DxtBlocksAcross(1), 1);
  EXPECT_EQ(DxtBlocksAcross(4), 1);
  EXPECT_EQ(DxtBlocksAcross(5), 2);
  EXPECT_EQ(DxtLevelBytes(PixelFormat::Dxt1, 1, 1), 8u);
  EXPECT_EQ(DxtLevelBytes(PixelFormat::Dxt1, 8, 5), 2u * 2u * 8u);
  EXPECT_EQ(DxtLevelBytes(PixelFormat::Dxt5, 16, 2), 4u * 1u * 16u);
}

TEST_F(RenderTest, CompressedTextureLevelsHoldWholeBlocks) {
  // Levels 16x4, 8x2 and 4x1: the last two are partial blocks.
  Texture* texture = device->CreateTexture(16, 4, 3, PixelFormat::Dxt3, TextureUsage::Normal);
  ASSERT_TRUE(texture);
  EXPECT_EQ(texture->BlockBytes(0), 4u * 1u * 16u);
  EXPECT_EQ(texture->BlockBytes(1), 2u * 1u * 16u);
  EXPECT_EQ(texture->BlockBytes(2), 1u * 1u * 16u);
  device->Release(texture);
}

TEST_F(RenderTest, QuadOnWholeNumbersCoversExactlyItsPixels) {
  DrawQuad(Rectangle(2, 1, 5, 4));
  for (int y = 0; y < 8; ++y) {
    for (int x = 0; x < 8; ++x) {
      bool inside = x >= 2 && x < 5 && y >= 1 && y < 4;
      EXPECT_EQ(Pixel(x, y), inside ? kWhite : kBlack) << x << "," << y;
    }
  }
}

TEST_F(RenderTest, QuadCoversPixelsWhoseCentresLieInsideIt) {
  // Corners at 1.5 and 4.5 reach the centres of pixels 1 and 4 (left/top
  // edges include their centres, right/bottom edges do not).
  DrawQuad(Rectangle(1.5f, 1.5f, 4.5f, 4.5f));
  EXPECT_EQ(CountPixels(kWhite), 9);
  EXPECT_EQ(Pixel(1, 1), kWhite);
  EXPECT_EQ(Pixel(3, 3), kWhite);
  EXPECT_EQ(Pixel(4, 4), kBlack);
}

// Half-transparent white over black gives 0x80 once, 0xC0 where blended twice.
constexpr std::uint32_t kHalfWhite = 0x80FFFFFFu, kOnceBlended = 0xFF808080u;

TEST_F(RenderTest, TrianglesSharingAnEdgeBlendEveryPixelOnce) {
  MakeDevice(32, 32);
  UseEngineStates();
  // A rotated square as two triangles with a slanted shared diagonal.
  Vertex a = V(16.3f, 2.2f, kHalfWhite), b = V(29.7f, 15.1f, kHalfWhite);
  Vertex c = V(15.9f, 29.4f, kHalfWhite), d = V(2.6f, 16.8f, kHalfWhite);
  DrawTriangles({a, b, c, c, d, a});
  int once = CountPixels(kOnceBlended), untouched = CountPixels(kBlack);
  EXPECT_EQ(once + untouched, 32 * 32) << "a pixel was blended twice";
  // The square's area is about 370 pixels; every centre inside is covered.
  EXPECT_NEAR(once, 370, 12);
  for (int y = 10; y < 22; ++y) {
    for (int x = 10; x < 22; ++x) EXPECT_EQ(Pixel(x, y), kOnceBlended) << x << "," << y;
  }
}

TEST_F(RenderTest, FanOfTrianglesAroundOnePointLeavesNoHoleAndNoOverlap) {
  MakeDevice(32, 32);
  UseEngineStates();
  std::vector<Vertex> fan;
  const float cx = 15.7f, cy = 16.2f;
  const int kSpokes = 7;
  for (int i = 0; i < kSpokes; ++i) {
    float a0 = 6.2831853f * i / kSpokes, a1 = 6.2831853f * (i + 1) / kSpokes;
    fan.push_back(V(cx, cy, kHalfWhite));
    fan.push_back(V(cx + 12 * std::cos(a0), cy + 12 * std::sin(a0), kHalfWhite));
    fan.push_back(V(cx + 12 * std::cos(a1), cy + 12 * std::sin(a1), kHalfWhite));
  }
  DrawTriangles(fan);
  EXPECT_EQ(CountPixels(kOnceBlended) + CountPixels(kBlack), 32 * 32);
  for (int y = 10; y < 22; ++y) {
    for (int x = 10; x < 22; ++x) EXPECT_EQ(Pixel(x, y), kOnceBlended) << x << "," << y;
  }
}

// Largest difference of any channel between two frames.
int LargestChannelDifference(const std::vector<std::uint32_t>& a, const std::vector<std::uint32_t>& b) {
  int largest = 0;
  for (std::size_t i = 0; i < a.size(); ++i) {
    for (int shift = 0; shift < 32; shift += 8) {
      largest = std::max(largest, std::abs(int(a[i] >> shift & 0xFF) - int(b[i] >> shift & 0xFF)));
    }
  }
  return largest;
}

TEST_F(RenderTest, EveryDrawingPathGivesTheSamePixels) {
  // The same quads through the rectangle path or the polygon path (indexed
  // quad), plain triangles, and the staged pipeline (forced by a depth test
  // that everything passes): textured, scaled, mirrored, tinted, rotated.
  MakeDevice(48, 48, true);
  std::vector<std::uint32_t> texels(16 * 16);
  for (int i = 0; i < 256; ++i) texels[i] = (i * 37 % 256) << 24 | (i * 2654435761u >> 8 & 0xFFFFFF);
  Texture* texture = MakeTexture(16, 16, texels);
  UseEngineStates();
  device->SetTexture(0, texture);
  const float c = std::cos(0.4f), s = std::sin(0.4f);
  auto rotated = [&](float x, float y, float r, std::uint32_t colour) {
    Quad q = Rectangle(0, 0, 1, 1, colour);
    const float corners[4][2] = {{-r, -r}, {r, -r}, {r, r}, {-r, r}};
    for (int i = 0; i < 4; ++i) {
      q.v[i].x = x + corners[i][0] * c - corners[i][1] * s;
      q.v[i].y = y + corners[i][0] * s + corners[i][1] * c;
    }
    return q;
  };
  const Quad quads[] = {
      Rectangle(3, 4, 19, 20),                                   // 1:1
      Rectangle(3.3f, 4.6f, 40.1f, 30.2f, 0xC080FF40u),           // scaled, tinted
      Rectangle(40, 2, 10, 44, kWhite, 0.1f, 0.2f, 1.7f, 2.3f),  // mirrored, tiled
      rotated(24, 24, 15, kWhite),
      rotated(20.5f, 26.25f, 9.3f, 0x80FFFFFFu),
  };
  auto render = [&](const Quad& q, bool asTriangles, bool depthTest) {
    device->SetDepthTestEnable(depthTest);
    device->Clear(ClearTarget | ClearDepth, 0xFF203040u, 1.0f);
    if (asTriangles) DrawAsTriangles(q);
    else DrawQuad(q);
    return Frame();
  };
  for (BlendFactor destination : {BlendFactor::InverseSourceAlpha, BlendFactor::One}) {
    device->SetBlendFactors(BlendFactor::SourceAlpha, destination);
    for (TextureFilter filter : {TextureFilter::Point, TextureFilter::Linear}) {
      for (TextureAddress address : {TextureAddress::Wrap, TextureAddress::Clamp}) {
        device->SetTextureFilter(filter);
        device->SetTextureAddress(address);
        for (const Quad& q : quads) {
          std::vector<std::uint32_t> triangles = render(q, true, false);
          std::string where = "filter " + std::to_string(int(filter)) + " address " +
                              std::to_string(int(address)) + " quad at " + std::to_string(q.v[0].x);
          EXPECT_LE(LargestChannelDifference(render(q, false, false), triangles), 1) << where;
          EXPECT_EQ(render(q, true, true), triangles) << "staged pipeline, " << where;
        }
      }
    }
  }
}

// Untinted rectangles read one texel per pixel are copied straight from the
// level's rows, but only while every texel read lies inside the level: one
// that starts before its first texel or runs past its last must still be
// wrapped or clamped, and one between texel centres still filtered.
TEST_F(RenderTest, OneToOneRectanglesAtTheLevelsEdgesAreAddressedAsTriangles) {
  MakeDevice(24, 24);
  std::vector<std::uint32_t> texels(16 * 16);
  for (int i = 0; i < 256; ++i) texels[i] = 0xFF000000u | (i * 2654435761u >> 8 & 0xFFFFFF);
  texels[5 * 16 + 7] = 0x40FF8000u;  // one texel not opaque
  device->SetTexture(0, MakeTexture(16, 16, texels));
  UseEngineStates();
  const float t = 1 / 16.0f;
  const Quad quads[] = {
      Rectangle(2, 3, 18, 19),                                                // the whole level
      Rectangle(2, 3, 12, 9, kWhite, 4 * t, 2 * t, 14 * t, 8 * t),             // inside it
      Rectangle(2, 3, 18, 19, kWhite, -3 * t, 0, 13 * t, 1),                  // starts before column 0
      Rectangle(2, 3, 18, 19, kWhite, 0, 5 * t, 1, 21 * t),                   // runs past the last row
      Rectangle(2, 3, 18, 19, kWhite, 0.5f * t, 0.5f * t, 16.5f * t, 16.5f * t),  // between centres
  };
  for (TextureFilter filter : {TextureFilter::Point, TextureFilter::Linear}) {
    for (TextureAddress address : {TextureAddress::Wrap, TextureAddress::Clamp}) {
      device->SetTextureFilter(filter);
      device->SetTextureAddress(address);
      for (const Quad& q : quads) {
        device->Clear(ClearTarget, 0xFF203040u, 1.0f);
        DrawAsTriangles(q);
        std::vector<std::uint32_t> triangles = Frame();
        device->Clear(ClearTarget, 0xFF203040u, 1.0f);
        DrawQuad(q);
        EXPECT_EQ(Frame(), triangles) << "filter " << int(filter) << " address " << int(address) << " u from "
                                      << q.v[0].tu << " v from " << q.v[0].tv;
      }
    }
  }
}

// A filtered picture at scale 1 whose texture coordinates are whole texels
// but for rounding, above or below, draws its texels as they are, as at
// whole texels; one truly between texel centres (even by a 256th of a
// pixel), or scaled, is still filtered.
TEST_F(RenderTest, FilteredPicturesOffWholePixelsOnlyByRoundingDrawTheirTexelsAsTheyAre) {
  MakeDevice(24, 24);
  std::vector<std::uint32_t> texels(16 * 16);
  for (int i = 0; i < 256; ++i) texels[i] = (40 + i * 37 % 216) << 24 | (i * 2654435761u >> 8 & 0xFFFFFF);
  device->SetTexture(0, MakeTexture(16, 16, texels));
  UseEngineStates();
  device->SetTextureFilter(TextureFilter::Linear);
  device->SetTextureAddress(TextureAddress::Clamp);
  auto draw = [&](const Quad& q, bool asTriangles) {
    device->Clear(ClearTarget, 0xFF203040u, 1.0f);
    if (asTriangles) DrawAsTriangles(q);
    else DrawQuad(q);
    return Frame();
  };
  struct Case {
    float dx, dy, du, dv;  // pixels, pixels, texels, texels
    std::uint32_t colour;
    bool asTexels;
  };
  const float pixel = 1 / 256.0f, texel = 0.001f;
  const Case cases[] = {
      {0, 0, -texel, 0, kWhite, true},         {0, 0, texel, 0, kWhite, true},
      {0, 0, 0, -texel, kWhite, true},         {0, 0, -texel, -texel, kWhite, true},
      {0, 0, -texel, 0, 0xFFC0A080u, true},    {pixel, 0, 0, 0, kWhite, false},
      {-pixel, 0, 0, 0, kWhite, false},        {0.25f, 0, 0, 0, kWhite, false},
      {0, 0.5f, 0, 0, kWhite, false},          {0, 0, 0.3f, 0, kWhite, false},
  };
  for (const Case& c : cases) {
    const float u = c.du / 16, v = c.dv / 16;
    const Quad q = Rectangle(4 + c.dx, 3 + c.dy, 20 + c.dx, 19 + c.dy, c.colour, u, v, 1 + u, 1 + v);
    const std::vector<std::uint32_t> quad = draw(q, false);
    const std::vector<std::uint32_t> whole = draw(Rectangle(4, 3, 20, 19, c.colour), false);
    const std::string where = "moved by " + std::to_string(c.dx) + ", " + std::to_string(c.dy) + " pixels and " +
                              std::to_string(c.du) + ", " + std::to_string(c.dv) + " texels";
    if (c.asTexels) {
      EXPECT_EQ(quad, whole) << where;
    } else {
      EXPECT_NE(quad, whole) << where;
      EXPECT_LE(LargestChannelDifference(quad, draw(q, true)), 1) << where;
    }
  }
  // Scaled, even by little, the texels drift across the picture: filtered.
  EXPECT_NE(draw(Rectangle(4, 3, 20.3f, 19), false), draw(Rectangle(4, 3, 20, 19), false));
}

// A clear of the back buffer waits for the first draw and is left out when
// that draw hides all it clears. Over a frame of noise, each first draw
// must give the frame of a clear done at once (here forced by reading the
// back buffer): hidden or not, the clear colour shows where it should.
TEST_F(RenderTest, AClearLeftToTheFirstDrawGivesTheFrameOfAClearDoneAtOnce) {
  MakeDevice(16, 16);
  std::vector<std::uint32_t> noise(16 * 16), opaque(16 * 16), small(12 * 12);
  for (std::size_t i = 0; i < noise.size(); ++i) {
    noise[i] = 0xFF000000u | (static_cast<std::uint32_t>(i) * 2654435761u >> 8);
    opaque[i] = 0xFF000000u | (static_cast<std::uint32_t>(i) * 40503u & 0xFFFFFFu);
  }
  for (std::size_t i = 0; i < small.size(); ++i) small[i] = opaque[i];
  std::vector<std::uint32_t> oneClear = opaque, noAlpha = noise;
  oneClear[7 * 16 + 5] = 0x80FFFFFFu;
  for (std::uint32_t& texel : noAlpha) texel &= 0x7FFFFFFFu;
  Texture* noiseTexture = MakeTexture(16, 16, noise);
  Texture* opaqueTexture = MakeTexture(16, 16, opaque);
  Texture* clearTexelTexture = MakeTexture(16, 16, oneClear);
  Texture* paddedTexture = MakeTexture(12, 12, small);
  Texture* noAlphaTexture = MakeTexture(16, 16, noAlpha, PixelFormat::X8R8G8B8);
  // Written opaque, then one texel made clear through a lock.
  Texture* lockedTexture = MakeTexture(16, 16, opaque);
  lockedTexture->LockRect(0, nullptr, false)[3 * 16 + 9] = 0x00000000u;
  lockedTexture->UnlockRect(0);

  const Viewport whole{0, 0, 16, 16, 0.0f, 1.0f}, inner{3, 2, 9, 11, 0.0f, 1.0f};
  // Drawing in a viewport with its pixels 1:1 to the target's, as the engine's clipping does.
  const auto drawIn = [this](const Viewport& v) {
    device->SetViewport(v);
    device->SetProjectionTransform(
        MatrixMultiply(MatrixMultiply(MatrixScaling(1, -1, 1), MatrixTranslation(-0.5f, 0.5f, 0)),
                       MatrixOrthoOffCenterLH(float(v.x), float(v.x + v.width), -float(v.y + v.height),
                                              -float(v.y), 0, 1)));
  };
  enum Blend { Replace, Blended, Additive };
  struct Case {
    const char* what;
    Texture* texture;
    Quad quad;
    Blend blend;
    TextureFilter filter;
    Viewport clearIn, drawIn;
  };
  const Case cases[] = {
      {"an opaque picture over the screen", opaqueTexture, Rectangle(0, 0, 16, 16), Blended, TextureFilter::Linear, whole, whole},
      {"the same, tinted", opaqueTexture, Rectangle(0, 0, 16, 16, 0xFFC08040u), Blended, TextureFilter::Point, whole, whole},
      {"an opaque colour", nullptr, Rectangle(-3, -3, 20, 20, 0xFF405060u), Replace, TextureFilter::Point, whole, whole},
      {"a picture without alpha, scaled", noAlphaTexture, Rectangle(0, 0, 16, 16, kWhite, 0.1f, 0.2f, 0.7f, 0.9f), Blended, TextureFilter::Linear, whole, whole},
      {"an opaque picture over the viewport", opaqueTexture, Rectangle(3, 2, 12, 13, kWhite, 0, 0, 9 / 16.0f, 11 / 16.0f), Replace, TextureFilter::Point, inner, inner},
      {"a picture one row short", opaqueTexture, Rectangle(0, 0, 16, 15.4f), Blended, TextureFilter::Point, whole, whole},
      {"a picture with a clear texel", clearTexelTexture, Rectangle(0, 0, 16, 16), Blended, TextureFilter::Linear, whole, whole},
      {"a picture made clear in places through a lock", lockedTexture, Rectangle(0, 0, 16, 16), Blended, TextureFilter::Point, whole, whole},
      {"a picture drawn over its padding", paddedTexture, Rectangle(0, 0, 16, 16), Blended, TextureFilter::Linear, whole, whole},
      {"an opaque picture, translucent colour", opaqueTexture, Rectangle(0, 0, 16, 16, 0xFEFFFFFFu), Blended, TextureFilter::Point, whole, whole},
      {"an opaque picture added", opaqueTexture, Rectangle(0, 0, 16, 16), Additive, TextureFilter::Point, whole, whole},
      {"an opaque picture over a viewport smaller than the clear", opaqueTexture, Rectangle(0, 0, 16, 16), Replace, TextureFilter::Point, whole, inner},
  };
  for (const Case& c : cases) {
    const auto frame = [&](bool clearAtOnce) {
      drawIn(whole);
      device->SetAlphaBlendEnable(false);
      device->SetTexture(0, noiseTexture);
      device->SetTextureFilter(TextureFilter::Point);
      DrawQuad(Rectangle(0, 0, 16, 16));
      device->SetViewport(c.clearIn);
      device->Clear(ClearTarget, 0xFF203040u, 1.0f);
      if (clearAtOnce) device->BackBuffer();
      drawIn(c.drawIn);
      device->SetTexture(0, c.texture);
      device->SetTextureFilter(c.filter);
      device->SetAlphaBlendEnable(c.blend != Replace);
      device->SetBlendFactors(BlendFactor::SourceAlpha,
                              c.blend == Additive ? BlendFactor::One : BlendFactor::InverseSourceAlpha);
      DrawQuad(c.quad);
      return Frame();
    };
    const std::vector<std::uint32_t> atOnce = frame(true);
    EXPECT_EQ(frame(false), atOnce) << c.what;
  }

  // A second clear over less than the first leaves the first showing round
  // it, though a draw hides what the second clears.
  const auto twoClears = [&](bool clearAtOnce) {
    drawIn(whole);
    device->SetAlphaBlendEnable(false);
    device->SetTexture(0, noiseTexture);
    DrawQuad(Rectangle(0, 0, 16, 16));
    device->Clear(ClearTarget, 0xFF203040u, 1.0f);
    if (clearAtOnce) device->BackBuffer();
    drawIn(inner);
    device->Clear(ClearTarget, 0xFF605040u, 1.0f);
    if (clearAtOnce) device->BackBuffer();
    device->SetTexture(0, opaqueTexture);
    DrawQuad(Rectangle(3, 2, 12, 13, kWhite, 0, 0, 9 / 16.0f, 11 / 16.0f));
    return Frame();
  };
  EXPECT_EQ(twoClears(false), twoClears(true));
}

// An image padded out to a power of two is stored without its padding (its
// rows are then read without skipping any), yet draws exactly as the whole
// level does: read as stored while a rectangle lies inside what is stored,
// laid out whole, for good, once anything reads beyond it, even halfway
// through a draw call.
TEST_F(RenderTest, ImagesStoredWithoutTheirPaddingDrawAsTheWholeLevel) {
  MakeDevice(64, 24);
  std::vector<std::uint32_t> texels(40 * 5);
  for (std::size_t i = 0; i < texels.size(); ++i) texels[i] = 0xFF000000u | (i * 2654435761u >> 8 & 0xFFFFFF);
  texels[2 * 40 + 7] = 0x40FF8000u;  // one texel not opaque
  auto padded = [&] { return MakeTexture(40, 5, texels); };  // in a 64 x 8 level
  Texture* whole = padded();
  whole->LevelPixels(0);
  UseEngineStates();
  const float s = 1 / 64.0f, t = 1 / 8.0f;
  const Quad inside = Rectangle(2, 3, 32, 7, kWhite, 3 * s, 1 * t, 33 * s, 5 * t);
  const std::vector<std::vector<Quad>> draws = {
      {inside},
      {Rectangle(0, 0, 64, 8)},                                            // the whole level
      {Rectangle(2, 3, 22, 8, kWhite, 30 * s, 0, 50 * s, 5 * t)},         // beyond the stored columns
      {Rectangle(2, 3, 32, 9, kWhite, 3 * s, 2 * t, 33 * s, 8 * t)},      // beyond the stored rows
      {Rectangle(2, 3, 32, 7, 0xC080FF40u, 3 * s, 1 * t, 33 * s, 5 * t)},  // tinted
      {inside, Rectangle(1.5f, 2.5f, 60.5f, 20.5f), Rectangle(20, 10, 50, 14, kWhite, 3 * s, 1 * t, 33 * s, 5 * t)},
  };
  for (TextureFilter filter : {TextureFilter::Point, TextureFilter::Linear}) {
    for (TextureAddress address : {TextureAddress::Wrap, TextureAddress::Clamp}) {
      device->SetTextureFilter(filter);
      device->SetTextureAddress(address);
      for (std::size_t d = 0; d < draws.size(); ++d) {
        device->SetTexture(0, whole);
        device->Clear(ClearTarget, 0xFF203040u, 1.0f);
        DrawQuads(draws[d]);
        std::vector<std::uint32_t> expected = Frame();
        device->SetTexture(0, padded());
        device->Clear(ClearTarget, 0xFF203040u, 1.0f);
        DrawQuads(draws[d]);
        EXPECT_EQ(Frame(), expected) << "filter " << int(filter) << " address " << int(address) << " draw " << d;
      }
    }
  }

  Texture* texture = padded();
  SurfacePixels stored = texture->StoredPixels(0);
  EXPECT_EQ(stored.width, 48) << "whole cache lines of each row";
  EXPECT_EQ(stored.height, 5);
  EXPECT_EQ(stored.pitch, 48);
  device->SetTexture(0, texture);
  DrawQuad(inside);
  EXPECT_EQ(texture->StoredPixels(0).width, 48) << "reading inside what is stored leaves it as it is";
  const std::uint32_t* locked = texture->LockRect(0, nullptr, true);
  ASSERT_TRUE(locked);
  int wrong = 0;
  for (int y = 0; y < 8; ++y) {
    for (int x = 0; x < 64; ++x) wrong += locked[y * 64 + x] != (x < 40 && y < 5 ? texels[y * 40 + x] : 0u);
  }
  EXPECT_EQ(wrong, 0) << "a lock hands out the whole level, rows Width() apart";
  texture->UnlockRect(0);
  EXPECT_EQ(texture->StoredPixels(0).width, 64);
}

// ---- Texturing ---------------------------------------------------------------------------

struct FilterCase {
  TextureFilter filter;
  TextureAddress address;
  std::uint8_t row[4];  // grey levels along a row of the 4x4 quad
};

TEST_F(RenderTest, TwoByTwoTextureOnFourByFourQuadSamplesTexelCentres) {
  // Texels black | white; pixel centres fall at texel coordinates -0.25,
  // 0.25, 0.75, 1.25: bilinear weights of a quarter, clamped or wrapped.
  const FilterCase cases[] = {
      {TextureFilter::Point, TextureAddress::Clamp, {0, 0, 255, 255}},
      {TextureFilter::Linear, TextureAddress::Clamp, {0, 63, 191, 255}},
      {TextureFilter::Linear, TextureAddress::Wrap, {63, 63, 191, 191}},
  };
  Texture* texture = MakeTexture(2, 2, {kBlack, kWhite, kBlack, kWhite});
  for (const FilterCase& c : cases) {
    device->SetTexture(0, texture);
    device->SetTextureFilter(c.filter);
    device->SetTextureAddress(c.address);
    DrawQuad(Rectangle(0, 0, 4, 4));
    for (int y = 0; y < 4; ++y) {
      for (int x = 0; x < 4; ++x) {
        std::uint32_t grey = c.row[x];
        EXPECT_EQ(Pixel(x, y), 0xFF000000u | grey << 16 | grey << 8 | grey)
            << "filter " << int(c.filter) << " pixel " << x << "," << y;
      }
    }
  }
}

TEST_F(RenderTest, WrapRepeatsTheTextureAndClampStretchesItsEdge) {
  Texture* texture = MakeTexture(2, 1, {0xFFFF0000u, 0xFF0000FFu});
  device->SetTexture(0, texture);
  device->SetTextureAddress(TextureAddress::Wrap);
  DrawQuad(Rectangle(0, 0, 6, 1, kWhite, 0, 0, 3, 1));
  device->SetTextureAddress(TextureAddress::Clamp);
  DrawQuad(Rectangle(0, 1, 6, 2, kWhite, 0, 0, 3, 1));
  const std::uint32_t red = 0xFFFF0000u, blue = 0xFF0000FFu;
  const std::uint32_t wrapped[6] = {red, blue, red, blue, red, blue};
  const std::uint32_t clamped[6] = {red, blue, blue, blue, blue, blue};
  for (int x = 0; x < 6; ++x) {
    EXPECT_EQ(Pixel(x, 0), wrapped[x]) << x;
    EXPECT_EQ(Pixel(x, 1), clamped[x]) << x;
  }
}

TEST_F(RenderTest, ColourModulateMultipliesAndColourAddSaturates) {
  Texture* texture = MakeTexture(1, 1, {0x80402010u});
  device->SetTexture(0, texture);
  const std::uint32_t vertexColour = 0x801020F0u;
  DrawQuad(Rectangle(0, 0, 1, 1, vertexColour));
  device->SetColourOperation(ColourOperation::Add);
  DrawQuad(Rectangle(1, 0, 2, 1, vertexColour));
  // Blending is off: the stage-0 result lands as it is (alpha forced on X8).
  EXPECT_EQ(Pixel(0, 0), 0xFF04040Fu);  // 0x40*0x10/255, 0x20*0x20/255, 0x10*0xF0/255
  EXPECT_EQ(Pixel(1, 0), 0xFF5040FFu);  // 0x40+0x10, 0x20+0x20, 0x10+0xF0 saturated
}

TEST_F(RenderTest, WithoutATextureTheVertexColourIsDrawn) {
  device->SetColourOperation(ColourOperation::Add);
  DrawQuad(Rectangle(0, 0, 2, 2, 0xFF336699u));
  EXPECT_EQ(Pixel(1, 1), 0xFF336699u);
}

TEST_F(RenderTest, NearestMipLevelFollowsTheFootprint) {
  const std::uint32_t levelColour[4] = {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0xFFFFFF00u};
  MakeDevice(16, 1);
  Texture* texture = device->CreateTexture(8, 8, 0, PixelFormat::A8R8G8B8);
  ASSERT_EQ(texture->LevelCount(), 4);
  for (int level = 0; level < 4; ++level) {
    std::vector<std::uint32_t> pixels(64, levelColour[level]);
    ASSERT_TRUE(texture->WritePixels(level, pixels.data(), texture->Width(level)));
  }
  device->SetTexture(0, texture);
  // 8 texels across w pixels (and one texel down one pixel): footprint 8/w,
  // nearest level round(log2(8/w)).
  const struct { int width; int level; } cases[] = {{8, 0}, {6, 0}, {5, 1}, {4, 1}, {2, 2}, {1, 3}};
  for (const auto& c : cases) {
    DrawQuad(Rectangle(0, 0, float(c.width), 1, kWhite, 0, 0, 1, 0.125f));
    EXPECT_EQ(Pixel(0, 0), levelColour[c.level]) << "width " << c.width;
  }
}

TEST_F(RenderTest, TexturesWithoutAlphaReadOpaque) {
  Texture* texture = MakeTexture(1, 1, {0x00123456u}, PixelFormat::X8R8G8B8);
  UseEngineStates();
  device->SetTexture(0, texture);
  DrawQuad(Rectangle(0, 0, 1, 1));
  EXPECT_EQ(Pixel(0, 0), 0xFF123456u);
}

// ---- Tests and blending ----------------------------------------------------------------------

TEST_F(RenderTest, AlphaTestDiscardsTexelsBelowTheReference) {
  Texture* texture = MakeTexture(3, 1, {0x00FF0000u, 0x01FF0000u, 0xFFFF0000u});
  device->SetTexture(0, texture);
  device->SetAlphaTest(true, 1);
  DrawQuad(Rectangle(0, 0, 4, 1, kWhite, 0, 0, 1, 1));  // texels 0,1,2,3(padding, alpha 0)
  EXPECT_EQ(Pixel(0, 0), kBlack);
  EXPECT_EQ(Pixel(1, 0), 0xFFFF0000u);  // alpha 1 passes; X8 target stores opaque
  EXPECT_EQ(Pixel(2, 0), 0xFFFF0000u);
  EXPECT_EQ(Pixel(3, 0), kBlack);
}

struct BlendCase {
  BlendFactor source, destination;
  std::uint32_t expected;
};

TEST_F(RenderTest, EveryBlendFactorWeighsItsChannels) {
  // Source 0x80C04020 over destination 0x40206080 on a target with alpha;
  // each channel is (s * fs + d * fd) / 255 rounded, saturated.
  const BlendCase cases[] = {
      {BlendFactor::Zero, BlendFactor::Zero, 0x00000000},
      {BlendFactor::One, BlendFactor::Zero, 0x80C04020},
      {BlendFactor::SourceColour, BlendFactor::Zero, 0x40911004},
      {BlendFactor::InverseSourceColour, BlendFactor::Zero, 0x402F301C},
      {BlendFactor::SourceAlpha, BlendFactor::Zero, 0x40602010},
      {BlendFactor::InverseSourceAlpha, BlendFactor::Zero, 0x40602010},
      {BlendFactor::DestinationAlpha, BlendFactor::Zero, 0x20301008},
      {BlendFactor::InverseDestinationAlpha, BlendFactor::Zero, 0x60903018},
      {BlendFactor::DestinationColour, BlendFactor::Zero, 0x20181810},
      {BlendFactor::InverseDestinationColour, BlendFactor::Zero, 0x60A82810},
      {BlendFactor::One, BlendFactor::One, 0xC0E0A0A0},
      {BlendFactor::One, BlendFactor::SourceColour, 0xA0D85830},
      {BlendFactor::One, BlendFactor::InverseSourceColour, 0xA0C88890},
      {BlendFactor::One, BlendFactor::SourceAlpha, 0xA0D07060},
      {BlendFactor::One, BlendFactor::InverseSourceAlpha, 0xA0D07060},
      {BlendFactor::One, BlendFactor::DestinationAlpha, 0x90C85840},
      {BlendFactor::One, BlendFactor::InverseDestinationAlpha, 0xB0D88880},
      {BlendFactor::One, BlendFactor::DestinationColour, 0x90C46460},
      {BlendFactor::One, BlendFactor::InverseDestinationColour, 0xB0DC7C60},
      {BlendFactor::SourceAlpha, BlendFactor::InverseSourceAlpha, 0x60705050},
      {BlendFactor::SourceAlpha, BlendFactor::One, 0x80808090},
  };
  MakeDevice(2, 2, false, PixelFormat::A8R8G8B8);
  device->SetAlphaBlendEnable(true);
  for (const BlendCase& c : cases) {
    device->Clear(ClearTarget, 0x40206080u, 1.0f);
    device->SetBlendFactors(c.source, c.destination);
    DrawQuad(Rectangle(0, 0, 1, 1, 0x80C04020u));
    EXPECT_EQ(Pixel(0, 0), c.expected) << "factors " << int(c.source) << "," << int(c.destination);
    EXPECT_EQ(Pixel(1, 0), 0x40206080u);
  }
}

TEST_F(RenderTest, DepthTestKeepsTheNearerPixelUnlessDepthWritingIsOff) {
  MakeDevice(4, 1, true);
  DrawQuad(Rectangle(0, 0, 2, 1, 0xFFFF0000u, 0, 0, 1, 1, 0.3f));  // near, written
  DrawQuad(Rectangle(0, 0, 4, 1, 0xFF00FF00u, 0, 0, 1, 1, 0.6f));  // far: only where nothing was
  device->SetDepthWriteEnable(false);
  DrawQuad(Rectangle(0, 0, 4, 1, 0xFF0000FFu, 0, 0, 1, 1, 0.1f));  // nearest, not written
  DrawQuad(Rectangle(3, 0, 4, 1, 0xFFFFFFFFu, 0, 0, 1, 1, 0.6f));  // equal depth passes
  EXPECT_EQ(Pixel(0, 0), 0xFF0000FFu);
  EXPECT_EQ(Pixel(2, 0), 0xFF0000FFu);
  EXPECT_EQ(Pixel(3, 0), kWhite);
  EXPECT_EQ(device->AutoDepthSurface()->ValueAt(0, 0), std::lround(0.3 * 65535));
  EXPECT_EQ(device->AutoDepthSurface()->ValueAt(2, 0), std::lround(0.6 * 65535));
}

TEST_F(RenderTest, TargetWithoutAlphaBlendsAgainstOpaqueDestination) {
  device->SetAlphaBlendEnable(true);
  device->SetBlendFactors(BlendFactor::DestinationAlpha, BlendFactor::Zero);
  DrawQuad(Rectangle(0, 0, 1, 1, 0x80C04020u));
  EXPECT_EQ(Pixel(0, 0), 0xFFC04020u);
}

// ---- Clipping -----------------------------------------------------------------------------

TEST_F(RenderTest, ViewportClipsDrawingAndClearing) {
  Viewport vp{2, 3, 4, 2, 0.0f, 1.0f};
  ASSERT_TRUE(device->SetViewport(vp));
  // Projection mapping the viewport 1:1 to pixels, as the engine's clipping does.
  Matrix4 p = MatrixMultiply(MatrixMultiply(MatrixScaling(1, -1, 1), MatrixTranslation(-0.5f, 0.5f, 0)),
                             MatrixOrthoOffCenterLH(2, 6, -5, -3, 0, 1));
  device->SetProjectionTransform(p);
  device->Clear(ClearTarget, 0xFF0000FFu, 1.0f);
  DrawQuad(Rectangle(-100, -100, 4, 100));
  for (int y = 0; y < 8; ++y) {
    for (int x = 0; x < 8; ++x) {
      bool inViewport = x >= 2 && x < 6 && y >= 3 && y < 5;
      std::uint32_t expected = !inViewport ? kBlack : x < 4 ? kWhite : 0xFF0000FFu;
      EXPECT_EQ(Pixel(x, y), expected) << x << "," << y;
    }
  }
  EXPECT_FALSE(device->SetViewport(Viewport{6, 0, 4, 4, 0.0f, 1.0f}));
}

TEST_F(RenderTest, TrianglesAreClippedToTheDepthRange) {
  // z runs from -1 at x = 0 to 2 at x = 8: only 0 <= z <= 1, x in [8/3, 16/3), remains.
  Quad q = Rectangle(0, 0, 8, 2);
  q.v[0].z = q.v[3].z = -1.0f;
  q.v[1].z = q.v[2].z = 2.0f;
  DrawQuad(q);
  for (int x = 0; x < 8; ++x) {
    bool kept = x + 0.5 >= 8.0 / 3 && x + 0.5 <= 16.0 / 3;
    EXPECT_EQ(Pixel(x, 0), kept ? kWhite : kBlack) << x;
    EXPECT_EQ(Pixel(x, 1), kept ? kWhite : kBlack) << x;
  }
}

TEST_F(RenderTest, HugeCoordinatesAreClippedNotWrapped) {
  DrawQuad(Rectangle(-1e7f, -1e7f, 1e7f, 1e7f, 0xFF112233u));
  EXPECT_EQ(CountPixels(0xFF112233u), 64);
  DrawTriangles({V(3e9f, 1, kWhite), V(4e9f, 1, kWhite), V(3e9f, 5, kWhite)});
  EXPECT_EQ(CountPixels(0xFF112233u), 64);
}

// Clipping geometry near the float limit loses its precision: what comes out
// of it may lie a trillion pixels off and reaches the rasterizer, as may
// vertices that are not numbers at all. Their sub-pixel products would
// overflow 64 bits, so such primitives are dropped before any integer
// conversion.
TEST(Rasterizer, VerticesBeyondItsRangeDrawNothing) {
  std::vector<std::uint32_t> pixels(8 * 8, 0u);
  DrawState state;
  state.colour = pixels.data();
  state.pitch = 8;
  state.clipRight = state.clipBottom = 8;
  auto at = [](double x, double y) { return ScreenVertex{x, y, 0.5, kWhite, 0, 0, 0, 0}; };
  const double nan = std::nan("");
  const ScreenVertex shapes[][4] = {
      {at(0, 0), at(1e15, 8), at(0, 8), at(0, 8)},
      {at(0, 0), at(8, -1e15), at(8, 8), at(0, 8)},
      {at(0, 0), at(8, 0), at(nan, 8), at(0, 8)},
      {at(-1e13, -1e13), at(1e13, -1e13), at(1e13, 1e13), at(-1e13, 1e13)},
  };
  Rasterizer rasterizer;
  for (const auto& shape : shapes) {
    rasterizer.DrawTriangle(state, shape);
    rasterizer.DrawQuad(state, shape);
  }
  EXPECT_EQ(std::count(pixels.begin(), pixels.end(), 0u), 64);
  rasterizer.DrawQuad(state, std::array<ScreenVertex, 4>{at(0, 0), at(8, 0), at(8, 8), at(0, 8)}.data());
  EXPECT_EQ(std::count(pixels.begin(), pixels.end(), kWhite), 64);
}

TEST_F(RenderTest, ExtremeAttributesStayInsideTheirArithmetic) {
  // Enormous texture coordinates and colour gradients across a sliver of a
  // triangle: drawn without overflow (the sanitizer build would stop here).
  Texture* texture = MakeTexture(2, 2, {kWhite, kBlack, kBlack, kWhite});
  device->SetTexture(0, texture);
  device->SetTextureFilter(TextureFilter::Linear);
  for (TextureAddress address : {TextureAddress::Wrap, TextureAddress::Clamp}) {
    device->SetTextureAddress(address);
    DrawTriangles({V(0, 0, 0xFF000000u, 1e30f, -1e30f), V(8, 0.01f, 0xFFFFFFFFu, -1e30f, 1e30f),
                   V(0, 8, 0x00FF00FFu, 3e9f, 7.0f)});
    DrawQuad(Rectangle(0, 0, 8, 8, kWhite, -1e20f, 1e20f, 1e20f, -1e20f));
  }
  SUCCEED();
}

// ---- Lines, targets, locks ------------------------------------------------------------------

TEST_F(RenderTest, LineLightsOnePixelPerStepExceptItsEnd) {
  // On pixel corners, as the engine gives them: a line lights the pixels
  // below and to the right of it.
  Vertex line[4] = {V(0, 0), V(5, 0), V(7, 1), V(7, 6)};
  Fill(line, 4);
  ASSERT_TRUE(device->DrawPrimitive(PrimitiveType::LineList, 0, 2));
  for (int x = 0; x < 8; ++x) EXPECT_EQ(Pixel(x, 0), x < 5 ? kWhite : kBlack) << x;
  for (int y = 1; y < 8; ++y) EXPECT_EQ(Pixel(7, y), y < 6 ? kWhite : kBlack) << y;
  EXPECT_EQ(CountPixels(kWhite), 10);
}

TEST_F(RenderTest, RenderTargetHasItsOwnSizeAndLeavesTheBackBufferAlone) {
  Texture* target = device->CreateTexture(30, 20, 1, PixelFormat::A8R8G8B8, TextureUsage::RenderTarget);
  ASSERT_TRUE(target);
  EXPECT_EQ(target->Width(), 32);
  EXPECT_EQ(target->Height(), 32);
  DepthSurface* small = device->CreateDepthSurface(16, 16);
  EXPECT_FALSE(device->SetRenderTarget(target, small));
  ASSERT_TRUE(device->SetRenderTarget(target, device->CreateDepthSurface(32, 32)));
  EXPECT_EQ(device->GetViewport().width, 32);
  device->SetProjectionTransform(ScreenProjection(32, 32));
  device->Clear(ClearTarget | ClearDepth, 0x11223344u, 1.0f);
  DrawQuad(Rectangle(20, 20, 32, 32, 0xFFABCDEFu));
  std::uint32_t* pixels = target->LockRect(0, nullptr, true);
  ASSERT_TRUE(pixels);
  EXPECT_EQ(pixels[0], 0x11223344u);
  EXPECT_EQ(pixels[31 * 32 + 31], 0xFFABCDEFu);
  target->UnlockRect(0);
  EXPECT_EQ(CountPixels(kBlack), 64);
  EXPECT_FALSE(device->SetRenderTarget(device->CreateTexture(4, 4, 1, PixelFormat::A8R8G8B8), nullptr));
}

TEST_F(RenderTest, LockedRectangleRoundTripsThroughTheLevel) {
  Texture* t = device->CreateTexture(8, 4, 1, PixelFormat::A8R8G8B8);
  Rect area{2, 1, 5, 3};
  std::uint32_t* p = t->LockRect(0, &area, false);
  ASSERT_TRUE(p);
  EXPECT_FALSE(t->LockRect(0, nullptr, true)) << "a locked level cannot be locked again";
  for (int y = 0; y < 2; ++y) {
    for (int x = 0; x < 3; ++x) p[y * t->Width() + x] = 0xA0000000u | (y << 4 | x);
  }
  EXPECT_TRUE(t->UnlockRect(0));
  EXPECT_FALSE(t->UnlockRect(0));
  const std::uint32_t* whole = t->LockRect(0, nullptr, true);
  ASSERT_TRUE(whole);
  EXPECT_EQ(whole[1 * 8 + 2], 0xA0000000u);
  EXPECT_EQ(whole[2 * 8 + 4], 0xA0000012u);
  EXPECT_EQ(whole[0], 0u);
  t->UnlockRect(0);
}

TEST_F(RenderTest, OnlyThirtyTwoBitTexturesLockAndOnlyInsideTheLevel) {
  Rect outside{6, 0, 9, 1};
  EXPECT_FALSE(device->CreateTexture(8, 8, 1, PixelFormat::A8R8G8B8)->LockRect(0, &outside, true));
  for (PixelFormat f : {PixelFormat::R5G6B5, PixelFormat::A1R5G5B5, PixelFormat::X1R5G5B5, PixelFormat::Dxt1,
                        PixelFormat::Dxt5}) {
    Texture* t = device->CreateTexture(8, 8, 1, f);
    ASSERT_TRUE(t);
    EXPECT_EQ(t->Format(), f);
    EXPECT_FALSE(t->LockRect(0, nullptr, true)) << int(f);
  }
  EXPECT_TRUE(device->CreateTexture(8, 8, 1, PixelFormat::X8R8G8B8)->LockRect(0, nullptr, true));
}

TEST_F(RenderTest, SixteenBitTexturesKeepOnlyTheirBits) {
  Texture* t = MakeTexture(1, 1, {0x7FFF8F13u}, PixelFormat::R5G6B5);
  SurfacePixels p = t->LevelPixels(0);
  EXPECT_EQ(p.pixels[0], 0xFFFF8E10u);  // 5, 6 and 5 bits, high bits repeated below
  EXPECT_FALSE(p.hasAlpha);
}

// ---- Same pixels on any machine ------------------------------------------------------------

// Every set of vector instructions this processor has, narrowest first.
std::vector<PixelVectors> AvailablePixelVectors() {
  std::vector<PixelVectors> all;
  for (PixelVectors v : {PixelVectors::Scalar, PixelVectors::Sse2, PixelVectors::Avx2}) {
    if (v <= WidestPixelVectors()) all.push_back(v);
  }
  return all;
}

// Tests that switch vector instructions leave the widest in use when done.
struct WidestVectorsAfterwards {
  ~WidestVectorsAfterwards() { UsePixelVectors(WidestPixelVectors()); }
};

// The vector forms of the pixel stages must give what the scalar forms give,
// which is what machines without those instructions run.
TEST(PixelArithmetic, VectorStagesMatchTheScalarStages) {
  std::uint32_t seed = 7;
  auto next = [&seed] { return seed = seed * 1664525u + 1013904223u; };
  auto texel = [&next] {  // alpha often exactly 0 or 255, as in real art
    std::uint32_t t = next(), pick = next() % 4;
    return pick == 0 ? t & 0x00FFFFFFu : pick == 1 ? t | 0xFF000000u : t;
  };
  for (int round = 0; round < 20000; ++round) {
    std::uint32_t t[4] = {texel(), texel(), texel(), texel()}, wx = next() % 256, wy = next() % 256;
    EXPECT_EQ(MixFour(t[0], t[1], t[2], t[3], wx, wy),
              LerpTexels(LerpTexels(t[0], t[2], wy), LerpTexels(t[1], t[3], wy), wx));

    std::uint32_t colour = texel(), run[4] = {t[0], t[1], t[2], t[3]};
    ModulateFlat(run, 4, colour);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(run[i], ModulatePixel(t[i], colour));

    for (BlendKind kind : {BlendKind::AlphaBlend, BlendKind::Additive, BlendKind::Replace}) {
      DrawState state;
      state.blendKind = kind;
      state.alphaReference = next() % 3;
      state.targetAlphaFill = next() % 2 ? 0xFF000000u : 0u;
      std::uint32_t together[4], alone[4];
      for (int i = 0; i < 4; ++i) together[i] = alone[i] = texel();
      BlendSpan(state, t, together, 4);
      for (int i = 0; i < 4; ++i) BlendSpan(state, t + i, alone + i, 1);
      for (int i = 0; i < 4; ++i) ASSERT_EQ(together[i], alone[i]) << "blend " << int(kind);
    }
  }
}

// Blending runs of any length starting anywhere in a row (a line, eight,
// four or one pixel at a time, runs of clear or opaque pixels skipped or
// copied, the first pixels up to a register boundary on their own) with each
// set of vector instructions gives what one pixel at a time gives, and
// touches no pixel outside the run.
TEST(PixelArithmetic, BlendRunsMatchOnePixelAtATime) {
  WidestVectorsAfterwards restore;
  std::uint32_t seed = 5;
  auto next = [&seed] { return seed = seed * 1664525u + 1013904223u; };
  auto texel = [&next] {
    std::uint32_t t = next(), pick = next() % 4;
    return pick == 0 ? t & 0x00FFFFFFu : pick == 1 ? t | 0xFF000000u : t;
  };
  constexpr int kLongest = 70, kSlack = 8;
  for (int round = 0; round < 4000; ++round) {
    // Runs of one kind of alpha, as sprites have, so whole groups are clear
    // or opaque as often as mixed.
    std::uint32_t source[kLongest], before[kLongest];
    int n = static_cast<int>(next() % kLongest) + 1;
    int offset = static_cast<int>(next() % kSlack);  // pixels past a 32-byte boundary
    for (int i = 0; i < n;) {
      int run = static_cast<int>(next() % 24) + 1, pick = static_cast<int>(next() % 3);
      for (; run > 0 && i < n; --run, ++i) {
        std::uint32_t t = texel();
        source[i] = pick == 0 ? t & 0x00FFFFFFu : pick == 1 ? t | 0xFF000000u : t;
      }
    }
    for (int i = 0; i < n; ++i) before[i] = texel();
    DrawState state;
    state.blendKind = next() % 2 ? BlendKind::AlphaBlend : BlendKind::Additive;
    const std::uint32_t references[] = {0, 1, 2, 128, 255};
    state.alphaReference = references[next() % 5];
    state.targetAlphaFill = next() % 2 ? 0xFF000000u : 0u;
    std::uint32_t alone[kLongest];
    std::copy(before, before + n, alone);
    for (int i = 0; i < n; ++i) BlendSpan(state, source + i, alone + i, 1);
    for (PixelVectors vectors : AvailablePixelVectors()) {
      UsePixelVectors(vectors);
      alignas(32) std::uint32_t row[kSlack + kLongest + kSlack];
      std::fill(std::begin(row), std::end(row), 0x5EEDF00Du);
      std::uint32_t* together = row + offset;
      std::copy(before, before + n, together);
      BlendSpan(state, source, together, n);
      for (int i = 0; i < n; ++i) {
        ASSERT_EQ(together[i], alone[i]) << "round " << round << " pixel " << i << " of " << n << " from "
                                         << offset << " vectors " << int(vectors) << " blend "
                                         << int(state.blendKind);
      }
      for (int i = 0; i < offset; ++i) ASSERT_EQ(row[i], 0x5EEDF00Du);
      for (int i = offset + n; i < kSlack + kLongest + kSlack; ++i) ASSERT_EQ(row[i], 0x5EEDF00Du);
    }
  }
}

// A rectangle blended in one call (rows read in place from a texture, as a
// background is drawn) gives what its rows give one at a time, whatever the
// pitches, the width and where the rows start, and leaves the pixels around
// it alone.
TEST(PixelArithmetic, BlendingARectangleMatchesBlendingItsRows) {
  WidestVectorsAfterwards restore;
  std::uint32_t seed = 13;
  auto next = [&seed] { return seed = seed * 1664525u + 1013904223u; };
  for (int round = 0; round < 600; ++round) {
    int n = static_cast<int>(next() % 50) + 1, rows = static_cast<int>(next() % 6) + 1;
    int sourcePitch = n + static_cast<int>(next() % 20), targetPitch = n + static_cast<int>(next() % 20);
    int offset = static_cast<int>(next() % 16);
    std::vector<std::uint32_t> source(static_cast<std::size_t>(sourcePitch) * rows);
    bool opaque = next() % 2 == 0;  // a background, or a sprite with every kind of alpha
    for (std::uint32_t& texel : source) {
      std::uint32_t t = next(), pick = next() % 4;
      texel = opaque || pick == 1 ? t | 0xFF000000u : pick == 0 ? t & 0x00FFFFFFu : t;
    }
    DrawState state;
    const BlendKind kinds[] = {BlendKind::AlphaBlend, BlendKind::Additive, BlendKind::Replace};
    state.blendKind = kinds[next() % 3];
    state.alphaReference = next() % 2;
    state.targetAlphaFill = next() % 2 ? 0xFF000000u : 0u;
    std::vector<std::uint32_t> before(static_cast<std::size_t>(offset + targetPitch * rows + 16));
    for (std::uint32_t& pixel : before) pixel = next();
    std::vector<std::uint32_t> rowByRow = before;
    for (int row = 0; row < rows; ++row) {
      BlendSpan(state, source.data() + row * sourcePitch, rowByRow.data() + offset + row * targetPitch, n);
    }
    for (PixelVectors vectors : AvailablePixelVectors()) {
      UsePixelVectors(vectors);
      std::vector<std::uint32_t> together = before;
      BlendRows(state, source.data(), sourcePitch, together.data() + offset, targetPitch, n, rows);
      ASSERT_EQ(together, rowByRow) << "round " << round << " vectors " << int(vectors) << " blend "
                                    << int(state.blendKind) << " " << n << " x " << rows << " from " << offset;
    }
  }
}

// Bilinear spans: the four-at-a-time fetch must give what one pixel at a
// time gives, and the one-pass fetch, tint and blend what the three stages
// give run one pixel at a time, wherever the span starts, however it steps
// (inside the level, across its edges, wrapped or clamped) and whatever the
// texels, tint, alpha reference and target.
TEST(PixelArithmetic, BilinearSpansMatchOnePixelAtATime) {
  WidestVectorsAfterwards restore;
  std::uint32_t seed = 11;
  auto next = [&seed] { return seed = seed * 1664525u + 1013904223u; };
  auto texel = [&next] {  // alpha often exactly 0 or 255, clear runs common
    std::uint32_t t = next(), pick = next() % 5;
    return pick <= 1 ? t & 0x00FFFFFFu : pick == 2 ? t | 0xFF000000u : t;
  };
  auto between = [&next](std::int64_t low, std::int64_t high) {
    return low + static_cast<std::int64_t>(next() % static_cast<std::uint32_t>(high - low + 1));
  };
  constexpr int kSizes[][2] = {{1, 1}, {2, 8}, {8, 8}, {16, 4}, {32, 32}, {64, 16}};
  constexpr int kLongest = 70;
  for (int round = 0; round < 6000; ++round) {
    const int* size = kSizes[next() % 6];
    int width = size[0], height = size[1];
    std::vector<std::uint32_t> texels(static_cast<std::size_t>(width) * height);
    bool clearRegion = next() % 2 == 0;  // a block of clear texels, as around sprites
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x) {
        bool clear = clearRegion && x < width / 2 && y < height / 2;
        texels[static_cast<std::size_t>(y) * width + x] = clear ? texel() & 0x00FFFFFFu : texel();
      }
    }
    TextureView view;
    view.levels = 1;
    view.pixels[0] = texels.data();
    view.width[0] = width;
    view.height[0] = height;
    view.alphaFill = next() % 5 == 0 ? 0xFF000000u : 0u;

    DrawState state;
    state.texture = &view;
    state.filter = TextureFilter::Linear;
    state.address = next() % 2 ? TextureAddress::Wrap : TextureAddress::Clamp;
    state.blendKind = next() % 2 ? BlendKind::AlphaBlend : BlendKind::Additive;
    state.clearPixelsVanish = true;  // as the device sets it for these blends
    const std::uint32_t references[] = {0, 1, 2, 128, 255};
    state.alphaReference = references[next() % 5];
    state.targetAlphaFill = next() % 2 ? 0xFF000000u : 0u;
    ASSERT_TRUE(CanShadeBilinear(state));

    // 16.16 coordinates: mostly inside the level, sometimes well outside;
    // steps from strong minification to magnification, either direction.
    std::int64_t u = between(-2 * width, 3 * width) * 65536 / 2 + between(0, 65535);
    std::int64_t v = between(-2 * height, 3 * height) * 65536 / 2 + between(0, 65535);
    std::int64_t du = between(-3 * 65536, 3 * 65536), dv = between(-3 * 65536, 3 * 65536);
    if (next() % 4 == 0) dv = 0;
    if (next() % 4 == 0) du = between(-4096, 4096);
    int n = static_cast<int>(between(1, kLongest));
    std::uint32_t colour = next() % 3 == 0 ? 0xFFFFFFFFu : texel();

    std::uint32_t vector[kLongest], scalar[kLongest];
    FetchSpan(state, 0, u, v, du, dv, n, vector);
    FetchSpanOneByOne(state, 0, u, v, du, dv, n, scalar);
    for (int i = 0; i < n; ++i) ASSERT_EQ(vector[i], scalar[i]) << "fetch, round " << round << " pixel " << i;

    std::uint32_t before[kLongest], staged[kLongest];
    for (int i = 0; i < n; ++i) staged[i] = before[i] = texel();
    for (int i = 0; i < n; ++i) {
      std::uint32_t source = colour == 0xFFFFFFFFu ? scalar[i] : ModulatePixel(scalar[i], colour);
      BlendSpan(state, &source, staged + i, 1);
    }
    for (PixelVectors vectors : AvailablePixelVectors()) {
      UsePixelVectors(vectors);
      std::uint32_t together[kLongest];
      std::copy(before, before + n, together);
      ShadeBilinearSpan(state, 0, u, v, du, dv, colour, together, n);
      for (int i = 0; i < n; ++i) {
        ASSERT_EQ(together[i], staged[i]) << "one pass, round " << round << " pixel " << i << " vectors "
                                          << int(vectors) << " blend " << int(state.blendKind) << " colour "
                                          << colour;
      }
    }
  }
}

// A whole frame of the kinds of quads a level draws (sprites 1:1, scaled,
// rotated and tinted, additive particles, partly off the target) comes out
// the same with each set of vector instructions.
TEST_F(RenderTest, EveryVectorSetDrawsTheSameFrame) {
  WidestVectorsAfterwards restore;
  MakeDevice(96, 64);
  std::vector<std::uint32_t> texels(32 * 32);
  for (int y = 0; y < 32; ++y) {
    for (int x = 0; x < 32; ++x) {
      int dx = x - 16, dy = y - 16, d2 = dx * dx + dy * dy;  // a soft disc: clear, soft and opaque texels
      std::uint32_t alpha = d2 < 100 ? 255u : d2 < 220 ? static_cast<std::uint32_t>(255 - (d2 - 100) * 2) : 0u;
      texels[static_cast<std::size_t>(y) * 32 + x] = alpha << 24 | (x * 2654435761u >> 8 & 0xFFFFFF);
    }
  }
  Texture* texture = MakeTexture(32, 32, texels);
  UseEngineStates();
  device->SetTexture(0, texture);
  auto turned = [](float x, float y, float r, float angle, std::uint32_t colour) {
    Quad q = Rectangle(0, 0, 1, 1, colour);
    const float corners[4][2] = {{-r, -r}, {r, -r}, {r, r}, {-r, r}};
    for (int i = 0; i < 4; ++i) {
      q.v[i].x = x + corners[i][0] * std::cos(angle) - corners[i][1] * std::sin(angle);
      q.v[i].y = y + corners[i][0] * std::sin(angle) + corners[i][1] * std::cos(angle);
    }
    return q;
  };
  const std::vector<Quad> sprites = {
      Rectangle(2, 3, 34, 35), Rectangle(40.5f, 1.25f, 90.75f, 40.5f), Rectangle(-7, 30, 25, 62, 0xC0FFD0A0u),
      // At scale 1 between texel centres: whole, tinted, and scrolled across the texture's edge.
      Rectangle(30.3f, 20.6f, 62.3f, 52.6f), Rectangle(50.7f, 28, 82.7f, 60, 0xC0FFD0A0u),
      Rectangle(60.25f, 2.5f, 92.25f, 34.5f, kWhite, 0.3f, 0.1f, 1.3f, 1.1f),
      turned(60, 40, 20, 0.4f, kWhite), turned(20, 20, 14, 2.1f, 0xE0FFFFFFu), turned(90, 10, 16, 5.0f, kWhite)};
  std::vector<Quad> sparks;
  for (int i = 0; i < 12; ++i) {
    sparks.push_back(turned(8.0f + i * 7.3f, 10.0f + (i * 37 % 45), 3.0f + i % 6, i * 0.37f, 0x80FFC060u + i));
  }
  auto frame = [&](TextureFilter filter, TextureAddress address) {
    device->Clear(ClearTarget, 0xFF203040u, 1.0f);
    device->SetTextureFilter(filter);
    device->SetTextureAddress(address);
    device->SetBlendFactors(BlendFactor::SourceAlpha, BlendFactor::InverseSourceAlpha);
    DrawQuads(sprites);
    device->SetBlendFactors(BlendFactor::SourceAlpha, BlendFactor::One);
    DrawQuads(sparks);
    return Frame();
  };
  for (TextureFilter filter : {TextureFilter::Point, TextureFilter::Linear}) {
    for (TextureAddress address : {TextureAddress::Wrap, TextureAddress::Clamp}) {
      UsePixelVectors(PixelVectors::Scalar);
      std::vector<std::uint32_t> expected = frame(filter, address);
      for (PixelVectors vectors : AvailablePixelVectors()) {
        UsePixelVectors(vectors);
        EXPECT_EQ(frame(filter, address), expected)
            << "vectors " << int(vectors) << " filter " << int(filter) << " address " << int(address);
      }
    }
  }
}

// ---- Device life --------------------------------------------------------------------------

TEST_F(RenderTest, LostDeviceRefusesResetUntilItIsResettable) {
  PresentParams bigger = device->Params();
  bigger.width = 16;
  device->ForceCooperativeLevel(CooperativeLevel::Lost);
  EXPECT_FALSE(device->Present());
  EXPECT_FALSE(device->Reset(bigger));
  device->ForceCooperativeLevel(CooperativeLevel::NotReset);
  device->SetAlphaBlendEnable(true);
  ASSERT_TRUE(device->Reset(bigger));
  EXPECT_EQ(device->TestCooperativeLevel(), CooperativeLevel::Ok);
  EXPECT_EQ(device->BackBuffer().width, 16);
  EXPECT_EQ(device->GetViewport().width, 16);
  EXPECT_FALSE(device->InScene());
  EXPECT_EQ(device->GetTexture(0), nullptr);
  EXPECT_TRUE(device->Present());
  EXPECT_EQ(device->PresentCount(), 1);
}

TEST_F(RenderTest, ScenesDoNotNestAndDrawingNeedsOne) {
  EXPECT_FALSE(device->BeginScene());
  EXPECT_TRUE(device->EndScene());
  EXPECT_FALSE(device->EndScene());
  Quad q = Rectangle(0, 0, 8, 8);
  Fill(q.v, 4);
  EXPECT_FALSE(device->DrawIndexedPrimitive(PrimitiveType::TriangleList, 0, 4, 0, 2));
  EXPECT_EQ(CountPixels(kWhite), 0);
}

TEST_F(RenderTest, CallsOutsideTheBuffersDrawNothing) {
  EXPECT_FALSE(device->DrawPrimitive(PrimitiveType::TriangleList, 60, 2));
  EXPECT_FALSE(device->DrawIndexedPrimitive(PrimitiveType::TriangleList, 0, 4, 92, 2));
  // An index naming a vertex past the buffer skips its triangle only.
  std::uint16_t* index = indices->Lock();
  index[0] = 64;
  indices->Unlock();
  DrawQuad(Rectangle(0, 0, 8, 8));
  int drawn = CountPixels(kWhite);
  EXPECT_GT(drawn, 0);
  EXPECT_LT(drawn, 64);
}

TEST_F(RenderTest, ReleasedTextureStaysUsableWhileBound) {
  Texture* texture = MakeTexture(1, 1, {0xFF00FF00u});
  device->SetTexture(0, texture);
  device->Release(texture);
  DrawQuad(Rectangle(0, 0, 2, 2));
  EXPECT_EQ(Pixel(1, 1), 0xFF00FF00u);
  device->SetTexture(0, nullptr);  // now it goes
  DrawQuad(Rectangle(0, 0, 2, 2, 0xFF0000FFu));
  EXPECT_EQ(Pixel(1, 1), 0xFF0000FFu);
}

// Each kind of binding keeps a released resource until it is unbound, then
// the resource is freed; a resource released while unbound is freed at once.
TEST_F(RenderTest, ReleasedResourcesAreFreedOnceNothingBindsThem) {
  device->EndScene();
  struct Case {
    const char* binding;
    std::function<void*()> createAndBind;
    std::function<void()> unbind;
  };
  RenderDevice& d = *device;
  auto release = [&d](void* resource) {
    // The kinds cannot be told apart by address: each overload ignores what it does not own.
    d.Release(static_cast<Texture*>(resource));
    d.Release(static_cast<DepthSurface*>(resource));
    d.Release(static_cast<VertexBuffer*>(resource));
    d.Release(static_cast<IndexBuffer*>(resource));
  };
  const Case cases[] = {
      {"texture stage 0",
       [&d] {
         Texture* t = d.CreateTexture(4, 4, 1, PixelFormat::A8R8G8B8);
         d.SetTexture(0, t);
         return t;
       },
       [&d] { d.SetTexture(0, nullptr); }},
      {"texture stage 1",
       [&d] {
         Texture* t = d.CreateTexture(4, 4, 1, PixelFormat::A8R8G8B8);
         d.SetTexture(1, t);
         return t;
       },
       [&d] { d.SetTexture(1, nullptr); }},
      {"render target",
       [&d] {
         Texture* t = d.CreateTexture(4, 4, 1, PixelFormat::A8R8G8B8, TextureUsage::RenderTarget);
         EXPECT_TRUE(d.SetRenderTarget(t, nullptr));
         return t;
       },
       [&d] { d.SetRenderTarget(nullptr, nullptr); }},
      {"depth target",
       [&d] {
         DepthSurface* s = d.CreateDepthSurface(8, 8);
         EXPECT_TRUE(d.SetRenderTarget(nullptr, s));
         return s;
       },
       [&d] { d.SetRenderTarget(nullptr, nullptr); }},
      {"stream",
       [&d] {
         VertexBuffer* b = d.CreateVertexBuffer(4);
         d.SetStreamSource(b);
         return b;
       },
       [this] { device->SetStreamSource(vertices); }},
      {"indices",
       [&d] {
         IndexBuffer* b = d.CreateIndexBuffer(6);
         d.SetIndices(b);
         return b;
       },
       [this] { device->SetIndices(indices); }},
  };
  const std::size_t held = d.ResourceCount();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.binding);
    void* resource = c.createAndBind();
    ASSERT_NE(resource, nullptr);
    release(resource);
    EXPECT_EQ(d.ResourceCount(), held + 1) << "freed while bound";
    c.unbind();
    EXPECT_EQ(d.ResourceCount(), held) << "kept after it was unbound";

    resource = c.createAndBind();
    c.unbind();
    release(resource);
    EXPECT_EQ(d.ResourceCount(), held) << "an unbound resource waits to be freed";
  }
}

// A freed texture leaves no trace that could claim a later texture the
// allocator puts at the same address (which it usually does outside the
// sanitizer build, whose quarantine never reuses an address).
TEST_F(RenderTest, ALaterTextureAtAFreedTexturesAddressIsNotFreedInItsPlace) {
  Texture* first = MakeTexture(1, 1, {0xFF0000FFu});
  const void* freedAddress = first;
  device->Release(first);
  const std::size_t held = device->ResourceCount();

  std::vector<Texture*> later;
  for (int i = 0; i < 16 && (later.empty() || later.back() != freedAddress); ++i) {
    later.push_back(MakeTexture(1, 1, {0xFF00FF00u}));
  }
  // Any change of binding is when the device frees what waits for release.
  device->SetTexture(1, nullptr);
  ASSERT_EQ(device->ResourceCount(), held + later.size());
  device->SetTexture(0, later.back());
  DrawQuad(Rectangle(0, 0, 2, 2));
  EXPECT_EQ(Pixel(1, 1), 0xFF00FF00u);
}

}  // namespace
}  // namespace platform
