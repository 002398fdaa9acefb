// The pixel stages of the software device: texel fetch with point or
// bilinear filtering, the stage-0 colour operations on a run of pixels, and
// alpha test plus blending into the target.
#include "platform/render_pixel.h"

#include <algorithm>

namespace platform {

// ---- Four pixels at once ------------------------------------------------------------------
#if defined(__SSE2__)
namespace {

// The same rounded division as Div255 on 16-bit lanes (each at most
// 255 * 255 + 128 after the bias): (x + (x >> 8)) >> 8 equals x * 257 >> 16
// for every 16-bit x, and one multiply-high does it in a single step.
inline __m128i Div255x16(__m128i t) {
  return _mm_mulhi_epu16(_mm_add_epi16(t, _mm_set1_epi16(128)), _mm_set1_epi16(257));
}

// Channel by channel texel * factor / 255, rounded: ModulatePixel's
// arithmetic. factor holds one pixel's channels in 16-bit lanes, twice.
inline __m128i ModulateFour(__m128i texels, __m128i factor) {
  __m128i zero = _mm_setzero_si128();
  __m128i low = Div255x16(_mm_mullo_epi16(_mm_unpacklo_epi8(texels, zero), factor));
  __m128i high = Div255x16(_mm_mullo_epi16(_mm_unpackhi_epi8(texels, zero), factor));
  return _mm_packus_epi16(low, high);
}

inline __m128i ModulateFactor(std::uint32_t colour) {
  return _mm_unpacklo_epi8(_mm_set1_epi32(static_cast<int>(colour)), _mm_setzero_si128());
}

// Alpha and additive blending of four pixels with the scalar code's integer
// arithmetic (16-bit lanes, the same rounded division by 255), so results are
// identical bit for bit.
struct FourPixels {
  __m128i zero = _mm_setzero_si128();

  static __m128i Alphas(__m128i lanes) {  // each pixel's alpha in all four of its lanes
    return _mm_shufflehi_epi16(_mm_shufflelo_epi16(lanes, _MM_SHUFFLE(3, 3, 3, 3)), _MM_SHUFFLE(3, 3, 3, 3));
  }
  // s * a + d * (255 - a), per 16-bit lane, divided by 255.
  static __m128i BlendHalf(__m128i s, __m128i d) {
    __m128i a = Alphas(s);
    __m128i keep = _mm_sub_epi16(_mm_set1_epi16(255), a);
    return Div255x16(_mm_add_epi16(_mm_mullo_epi16(s, a), _mm_mullo_epi16(d, keep)));
  }
  static __m128i AddHalf(__m128i s, __m128i d) { return _mm_add_epi16(Div255x16(_mm_mullo_epi16(s, Alphas(s))), d); }
  __m128i Blend(__m128i s, __m128i d) const {
    return _mm_packus_epi16(BlendHalf(_mm_unpacklo_epi8(s, zero), _mm_unpacklo_epi8(d, zero)),
                            BlendHalf(_mm_unpackhi_epi8(s, zero), _mm_unpackhi_epi8(d, zero)));
  }
  __m128i Add(__m128i s, __m128i d) const {  // packing saturates at 255
    return _mm_packus_epi16(AddHalf(_mm_unpacklo_epi8(s, zero), _mm_unpacklo_epi8(d, zero)),
                            AddHalf(_mm_unpackhi_epi8(s, zero), _mm_unpackhi_epi8(d, zero)));
  }
};

__m128i Select(__m128i mask, __m128i yes, __m128i no) {
  return _mm_or_si128(_mm_and_si128(mask, yes), _mm_andnot_si128(mask, no));
}

// What alpha or additive blending makes of four target pixels d under four
// source pixels s: pixels of alpha 0 or below the reference keep d exactly,
// whatever its alpha, as the scalar loop leaves them.
struct FourBlend {
  FourPixels four;
  __m128i fill, opaque = _mm_set1_epi32(static_cast<int>(0xFF000000u));
  __m128i belowPass;  // alphas at most this fail: max(reference, 1) - 1

