// Quads, and the fast path for the ones nearly everything in a 2D game is:
// axis-aligned rectangles with one vertex colour, where u depends on x alone
// and v on y alone. Their texel columns are worked out once per quad, rows
// once per row; a 1:1 mapping reads texture rows directly, an opaque white
// vertex colour skips the multiply, and the blend loops skip or copy pixels
// of alpha 0 or 255. The pixels are the same the two triangles would give.
#include <algorithm>
#include <cmath>

#include "platform/render_pixel.h"
#include "platform/render_raster.h"

namespace platform {

struct RectangleMapping {
  int left = 0, top = 0, right = 0, bottom = 0;  // pixels, right and bottom exclusive
  int level = 0;
  std::int64_t u = 0, du = 0;  // 16.16 texels at the centre of column left
  std::int64_t v = 0, dv = 0;  // and of row top
  std::uint32_t colour = 0;
};

namespace {

constexpr double kSubPixel = 256.0;
constexpr double kAffineTolerance = 1e-5;
constexpr std::int64_t kOneTexel = 1 << 16, kHalfTexel = 1 << 15;

std::int64_t SnapCoordinate(double c) { return static_cast<std::int64_t>(std::floor(c * kSubPixel + 0.5)); }

int FirstCentreAtOrAfter(std::int64_t subPixels) {  // ceil(subPixels / 256)
  return static_cast<int>(-((-subPixels) >> 8));
}

// The corner pairs that share a column and a row, for the two ways a
// rectangle's corners can run.
struct Layout {
  int sameX[2][2];
  int sameY[2][2];
};
constexpr Layout kLayouts[2] = {
    {{{0, 3}, {1, 2}}, {{0, 1}, {3, 2}}},  // first edge horizontal
    {{{0, 1}, {3, 2}}, {{0, 3}, {1, 2}}},  // first edge vertical
};

bool SameColour(const ScreenVertex* v) {
  for (int i = 1; i < 4; ++i) {
    if (v[i].colour != v[0].colour) return false;
  }
  return true;
}

// Returns the layout index whose columns share x and u and whose rows share y
// and v, or -1.
int MatchLayout(const ScreenVertex* v, const std::int64_t* sx, const std::int64_t* sy) {
  for (int l = 0; l < 2; ++l) {
    const Layout& layout = kLayouts[l];
    bool match = true;
    for (const auto& pair : layout.sameX) {
      match = match && sx[pair[0]] == sx[pair[1]] && v[pair[0]].u == v[pair[1]].u;
    }
    for (const auto& pair : layout.sameY) {
      match = match && sy[pair[0]] == sy[pair[1]] && v[pair[0]].v == v[pair[1]].v;
    }
    if (match) return l;
  }
  return -1;
}

bool IsConvex(const ScreenVertex* v) {
  int sign = 0;
  for (int i = 0; i < 4; ++i) {
    const ScreenVertex &a = v[i], &b = v[(i + 1) % 4], &c = v[(i + 2) % 4];
    double cross = (b.x - a.x) * (c.y - b.y) - (b.y - a.y) * (c.x - b.x);
    int s = cross > 0 ? 1 : cross < 0 ? -1 : 0;
    if (s == 0 || (sign != 0 && s != sign)) return false;
    sign = s;
  }
  return true;
}

// True when the fourth corner's attributes lie on the plane of the first
// three (a parallelogram mapping with one colour): the quad is then one
// polygon with the same pixels as its two triangles.
bool IsAffineQuad(const ScreenVertex* v) {
  if (!SameColour(v) || !IsConvex(v)) return false;
  double ex1 = v[1].x - v[0].x, ey1 = v[1].y - v[0].y;
  double ex2 = v[2].x - v[0].x, ey2 = v[2].y - v[0].y;
  double area = ex1 * ey2 - ex2 * ey1;
  double px = v[3].x - v[0].x, py = v[3].y - v[0].y;
  double s = (px * ey2 - ex2 * py) / area, t = (ex1 * py - px * ey1) / area;
  auto predicted = [&](double a0, double a1, double a2) { return a0 + s * (a1 - a0) + t * (a2 - a0); };
  auto near = [&](double a0, double a1, double a2, double a3) {
    return std::abs(predicted(a0, a1, a2) - a3) <= kAffineTolerance;
  };
  return near(v[0].u, v[1].u, v[2].u, v[3].u) && near(v[0].v, v[1].v, v[2].v, v[3].v) &&
         near(v[0].z, v[1].z, v[2].z, v[3].z) && near(v[0].u2, v[1].u2, v[2].u2, v[3].u2) &&
         near(v[0].v2, v[1].v2, v[2].v2, v[3].v2);
}

// Filtered samples a step of one texel apart that each lie less than a
// 256th of a texel from a centre (a picture at scale 1 whose texture
// coordinates carry only rounding) read those texels as they are, whether
// the rounding fell above the centre (weighted 0 already) or below it
// (weighted 255 towards it, within 1 of it along each axis).
void SnapToTexelCentres(std::int64_t& coordinate, std::int64_t& step, int n) {
  constexpr std::int64_t kNear = 1 << 8;
  const auto nearCentre = [](std::int64_t c, std::int64_t centre) {
    const std::int64_t off = c - (centre * kOneTexel + kHalfTexel);
    return off > -kNear && off < kNear;
  };
  const std::int64_t first = coordinate >> 16, last = coordinate + step * (n - 1);
  if (nearCentre(coordinate, first) && nearCentre(last, first + n - 1)) {
    coordinate = first * kOneTexel + kHalfTexel;
    step = kOneTexel;
  }
}

}  // namespace

void Rasterizer::DrawQuad(const DrawState& state, const ScreenVertex* v) {
  if (!WithinRasterRange(v, 4)) return;
  if (DrawAlignedRectangle(state, v)) return;
  if (IsAffineQuad(v)) {
    DrawPolygon(state, v, 4);
    return;
  }
  ScreenVertex second[3] = {v[2], v[3], v[0]};
  DrawPolygon(state, v, 3);
  DrawPolygon(state, second, 3);
}

bool Rasterizer::DrawAlignedRectangle(const DrawState& state, const ScreenVertex* v) {
  RectangleMapping m;
  const int mapped = MapAlignedRectangle(state, v, m);
  if (mapped > 0) ShadeRectangleRows(state, m);
  return mapped >= 0;
}

int Rasterizer::MapAlignedRectangle(const DrawState& state, const ScreenVertex* v, RectangleMapping& m) {
  if (state.depth || state.secondTexture || !SameColour(v)) return -1;
  std::int64_t sx[4], sy[4];
  for (int i = 0; i < 4; ++i) {
    sx[i] = SnapCoordinate(v[i].x);
    sy[i] = SnapCoordinate(v[i].y);
  }
  int layout = MatchLayout(v, sx, sy);
  if (layout < 0) return -1;
  // Left and right columns, top and bottom rows, each with its coordinate.
  int c0 = kLayouts[layout].sameX[0][0], c1 = kLayouts[layout].sameX[1][0];
  int r0 = kLayouts[layout].sameY[0][0], r1 = kLayouts[layout].sameY[1][0];
  if (sx[c0] > sx[c1]) std::swap(c0, c1);
  if (sy[r0] > sy[r1]) std::swap(r0, r1);
  if (sx[c0] == sx[c1] || sy[r0] == sy[r1]) return 0;  // no area: nothing to draw

  m.colour = v[0].colour;
  m.left = std::max(FirstCentreAtOrAfter(sx[c0]), state.clipLeft);
  m.right = std::min(FirstCentreAtOrAfter(sx[c1]), state.clipRight);
  m.top = std::max(FirstCentreAtOrAfter(sy[r0]), state.clipTop);
  m.bottom = std::min(FirstCentreAtOrAfter(sy[r1]), state.clipBottom);
  if (m.left >= m.right || m.top >= m.bottom) return 0;
  if (state.texture) {
    double x0 = sx[c0] / kSubPixel, y0 = sy[r0] / kSubPixel;
    double dudx = (v[c1].u - v[c0].u) / ((sx[c1] - sx[c0]) / kSubPixel);
    double dvdy = (v[r1].v - v[r0].v) / ((sy[r1] - sy[r0]) / kSubPixel);
    const TextureView& t = *state.texture;
    double rhoU = dudx * t.width[0], rhoV = dvdy * t.height[0];
    m.level = NearestMipLevel(std::max(rhoU * rhoU, rhoV * rhoV), t.levels);
    double w = t.width[m.level], h = t.height[m.level];
    m.u = ToFixed16((v[c0].u + dudx * (m.left - x0)) * w);
    m.du = ToFixed16(dudx * w);
    m.v = ToFixed16((v[r0].v + dvdy * (m.top - y0)) * h);
    m.dv = ToFixed16(dvdy * h);
    if (state.filter == TextureFilter::Linear) {
      SnapToTexelCentres(m.u, m.du, m.right - m.left);
      SnapToTexelCentres(m.v, m.dv, m.bottom - m.top);
    }
  }
  return 1;
}

namespace {

// Texel column (or row) indices and weights along one axis of a rectangle.
struct AxisSample {
  int first, second;
  std::uint32_t weight;  // towards second, 0 to 255
};

AxisSample SampleAxis(std::int64_t coordinate, int size, TextureFilter filter,
                      TextureAddress address) {
  if (filter == TextureFilter::Point) {
    int t = AddressTexel(coordinate >> 16, size, address);
    return {t, t, 0};
  }
  std::int64_t c = coordinate - kHalfTexel;
  return {AddressTexel(c >> 16, size, address), AddressTexel((c >> 16) + 1, size, address),
          static_cast<std::uint32_t>(c >> 8) & 0xFFu};
}

// The first texel of a run of n read one per pixel along an axis, when the
// mapping lands on texel centres (no weight towards a neighbour) and the run
// lies inside the level, so that neither filtering nor addressing changes
// it; -1 otherwise.
int WholeTexelRun(std::int64_t coordinate, std::int64_t step, int n, int size, TextureFilter filter) {
  if (step != kOneTexel) return -1;
  std::int64_t c = filter == TextureFilter::Linear ? coordinate - kHalfTexel : coordinate;
  if (filter == TextureFilter::Linear && ((c >> 8) & 0xFF) != 0) return -1;
  std::int64_t first = c >> 16;
  return first >= 0 && first + n <= size ? static_cast<int>(first) : -1;
}

#if defined(__SSE2__)
// Bilinear texels of a row whose columns all carry one weight and follow one
// another (a picture at scale 1 between texel centres, such as a scrolling
// texture): runs of four neighbours are mixed down, then across, in vector
// lanes, with the steps of MixFour, so the texels are the same; runs that a
// wrap or a clamped edge breaks go one by one.
void MixEvenColumns(const std::uint32_t* top, const std::uint32_t* bottom, const std::int32_t* first,
                    const std::int32_t* second, std::uint32_t wx, std::uint32_t wy, std::uint32_t fill, int n,
                    std::uint32_t* out) {
  const __m128i zero = _mm_setzero_si128(), filled = _mm_set1_epi32(static_cast<int>(fill));
  const __m128i down = _mm_set1_epi16(static_cast<short>(wy)), across = _mm_set1_epi16(static_cast<short>(wx));
  const auto lerp = [](__m128i a, __m128i b, __m128i weight) {
    return _mm_srli_epi16(_mm_add_epi16(_mm_slli_epi16(a, 8), _mm_mullo_epi16(_mm_sub_epi16(b, a), weight)), 8);
  };
  const auto load = [&filled](const std::uint32_t* p) {
    return _mm_or_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)), filled);
  };
  const auto one = [&](int i) {
    out[i] = MixFour(top[first[i]] | fill, top[second[i]] | fill, bottom[first[i]] | fill, bottom[second[i]] | fill,
                     wx, wy);
  };
  int i = 0;
  for (; i + 4 <= n; i += 4) {
    const int c = first[i];
    if (second[i + 3] != c + 4) {
      for (int k = i; k < i + 4; ++k) one(k);
      continue;
    }
    const __m128i t0 = load(top + c), t1 = load(top + c + 1), b0 = load(bottom + c), b1 = load(bottom + c + 1);
    const __m128i low = lerp(lerp(_mm_unpacklo_epi8(t0, zero), _mm_unpacklo_epi8(b0, zero), down),
                             lerp(_mm_unpacklo_epi8(t1, zero), _mm_unpacklo_epi8(b1, zero), down), across);
    const __m128i high = lerp(lerp(_mm_unpackhi_epi8(t0, zero), _mm_unpackhi_epi8(b0, zero), down),
                              lerp(_mm_unpackhi_epi8(t1, zero), _mm_unpackhi_epi8(b1, zero), down), across);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_packus_epi16(low, high));
  }
  for (; i < n; ++i) one(i);
}
#endif

}  // namespace

