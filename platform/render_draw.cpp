// Draw calls of the software device: vertices are fetched from the bound
// buffers, transformed by view * projection, clipped where they leave the
// z range or the guard band around the viewport, mapped to the screen and
// handed to the rasterizer. Indexed pairs of triangles (a, b, c), (c, d, a)
// go to it as one quad so that rectangles take the fast path.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/render.h"
#include "platform/render_raster.h"

namespace platform {
namespace {

// How far beyond the viewport geometry may reach before it is clipped: keeps
// the rasterizer's fixed-point coordinates well inside their range.
constexpr double kGuardPixels = 8192.0;
// Plane 0 keeps w at least this positive value, so the divide by w in ToScreen never uses zero or
// a negative w.
constexpr double kNearestW = 1e-6;
// Each plane of the Sutherland-Hodgman pass adds at most one vertex to a convex polygon, so a
// triangle clipped by the 7 planes ends with at most 10 vertices.
constexpr int kMaxClippedVertices = 12;

// A homogeneous clip-space position together with the colour and both texture coordinate pairs,
// all kept in double until ToScreen.
struct ClipVertex {
  double x, y, z, w;
  std::uint32_t colour;
  double u, v, u2, v2;
};

// Each 8-bit channel of the colour is interpolated separately and rounded to nearest. For example,
// mixing 0x00 and 0xFF at t = 0.5 gives floor(128.0) = 128.
ClipVertex Lerp(const ClipVertex& a, const ClipVertex& b, double t) {
  auto mix = [t](double p, double q) { return p + (q - p) * t; };
  std::uint32_t colour = 0;
  for (int shift = 0; shift < 32; shift += 8) {
    double ca = (a.colour >> shift) & 0xFFu, cb = (b.colour >> shift) & 0xFFu;
    colour |= static_cast<std::uint32_t>(std::floor(mix(ca, cb) + 0.5)) << shift;
  }
  return {mix(a.x, b.x), mix(a.y, b.y), mix(a.z, b.z), mix(a.w, b.w), colour,
          mix(a.u, b.u), mix(a.v, b.v), mix(a.u2, b.u2), mix(a.v2, b.v2)};
}

// Signed distances to the clip planes; inside where all are >= 0.
constexpr int kClipPlanes = 7;
// Plane 0 keeps w positive, planes 1 and 2 keep z in [0, w], and planes 3 to 6 bound x and y to
// the guard band scaled by w.
double PlaneDistance(const ClipVertex& p, int plane, double guardX, double guardY) {
  switch (plane) {
    case 0: return p.w - kNearestW;
    case 1: return p.z;
    case 2: return p.w - p.z;
    case 3: return guardX * p.w - p.x;
    case 4: return guardX * p.w + p.x;
    case 5: return guardY * p.w - p.y;
    default: return guardY * p.w + p.y;
  }
}

bool Inside(const ClipVertex& p, double guardX, double guardY) {
  for (int plane = 0; plane < kClipPlanes; ++plane) {
    // Written as !(>= 0) so that a NaN distance counts as outside.
    if (!(PlaneDistance(p, plane, guardX, guardY) >= 0)) return false;
  }
  return true;
}

// Sutherland-Hodgman against every plane; returns the vertex count.
int ClipPolygon(ClipVertex* poly, int count, double guardX, double guardY) {
  // Scratch holds the output of one plane and is copied back into poly, so poly must also have
  // room for kMaxClippedVertices.
  ClipVertex scratch[kMaxClippedVertices];
  for (int plane = 0; plane < kClipPlanes && count > 0; ++plane) {
    int out = 0;
    for (int i = 0; i < count; ++i) {
      const ClipVertex& a = poly[i];
      // Wraps to vertex 0 so that the closing edge is clipped too.
      const ClipVertex& b = poly[(i + 1) % count];
      double da = PlaneDistance(a, plane, guardX, guardY), db = PlaneDistance(b, plane, guardX, guardY);
      if (da >= 0) scratch[out++] = a;
      // The crossing is where the distance reaches zero. For example da = 2 and db = -1 gives t =
      // 2/3.
      if ((da >= 0) != (db >= 0)) scratch[out++] = Lerp(a, b, da / (da - db));
    }
    std::copy(scratch, scratch + out, poly);
    count = out;
  }
  return count;
}

bool FinitePosition(const Vertex& v) {
  // A primitive with any non-finite position is skipped whole rather than clipped.
  return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

}  // namespace

void MakeWholeLevels(const TextureView& view) {
  // Each stage pointer is replaced with the texture's whole level, and tight is cleared, so
  // samplers see full-size levels.
  for (int level = 0; level < view.levels; ++level) view.pixels[level] = view.texture->LevelPixels(level).pixels;
  view.tight = false;
}

// ---- Draw state ---------------------------------------------------------------------------

bool RenderDevice::BuildDrawContext(DrawContext& c) {
  DrawState& s = c.state;
  SurfacePixels target = ColourTargetPixels();
  // The back buffer is handed out per primitive, once a waiting clear is settled.
  s.colour = target_ ? target_->levels_[0].pixels.data() : nullptr;
  s.pitch = target.pitch;
  s.targetAlphaFill = target.hasAlpha ? 0u : 0xFF000000u;
  s.depth = nullptr;
  // The depth pointer stays null unless testing is on and a depth target is bound.
  if (depthTest_ && depthTarget_) {
    s.depth = depthTarget_->values_.data();
    s.depthPitch = depthTarget_->width_;
    s.depthWrite = depthWrite_;
  }
  s.clipLeft = viewport_.x;
  s.clipTop = viewport_.y;
  s.clipRight = viewport_.x + viewport_.width;
  s.clipBottom = viewport_.y + viewport_.height;
  // An empty viewport draws nothing. Rejecting it here also keeps the guard computations below
  // from dividing by zero.
  if (s.clipLeft >= s.clipRight || s.clipTop >= s.clipBottom) return false;

  // Stage 1 samples anywhere, so its levels are laid out whole, and first:
  // a texture bound to both stages is then whole before stage 0 looks at it.
  const TextureView* views[2] = {nullptr, nullptr};
  for (int stage = 1; stage >= 0; --stage) {
    Texture* texture = stageTexture_[stage];
    if (!texture) continue;
    TextureView& view = c.textures[stage];
    view.levels = std::min(texture->LevelCount(), kMaxTextureLevels);
    view.tight = false;
    for (int level = 0; level < view.levels; ++level) {
      // Stage 0 may receive a stored level smaller than its full size. That level gets a null
      // pointer and marks the view tight.
      SurfacePixels stored = stage == 1 ? texture->LevelPixels(level) : texture->StoredPixels(level);
      view.width[level] = texture->Width(level);
      view.height[level] = texture->Height(level);
      bool whole = stored.width == view.width[level] && stored.height == view.height[level];
      view.pixels[level] = whole ? stored.pixels : nullptr;
      view.tight = view.tight || !whole;
    }
    view.alphaFill = HasAlphaChannel(texture->Format()) ? 0u : 0xFF000000u;
    view.texture = texture;
    views[stage] = &view;
  }
  s.texture = views[0];
  s.secondTexture = views[1];
  // Copies the first two columns of the top three rows, which gives an affine 2D transform of (u,
  // v, 1).
  for (int row = 0; row < 3; ++row) {
    s.secondTransform[row][0] = secondTextureTransform_.m[row][0];
    s.secondTransform[row][1] = secondTextureTransform_.m[row][1];
  }
  s.colourOperation = colourOperation_;
  s.filter = filter_;
  s.address = address_;
  // With alpha testing off, the reference drops to 0 so that every alpha passes.
  s.alphaReference = alphaTest_ ? alphaReference_ : 0u;
  s.source = sourceBlend_;
  s.destination = destinationBlend_;
  bool sourceAlpha = sourceBlend_ == BlendFactor::SourceAlpha;
  // Disabled blending, or One with Zero, writes the source unchanged. Only two other factor pairs
  // get named fast kinds.
  if (!alphaBlend_ || (sourceBlend_ == BlendFactor::One && destinationBlend_ == BlendFactor::Zero)) {
    s.blendKind = BlendKind::Replace;
  } else if (sourceAlpha && destinationBlend_ == BlendFactor::InverseSourceAlpha) {
    s.blendKind = BlendKind::AlphaBlend;
  } else if (sourceAlpha && destinationBlend_ == BlendFactor::One) {
    s.blendKind = BlendKind::Additive;
  } else {
    s.blendKind = BlendKind::General;
  }
  // In each of these cases a pixel with zero alpha leaves the target unchanged: it fails the alpha
  // test, or it blends to the destination as it was.
  s.clearPixelsVanish = s.alphaReference >= 1 || s.blendKind == BlendKind::AlphaBlend ||
                        s.blendKind == BlendKind::Additive;

  // Row-vector convention: a vertex is multiplied by view, then projection. The product is formed
  // once per call, in double.
  for (int i = 0; i < 4; ++i) {
    for (int j = 0; j < 4; ++j) {
      double sum = 0;
      for (int k = 0; k < 4; ++k) sum += double{view_.m[i][k]} * double{projection_.m[k][j]};
      c.transform[i][j] = sum;
    }
  }
  c.viewportX = viewport_.x;
  c.viewportY = viewport_.y;
  // Half extents map the normalised -1..1 range onto the viewport.
  c.halfWidth = viewport_.width / 2.0;
  c.halfHeight = viewport_.height / 2.0;
  c.minZ = viewport_.minZ;
  c.depthRange = double{viewport_.maxZ} - viewport_.minZ;
  // The guard band in normalised units. For example a 640-pixel viewport gives 1 + 16384 / 640 =
  // 26.6.
  c.guardX = 1.0 + 2.0 * kGuardPixels / viewport_.width;
  c.guardY = 1.0 + 2.0 * kGuardPixels / viewport_.height;
  return true;
}

// ---- Vertex processing --------------------------------------------------------------------
namespace {

// Treats the vertex as the row (x, y, z, 1) against the combined matrix, and passes the attributes
// through unchanged.
ClipVertex Transform(const RenderDevice::DrawContext& c, const Vertex& v) {
  const auto& m = c.transform;
  double x = v.x, y = v.y, z = v.z;
  return {x * m[0][0] + y * m[1][0] + z * m[2][0] + m[3][0],
          x * m[0][1] + y * m[1][1] + z * m[2][1] + m[3][1],
          x * m[0][2] + y * m[1][2] + z * m[2][2] + m[3][2],
          x * m[0][3] + y * m[1][3] + z * m[2][3] + m[3][3],
          v.colour, v.tu, v.tv, v.tu2, v.tv2};
}

ScreenVertex ToScreen(const RenderDevice::DrawContext& c, const ClipVertex& p) {
  // Y is flipped so that +1 maps to the viewport's top row. For example x = 0 on a 640-wide
  // viewport at 0 lands at 320.
  double x = p.x / p.w, y = p.y / p.w, z = p.z / p.w;
  return {c.viewportX + (x + 1.0) * c.halfWidth, c.viewportY + (1.0 - y) * c.halfHeight,
          c.minZ + z * c.depthRange, p.colour, p.u, p.v, p.u2, p.v2};
}

bool AllInside(const RenderDevice::DrawContext& c, const ClipVertex* p, int count) {
  for (int i = 0; i < count; ++i) {
    if (!Inside(p[i], c.guardX, c.guardY)) return false;
  }
  return true;
}

void DrawClippedTriangle(const RenderDevice::DrawContext& c, Rasterizer& rasterizer,
                         const ClipVertex* triangle) {
  ScreenVertex screen[kMaxClippedVertices];
  // A triangle inside every plane skips clipping.
  if (AllInside(c, triangle, 3)) {
    for (int i = 0; i < 3; ++i) screen[i] = ToScreen(c, triangle[i]);
    rasterizer.DrawTriangle(c.state, screen);
    return;
  }
  ClipVertex poly[kMaxClippedVertices] = {triangle[0], triangle[1], triangle[2]};
  int count = ClipPolygon(poly, 3, c.guardX, c.guardY);
  for (int i = 0; i < count; ++i) screen[i] = ToScreen(c, poly[i]);
  // Fans the clipped polygon from vertex 0. Fewer than 3 vertices draw nothing.
  for (int i = 1; i + 1 < count; ++i) {
    ScreenVertex fan[3] = {screen[0], screen[i], screen[i + 1]};
    rasterizer.DrawTriangle(c.state, fan);
  }
}

// Liang-Barsky: the part of the segment inside every plane.
void DrawClippedLine(const RenderDevice::DrawContext& c, Rasterizer& rasterizer, const ClipVertex& a,
                     const ClipVertex& b) {
  // enter is the largest t at which the segment comes inside a plane, and leave is the smallest t
  // at which it goes out.
  double enter = 0.0, leave = 1.0;
  for (int plane = 0; plane < kClipPlanes; ++plane) {
    double da = PlaneDistance(a, plane, c.guardX, c.guardY);
    double db = PlaneDistance(b, plane, c.guardX, c.guardY);
    // Both ends outside the same plane means no part of the segment is visible.
    if (da < 0 && db < 0) return;
    if (da < 0) enter = std::max(enter, da / (da - db));
    if (db < 0) leave = std::min(leave, da / (da - db));
  }
  // Nothing is drawn when the visible interval is empty or just a point.
  if (enter >= leave) return;
  rasterizer.DrawLine(c.state, ToScreen(c, Lerp(a, b, enter)), ToScreen(c, Lerp(a, b, leave)));
}

}  // namespace

// ---- Draw calls ----------------------------------------------------------------------------

bool RenderDevice::CanDraw(PrimitiveType type, int primitiveCount) const {
  (void)type;
  // A negative count is refused here. A count of zero is allowed and draws nothing.
  return inScene_ && stream_ && primitiveCount >= 0 && cooperativeLevel_ == CooperativeLevel::Ok;
}

bool RenderDevice::DrawPrimitive(PrimitiveType type, int startVertex, int primitiveCount) {
  int perPrimitive = type == PrimitiveType::LineList ? 2 : 3;
  if (!CanDraw(type, primitiveCount) || startVertex < 0 ||
      std::int64_t{startVertex} + std::int64_t{primitiveCount} * perPrimitive > stream_->VertexCount()) {
    return false;
  }
  DrawVertices(type, nullptr, startVertex, primitiveCount);
  return true;
}

// minIndex and vertexCount are ignored. DrawVertices instead checks each index against the bound
// buffer.
bool RenderDevice::DrawIndexedPrimitive(PrimitiveType type, int /*minIndex*/, int /*vertexCount*/,
                                        int startIndex, int primitiveCount) {
  int perPrimitive = type == PrimitiveType::LineList ? 2 : 3;
  if (!CanDraw(type, primitiveCount) || !indices_ || startIndex < 0 ||
      std::int64_t{startIndex} + std::int64_t{primitiveCount} * perPrimitive > indices_->IndexCount()) {
    return false;
  }
  // baseVertex_ becomes the offset that is added to every index.
  DrawVertices(type, indices_->indices_.data() + startIndex, baseVertex_, primitiveCount);
  return true;
}

void RenderDevice::DrawVertices(PrimitiveType type, const std::uint16_t* indices, int firstVertex,
                                int primitiveCount) {
  DrawContext context;
  if (!BuildDrawContext(context)) return;
  const unsigned char* bytes = stream_->bytes_.get();
  int vertexCount = stream_->VertexCount();
  int perPrimitive = type == PrimitiveType::LineList ? 2 : 3;
  // The product fits in int because the call was already bounded by the buffer's count.
  int total = primitiveCount * perPrimitive;
  // Vertex number k of the call, or -1 when it names no vertex of the buffer.
  auto vertexIndex = [&](int k) -> std::int64_t {
    // For example, firstVertex -2 with index 1 gives -1, which is out of range, so the primitive
    // is skipped.
    std::int64_t index = std::int64_t{firstVertex} + (indices ? indices[k] : k);
    return index >= 0 && index < vertexCount ? index : -1;
  };
  auto fetch = [&](std::int64_t index, ClipVertex& out) {
    Vertex v;
    // memcpy reads a vertex from the raw bytes without assuming they are aligned.
    std::memcpy(&v, bytes + index * static_cast<std::int64_t>(sizeof(Vertex)), sizeof v);
    if (!FinitePosition(v)) return false;
    out = Transform(context, v);
    return true;
  };

  // The first thing drawn into the back buffer decides a clear waiting
  // there: left out under a quad that hides all it clears, else done first.
  auto settleClear = [this, &context](const ScreenVertex* quad) {
    // Only the back buffer has a clear waiting. Once it is settled, later calls just return the
    // pointer.
    if (!target_) context.state.colour = SettledBackBuffer(&context.state, quad);
  };

  ClipVertex p[4];
  for (int k = 0; k < total; k += perPrimitive) {
    std::int64_t i[4] = {vertexIndex(k), vertexIndex(k + 1), -1, -1};
    if (perPrimitive == 3) i[2] = vertexIndex(k + 2);
    // A bad index skips only the current primitive.
    if (std::any_of(i, i + perPrimitive, [](std::int64_t x) { return x < 0; })) continue;
    bool ok = true;
    for (int j = 0; j < perPrimitive; ++j) ok = ok && fetch(i[j], p[j]);
    if (!ok) continue;
    if (type == PrimitiveType::LineList) {
      settleClear(nullptr);
      DrawClippedLine(context, *rasterizer_, p[0], p[1]);
      continue;
    }
    // (a, b, c) followed by (c, d, a) is a quad.
    bool quad = indices && k + 6 <= total && vertexIndex(k + 3) == i[2] &&
                vertexIndex(k + 5) == i[0] && (i[3] = vertexIndex(k + 4)) >= 0 && fetch(i[3], p[3]);
    // The quad path needs all four vertices inside, because the rasterizer's quad is not clipped.
    if (quad && AllInside(context, p, 4)) {
      ScreenVertex screen[4];
      for (int j = 0; j < 4; ++j) screen[j] = ToScreen(context, p[j]);
      settleClear(screen);
      rasterizer_->DrawQuad(context.state, screen);
      // Advancing k past the second triangle as well stops it from being drawn twice.
      k += perPrimitive;
      continue;
    }
    settleClear(nullptr);
    DrawClippedTriangle(context, *rasterizer_, p);
    // A quad that needs clipping is drawn as its two triangles, each clipped separately.
    if (quad) {
      ClipVertex second[3] = {p[2], p[3], p[0]};
      DrawClippedTriangle(context, *rasterizer_, second);
      k += perPrimitive;
    }
  }
}

}  // namespace platform