  explicit FourBlend(const DrawState& state)
      : fill(_mm_set1_epi32(static_cast<int>(state.targetAlphaFill))),
        belowPass(_mm_set1_epi32(static_cast<int>(std::max(state.alphaReference, 1u)) - 1)) {}

  // Every pixel of s has alpha 0: the target stays as it is.
  bool AllClear(__m128i s) const {
    return _mm_movemask_epi8(_mm_cmpeq_epi32(_mm_and_si128(s, opaque), four.zero)) == 0xFFFF;
  }
  // Every pixel of s has alpha 255: alpha blending stores s itself.
  bool AllOpaque(__m128i s) const {
    return _mm_movemask_epi8(_mm_cmpeq_epi32(_mm_and_si128(s, opaque), opaque)) == 0xFFFF;
  }
  template <bool kAdditive>
  __m128i Apply(__m128i s, __m128i d) const {
    __m128i blended = _mm_or_si128(kAdditive ? four.Add(s, d) : four.Blend(s, d), fill);
    return Select(_mm_cmpgt_epi32(_mm_srli_epi32(s, 24), belowPass), blended, d);
  }
};

}  // namespace
#endif

// ---- Stage 0 on a run -----------------------------------------------------------------

void ModulateFlat(std::uint32_t* pixels, int n, std::uint32_t colour) {
  int i = 0;
#if defined(__SSE2__)
  __m128i factor = ModulateFactor(colour);
  for (; i + 4 <= n; i += 4) {
    auto* p = reinterpret_cast<__m128i*>(pixels + i);
    _mm_storeu_si128(p, ModulateFour(_mm_loadu_si128(p), factor));
  }
#endif
  for (; i < n; ++i) pixels[i] = ModulatePixel(pixels[i], colour);
}

void AddFlat(std::uint32_t* pixels, int n, std::uint32_t colour) {
  for (int i = 0; i < n; ++i) pixels[i] = AddPixel(pixels[i], colour);
}

// ---- Blending ---------------------------------------------------------------------------
namespace {

std::uint32_t FactorFor(BlendFactor factor, std::uint32_t s, std::uint32_t d, std::uint32_t sa,
                        std::uint32_t da) {
  switch (factor) {
    case BlendFactor::Zero: return 0;
    case BlendFactor::One: return 255;
    case BlendFactor::SourceColour: return s;
    case BlendFactor::InverseSourceColour: return 255 - s;
    case BlendFactor::SourceAlpha: return sa;
    case BlendFactor::InverseSourceAlpha: return 255 - sa;
    case BlendFactor::DestinationAlpha: return da;
    case BlendFactor::InverseDestinationAlpha: return 255 - da;
    case BlendFactor::DestinationColour: return d;
    case BlendFactor::InverseDestinationColour: return 255 - d;
  }
  return 0;
}

std::uint32_t BlendGeneral(const DrawState& state, std::uint32_t src, std::uint32_t dst) {
  std::uint32_t sa = src >> 24, da = dst >> 24, out = 0;
  for (int shift = 0; shift < 32; shift += 8) {
    std::uint32_t s = Channel(src, shift), d = Channel(dst, shift);
    std::uint32_t fs = FactorFor(state.source, s, d, sa, da);
    std::uint32_t fd = FactorFor(state.destination, s, d, sa, da);
    std::uint32_t value = Div255(s * fs + d * fd);
    out |= (value > 255 ? 255 : value) << shift;
  }
  return out;
}

std::uint32_t BlendAlpha(std::uint32_t src, std::uint32_t dst, std::uint32_t alpha) {
  std::uint32_t keep = 255 - alpha;
  std::uint32_t rb = (src & 0x00FF00FFu) * alpha + (dst & 0x00FF00FFu) * keep;
  std::uint32_t ag = ((src >> 8) & 0x00FF00FFu) * alpha + ((dst >> 8) & 0x00FF00FFu) * keep;
  return Div255Lanes(rb) | Div255Lanes(ag) << 8;
}

std::uint32_t SaturateLanes(std::uint32_t lanes) {
  lanes |= ((lanes >> 8) & 0x00010001u) * 0xFFu;
  return lanes & 0x00FF00FFu;
}

std::uint32_t BlendAdditive(std::uint32_t src, std::uint32_t dst, std::uint32_t alpha) {
  std::uint32_t rb = Div255Lanes((src & 0x00FF00FFu) * alpha) + (dst & 0x00FF00FFu);
  std::uint32_t ag = Div255Lanes(((src >> 8) & 0x00FF00FFu) * alpha) + ((dst >> 8) & 0x00FF00FFu);
  return SaturateLanes(rb) | SaturateLanes(ag) << 8;
}

// One pixel that passed the alpha test.
std::uint32_t BlendOne(const DrawState& state, std::uint32_t src, std::uint32_t dst) {
  switch (state.blendKind) {
    case BlendKind::Replace: return src;
    case BlendKind::AlphaBlend: return BlendAlpha(src, dst, src >> 24);
    case BlendKind::Additive: return BlendAdditive(src, dst, src >> 24);
    case BlendKind::General: return BlendGeneral(state, src, dst);
  }
  return src;
}

void BlendReplaceRun(const DrawState& state, const std::uint32_t* src, std::uint32_t* dst, int n) {
  std::uint32_t reference = state.alphaReference, fill = state.targetAlphaFill;
  for (int i = 0; i < n; ++i) {
    if ((src[i] >> 24) >= reference) dst[i] = src[i] | fill;
  }
}

#if defined(__SSE2__)
template <bool kAdditive>
int BlendRunFour(const DrawState& state, const std::uint32_t* src, std::uint32_t* dst, int n) {
  FourBlend blend(state);
  int i = 0;
  for (; i + 4 <= n; i += 4) {
    __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i));
    if (blend.AllClear(s)) continue;
    auto* out = reinterpret_cast<__m128i*>(dst + i);
    if (!kAdditive && blend.AllOpaque(s)) {
      _mm_storeu_si128(out, _mm_or_si128(s, blend.fill));
      continue;
    }
    _mm_storeu_si128(out, blend.Apply<kAdditive>(s, _mm_loadu_si128(out)));
  }
  return i;
}
#endif

