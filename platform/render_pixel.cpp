// The pixel stages of the software device: texel fetch with point or
// bilinear filtering, the stage-0 colour operations on a run of pixels,
// alpha test plus blending into the target, and the one-pass loop that does
// all three for the common sprite case.
//
// Every vector loop computes exactly what the scalar code computes, lane by
// lane with the same integer steps (16-bit lanes, the same rounded division
// by 255), so the picture does not depend on the processor. The AVX2 loops
// are compiled alongside the SSE2 ones and chosen at run time.
#include "platform/render_pixel.h"

#include <algorithm>

namespace platform {

// ---- Four pixels in an SSE2 register --------------------------------------------------------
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

// Bilinear mixes as MixTexelPairs makes them, four pixels per pass: six
// products of eight lanes where four single-pixel mixes take eight, half of
// them idle.

// (a << 8) + (b - a) * w, then >> 8, per 16-bit lane: LerpTexels' arithmetic.
inline __m128i LerpLanes(__m128i a, __m128i b, __m128i w) {
  return _mm_srli_epi16(_mm_add_epi16(_mm_slli_epi16(a, 8), _mm_mullo_epi16(_mm_sub_epi16(b, a), w)), 8);
}

// Weights 0..255 of four pixels, one per 32-bit lane, spread over 16-bit
// lanes: the first result holds pixel 0's weight in its lanes 0-3 and pixel
// 1's in lanes 4-7, the second pixels 2 and 3.
inline void SpreadWeights(__m128i w, __m128i& w01, __m128i& w23) {
  __m128i pairs = _mm_or_si128(w, _mm_slli_epi32(w, 16));
  w01 = _mm_unpacklo_epi32(pairs, pairs);
  w23 = _mm_unpackhi_epi32(pairs, pairs);
}

// Two pixels whose texel rows are upper = [left0, left1, right0, right1] and
// lower likewise: down each column, then across.
inline __m128i MixTwoPixels(__m128i upper, __m128i lower, __m128i wx, __m128i wy) {
  __m128i zero = _mm_setzero_si128();
  __m128i left = LerpLanes(_mm_unpacklo_epi8(upper, zero), _mm_unpacklo_epi8(lower, zero), wy);
  __m128i right = LerpLanes(_mm_unpackhi_epi8(upper, zero), _mm_unpackhi_epi8(lower, zero), wy);
  return LerpLanes(left, right, wx);
}

// The texel pair at p and p + 1 as the low half of a register.
inline __m128i LoadTexelPair(const std::uint32_t* p) {
  return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p));
}

// The texels of four pixels, each pixel's two rows of two: upper01 holds
// pixels 0 and 1's upper rows as [left0, left1, right0, right1], and so on.
struct FourTexelSquares {
  __m128i upper01, lower01, upper23, lower23;
};

// at[k] is pixel k's upper left texel; its neighbours are at +1, +pitch and
// +pitch+1.
inline FourTexelSquares LoadFourSquares(const std::uint32_t* const at[4], std::size_t pitch) {
  auto rows = [](__m128i pair0, __m128i pair1) { return _mm_unpacklo_epi32(pair0, pair1); };
  return {rows(LoadTexelPair(at[0]), LoadTexelPair(at[1])),
          rows(LoadTexelPair(at[0] + pitch), LoadTexelPair(at[1] + pitch)),
          rows(LoadTexelPair(at[2]), LoadTexelPair(at[3])),
          rows(LoadTexelPair(at[2] + pitch), LoadTexelPair(at[3] + pitch))};
}

// Per pixel (32-bit lane), all ones when its four texels all have alpha 0.
inline __m128i ClearSquares(const FourTexelSquares& t) {
  // Lanes k and k + 2 of each OR hold pixel k's left and right columns.
  __m128i any01 = _mm_or_si128(t.upper01, t.lower01), any23 = _mm_or_si128(t.upper23, t.lower23);
  any01 = _mm_or_si128(any01, _mm_srli_si128(any01, 8));
  any23 = _mm_or_si128(any23, _mm_srli_si128(any23, 8));
  return _mm_cmpeq_epi32(_mm_srli_epi32(_mm_unpacklo_epi64(any01, any23), 24), _mm_setzero_si128());
}

// The four bilinear pixels, fill ORed into every texel first; wx and wy hold
// the weights (0..255) one per 32-bit lane.
inline __m128i MixFourSquares(const FourTexelSquares& t, __m128i fill, __m128i wx, __m128i wy) {
  __m128i wx01, wx23, wy01, wy23;
  SpreadWeights(wx, wx01, wx23);
  SpreadWeights(wy, wy01, wy23);
  __m128i mixed01 = MixTwoPixels(_mm_or_si128(t.upper01, fill), _mm_or_si128(t.lower01, fill), wx01, wy01);
  __m128i mixed23 = MixTwoPixels(_mm_or_si128(t.upper23, fill), _mm_or_si128(t.lower23, fill), wx23, wy23);
  return _mm_packus_epi16(mixed01, mixed23);
}

// Alpha and additive blending of pixels unpacked to 16-bit lanes, two per
// register.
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
  // s * a / 255 + d; lanes may exceed 255 until packing saturates them.
  static __m128i AddHalf(__m128i s, __m128i d) { return _mm_add_epi16(Div255x16(_mm_mullo_epi16(s, Alphas(s))), d); }
  __m128i Blend(__m128i s, __m128i d) const {
    return _mm_packus_epi16(BlendHalf(_mm_unpacklo_epi8(s, zero), _mm_unpacklo_epi8(d, zero)),
                            BlendHalf(_mm_unpackhi_epi8(s, zero), _mm_unpackhi_epi8(d, zero)));
  }
  __m128i Add(__m128i s, __m128i d) const {
    return _mm_packus_epi16(AddHalf(_mm_unpacklo_epi8(s, zero), _mm_unpacklo_epi8(d, zero)),
                            AddHalf(_mm_unpackhi_epi8(s, zero), _mm_unpackhi_epi8(d, zero)));
  }
};

