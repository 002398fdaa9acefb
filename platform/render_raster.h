// Inside the software device: what one draw call needs to know (DrawState),
// vertices already in screen space, and the rasterizer that fills pixels.
// Only the device's own files include this.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/render.h"

namespace platform {

constexpr int kMaxTextureLevels = 16;
constexpr int kMaxTextureSize = 4096;

// The levels of a texture as the pixel loops read them.
struct TextureView {
  int levels = 0;
  // Each level whole, rows width apart: null for a level the texture keeps
  // tight (Texture::StoredPixels), until the rasterizer lays it out whole
  // (MakeWhole) to draw anything but rows read one to one from inside what
  // is stored.
  mutable const std::uint32_t* pixels[kMaxTextureLevels] = {};
  int width[kMaxTextureLevels] = {};   // powers of two
  int height[kMaxTextureLevels] = {};
  std::uint32_t alphaFill = 0;  // 0xFF000000 for formats whose alpha reads as 255
  Texture* texture = nullptr;
  mutable bool tight = false;  // some level is kept tight
};

void MakeWholeLevels(const TextureView& view);

// Lays the texture's tight levels out whole, for good (it stays so for
// later draws), and points the view at them.
inline void MakeWhole(const TextureView& view) {
  if (view.tight) MakeWholeLevels(view);
}

// How the blend stage treats a pixel; the first three are the common cases
// with loops of their own.
enum class BlendKind {
  Replace,     // no blending, or one/zero
  AlphaBlend,  // source alpha / inverse source alpha
  Additive,    // source alpha / one
  General,
};

// Everything a draw call reads, gathered once per call.
struct DrawState {
  std::uint32_t* colour = nullptr;  // target pixels
  int pitch = 0;                    // in pixels
  std::uint32_t targetAlphaFill = 0;
  std::uint16_t* depth = nullptr;   // null: no depth test or write
  int depthPitch = 0;
  bool depthWrite = false;
  int clipLeft = 0, clipTop = 0, clipRight = 0, clipBottom = 0;  // right, bottom exclusive

  const TextureView* texture = nullptr;        // stage 0; null: vertex colour alone
  const TextureView* secondTexture = nullptr;  // stage 1; null: disabled
  float secondTransform[3][2] = {{1, 0}, {0, 1}, {0, 0}};
  ColourOperation colourOperation = ColourOperation::Modulate;
  TextureFilter filter = TextureFilter::Point;
  TextureAddress address = TextureAddress::Wrap;

  std::uint32_t alphaReference = 0;  // 0 when the alpha test is off: everything passes
  // Pixels of alpha 0 change nothing (alpha test, or a blend that ignores
  // them), so their colour need not be worked out.
  bool clearPixelsVanish = false;
  BlendKind blendKind = BlendKind::Replace;
  BlendFactor source = BlendFactor::One, destination = BlendFactor::Zero;
};

// A vertex after transform and viewport: pixel centres at whole numbers.
struct ScreenVertex {
  double x, y, z;
  std::uint32_t colour;
  double u, v, u2, v2;
};

// Fixed-point values of one span at its first pixel, and their steps.
struct SpanValues {
  std::int64_t u = 0, v = 0, du = 0, dv = 0;   // 16.16 texels of the chosen level
  int level = 0;
  bool flatColour = true;
  std::uint32_t colour = 0;                    // when flat
  std::int64_t channel[4] = {}, channelStep[4] = {};  // a, r, g, b in 8.16
  std::int64_t z = 0, dz = 0;                  // 16.16 depth units (0 to 65535)
  double u2 = 0, v2 = 0, du2 = 0, dv2 = 0;     // stage 1, before its transform
};

// Screen coordinates (in pixels) the rasterizer takes. Clipping keeps real
// geometry within a guard band far inside this; only coordinates that lost
// their precision in clipping (vertices near the float limit) reach beyond,
// and such primitives are dropped before any integer conversion.
constexpr double kMaxScreenCoordinate = 1 << 20;

// True when every position is finite and within kMaxScreenCoordinate.
bool WithinRasterRange(const ScreenVertex* v, int count);

class Rasterizer {
 public:
  void DrawTriangle(const DrawState& state, const ScreenVertex* v);
  // Two triangles (0, 1, 2) and (2, 3, 0); drawn as one rectangle or polygon
  // when that gives the same pixels.
  void DrawQuad(const DrawState& state, const ScreenVertex* v);
  void DrawLine(const DrawState& state, const ScreenVertex& a, const ScreenVertex& b);
  // True when DrawQuad would set every pixel of the rectangle (right and
  // bottom exclusive) to what the quad alone gives, whatever was there: an
  // axis-aligned rectangle covering it, opaque, blended so that an opaque
  // pixel replaces the one under it, and reading only texels known opaque.
  bool QuadHides(const DrawState& state, const ScreenVertex* v, int left, int top, int right, int bottom);

  // Runs one span of n pixels starting at (x, y) through the pixel pipeline
  // (values by value: they are stepped along the span).
  void ShadeSpan(const DrawState& state, SpanValues values, int x, int y, int n);

 private:
  void DrawPolygon(const DrawState& state, const ScreenVertex* v, int count);
  bool DrawAlignedRectangle(const DrawState& state, const ScreenVertex* v);
  // The pixels and texels of an axis-aligned rectangle with one colour:
  // -1 when the quad is not one, 0 when it covers no pixel, 1 when mapped.
  int MapAlignedRectangle(const DrawState& state, const ScreenVertex* v, struct RectangleMapping& mapping);
  void ShadeRectangleRows(const DrawState& state, const struct RectangleMapping& mapping);
  // Column tables of a rectangle; true when some column mixes two texels.
  bool PrepareColumns(const DrawState& state, const RectangleMapping& mapping, int width, int n);
  struct RowReading {
    bool columnsWeighted = false;
    bool inPlace = false;  // texture rows can be read as they are
  };
  // The texels of one row of a rectangle, read in place or gathered.
  const std::uint32_t* GatherRow(const std::uint32_t* top, const std::uint32_t* bottom,
                                 std::uint32_t rowWeight, std::uint32_t fill, int n,
                                 const RowReading& reading);

  std::vector<std::int32_t> columnTexel_, columnTexelNext_;
  std::vector<std::uint8_t> columnWeight_;
  std::vector<std::uint32_t> rowPixels_;
};

// Picks the mip level nearest to the footprint: rhoSquared is the squared
// number of level-0 texels one pixel step covers.
int NearestMipLevel(double rhoSquared, int levels);

// value * 65536 rounded, held within +-2^46 (NaN gives the lower bound).
std::int64_t ToFixed16(double value);

// What a draw call works with: the pixel state, the views of the bound
// textures, and the transform from vertices to the screen.
struct RenderDevice::DrawContext {
  DrawState state;
  TextureView textures[2];
  double transform[4][4] = {};  // view * projection
  double viewportX = 0, viewportY = 0, halfWidth = 0, halfHeight = 0, minZ = 0, depthRange = 1;
  double guardX = 1, guardY = 1;  // clip-space |x| <= guardX * w keeps fixed point in range
};

}  // namespace platform