// One pixel of alpha or additive blending that passed the alpha test.
// Alpha 255 replaces the target exactly, so it skips the arithmetic.
template <bool kAdditive>
std::uint32_t BlendPassed(std::uint32_t src, std::uint32_t dst, std::uint32_t alpha) {
  if (kAdditive) return BlendAdditive(src, dst, alpha);
  return alpha == 255 ? src : BlendAlpha(src, dst, alpha);
}

// One pixel of alpha or additive blending: alpha 0 leaves the target exactly
// as it is in both, so it is skipped like a pixel that fails the alpha test.
template <bool kAdditive>
void BlendPixel(std::uint32_t s, std::uint32_t* dst, std::uint32_t reference, std::uint32_t fill) {
  std::uint32_t alpha = s >> 24;
  if (alpha == 0 || alpha < reference) return;
  *dst = BlendPassed<kAdditive>(s, *dst, alpha) | fill;
}

template <bool kAdditive>
void BlendRun(const DrawState& state, const std::uint32_t* src, std::uint32_t* dst, int n) {
  int i = 0;
#if defined(__SSE2__)
  i = BlendRunFour<kAdditive>(state, src, dst, n);
#endif
  for (; i < n; ++i) BlendPixel<kAdditive>(src[i], dst + i, state.alphaReference, state.targetAlphaFill);
}

void BlendGeneralRun(const DrawState& state, const std::uint32_t* src, std::uint32_t* dst, int n) {
  for (int i = 0; i < n; ++i) {
    if ((src[i] >> 24) < state.alphaReference) continue;
    dst[i] = BlendGeneral(state, src[i], dst[i]) | state.targetAlphaFill;
  }
}

}  // namespace

void BlendSpan(const DrawState& state, const std::uint32_t* source, std::uint32_t* target, int n) {
  switch (state.blendKind) {
    case BlendKind::Replace: BlendReplaceRun(state, source, target, n); break;
    case BlendKind::AlphaBlend: BlendRun<false>(state, source, target, n); break;
    case BlendKind::Additive: BlendRun<true>(state, source, target, n); break;
    case BlendKind::General: BlendGeneralRun(state, source, target, n); break;
  }
}