bool Rasterizer::PrepareColumns(const DrawState& state, const RectangleMapping& m, int width, int n) {
  columnTexel_.resize(static_cast<std::size_t>(n));
  columnTexelNext_.resize(static_cast<std::size_t>(n));
  columnWeight_.resize(static_cast<std::size_t>(n));
  rowPixels_.resize(static_cast<std::size_t>(n));
  bool weighted = false;
  for (int i = 0; i < n; ++i) {
    AxisSample s = SampleAxis(m.u + m.du * i, width, state.filter, state.address);
    columnTexel_[i] = s.first;
    columnTexelNext_[i] = s.second;
    columnWeight_[i] = static_cast<std::uint8_t>(s.weight);
    weighted = weighted || s.weight != 0;
  }
  return weighted;
}

const std::uint32_t* Rasterizer::GatherRow(const std::uint32_t* top, const std::uint32_t* bottom,
                                           std::uint32_t rowWeight, std::uint32_t fill, int n,
                                           const RowReading& reading) {
  if (reading.inPlace && rowWeight == 0) return top + columnTexel_[0];
  std::uint32_t* staged = rowPixels_.data();
  if (!reading.columnsWeighted && rowWeight == 0) {
    for (int i = 0; i < n; ++i) staged[i] = top[columnTexel_[i]] | fill;
    return staged;
  }
  for (int i = 0; i < n; ++i) {
    int c0 = columnTexel_[i], c1 = columnTexelNext_[i];
    staged[i] = MixFour(top[c0] | fill, top[c1] | fill, bottom[c0] | fill, bottom[c1] | fill,
                        columnWeight_[i], rowWeight);
  }
  return staged;
}

