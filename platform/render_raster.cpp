// The general path of the software device: convex polygons (triangles and
// quads whose attributes lie on one plane) and lines, and the pixel pipeline
// every span runs through.
//
// Vertex positions are snapped to 1/256 pixel; coverage is decided with exact
// integer edge functions and the top-left rule, so neighbouring primitives
// share their edge pixels without gaps or overlap. Attributes are planes
// evaluated once per span and stepped in fixed point along it.
#include <algorithm>
#include <cmath>

#include "platform/render_pixel.h"
#include "platform/render_raster.h"

namespace platform {
namespace {

constexpr int kSubPixelBits = 8;
constexpr std::int64_t kSubPixel = 1 << kSubPixelBits;
constexpr double kDepthUnits = 65535.0;

std::int64_t FloorDiv(std::int64_t n, std::int64_t d) {  // d > 0
  std::int64_t q = n / d;
  return (n % d != 0 && n < 0) ? q - 1 : q;
}

std::int64_t Snap(double coordinate) {
  return static_cast<std::int64_t>(std::floor(coordinate * kSubPixel + 0.5));
}

// One attribute as a plane over the screen: value at (x, y) is
// origin + dx * (x - x0) + dy * (y - y0).
struct Plane {
  double origin = 0, dx = 0, dy = 0;
  double At(double x, double y, double x0, double y0) const {
    return origin + dx * (x - x0) + dy * (y - y0);
  }
};

struct PlaneSetup {
  double x0, y0, ex1, ey1, ex2, ey2, area;

  PlaneSetup(const double* xs, const double* ys)
      : x0(xs[0]), y0(ys[0]), ex1(xs[1] - xs[0]), ey1(ys[1] - ys[0]), ex2(xs[2] - xs[0]),
        ey2(ys[2] - ys[0]), area(ex1 * ey2 - ex2 * ey1) {}

  Plane Make(double a0, double a1, double a2) const {
    Plane p;
    p.origin = a0;
    p.dx = ((a1 - a0) * ey2 - (a2 - a0) * ey1) / area;
    p.dy = ((a2 - a0) * ex1 - (a1 - a0) * ex2) / area;
    return p;
  }
};

double ChannelOf(std::uint32_t colour, int index) {  // 0 alpha, 1 red, 2 green, 3 blue
  return static_cast<double>((colour >> (24 - 8 * index)) & 0xFFu);
}

// All the planes of one polygon, and the mip level its texture is read at.
struct PolygonPlanes {
  double x0 = 0, y0 = 0;
  Plane u, v, z, u2, v2, channel[4];
  bool textured = false, depth = false, second = false;
  double levelWidth = 1, levelHeight = 1;
  SpanValues steps;  // what is the same for every span: steps, level, flat colour

  // Texel coordinates (16.16, of the chosen level) at pixel (x, y).
  std::int64_t TexelU(double x, double y) const { return ToFixed16(u.At(x, y, x0, y0) * levelWidth); }
  std::int64_t TexelV(double x, double y) const { return ToFixed16(v.At(x, y, x0, y0) * levelHeight); }

  // Only the values the draw uses are worked out.
  SpanValues At(int x, int y) const {
    SpanValues s = steps;
    double px = x, py = y;
    if (textured) {
      s.u = TexelU(px, py);
      s.v = TexelV(px, py);
    }
    for (int c = 0; c < 4 && !s.flatColour; ++c) {
      s.channel[c] = ToFixed16(channel[c].At(px, py, x0, y0));
    }
    if (depth) s.z = ToFixed16(z.At(px, py, x0, y0) * kDepthUnits);
    if (second) {
      s.u2 = u2.At(px, py, x0, y0);
      s.v2 = v2.At(px, py, x0, y0);
    }
    return s;
  }
};

PolygonPlanes MakePlanes(const DrawState& state, const ScreenVertex* v, const double* xs,
                         const double* ys) {
  PolygonPlanes p;
  PlaneSetup setup(xs, ys);
  p.x0 = xs[0];
  p.y0 = ys[0];
  p.textured = state.texture != nullptr;
  p.depth = state.depth != nullptr;
  p.second = state.secondTexture != nullptr;
  p.u = setup.Make(v[0].u, v[1].u, v[2].u);
  p.v = setup.Make(v[0].v, v[1].v, v[2].v);
  p.z = setup.Make(v[0].z, v[1].z, v[2].z);
  p.u2 = setup.Make(v[0].u2, v[1].u2, v[2].u2);
  p.v2 = setup.Make(v[0].v2, v[1].v2, v[2].v2);
  SpanValues& steps = p.steps;
  steps.colour = v[0].colour;
  steps.flatColour = v[0].colour == v[1].colour && v[0].colour == v[2].colour;
  for (int c = 0; c < 4 && !steps.flatColour; ++c) {
    p.channel[c] = setup.Make(ChannelOf(v[0].colour, c), ChannelOf(v[1].colour, c),
                              ChannelOf(v[2].colour, c));
    steps.channelStep[c] = ToFixed16(p.channel[c].dx);
  }
  if (state.texture) {
    double w = state.texture->width[0], h = state.texture->height[0];
    double dudx = p.u.dx * w, dvdx = p.v.dx * h, dudy = p.u.dy * w, dvdy = p.v.dy * h;
    double rho = std::max(dudx * dudx + dvdx * dvdx, dudy * dudy + dvdy * dvdy);
    steps.level = NearestMipLevel(rho, state.texture->levels);
    p.levelWidth = state.texture->width[steps.level];
    p.levelHeight = state.texture->height[steps.level];
    steps.du = ToFixed16(p.u.dx * p.levelWidth);
    steps.dv = ToFixed16(p.v.dx * p.levelHeight);
  }
  steps.dz = ToFixed16(p.z.dx * kDepthUnits);
  steps.du2 = p.u2.dx;
  steps.dv2 = p.v2.dx;
  return p;
}

// Keeps floor((k - bias) / d) as k steps by a fixed amount per row; the
// division is done once.
struct EdgeStepper {
  std::int64_t quotient = 0, remainder = 0, divisor = 1, stepQuotient = 0, stepRemainder = 0;