void BlendSpanMasked(const DrawState& state, const std::uint32_t* source, const std::uint8_t* mask,
                     std::uint32_t* target, int n) {
  for (int i = 0; i < n; ++i) {
    if (!mask[i] || (source[i] >> 24) < state.alphaReference) continue;
    target[i] = BlendOne(state, source[i], target[i]) | state.targetAlphaFill;
  }
}

// ---- Texel fetch --------------------------------------------------------------------------
namespace {

struct LevelView {
  const std::uint32_t* pixels;
  int width, height;
  std::uint32_t fill;

  std::uint32_t At(int x, int y) const {
    return pixels[static_cast<std::size_t>(y) * width + x] | fill;
  }
};

LevelView ViewOf(const DrawState& state, int level) {
  const TextureView& texture = *state.texture;
  return {texture.pixels[level], texture.width[level], texture.height[level], texture.alphaFill};
}

// Whether texel indices (c >> 16) and (c >> 16) + reach both lie in
// 0..size-1: one unsigned comparison, so the common case needs no addressing.
inline bool Within(std::int64_t c, int reach, int size) {
  return static_cast<std::uint64_t>(c) < (static_cast<std::uint64_t>(size - reach) << 16);
}

template <TextureAddress kAddress>
std::uint32_t PointTexel(const LevelView& level, std::int64_t u, std::int64_t v) {
  return level.At(AddressTexel(u >> 16, level.width, kAddress), AddressTexel(v >> 16, level.height, kAddress));
}

template <TextureAddress kAddress>
void FetchPoint(const LevelView& level, std::int64_t u, std::int64_t v, std::int64_t du,
                std::int64_t dv, int n, std::uint32_t* out) {
  for (int i = 0; i < n; ++i, u += du, v += dv) {
    out[i] = Within(u, 0, level.width) && Within(v, 0, level.height)
                 ? level.At(static_cast<int>(u >> 16), static_cast<int>(v >> 16))
                 : PointTexel<kAddress>(level, u, v);
  }
}

// u and v already less half a texel.
template <TextureAddress kAddress>
std::uint32_t BilinearTexel(const LevelView& level, std::int64_t u, std::int64_t v) {
  std::int64_t tx = u >> 16, ty = v >> 16;
  int x0 = AddressTexel(tx, level.width, kAddress), x1 = AddressTexel(tx + 1, level.width, kAddress);
  int y0 = AddressTexel(ty, level.height, kAddress), y1 = AddressTexel(ty + 1, level.height, kAddress);
  return MixFour(level.At(x0, y0), level.At(x1, y0), level.At(x0, y1), level.At(x1, y1),
                 static_cast<std::uint32_t>(u >> 8) & 0xFFu, static_cast<std::uint32_t>(v >> 8) & 0xFFu);
}

// Bilinear texels along a line through a level. Texel centres sit half a
// texel in, so the four neighbours are found from the coordinate less one
// half, which Start takes away.
template <TextureAddress kAddress>
struct BilinearWalk {
  LevelView level;
  std::size_t pitch;
  bool skipClear;  // four clear texels give 0: alpha 0 changes nothing
  std::int64_t u, v, du, dv;

  BilinearWalk(const LevelView& view, bool skip, std::int64_t u0, std::int64_t v0, std::int64_t stepU,
               std::int64_t stepV)
      : level(view), pitch(static_cast<std::size_t>(view.width)), skipClear(skip), u(u0 - (1 << 15)),
        v(v0 - (1 << 15)), du(stepU), dv(stepV) {}

  void Step(int pixels) {
    u += du * pixels;
    v += dv * pixels;
  }