inline __m128i Select(__m128i mask, __m128i yes, __m128i no) {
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

// Tint and blend of two pixels held as 16-bit lanes (what MixTwoPixels
// gives), with the arithmetic of ModulateFour and FourBlend::Apply, so
// nothing is packed until the end. below: alphas at most this fail; fill:
// the target's alpha fill, unpacked. Additive lanes may exceed 255: OR-ing
// the fill keeps them at or above 255 where it matters, and packing
// saturates them as the scalar code does.
template <bool kAdditive, bool kTinted>
inline __m128i ShadeTwoPixels(__m128i mixed, __m128i target, __m128i factor, __m128i below, __m128i fill) {
  if (kTinted) mixed = Div255x16(_mm_mullo_epi16(mixed, factor));
  __m128i alpha = FourPixels::Alphas(mixed);
  __m128i blended = kAdditive ? FourPixels::AddHalf(mixed, target) : FourPixels::BlendHalf(mixed, target);
  return Select(_mm_cmpgt_epi16(alpha, below), _mm_or_si128(blended, fill), target);
}

}  // namespace
#endif

// ---- Eight pixels in an AVX2 register -------------------------------------------------------
// The four-pixel steps in 256-bit registers. Each 128-bit half works like
// one SSE2 register, so pixels are arranged to come back in order when the
// halves are packed: 16-bit lanes hold pixels 0, 1, 4, 5 in one register
// and 2, 3, 6, 7 in the other. Every AVX2 loop clears the registers' upper
// halves before it returns and calls no other code: SSE2 code run while
// they hold data is far slower on some processors.
#if QB_PIXEL_AVX2
namespace {

QB_TARGET_AVX2 inline __m256i Div255x16(__m256i t) {
  return _mm256_mulhi_epu16(_mm256_add_epi16(t, _mm256_set1_epi16(128)), _mm256_set1_epi16(257));
}

// (a << 8) + (b - a) * w, then >> 8: LerpTexels' arithmetic.
QB_TARGET_AVX2 inline __m256i LerpLanes(__m256i a, __m256i b, __m256i w) {
  return _mm256_srli_epi16(
      _mm256_add_epi16(_mm256_slli_epi16(a, 8), _mm256_mullo_epi16(_mm256_sub_epi16(b, a), w)), 8);
}

QB_TARGET_AVX2 inline __m256i Alphas(__m256i lanes) {
  return _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(lanes, _MM_SHUFFLE(3, 3, 3, 3)), _MM_SHUFFLE(3, 3, 3, 3));
}

// s * a + d * (255 - a) / 255, or s * a / 255 + d, per 16-bit lane.
template <bool kAdditive>
QB_TARGET_AVX2 inline __m256i BlendLanes(__m256i s, __m256i d) {
  __m256i a = Alphas(s);
  if (kAdditive) return _mm256_add_epi16(Div255x16(_mm256_mullo_epi16(s, a)), d);
  __m256i keep = _mm256_sub_epi16(_mm256_set1_epi16(255), a);
  return Div255x16(_mm256_add_epi16(_mm256_mullo_epi16(s, a), _mm256_mullo_epi16(d, keep)));
}

// The texel pairs at row + a, b, c, d as [a, b | c, d]: pixels 0, 1, 4, 5
// (or 2, 3, 6, 7) of a group. Plain loads: gathers are slower on some
// processors.
QB_TARGET_AVX2 inline __m128i LoadTwoPairs(const std::uint32_t* row, std::uint32_t first, std::uint32_t second) {
  __m128i low = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(row + first));
  return _mm_castpd_si128(_mm_loadh_pd(_mm_castsi128_pd(low), reinterpret_cast<const double*>(row + second)));
}

QB_TARGET_AVX2 inline __m256i LoadSquareRows(const std::uint32_t* row, std::uint32_t a, std::uint32_t b,
                                             std::uint32_t c, std::uint32_t d) {
  return _mm256_inserti128_si256(_mm256_castsi128_si256(LoadTwoPairs(row, a, b)), LoadTwoPairs(row, c, d), 1);
}

// Upper and lower texel rows of four pixels' squares as LoadSquareRows
// gives them, mixed down each column then across (MixTwoPixels twice over).
// The weights are in 16-bit lanes, each pixel's in its four.
QB_TARGET_AVX2 inline __m256i MixPixelPairs(__m256i upper, __m256i lower, __m256i wx, __m256i wy) {
  __m256i zero = _mm256_setzero_si256();
  upper = _mm256_shuffle_epi32(upper, _MM_SHUFFLE(3, 1, 2, 0));  // [left, left, right, right]
  lower = _mm256_shuffle_epi32(lower, _MM_SHUFFLE(3, 1, 2, 0));
  __m256i left = LerpLanes(_mm256_unpacklo_epi8(upper, zero), _mm256_unpacklo_epi8(lower, zero), wy);
  __m256i right = LerpLanes(_mm256_unpackhi_epi8(upper, zero), _mm256_unpackhi_epi8(lower, zero), wy);
  return LerpLanes(left, right, wx);
}

// Weights 0..256, one per 32-bit lane in pixel order, as the two registers
// of 16-bit lanes that MixPixelPairs takes.
QB_TARGET_AVX2 inline void SpreadEightWeights(__m256i w, __m256i& first, __m256i& second) {
  w = _mm256_or_si256(w, _mm256_slli_epi32(w, 16));
  first = _mm256_unpacklo_epi32(w, w);
  second = _mm256_unpackhi_epi32(w, w);
}

// Constants of the tint and blend of one span.
struct EightShade {
  __m256i factor, below, fill;
};