  void Start(std::int64_t numerator, std::int64_t d, std::int64_t step) {
    divisor = d;
    quotient = FloorDiv(numerator, d);
    remainder = numerator - quotient * d;
    stepQuotient = FloorDiv(step, d);
    stepRemainder = step - stepQuotient * d;
  }
  void Next() {
    quotient += stepQuotient;
    remainder += stepRemainder;
    bool carry = remainder >= divisor;  // data-dependent: kept free of branches
    remainder -= carry ? divisor : 0;
    quotient += carry;
  }
};

// Edge function E = a * X + b * Y + c (X, Y in sub-pixels), positive inside.
// A pixel centre exactly on the edge belongs to the polygon only on a left
// edge or a top edge.
struct Edge {
  std::int64_t a = 0, b = 0, c = 0, bias = 0;
  EdgeStepper stepper;

  void Join(std::int64_t x0, std::int64_t y0, std::int64_t x1, std::int64_t y1) {
    std::int64_t dx = x1 - x0, dy = y1 - y0;
    a = -dy;
    b = dx;
    c = dy * x0 - dx * y0;
    bool topLeft = a > 0 || (a == 0 && b > 0);
    bias = topLeft ? 0 : 1;
  }
  std::int64_t RowTerm(std::int64_t row) const { return b * kSubPixel * row + c; }
};

}  // namespace

std::int64_t ToFixed16(double value) {
  // Far beyond any real coordinate, yet a span of any length can step from
  // it without overflowing.
  constexpr double kLimit = 70368744177664.0;  // 2^46
  double scaled = value * 65536.0 + 0.5;
  if (!(scaled > -kLimit)) return static_cast<std::int64_t>(-kLimit);  // NaN too
  if (!(scaled < kLimit)) return static_cast<std::int64_t>(kLimit);
  // floor by truncation, one down for negative fractions (cheaper than std::floor)
  auto whole = static_cast<std::int64_t>(scaled);
  return static_cast<double>(whole) > scaled ? whole - 1 : whole;
}

bool WithinRasterRange(const ScreenVertex* v, int count) {
  for (int i = 0; i < count; ++i) {
    // Written so that NaN fails too.
    if (!(std::abs(v[i].x) <= kMaxScreenCoordinate && std::abs(v[i].y) <= kMaxScreenCoordinate)) {
      return false;
    }
  }
  return true;
}

int NearestMipLevel(double rhoSquared, int levels) {
  // Level L is nearest while log2(rho) lies in [L - 0.5, L + 0.5), that is
  // rho^2 in [2^(2L-1), 2^(2L+1)).
  int level = 0;
  double bound = 2.0;
  while (level + 1 < levels && rhoSquared >= bound) {
    ++level;
    bound *= 4.0;
  }
  return level;
}

void Rasterizer::DrawTriangle(const DrawState& state, const ScreenVertex* v) {
  DrawPolygon(state, v, 3);
}

void Rasterizer::DrawPolygon(const DrawState& state, const ScreenVertex* v, int count) {
  if (!WithinRasterRange(v, count)) return;
  if (state.texture) MakeWhole(*state.texture);
  std::int64_t sx[4], sy[4];
  double xs[4], ys[4];
  for (int i = 0; i < count; ++i) {
    sx[i] = Snap(v[i].x);
    sy[i] = Snap(v[i].y);
    xs[i] = static_cast<double>(sx[i]) / kSubPixel;
    ys[i] = static_cast<double>(sy[i]) / kSubPixel;
  }
  std::int64_t area = 0;
  for (int i = 0; i < count; ++i) {
    int j = (i + 1) % count;
    area += sx[i] * sy[j] - sx[j] * sy[i];
  }
  if (area == 0) return;
  PolygonPlanes planes = MakePlanes(state, v, xs, ys);
  if (!std::isfinite(planes.u.dx + planes.u.dy + planes.v.dx + planes.v.dy)) return;
  // Most textured sprites take the one-pass span, which needs only u and v.
  bool onePass = planes.steps.flatColour && CanShadeBilinear(state);
  const SpanValues& steps = planes.steps;

  // Walk the outline so that the inside is on the positive side of every edge.
  Edge edges[4];
  std::int64_t top = sy[0], bottom = sy[0];
  for (int i = 0; i < count; ++i) {
    int from = area > 0 ? i : (count - i) % count;
    int to = area > 0 ? (i + 1) % count : (count - i - 1) % count;
    edges[i].Join(sx[from], sy[from], sx[to], sy[to]);
    top = std::min(top, sy[i]);
    bottom = std::max(bottom, sy[i]);
  }
  int firstRow = static_cast<int>(std::max<std::int64_t>(-FloorDiv(-top, kSubPixel), state.clipTop));
  int lastRow = static_cast<int>(std::min<std::int64_t>(FloorDiv(bottom, kSubPixel), state.clipBottom - 1));
  if (firstRow > lastRow) return;
  for (int i = 0; i < count; ++i) {
    Edge& e = edges[i];
    if (e.a != 0) {
      e.stepper.Start(e.RowTerm(firstRow) - e.bias, std::abs(e.a) * kSubPixel, e.b * kSubPixel);
    }
  }
  for (int row = firstRow; row <= lastRow; ++row) {
    std::int64_t left = state.clipLeft, right = state.clipRight - 1;
    for (int i = 0; i < count; ++i) {
      Edge& e = edges[i];
      if (e.a > 0) {
        left = std::max(left, -e.stepper.quotient);
      } else if (e.a < 0) {
        right = std::min(right, e.stepper.quotient);
      } else if (e.RowTerm(row) < e.bias) {
        right = left - 1;
      }
      if (e.a != 0) e.stepper.Next();
    }
    if (left <= right) {
      // Each target row is a page of its own: ask for the next row early.
      if (row < lastRow) {
        const std::uint32_t* next = state.colour + static_cast<std::size_t>(row + 1) * state.pitch;
        __builtin_prefetch(next + left, 1);
        __builtin_prefetch(next + right, 1);
      }
      int x = static_cast<int>(left), n = static_cast<int>(right - left + 1);
      if (onePass) {
        ShadeBilinearSpan(state, steps.level, planes.TexelU(x, row), planes.TexelV(x, row), steps.du, steps.dv,
                          steps.colour, state.colour + static_cast<std::size_t>(row) * state.pitch + x, n);
      } else {
        ShadeSpan(state, planes.At(x, row), x, row, n);
      }
    }
  }
}

// ---- The pixel pipeline -----------------------------------------------------------------
namespace {

std::uint32_t GouraudColour(const std::int64_t* channel) {
  std::uint32_t out = 0;
  for (int c = 0; c < 4; ++c) {
    std::int64_t value = (channel[c] + 0x8000) >> 16;
    auto clamped = static_cast<std::uint32_t>(std::clamp<std::int64_t>(value, 0, 255));
    out |= clamped << (24 - 8 * c);
  }
  return out;
}

// Vertex colours of a run, one per pixel, stepping the span's channels.
void GouraudRun(SpanValues& values, int n, std::uint32_t* out) {
  for (int i = 0; i < n; ++i) {
    out[i] = GouraudColour(values.channel);
    for (int c = 0; c < 4; ++c) values.channel[c] += values.channelStep[c];
  }
}

void ApplyStage0(const DrawState& state, SpanValues& values, int n, std::uint32_t* pixels) {
  if (!state.texture) {
    if (values.flatColour) std::fill(pixels, pixels + n, values.colour);
    else GouraudRun(values, n, pixels);
    return;
  }
  FetchSpan(state, values.level, values.u, values.v, values.du, values.dv, n, pixels);
  values.u += values.du * n;
  values.v += values.dv * n;
  bool add = state.colourOperation == ColourOperation::Add;
  if (values.flatColour) {
    if (add) AddFlat(pixels, n, values.colour);
    else if (values.colour != 0xFFFFFFFFu) ModulateFlat(pixels, n, values.colour);
    return;
  }
  std::uint32_t colours[kSpanChunk];
  GouraudRun(values, n, colours);
  for (int i = 0; i < n; ++i) {
    pixels[i] = add ? AddPixel(pixels[i], colours[i]) : ModulatePixel(pixels[i], colours[i]);
  }
}

// Stage 1: the second texture, point sampled and clamped, times the result.
void ApplyStage1(const DrawState& state, SpanValues& values, int n, std::uint32_t* pixels) {
  const TextureView& t = *state.secondTexture;
  const auto& m = state.secondTransform;
  for (int i = 0; i < n; ++i) {
    double u = values.u2 * m[0][0] + values.v2 * m[1][0] + m[2][0];
    double v = values.u2 * m[0][1] + values.v2 * m[1][1] + m[2][1];
    int x = AddressTexel(ToFixed16(u * t.width[0]) >> 16, t.width[0], TextureAddress::Clamp);
    int y = AddressTexel(ToFixed16(v * t.height[0]) >> 16, t.height[0], TextureAddress::Clamp);
    std::uint32_t texel = t.pixels[0][static_cast<std::size_t>(y) * t.width[0] + x] | t.alphaFill;
    pixels[i] = ModulatePixel(texel, pixels[i]);
    values.u2 += values.du2;
    values.v2 += values.dv2;
  }
}

std::uint16_t DepthAt(std::int64_t z) {
  std::int64_t value = (z + 0x8000) >> 16;
  return static_cast<std::uint16_t>(std::clamp<std::int64_t>(value, 0, 0xFFFF));
}

}  // namespace

void Rasterizer::ShadeSpan(const DrawState& state, SpanValues values, int x, int y, int n) {
  std::uint32_t* target = state.colour + static_cast<std::size_t>(y) * state.pitch + x;
  std::uint16_t* depth =
      state.depth ? state.depth + static_cast<std::size_t>(y) * state.depthPitch + x : nullptr;
  std::uint32_t pixels[kSpanChunk];
  std::uint16_t depths[kSpanChunk];
  std::uint8_t passed[kSpanChunk];
  while (n > 0) {
    int run = std::min(n, kSpanChunk);
    ApplyStage0(state, values, run, pixels);
    if (state.secondTexture) ApplyStage1(state, values, run, pixels);
    if (depth) {
      for (int i = 0; i < run; ++i, values.z += values.dz) {
        depths[i] = DepthAt(values.z);
        passed[i] = depths[i] <= depth[i];
      }
      BlendSpanMasked(state, pixels, passed, target, run);
      for (int i = 0; i < run && state.depthWrite; ++i) {
        if (passed[i] && (pixels[i] >> 24) >= state.alphaReference) depth[i] = depths[i];
      }
      depth += run;
    } else {
      BlendSpan(state, pixels, target, run);
    }
    target += run;
    n -= run;
  }
}

// ---- Lines ------------------------------------------------------------------------------
// A line lights one pixel per step along its major axis, from its first end
// up to but not including its last, the minor coordinate rounded to the
// nearest pixel centre.
void Rasterizer::DrawLine(const DrawState& state, const ScreenVertex& a, const ScreenVertex& b) {
  if (state.texture) MakeWhole(*state.texture);
  double dx = b.x - a.x, dy = b.y - a.y;
  bool alongX = std::abs(dx) >= std::abs(dy);
  double length = alongX ? dx : dy;
  if (length == 0 || !std::isfinite(length)) return;
  double from = alongX ? a.x : a.y, to = alongX ? b.x : b.y;
  double low = std::min(from, to), high = std::max(from, to);
  double clipLow = alongX ? state.clipLeft : state.clipTop;
  double clipHigh = alongX ? state.clipRight : state.clipBottom;
  double first = std::max(std::ceil(low), clipLow);
  double last = std::min(std::ceil(high) - 1, clipHigh - 1);
  for (double step = first; step <= last; ++step) {
    double t = (step - from) / length;
    double minor = alongX ? a.y + dy * t : a.x + dx * t;
    double rounded = std::floor(minor + 0.5);
    int x = static_cast<int>(alongX ? step : rounded);
    int y = static_cast<int>(alongX ? rounded : step);
    if (alongX ? (rounded < state.clipTop || rounded >= state.clipBottom)
               : (rounded < state.clipLeft || rounded >= state.clipRight)) {
      continue;
    }
    auto along = [t](double from, double to) { return from + (to - from) * t; };
    SpanValues s;
    if (state.texture) {
      s.u = ToFixed16(along(a.u, b.u) * state.texture->width[0]);
      s.v = ToFixed16(along(a.v, b.v) * state.texture->height[0]);
    }
    s.flatColour = false;
    for (int c = 0; c < 4; ++c) {
      s.channel[c] = ToFixed16(along(ChannelOf(a.colour, c), ChannelOf(b.colour, c)));
    }
    s.z = ToFixed16(along(a.z, b.z) * kDepthUnits);
    s.u2 = along(a.u2, b.u2);
    s.v2 = along(a.v2, b.v2);
    ShadeSpan(state, s, x, y, 1);
  }
}

}  // namespace platform