  // The texel at the current position, one pixel's worth of work.
  std::uint32_t One() const {
    if (!Within(u, 1, level.width) || !Within(v, 1, level.height)) return BilinearTexel<kAddress>(level, u, v);
    const std::uint32_t* p = level.pixels + static_cast<std::size_t>(v >> 16) * pitch + (u >> 16);
    if (skipClear && ((p[0] | p[1] | p[pitch] | p[pitch + 1]) >> 24) == 0) return 0;
    return MixFourAt(p, pitch, level.fill, static_cast<std::uint32_t>(u >> 8) & 0xFFu,
                     static_cast<std::uint32_t>(v >> 8) & 0xFFu);
  }

#if defined(__SSE2__)
  // Four pixels at a time, where the squares of all four lie inside the
  // level. Coordinates there are below 2^28, so the low 32 bits that give
  // the weights are exact in 32-bit lanes; rows are a power of two apart.
  struct Vector {
    __m128i uSteps, vSteps, fill;
    std::int64_t du2, du3, dv2, dv3;
    int rowShift = -1;  // log2(pitch); -1: no vector path
  };

  Vector Prepare() const {
    auto low = [](std::int64_t x) { return static_cast<int>(static_cast<std::uint32_t>(x)); };
    Vector vector;
    vector.du2 = 2 * du;
    vector.du3 = 3 * du;
    vector.dv2 = 2 * dv;
    vector.dv3 = 3 * dv;
    vector.uSteps = _mm_setr_epi32(0, low(du), low(vector.du2), low(vector.du3));
    vector.vSteps = _mm_setr_epi32(0, low(dv), low(vector.dv2), low(vector.dv3));
    vector.fill = _mm_set1_epi32(static_cast<int>(level.fill));
    if ((pitch & (pitch - 1)) == 0) vector.rowShift = __builtin_ctzll(pitch);
    return vector;
  }

  // Inside is an interval of u and of v, so the first and last pixel being
  // inside puts the two between inside too.
  bool FourInside(const Vector& vector) const {
    return vector.rowShift >= 0 && Within(u, 1, level.width) && Within(v, 1, level.height) &&
           Within(u + vector.du3, 1, level.width) && Within(v + vector.dv3, 1, level.height);
  }

  // The squares of the next four pixels (FourInside true) and their weights,
  // 0..255 in 32-bit lanes.
  void LoadFour(const Vector& vector, FourTexelSquares& squares, __m128i& wx, __m128i& wy) const {
    auto at = [&](std::int64_t pu, std::int64_t pv) {
      return level.pixels + ((static_cast<std::size_t>(pv >> 16) << vector.rowShift) + static_cast<std::size_t>(pu >> 16));
    };
    const std::uint32_t* p[4] = {at(u, v), at(u + du, v + dv), at(u + vector.du2, v + vector.dv2),
                                 at(u + vector.du3, v + vector.dv3)};
    squares = LoadFourSquares(p, pitch);
    __m128i weightMask = _mm_set1_epi32(0xFF);
    __m128i us = _mm_add_epi32(_mm_set1_epi32(static_cast<int>(u)), vector.uSteps);
    __m128i vs = _mm_add_epi32(_mm_set1_epi32(static_cast<int>(v)), vector.vSteps);
    wx = _mm_and_si128(_mm_srli_epi32(us, 8), weightMask);
    wy = _mm_and_si128(_mm_srli_epi32(vs, 8), weightMask);
  }

  // The next four texels as One gives them (FourInside true).
  __m128i Four(const Vector& vector) const {
    FourTexelSquares squares;
    __m128i wx, wy;
    LoadFour(vector, squares, wx, wy);
    if (!skipClear) return MixFourSquares(squares, vector.fill, wx, wy);
    __m128i clear = ClearSquares(squares);
    if (_mm_movemask_epi8(clear) == 0xFFFF) return _mm_setzero_si128();
    return _mm_andnot_si128(clear, MixFourSquares(squares, vector.fill, wx, wy));
  }
#endif
};

template <TextureAddress kAddress, bool kVector>
void FetchBilinear(const LevelView& level, bool skipClear, std::int64_t u, std::int64_t v,
                   std::int64_t du, std::int64_t dv, int n, std::uint32_t* out) {
  BilinearWalk<kAddress> walk(level, skipClear, u, v, du, dv);
  int i = 0;
#if defined(__SSE2__)
  if (kVector) {
    auto vector = walk.Prepare();
    while (i + 4 <= n) {
      if (!walk.FourInside(vector)) {
        out[i++] = walk.One();
        walk.Step(1);
        continue;
      }
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), walk.Four(vector));
      i += 4;
      walk.Step(4);
    }
  }