QB_TARGET_AVX2 inline EightShade MakeEightShade(std::uint32_t colour, std::uint32_t reference,
                                                std::uint32_t fill) {
  __m256i zero = _mm256_setzero_si256();
  return {_mm256_unpacklo_epi8(_mm256_set1_epi32(static_cast<int>(colour)), zero),
          _mm256_set1_epi16(static_cast<short>(std::max(reference, 1u) - 1)),
          _mm256_unpacklo_epi8(_mm256_set1_epi32(static_cast<int>(fill)), zero)};
}

// Eight mixed pixels (two registers of 16-bit lanes) tinted and blended onto
// the target pixels d: ShadeTwoPixels four times over, packed.
template <bool kAdditive, bool kTinted>
QB_TARGET_AVX2 inline __m256i ShadeEightPixels(__m256i mixedA, __m256i mixedB, __m256i d, const EightShade& c) {
  __m256i zero = _mm256_setzero_si256();
  if (kTinted) {
    mixedA = Div255x16(_mm256_mullo_epi16(mixedA, c.factor));
    mixedB = Div255x16(_mm256_mullo_epi16(mixedB, c.factor));
  }
  __m256i targetA = _mm256_unpacklo_epi8(d, zero), targetB = _mm256_unpackhi_epi8(d, zero);
  __m256i shadedA = _mm256_blendv_epi8(targetA, _mm256_or_si256(BlendLanes<kAdditive>(mixedA, targetA), c.fill),
                                       _mm256_cmpgt_epi16(Alphas(mixedA), c.below));
  __m256i shadedB = _mm256_blendv_epi8(targetB, _mm256_or_si256(BlendLanes<kAdditive>(mixedB, targetB), c.fill),
                                       _mm256_cmpgt_epi16(Alphas(mixedB), c.below));
  return _mm256_packus_epi16(shadedA, shadedB);
}

}  // namespace
#endif

// ---- Stage 0 on a run -----------------------------------------------------------------

void ModulateFlat(std::uint32_t* pixels, int n, std::uint32_t colour) {
  int i = 0;
#if defined(__SSE2__)
  if (CurrentPixelVectors() != PixelVectors::Scalar) {
    __m128i factor = ModulateFactor(colour);
    for (; i + 4 <= n; i += 4) {
      auto* p = reinterpret_cast<__m128i*>(pixels + i);
      _mm_storeu_si128(p, ModulateFour(_mm_loadu_si128(p), factor));
    }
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

// The cache line of the next row's source and target at pixel i (lines of
// 16 pixels); without a next row, this row's, which are already at hand.
inline void PrefetchLine(const RowAhead& ahead, int i) {
  __builtin_prefetch(ahead.source + i);
  __builtin_prefetch(ahead.target + i, 1);
}

RowAhead AheadOrHere(RowAhead ahead, const std::uint32_t* source, const std::uint32_t* target) {
  if (!ahead.source) ahead.source = source;
  if (!ahead.target) ahead.target = target;
  return ahead;
}

// Runs of clear source pixels (common around sprites) are skipped and, in
// alpha blending, runs of opaque ones copied, a register at a time.
#if defined(__SSE2__)
template <bool kAdditive>
int BlendRunFour(const DrawState& state, const std::uint32_t* src, std::uint32_t* dst, int n, RowAhead ahead) {
  FourBlend blend(state);
  int i = 0;
  for (; i + 4 <= n; i += 4) {
    if (i % 16 == 0) PrefetchLine(ahead, i);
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

#if QB_PIXEL_AVX2
// The blend constants of a run, in 256-bit registers.
struct EightBlend {
  __m256i zero, opaque, fill, below;
};

// Eight source pixels blended onto eight target pixels; those failing the
// alpha test keep the target.
template <bool kAdditive>
QB_TARGET_AVX2 inline __m256i BlendEight(__m256i s, __m256i d, const EightBlend& c) {
  __m256i low = BlendLanes<kAdditive>(_mm256_unpacklo_epi8(s, c.zero), _mm256_unpacklo_epi8(d, c.zero));
  __m256i high = BlendLanes<kAdditive>(_mm256_unpackhi_epi8(s, c.zero), _mm256_unpackhi_epi8(d, c.zero));
  __m256i blended = _mm256_or_si256(_mm256_packus_epi16(low, high), c.fill);
  __m256i pass = _mm256_cmpgt_epi32(_mm256_srli_epi32(s, 24), c.below);
  return _mm256_blendv_epi8(d, blended, pass);
}

// Eight source pixels onto the target at out.
template <bool kAdditive>
QB_TARGET_AVX2 inline void BlendEightAt(__m256i s, __m256i* out, const EightBlend& c) {
  if (_mm256_testz_si256(s, c.opaque)) return;
  if (!kAdditive && _mm256_movemask_epi8(_mm256_cmpeq_epi32(_mm256_and_si256(s, c.opaque), c.opaque)) == -1) {
    _mm256_storeu_si256(out, _mm256_or_si256(s, c.fill));
    return;
  }
  _mm256_storeu_si256(out, BlendEight<kAdditive>(s, _mm256_loadu_si256(out), c));
}

// The first count (0 to 7) of eight pixels: only those are read or written.
template <bool kAdditive>
QB_TARGET_AVX2 inline void BlendFewAt(const std::uint32_t* src, std::uint32_t* dst, int count, const EightBlend& c) {
  __m256i active = _mm256_cmpgt_epi32(_mm256_set1_epi32(count), _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7));
  __m256i s = _mm256_maskload_epi32(reinterpret_cast<const int*>(src), active);
  if (_mm256_testz_si256(s, c.opaque)) return;
  __m256i d = _mm256_maskload_epi32(reinterpret_cast<const int*>(dst), active);
  _mm256_maskstore_epi32(reinterpret_cast<int*>(dst), active, BlendEight<kAdditive>(s, d, c));
}

QB_TARGET_AVX2 inline EightBlend MakeEightBlend(const DrawState& state) {
  return {_mm256_setzero_si256(), _mm256_set1_epi32(static_cast<int>(0xFF000000u)),
          _mm256_set1_epi32(static_cast<int>(state.targetAlphaFill)),
          _mm256_set1_epi32(static_cast<int>(std::max(state.alphaReference, 1u)) - 1)};
}

// One row: the pixels up to a cache-line boundary of the target (a
// register-wide store across two lines costs two, and rows of heap buffers
// usually start half a register in), then a line of pixels per round,
// where opaque lines (whole backgrounds, the insides of most sprites) are
// copied after one test, then what is left.
template <bool kAdditive>
QB_TARGET_AVX2 inline void BlendRowEight(const std::uint32_t* src, std::uint32_t* dst, int n, RowAhead ahead,
                                         const EightBlend& c) {
  int i = std::min(n, static_cast<int>((64 - reinterpret_cast<std::uintptr_t>(dst) % 64) % 64 / 4));
  if (i >= 8) {
    BlendEightAt<kAdditive>(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(src)),
                            reinterpret_cast<__m256i*>(dst), c);
  }
  if (i % 8) BlendFewAt<kAdditive>(src + i / 8 * 8, dst + i / 8 * 8, i % 8, c);
  for (; i + 16 <= n; i += 16) {
    PrefetchLine(ahead, i);
    __m256i first = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + i));
    __m256i second = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + i + 8));
    auto* out = reinterpret_cast<__m256i*>(dst + i);
    __m256i both = _mm256_and_si256(_mm256_and_si256(first, second), c.opaque);
    if (!kAdditive && _mm256_movemask_epi8(_mm256_cmpeq_epi32(both, c.opaque)) == -1) {
      _mm256_storeu_si256(out, _mm256_or_si256(first, c.fill));
      _mm256_storeu_si256(out + 1, _mm256_or_si256(second, c.fill));
      continue;
    }
    BlendEightAt<kAdditive>(first, out, c);
    BlendEightAt<kAdditive>(second, out + 1, c);
  }
  if (i + 8 <= n) {
    BlendEightAt<kAdditive>(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + i)),
                            reinterpret_cast<__m256i*>(dst + i), c);
    i += 8;
  }
  if (i < n) BlendFewAt<kAdditive>(src + i, dst + i, n - i, c);
}