bool Rasterizer::QuadHides(const DrawState& state, const ScreenVertex* v, int left, int top, int right,
                           int bottom) {
  RectangleMapping m;
  if (!WithinRasterRange(v, 4) || MapAlignedRectangle(state, v, m) <= 0) return false;
  if (m.left > left || m.top > top || m.right < right || m.bottom < bottom) return false;
  // Replaced, or blended by its own alpha, an opaque pixel is all that shows.
  if (state.blendKind != BlendKind::Replace && state.blendKind != BlendKind::AlphaBlend) return false;
  if (m.colour >> 24 != 0xFFu) return false;
  if (!state.texture) return true;
  const TextureView& t = *state.texture;
  int n = m.right - m.left, rows = m.bottom - m.top;
  int width = t.width[m.level], height = t.height[m.level];
  int column = WholeTexelRun(m.u, m.du, n, width, state.filter);
  int row = WholeTexelRun(m.v, m.dv, rows, height, state.filter);
  // Texels read one to one; otherwise any texel of the level may be read.
  if (column >= 0 && row >= 0) return t.texture->TexelsOpaque(m.level, column, row, column + n, row + rows);
  return t.texture->TexelsOpaque(m.level, 0, 0, width, height);
}

void Rasterizer::ShadeRectangleRows(const DrawState& state, const RectangleMapping& m) {
  int n = m.right - m.left;
  if (!state.texture) {
    SpanValues flat;
    flat.colour = m.colour;
    for (int y = m.top; y < m.bottom; ++y) ShadeSpan(state, flat, m.left, y, n);
    return;
  }
  const TextureView& t = *state.texture;
  int width = t.width[m.level], height = t.height[m.level];
  int rows = m.bottom - m.top;
  std::uint32_t* target = state.colour + static_cast<std::size_t>(m.top) * state.pitch + m.left;
  bool white = m.colour == 0xFFFFFFFFu && state.colourOperation == ColourOperation::Modulate;
  // Untinted texels read one to one, in place (a background, most sprites):
  // the whole rectangle is one blend call, with no per-column tables. Rows
  // the level stores tight are read as they are stored.
  int firstColumn = WholeTexelRun(m.u, m.du, n, width, state.filter);
  int firstRow = WholeTexelRun(m.v, m.dv, rows, height, state.filter);
  if (white && t.alphaFill == 0 && firstColumn >= 0 && firstRow >= 0) {
    const std::uint32_t* texels = t.pixels[m.level];
    int pitch = width;
    if (!texels) {
      SurfacePixels stored = t.texture->StoredPixels(m.level);
      if (firstColumn + n <= stored.width && firstRow + rows <= stored.height) {
        texels = stored.pixels;
        pitch = stored.pitch;
      } else {
        MakeWhole(t);
        texels = t.pixels[m.level];
      }
    }
    BlendRows(state, texels + static_cast<std::size_t>(firstRow) * pitch + firstColumn, pitch, target, state.pitch,
              n, rows);
    return;
  }
  MakeWhole(t);
  const std::uint32_t* texels = t.pixels[m.level];
  RowReading reading;
  reading.columnsWeighted = PrepareColumns(state, m, width, n);
  // One texel per pixel, in order, inside the level: rows are read in place.
  reading.inPlace = !reading.columnsWeighted && m.du == kOneTexel && t.alphaFill == 0 &&
                    columnTexel_[0] + n <= width && columnTexel_[n - 1] == columnTexel_[0] + n - 1;

  // At scale 1 every column carries the same weight.
  [[maybe_unused]] const bool evenColumns = reading.columnsWeighted && m.du == kOneTexel && CurrentPixelVectors() != PixelVectors::Scalar;
  std::uint32_t* staged = rowPixels_.data();
  AxisSample row = SampleAxis(m.v, height, state.filter, state.address);
  for (int y = m.top; y < m.bottom; ++y, target += state.pitch) {
    AxisSample nextRow = SampleAxis(m.v + m.dv * (y + 1 - m.top), height, state.filter, state.address);
    // Rows of the target and of wide textures are pages apart: the blend
    // loop starts the next ones coming while it draws this one.
    RowAhead ahead;
    if (y + 1 < m.bottom) {
      ahead.target = target + state.pitch;
      ahead.source = texels + static_cast<std::size_t>(nextRow.first) * width + columnTexel_[0];
    }
    const std::uint32_t* top = texels + static_cast<std::size_t>(row.first) * width;
    const std::uint32_t* bottom = texels + static_cast<std::size_t>(row.second) * width;
    const std::uint32_t* source;
#if defined(__SSE2__)
    if (evenColumns) {
      MixEvenColumns(top, bottom, columnTexel_.data(), columnTexelNext_.data(), columnWeight_[0], row.weight,
                     t.alphaFill, n, staged);
      source = staged;
    } else {
      source = GatherRow(top, bottom, row.weight, t.alphaFill, n, reading);
    }
#else
    source = GatherRow(top, bottom, row.weight, t.alphaFill, n, reading);
#endif
    if (!white) {
      if (source != staged) std::copy(source, source + n, staged);
      source = staged;
      if (state.colourOperation == ColourOperation::Add) AddFlat(staged, n, m.colour);
      else ModulateFlat(staged, n, m.colour);
    }
    BlendSpan(state, source, target, n, ahead);
    row = nextRow;
  }
}

}  // namespace platform