#endif
  for (; i < n; ++i, walk.Step(1)) out[i] = walk.One();
}

bool SkipsClear(const DrawState& state) { return state.clearPixelsVanish && state.texture->alphaFill == 0; }

template <bool kVector>
void FetchSpanWith(const DrawState& state, int level, std::int64_t u, std::int64_t v, std::int64_t du,
                   std::int64_t dv, int n, std::uint32_t* out) {
  LevelView view = ViewOf(state, level);
  bool wrap = state.address == TextureAddress::Wrap;
  bool skipClear = SkipsClear(state);
  if (state.filter == TextureFilter::Point) {
    if (wrap) FetchPoint<TextureAddress::Wrap>(view, u, v, du, dv, n, out);
    else FetchPoint<TextureAddress::Clamp>(view, u, v, du, dv, n, out);
  } else {
    if (wrap) FetchBilinear<TextureAddress::Wrap, kVector>(view, skipClear, u, v, du, dv, n, out);
    else FetchBilinear<TextureAddress::Clamp, kVector>(view, skipClear, u, v, du, dv, n, out);
  }
}

// ---- Bilinear, tint and blend in one pass ----
#if defined(__SSE2__)
// Tint and blend of two pixels held as 16-bit lanes (what MixTwoPixels
// gives), with the arithmetic of ModulateFour and FourBlend::Apply, so
// nothing is packed until the end. below: alphas at most this fail; fill:
// the target's alpha fill, unpacked.
template <bool kAdditive, bool kTinted>
inline __m128i ShadeTwoPixels(__m128i mixed, __m128i target, __m128i factor, __m128i below, __m128i fill) {
  if (kTinted) mixed = Div255x16(_mm_mullo_epi16(mixed, factor));
  __m128i alpha = FourPixels::Alphas(mixed);
  __m128i blended = kAdditive ? FourPixels::AddHalf(mixed, target) : FourPixels::BlendHalf(mixed, target);
  // Additive lanes may exceed 255; OR-ing the fill keeps them at or above
  // 255 where it matters and packing saturates them as the scalar code does.
  return Select(_mm_cmpgt_epi16(alpha, below), _mm_or_si128(blended, fill), target);
}
#endif