template <bool kAdditive>
QB_TARGET_AVX2 void BlendRunEight(const DrawState& state, const std::uint32_t* src, std::uint32_t* dst, int n,
                                  RowAhead ahead) {
  BlendRowEight<kAdditive>(src, dst, n, ahead, MakeEightBlend(state));
  _mm256_zeroupper();
}

// A rectangle in one call: nothing is set up again from row to row.
template <bool kAdditive>
QB_TARGET_AVX2 void BlendRectangleEight(const DrawState& state, const std::uint32_t* src, int sourcePitch,
                                        std::uint32_t* dst, int targetPitch, int n, int rows) {
  const EightBlend c = MakeEightBlend(state);
  for (int row = 0; row < rows; ++row, src += sourcePitch, dst += targetPitch) {
    RowAhead ahead = {src, dst};
    if (row + 1 < rows) ahead = {src + sourcePitch, dst + targetPitch};
    BlendRowEight<kAdditive>(src, dst, n, ahead, c);
  }
  _mm256_zeroupper();
}
#endif

template <bool kAdditive>
void BlendRun(const DrawState& state, const std::uint32_t* src, std::uint32_t* dst, int n, RowAhead ahead) {
  ahead = AheadOrHere(ahead, src, dst);
#if QB_PIXEL_AVX2
  if (CurrentPixelVectors() == PixelVectors::Avx2) {
    BlendRunEight<kAdditive>(state, src, dst, n, ahead);
    return;
  }
#endif
  int i = 0;
#if defined(__SSE2__)
  if (CurrentPixelVectors() != PixelVectors::Scalar) i = BlendRunFour<kAdditive>(state, src, dst, n, ahead);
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

void BlendSpan(const DrawState& state, const std::uint32_t* source, std::uint32_t* target, int n,
               RowAhead ahead) {
  switch (state.blendKind) {
    case BlendKind::Replace: BlendReplaceRun(state, source, target, n); break;
    case BlendKind::AlphaBlend: BlendRun<false>(state, source, target, n, ahead); break;
    case BlendKind::Additive: BlendRun<true>(state, source, target, n, ahead); break;
    case BlendKind::General: BlendGeneralRun(state, source, target, n); break;
  }
}

void BlendRows(const DrawState& state, const std::uint32_t* source, int sourcePitch, std::uint32_t* target,
               int targetPitch, int n, int rows) {
#if QB_PIXEL_AVX2
  if (CurrentPixelVectors() == PixelVectors::Avx2 && state.blendKind == BlendKind::AlphaBlend) {
    BlendRectangleEight<false>(state, source, sourcePitch, target, targetPitch, n, rows);
    return;
  }
  if (CurrentPixelVectors() == PixelVectors::Avx2 && state.blendKind == BlendKind::Additive) {
    BlendRectangleEight<true>(state, source, sourcePitch, target, targetPitch, n, rows);
    return;
  }
#endif
  for (int row = 0; row < rows; ++row, source += sourcePitch, target += targetPitch) {
    RowAhead ahead;
    if (row + 1 < rows) ahead = {source + sourcePitch, target + targetPitch};
    BlendSpan(state, source, target, n, ahead);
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

// Four clear texels mix to alpha 0, which changes nothing under these
// states, so their colour need not be worked out.
bool SkipsClear(const DrawState& state) { return state.clearPixelsVanish && state.texture->alphaFill == 0; }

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
// half, which the constructor takes away.
template <TextureAddress kAddress>
struct BilinearWalk {
  LevelView level;
  std::size_t pitch;
  bool skipClear;  // four clear texels give 0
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

  // Inside is an interval of u and of v, so the first and last of pixels
  // along the line being inside puts those between inside too.
  bool Inside(int pixels) const {
    std::int64_t lastU = u + (pixels - 1) * du, lastV = v + (pixels - 1) * dv;
    return Within(u, 1, level.width) && Within(v, 1, level.height) && Within(lastU, 1, level.width) &&
           Within(lastV, 1, level.height);
  }

#if defined(__SSE2__)
  // Several pixels at a time, where all their squares lie inside the level.
  // Coordinates there are below 2^28, so the low 32 bits (which give the
  // weights) are exact in 32-bit lanes; rows are a power of two apart.
  struct Vector {
    __m128i uSteps, vSteps, fill;
    int rowShift = -1;  // log2(pitch); -1: no vector path
  };

  Vector Prepare() const {
    auto low = [](std::int64_t x) { return static_cast<int>(static_cast<std::uint32_t>(x)); };
    Vector vector;
    vector.uSteps = _mm_setr_epi32(0, low(du), low(2 * du), low(3 * du));
    vector.vSteps = _mm_setr_epi32(0, low(dv), low(2 * dv), low(3 * dv));
    vector.fill = _mm_set1_epi32(static_cast<int>(level.fill));
    if ((pitch & (pitch - 1)) == 0) vector.rowShift = __builtin_ctzll(pitch);
    return vector;
  }

  bool FourInside(const Vector& vector) const { return vector.rowShift >= 0 && Inside(4); }

  // The squares of the next four pixels (FourInside true) and their weights,
  // 0..255 in 32-bit lanes.
  void LoadFour(const Vector& vector, FourTexelSquares& squares, __m128i& wx, __m128i& wy) const {
    auto at = [&](int k) {
      std::int64_t pu = u + k * du, pv = v + k * dv;
      return level.pixels +
             ((static_cast<std::size_t>(pv >> 16) << vector.rowShift) + static_cast<std::size_t>(pu >> 16));
    };
    const std::uint32_t* p[4] = {at(0), at(1), at(2), at(3)};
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

// ---- Bilinear texels, tint and blend in one pass --------------------------------------------
// Nothing is staged: each group of pixels goes from texels to the target in
// registers, and groups whose texels are all clear are skipped before any
// arithmetic. With SSE2 four pixels at a time where their squares lie
// inside the level or (clamped) near its edges; with AVX2 eight at a time
// inside it and, near and beyond its edges and at the span's end, eight
// addressed ones; pixel by pixel where neither applies.
template <TextureAddress kAddress, bool kAdditive, bool kTinted>
class BilinearShader {
 public:
  BilinearShader(const DrawState& state, int level, std::int64_t u, std::int64_t v, std::int64_t du,
                 std::int64_t dv, std::uint32_t colour)
      : walk_(ViewOf(state, level), SkipsClear(state), u, v, du, dv),
        colour_(colour),
        reference_(state.alphaReference),
        fill_(state.targetAlphaFill) {}

  void Run(std::uint32_t* target, int n, PixelVectors vectors) {
    int i = 0;
#if QB_PIXEL_AVX2
    if (vectors == PixelVectors::Avx2) {
      Prepare();
      while (i < n) {
        int m = std::min(8, n - i);
        if (m == 8 && vector_.rowShift >= 0 && walk_.Inside(8)) {
          i += EightInside(target + i, n - i);
        } else if (EightAnywhere(target + i, m)) {
          i += m;
        } else {
          for (int end = i + m; i < end; ++i) Pixel(target + i);
        }
      }
      return;
    }
#endif
#if defined(__SSE2__)
    if (vectors == PixelVectors::Sse2) {
      Prepare();
      while (i + 4 <= n) {
        if (Four(target + i) || FourClamped(target + i)) i += 4;
        else Pixel(target + i++);
      }
    }
#endif
    (void)vectors;
    for (; i < n; ++i) Pixel(target + i);
  }

 private:
  void Pixel(std::uint32_t* out) {
    std::uint32_t texel = walk_.One();
    BlendPixel<kAdditive>(kTinted ? ModulatePixel(texel, colour_) : texel, out, reference_, fill_);
    walk_.Step(1);
  }

#if defined(__SSE2__)
  void Prepare() {
    vector_ = walk_.Prepare();
    factor_ = ModulateFactor(colour_);
    below_ = _mm_set1_epi16(static_cast<short>(std::max(reference_, 1u) - 1));
    fillLanes_ = _mm_unpacklo_epi8(_mm_set1_epi32(static_cast<int>(fill_)), _mm_setzero_si128());
    for (int k = 0; k < 8; ++k) {
      uSteps_[k] = static_cast<std::uint32_t>(k * walk_.du);
      vSteps_[k] = static_cast<std::uint32_t>(k * walk_.dv);
    }
  }

  // Four pixels, or false (nothing done) when a square leaves the level.
  bool Four(std::uint32_t* target) {
    if (!walk_.FourInside(vector_)) return false;
    FourTexelSquares squares;
    __m128i wx, wy;
    walk_.LoadFour(vector_, squares, wx, wy);
    walk_.Step(4);
    ShadeFour(squares, wx, wy, target);
    return true;
  }

  // Four pixels near or beyond the level's edges when it is clamped: the
  // texel pairs of EightAnywhere, four at a time. False (nothing done) when
  // wrapping, for a level one texel wide, or coordinates too far out for
  // 32-bit lanes.
  bool FourClamped(std::uint32_t* target) {
    BilinearWalk<kAddress>& w = walk_;
    constexpr std::int64_t kReach = std::int64_t{1} << 30;
    auto fits = [](std::int64_t c) { return c > -kReach && c < kReach; };
    if (kAddress != TextureAddress::Clamp || vector_.rowShift < 0 || w.level.width < 2 || !fits(w.u) ||
        !fits(w.v) || !fits(w.u + 3 * w.du) || !fits(w.v + 3 * w.dv)) {
      return false;
    }
    const __m128i zero = _mm_setzero_si128();
    auto clamp = [zero](__m128i x, __m128i last) {  // between 0 and last, without SSE4.1's min and max
      x = _mm_and_si128(x, _mm_cmpgt_epi32(x, zero));
      return Select(_mm_cmpgt_epi32(x, last), last, x);
    };
    __m128i us = _mm_add_epi32(_mm_set1_epi32(static_cast<int>(w.u)), vector_.uSteps);
    __m128i vs = _mm_add_epi32(_mm_set1_epi32(static_cast<int>(w.v)), vector_.vSteps);
    w.Step(4);
    __m128i tx = _mm_srai_epi32(us, 16), ty = _mm_srai_epi32(vs, 16);
    __m128i lastPair = _mm_set1_epi32(w.level.width - 2), lastRow = _mm_set1_epi32(w.level.height - 1);
    __m128i first = clamp(tx, lastPair);
    __m128i rowShift = _mm_cvtsi32_si128(vector_.rowShift);
    __m128i upper = _mm_add_epi32(_mm_sll_epi32(clamp(ty, lastRow), rowShift), first);
    __m128i lower = _mm_add_epi32(_mm_sll_epi32(clamp(_mm_add_epi32(ty, _mm_set1_epi32(1)), lastRow), rowShift), first);
    alignas(16) std::uint32_t upperAt[4], lowerAt[4];
    _mm_store_si128(reinterpret_cast<__m128i*>(upperAt), upper);
    _mm_store_si128(reinterpret_cast<__m128i*>(lowerAt), lower);
    const std::uint32_t* texels = w.level.pixels;
    auto rows = [texels](std::uint32_t a, std::uint32_t b) {
      return _mm_unpacklo_epi32(LoadTexelPair(texels + a), LoadTexelPair(texels + b));
    };
    FourTexelSquares squares = {rows(upperAt[0], upperAt[1]), rows(lowerAt[0], lowerAt[1]),
                                rows(upperAt[2], upperAt[3]), rows(lowerAt[2], lowerAt[3])};
    __m128i weightMask = _mm_set1_epi32(0xFF);
    __m128i wx = _mm_and_si128(_mm_srli_epi32(us, 8), weightMask);
    __m128i wy = _mm_and_si128(_mm_srli_epi32(vs, 8), weightMask);
    wx = Select(_mm_cmpgt_epi32(zero, tx), zero, wx);
    wx = Select(_mm_cmpgt_epi32(tx, lastPair), _mm_set1_epi32(256), wx);
    ShadeFour(squares, wx, wy, target);
    return true;
  }

  // Mixes, tints and blends four pixels' squares onto the target.
  void ShadeFour(const FourTexelSquares& squares, __m128i wx, __m128i wy, std::uint32_t* target) {
    // Pixels whose four texels are all clear come out of the tint with
    // alpha 0, which the blend leaves alone; four of them need no work.
    if (walk_.skipClear && _mm_movemask_epi8(ClearSquares(squares)) == 0xFFFF) return;
    __m128i wx01, wx23, wy01, wy23;
    SpreadWeights(wx, wx01, wx23);
    SpreadWeights(wy, wy01, wy23);
    __m128i mixed01 = MixTwoPixels(_mm_or_si128(squares.upper01, vector_.fill),
                                   _mm_or_si128(squares.lower01, vector_.fill), wx01, wy01);
    __m128i mixed23 = MixTwoPixels(_mm_or_si128(squares.upper23, vector_.fill),
                                   _mm_or_si128(squares.lower23, vector_.fill), wx23, wy23);
    auto* out = reinterpret_cast<__m128i*>(target);
    if (!kAdditive && !kTinted) {
      // Four opaque pixels replace the target (their alpha is already that
      // of the fill): no blend arithmetic.
      __m128i alphas = _mm_cmpeq_epi16(_mm_and_si128(mixed01, mixed23), _mm_set1_epi16(255));
      if ((_mm_movemask_epi8(alphas) & 0xC0C0) == 0xC0C0) {
        _mm_storeu_si128(out, _mm_packus_epi16(mixed01, mixed23));
        return;
      }
    }
    __m128i d = _mm_loadu_si128(out), zero = _mm_setzero_si128();
    __m128i shaded01 =
        ShadeTwoPixels<kAdditive, kTinted>(mixed01, _mm_unpacklo_epi8(d, zero), factor_, below_, fillLanes_);
    __m128i shaded23 =
        ShadeTwoPixels<kAdditive, kTinted>(mixed23, _mm_unpackhi_epi8(d, zero), factor_, below_, fillLanes_);
    _mm_storeu_si128(out, _mm_packus_epi16(shaded01, shaded23));
  }

#if QB_PIXEL_AVX2
  // Eight pixels at a time for as long as their squares stay inside the
  // level (they are for the first eight); returns how many were done.
  QB_TARGET_AVX2 int EightInside(std::uint32_t* target, int n);
  // The next m (1 to 8) pixels wherever they are; false (nothing done) when
  // their coordinates are too far out for 32-bit lanes.
  QB_TARGET_AVX2 bool EightAnywhere(std::uint32_t* target, int m);
#endif

  typename BilinearWalk<kAddress>::Vector vector_;
  __m128i factor_, below_, fillLanes_;
  alignas(32) std::uint32_t uSteps_[8], vSteps_[8];  // k * du, k * dv: low 32 bits
#endif

  BilinearWalk<kAddress> walk_;
  std::uint32_t colour_, reference_, fill_;
};

#if QB_PIXEL_AVX2
template <TextureAddress kAddress, bool kAdditive, bool kTinted>
QB_TARGET_AVX2 int BilinearShader<kAddress, kAdditive, kTinted>::EightInside(std::uint32_t* target, int n) {
  // What the loop reads is copied into locals: stores to the target could
  // otherwise alias the members and force reloads every round.
  BilinearWalk<kAddress>& w = walk_;
  const std::int64_t du = w.du, dv = w.dv;
  const int width = w.level.width, height = w.level.height;
  const bool skipClear = w.skipClear;
  std::int64_t u = w.u, v = w.v;
  const __m256i uSteps = _mm256_load_si256(reinterpret_cast<const __m256i*>(uSteps_));
  const __m256i vSteps = _mm256_load_si256(reinterpret_cast<const __m256i*>(vSteps_));
  const __m128i rowShift = _mm_cvtsi32_si128(vector_.rowShift);
  const __m256i weightMask = _mm256_set1_epi32(0xFF), alphaMask = _mm256_set1_epi32(static_cast<int>(0xFF000000u));
  const __m256i texelFill = _mm256_set1_epi32(static_cast<int>(w.level.fill));
  const EightShade shade = MakeEightShade(colour_, reference_, fill_);
  const std::uint32_t* upperRow = w.level.pixels;
  const std::uint32_t* lowerRow = w.level.pixels + w.pitch;
  int i = 0;
  do {
    __m256i us = _mm256_add_epi32(_mm256_set1_epi32(static_cast<int>(u)), uSteps);
    __m256i vs = _mm256_add_epi32(_mm256_set1_epi32(static_cast<int>(v)), vSteps);
    u += 8 * du;
    v += 8 * dv;
    alignas(32) std::uint32_t at[8];
    _mm256_store_si256(reinterpret_cast<__m256i*>(at),
                       _mm256_add_epi32(_mm256_sll_epi32(_mm256_srli_epi32(vs, 16), rowShift),
                                        _mm256_srli_epi32(us, 16)));
    __m256i upperA = LoadSquareRows(upperRow, at[0], at[1], at[4], at[5]);
    __m256i upperB = LoadSquareRows(upperRow, at[2], at[3], at[6], at[7]);
    __m256i lowerA = LoadSquareRows(lowerRow, at[0], at[1], at[4], at[5]);
    __m256i lowerB = LoadSquareRows(lowerRow, at[2], at[3], at[6], at[7]);
    auto* out = reinterpret_cast<__m256i*>(target + i);
    i += 8;
    if (skipClear) {  // eight clear squares: nothing to do
      __m256i any = _mm256_or_si256(_mm256_or_si256(upperA, upperB), _mm256_or_si256(lowerA, lowerB));
      if (_mm256_testz_si256(any, alphaMask)) continue;
    }
    __m256i wxA, wxB, wyA, wyB;
    SpreadEightWeights(_mm256_and_si256(_mm256_srli_epi32(us, 8), weightMask), wxA, wxB);
    SpreadEightWeights(_mm256_and_si256(_mm256_srli_epi32(vs, 8), weightMask), wyA, wyB);
    __m256i mixedA =
        MixPixelPairs(_mm256_or_si256(upperA, texelFill), _mm256_or_si256(lowerA, texelFill), wxA, wyA);
    __m256i mixedB =
        MixPixelPairs(_mm256_or_si256(upperB, texelFill), _mm256_or_si256(lowerB, texelFill), wxB, wyB);
    if (!kAdditive && !kTinted) {  // eight opaque pixels replace the target
      __m256i alphas = _mm256_cmpeq_epi16(_mm256_and_si256(mixedA, mixedB), _mm256_set1_epi16(255));
      if ((static_cast<unsigned>(_mm256_movemask_epi8(alphas)) & 0xC0C0C0C0u) == 0xC0C0C0C0u) {
        _mm256_storeu_si256(out, _mm256_packus_epi16(mixedA, mixedB));
        continue;
      }
    }
    _mm256_storeu_si256(out, ShadeEightPixels<kAdditive, kTinted>(mixedA, mixedB, _mm256_loadu_si256(out), shade));
  } while (i + 8 <= n && Within(u, 1, width) && Within(v, 1, height) && Within(u + 7 * du, 1, width) &&
           Within(v + 7 * dv, 1, height));
  w.u = u;
  w.v = v;
  _mm256_zeroupper();
  return i;
}

template <TextureAddress kAddress, bool kAdditive, bool kTinted>
QB_TARGET_AVX2 bool BilinearShader<kAddress, kAdditive, kTinted>::EightAnywhere(std::uint32_t* target, int m) {
  BilinearWalk<kAddress>& w = walk_;
  // Coordinates between -2^30 and 2^30 keep texel indices and their
  // neighbours exact in 32-bit lanes; the first and last pixel bound the rest.
  constexpr std::int64_t kReach = std::int64_t{1} << 30;
  auto fits = [](std::int64_t c) { return c > -kReach && c < kReach; };
  if (vector_.rowShift < 0 || !fits(w.u) || !fits(w.v) || !fits(w.u + (m - 1) * w.du) ||
      !fits(w.v + (m - 1) * w.dv)) {
    return false;
  }
  const __m256i zero = _mm256_setzero_si256(), one = _mm256_set1_epi32(1), weightMask = _mm256_set1_epi32(0xFF);
  const __m256i active = _mm256_cmpgt_epi32(_mm256_set1_epi32(m), _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7));
  const __m256i texelFill = _mm256_set1_epi32(static_cast<int>(w.level.fill));
  __m256i us = _mm256_add_epi32(_mm256_set1_epi32(static_cast<int>(w.u)),
                                _mm256_load_si256(reinterpret_cast<const __m256i*>(uSteps_)));
  __m256i vs = _mm256_add_epi32(_mm256_set1_epi32(static_cast<int>(w.v)),
                                _mm256_load_si256(reinterpret_cast<const __m256i*>(vSteps_)));
  w.Step(m);
  // AddressTexel on each lane.
  __m256i tx = _mm256_srai_epi32(us, 16), ty = _mm256_srai_epi32(vs, 16);
  __m256i lastX = _mm256_set1_epi32(w.level.width - 1), lastY = _mm256_set1_epi32(w.level.height - 1);
  auto address = [zero](__m256i index, __m256i last) QB_TARGET_AVX2 {
    if (kAddress == TextureAddress::Wrap) return _mm256_and_si256(index, last);
    return _mm256_min_epi32(_mm256_max_epi32(index, zero), last);
  };
  const __m128i rowShift = _mm_cvtsi32_si128(vector_.rowShift);
  __m256i row0 = _mm256_sll_epi32(address(ty, lastY), rowShift);
  __m256i row1 = _mm256_sll_epi32(address(_mm256_add_epi32(ty, one), lastY), rowShift);
  __m256i wx = _mm256_and_si256(_mm256_srli_epi32(us, 8), weightMask);
  __m256i wy = _mm256_and_si256(_mm256_srli_epi32(vs, 8), weightMask);
  __m256i mixedA, mixedB;
  if (kAddress == TextureAddress::Clamp && w.level.width >= 2) {
    // Texel pairs as inside the level, from the clamped column but at most
    // width - 2. A column clamped on the left then mixes with weight 0 (its
    // first texel), one clamped on the right with 256 (its second): exactly
    // what mixing the edge texel with itself gives. Every lane reads inside
    // the level, so lanes past m need no mask until the target.
    __m256i lastPair = _mm256_set1_epi32(w.level.width - 2);
    __m256i first = _mm256_min_epi32(_mm256_max_epi32(tx, zero), lastPair);
    wx = _mm256_blendv_epi8(wx, zero, _mm256_cmpgt_epi32(zero, tx));
    wx = _mm256_blendv_epi8(wx, _mm256_set1_epi32(256), _mm256_cmpgt_epi32(tx, lastPair));
    alignas(32) std::uint32_t upperAt[8], lowerAt[8];
    _mm256_store_si256(reinterpret_cast<__m256i*>(upperAt), _mm256_add_epi32(row0, first));
    _mm256_store_si256(reinterpret_cast<__m256i*>(lowerAt), _mm256_add_epi32(row1, first));
    const std::uint32_t* texels = w.level.pixels;
    __m256i upperA = LoadSquareRows(texels, upperAt[0], upperAt[1], upperAt[4], upperAt[5]);
    __m256i upperB = LoadSquareRows(texels, upperAt[2], upperAt[3], upperAt[6], upperAt[7]);
    __m256i lowerA = LoadSquareRows(texels, lowerAt[0], lowerAt[1], lowerAt[4], lowerAt[5]);
    __m256i lowerB = LoadSquareRows(texels, lowerAt[2], lowerAt[3], lowerAt[6], lowerAt[7]);
    __m256i wxA, wxB, wyA, wyB;
    SpreadEightWeights(wx, wxA, wxB);
    SpreadEightWeights(wy, wyA, wyB);
    mixedA = MixPixelPairs(_mm256_or_si256(upperA, texelFill), _mm256_or_si256(lowerA, texelFill), wxA, wyA);
    mixedB = MixPixelPairs(_mm256_or_si256(upperB, texelFill), _mm256_or_si256(lowerB, texelFill), wxB, wyB);
  } else {
    // Wrapping (or a level one texel wide): each of the four texels of the
    // eight squares on its own, active lanes only.
    __m256i x0 = address(tx, lastX), x1 = address(_mm256_add_epi32(tx, one), lastX);
    const auto* texels = reinterpret_cast<const int*>(w.level.pixels);
    auto gather = [&](__m256i row, __m256i column) QB_TARGET_AVX2 {
      __m256i t = _mm256_mask_i32gather_epi32(zero, texels, _mm256_add_epi32(row, column), active, 4);
      return _mm256_or_si256(t, texelFill);
    };
    __m256i topLeft = gather(row0, x0), topRight = gather(row0, x1);
    __m256i bottomLeft = gather(row1, x0), bottomRight = gather(row1, x1);
    __m256i wxA, wxB, wyA, wyB;
    SpreadEightWeights(wx, wxA, wxB);
    SpreadEightWeights(wy, wyA, wyB);
    auto mix = [zero](__m256i tl, __m256i tr, __m256i bl, __m256i br, bool high, __m256i wxHalf,
                      __m256i wyHalf) QB_TARGET_AVX2 {
      auto half = [high, zero](__m256i t) QB_TARGET_AVX2 {
        return high ? _mm256_unpackhi_epi8(t, zero) : _mm256_unpacklo_epi8(t, zero);
      };
      __m256i left = LerpLanes(half(tl), half(bl), wyHalf);
      __m256i right = LerpLanes(half(tr), half(br), wyHalf);
      return LerpLanes(left, right, wxHalf);
    };
    mixedA = mix(topLeft, topRight, bottomLeft, bottomRight, false, wxA, wyA);
    mixedB = mix(topLeft, topRight, bottomLeft, bottomRight, true, wxB, wyB);
  }
  // Only the span's pixels of the target are read or written.
  __m256i d = _mm256_maskload_epi32(reinterpret_cast<const int*>(target), active);
  __m256i shaded =
      ShadeEightPixels<kAdditive, kTinted>(mixedA, mixedB, d, MakeEightShade(colour_, reference_, fill_));
  _mm256_maskstore_epi32(reinterpret_cast<int*>(target), active, shaded);
  _mm256_zeroupper();
  return true;
}
#endif

template <TextureAddress kAddress, bool kAdditive, bool kTinted>
void ShadeBilinear(const DrawState& state, int level, std::int64_t u, std::int64_t v, std::int64_t du,
                   std::int64_t dv, std::uint32_t colour, std::uint32_t* target, int n) {
  BilinearShader<kAddress, kAdditive, kTinted> shader(state, level, u, v, du, dv, colour);
  shader.Run(target, n, CurrentPixelVectors());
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
  if (CurrentPixelVectors() == PixelVectors::Scalar) FetchSpanWith<false>(state, level, u, v, du, dv, n, out);
  else FetchSpanWith<true>(state, level, u, v, du, dv, n, out);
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