template <TextureAddress kAddress, bool kAdditive, bool kTinted>
void ShadeBilinear(const DrawState& state, int level, std::int64_t u, std::int64_t v, std::int64_t du,
                   std::int64_t dv, std::uint32_t colour, std::uint32_t* target, int n) {
  BilinearWalk<kAddress> walk(ViewOf(state, level), SkipsClear(state), u, v, du, dv);
  std::uint32_t reference = state.alphaReference, fill = state.targetAlphaFill;
  auto pixel = [&](std::uint32_t* out) {
    std::uint32_t texel = walk.One();
    BlendPixel<kAdditive>(kTinted ? ModulatePixel(texel, colour) : texel, out, reference, fill);
    walk.Step(1);
  };
  int i = 0;
#if defined(__SSE2__)
  auto vector = walk.Prepare();
  const __m128i zero = _mm_setzero_si128();
  const __m128i factor = ModulateFactor(colour);
  const __m128i below = _mm_set1_epi16(static_cast<short>(std::max(reference, 1u) - 1));
  const __m128i fillLanes = _mm_unpacklo_epi8(_mm_set1_epi32(static_cast<int>(fill)), zero);
  const __m128i fill32 = _mm_set1_epi32(static_cast<int>(fill));
  const __m128i opaqueAlpha = _mm_set1_epi16(255);
  while (i + 4 <= n) {
    if (!walk.FourInside(vector)) {
      pixel(target + i++);
      continue;
    }
    FourTexelSquares squares;
    __m128i wx, wy;
    walk.LoadFour(vector, squares, wx, wy);
    // Pixels whose four texels are all clear come out of the tint with
    // alpha 0, which the blend leaves alone; four of them need no work.
    if (walk.skipClear && _mm_movemask_epi8(ClearSquares(squares)) == 0xFFFF) {
      i += 4;
      walk.Step(4);
      continue;
    }
    __m128i wx01, wx23, wy01, wy23;
    SpreadWeights(wx, wx01, wx23);
    SpreadWeights(wy, wy01, wy23);
    __m128i mixed01 = MixTwoPixels(_mm_or_si128(squares.upper01, vector.fill),
                                   _mm_or_si128(squares.lower01, vector.fill), wx01, wy01);
    __m128i mixed23 = MixTwoPixels(_mm_or_si128(squares.upper23, vector.fill),
                                   _mm_or_si128(squares.lower23, vector.fill), wx23, wy23);
    auto* out = reinterpret_cast<__m128i*>(target + i);
    if (!kAdditive && !kTinted) {
      // Four opaque pixels replace the target: no blend arithmetic.
      __m128i alphas = _mm_cmpeq_epi16(_mm_and_si128(mixed01, mixed23), opaqueAlpha);
      if ((_mm_movemask_epi8(alphas) & 0xC0C0) == 0xC0C0) {
        _mm_storeu_si128(out, _mm_or_si128(_mm_packus_epi16(mixed01, mixed23), fill32));
        i += 4;
        walk.Step(4);
        continue;
      }
    }
    __m128i d = _mm_loadu_si128(out);
    __m128i shaded01 = ShadeTwoPixels<kAdditive, kTinted>(mixed01, _mm_unpacklo_epi8(d, zero), factor, below,
                                                           fillLanes);
    __m128i shaded23 = ShadeTwoPixels<kAdditive, kTinted>(mixed23, _mm_unpackhi_epi8(d, zero), factor, below,
                                                           fillLanes);
    _mm_storeu_si128(out, _mm_packus_epi16(shaded01, shaded23));
    i += 4;
    walk.Step(4);
  }
#endif
  for (; i < n; ++i) pixel(target + i);
}

template <TextureAddress kAddress>
void ShadeBilinearAt(const DrawState& state, int level, std::int64_t u, std::int64_t v, std::int64_t du,
                     std::int64_t dv, std::uint32_t colour, std::uint32_t* target, int n) {
  bool additive = state.blendKind == BlendKind::Additive, tinted = colour != 0xFFFFFFFFu;
  if (additive) {
    if (tinted) ShadeBilinear<kAddress, true, true>(state, level, u, v, du, dv, colour, target, n);
    else ShadeBilinear<kAddress, true, false>(state, level, u, v, du, dv, colour, target, n);
  } else {
    if (tinted) ShadeBilinear<kAddress, false, true>(state, level, u, v, du, dv, colour, target, n);
    else ShadeBilinear<kAddress, false, false>(state, level, u, v, du, dv, colour, target, n);
  }
}

}  // namespace

void FetchSpan(const DrawState& state, int level, std::int64_t u, std::int64_t v, std::int64_t du,
               std::int64_t dv, int n, std::uint32_t* out) {
  FetchSpanWith<true>(state, level, u, v, du, dv, n, out);
}

void FetchSpanOneByOne(const DrawState& state, int level, std::int64_t u, std::int64_t v, std::int64_t du,
                       std::int64_t dv, int n, std::uint32_t* out) {
  FetchSpanWith<false>(state, level, u, v, du, dv, n, out);
}

bool CanShadeBilinear(const DrawState& state) {
  return state.texture && !state.secondTexture && !state.depth && state.filter == TextureFilter::Linear &&
         state.colourOperation == ColourOperation::Modulate &&
         (state.blendKind == BlendKind::AlphaBlend || state.blendKind == BlendKind::Additive);
}

void ShadeBilinearSpan(const DrawState& state, int level, std::int64_t u, std::int64_t v, std::int64_t du,
                       std::int64_t dv, std::uint32_t colour, std::uint32_t* target, int n) {
  if (state.address == TextureAddress::Wrap) {
    ShadeBilinearAt<TextureAddress::Wrap>(state, level, u, v, du, dv, colour, target, n);
  } else {
    ShadeBilinearAt<TextureAddress::Clamp>(state, level, u, v, du, dv, colour, target, n);
  }
}

}  // namespace platform
