// Inside the software device: the per-pixel stages shared by every draw
// path: texel fetch, the stage-0 colour operation and the blend stage. All
// channel arithmetic is integer; products of two 8-bit channels are divided
// by 255 with rounding, so 255 is exactly one.
#pragma once

#include <cstddef>
#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/render_raster.h"

namespace platform {

constexpr int kSpanChunk = 256;

inline std::uint32_t Div255(std::uint32_t x) { return (x + 127) / 255; }

// The same rounded division on two 16-bit lanes (0x00XX00YY layout, each lane
// at most 255 * 255).
inline std::uint32_t Div255Lanes(std::uint32_t t) {
  t += 0x00800080u;
  return ((t + ((t >> 8) & 0x00FF00FFu)) >> 8) & 0x00FF00FFu;
}

inline std::uint32_t Channel(std::uint32_t argb, int shift) { return (argb >> shift) & 0xFFu; }

// Stage 0 with a texture: colour and alpha both texel * vertex colour.
inline std::uint32_t ModulatePixel(std::uint32_t texel, std::uint32_t colour) {
  std::uint32_t out = 0;
  for (int shift = 0; shift < 32; shift += 8) {
    out |= Div255(Channel(texel, shift) * Channel(colour, shift)) << shift;
  }
  return out;
}

// Stage 0 colour add: colour saturated texel + vertex colour, alpha multiplied.
inline std::uint32_t AddPixel(std::uint32_t texel, std::uint32_t colour) {
  std::uint32_t rb = (texel & 0x00FF00FFu) + (colour & 0x00FF00FFu);
  std::uint32_t g = (texel & 0x0000FF00u) + (colour & 0x0000FF00u);
  rb |= ((rb >> 8) & 0x00010001u) * 0xFFu;
  g |= ((g >> 8) & 0x00000100u) * 0xFFu;
  std::uint32_t alpha = Div255((texel >> 24) * (colour >> 24));
  return alpha << 24 | (rb & 0x00FF00FFu) | (g & 0x0000FF00u);
}

void ModulateFlat(std::uint32_t* pixels, int n, std::uint32_t colour);
void AddFlat(std::uint32_t* pixels, int n, std::uint32_t colour);

// Alpha test and blend of n source pixels onto the target row.
void BlendSpan(const DrawState& state, const std::uint32_t* source, std::uint32_t* target, int n);
// The same for the pixels whose mask is set (depth test passed).
void BlendSpanMasked(const DrawState& state, const std::uint32_t* source, const std::uint8_t* mask,
                     std::uint32_t* target, int n);

// n texels of stage 0's texture along a line through the level, 16.16
// texel coordinates, filtered and addressed as the state says.
void FetchSpan(const DrawState& state, int level, std::int64_t u, std::int64_t v, std::int64_t du,
               std::int64_t dv, int n, std::uint32_t* out);
// The same texels one pixel at a time (what the vector path must equal).
void FetchSpanOneByOne(const DrawState& state, int level, std::int64_t u, std::int64_t v, std::int64_t du,
                       std::int64_t dv, int n, std::uint32_t* out);

// Spans that fetch bilinear texels, tint them with one colour (modulate) and
// alpha-blend or add them, with no depth and no second stage, can run the
// three stages in one pass: ShadeBilinearSpan gives the same pixels.
bool CanShadeBilinear(const DrawState& state);
void ShadeBilinearSpan(const DrawState& state, int level, std::int64_t u, std::int64_t v, std::int64_t du,
                       std::int64_t dv, std::uint32_t colour, std::uint32_t* target, int n);

// Texel index under an address mode (size is a power of two).
inline int AddressTexel(std::int64_t index, int size, TextureAddress address) {
  if (address == TextureAddress::Wrap) return static_cast<int>(index & (size - 1));
  return index < 0 ? 0 : index >= size ? size - 1 : static_cast<int>(index);
}

// Linear mix of two texels, weight 0 to 255 towards the second.
inline std::uint32_t LerpTexels(std::uint32_t a, std::uint32_t b, std::uint32_t weight) {
  std::uint32_t keep = 256 - weight;
  std::uint32_t rb = ((a & 0x00FF00FFu) * keep + (b & 0x00FF00FFu) * weight) >> 8;
  std::uint32_t ag = (((a >> 8) & 0x00FF00FFu) * keep + ((b >> 8) & 0x00FF00FFu) * weight) >> 8;
  return (rb & 0x00FF00FFu) | ((ag & 0x00FF00FFu) << 8);
}

// Bilinear mix of four neighbours (t00 t10 above t01 t11): down each column
// first, then across; every path mixes in this order, with the same integer
// steps as LerpTexels, so the vector form below gives identical results.
#if defined(__SSE2__)
// Two texels per register, one 16-bit lane per channel.
inline std::uint32_t MixTexelPairs(__m128i top, __m128i bottom, std::uint32_t wx, std::uint32_t wy) {
  // a * (256 - w) + b * w is (a << 8) + (b - a) * w: one product instead of
  // two. The sum fits 16 unsigned bits, so the wrapping lane arithmetic is exact.
  __m128i zero = _mm_setzero_si128();
  top = _mm_unpacklo_epi8(top, zero);
  bottom = _mm_unpacklo_epi8(bottom, zero);
  __m128i down = _mm_set1_epi16(static_cast<short>(wy));
  __m128i column = _mm_srli_epi16(
      _mm_add_epi16(_mm_slli_epi16(top, 8), _mm_mullo_epi16(_mm_sub_epi16(bottom, top), down)), 8);
  __m128i right = _mm_srli_si128(column, 8);
  __m128i across = _mm_set1_epi16(static_cast<short>(wx));
  __m128i mixed = _mm_srli_epi16(
      _mm_add_epi16(_mm_slli_epi16(column, 8), _mm_mullo_epi16(_mm_sub_epi16(right, column), across)), 8);
  return static_cast<std::uint32_t>(_mm_cvtsi128_si32(_mm_packus_epi16(mixed, mixed)));
}

inline std::uint32_t MixFour(std::uint32_t t00, std::uint32_t t10, std::uint32_t t01, std::uint32_t t11,
                             std::uint32_t wx, std::uint32_t wy) {
  auto pair = [](std::uint32_t a, std::uint32_t b) {
    return _mm_unpacklo_epi32(_mm_cvtsi32_si128(static_cast<int>(a)), _mm_cvtsi32_si128(static_cast<int>(b)));
  };
  return MixTexelPairs(pair(t00, t10), pair(t01, t11), wx, wy);
}

// The four texels at p, p + 1, p + pitch, p + pitch + 1.
inline std::uint32_t MixFourAt(const std::uint32_t* p, std::size_t pitch, std::uint32_t fill,
                               std::uint32_t wx, std::uint32_t wy) {
  __m128i f = _mm_set1_epi32(static_cast<int>(fill));
  __m128i top = _mm_or_si128(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)), f);
  __m128i bottom = _mm_or_si128(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p + pitch)), f);
  return MixTexelPairs(top, bottom, wx, wy);
}

// ---- Four pixels at once ----
// The same mixes as MixTexelPairs, four pixels per pass: six products of
// eight lanes where four single-pixel mixes take eight, half of them idle.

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
#else
inline std::uint32_t MixFour(std::uint32_t t00, std::uint32_t t10, std::uint32_t t01, std::uint32_t t11,
                             std::uint32_t wx, std::uint32_t wy) {
  return LerpTexels(LerpTexels(t00, t01, wy), LerpTexels(t10, t11, wy), wx);
}

inline std::uint32_t MixFourAt(const std::uint32_t* p, std::size_t pitch, std::uint32_t fill,
                               std::uint32_t wx, std::uint32_t wy) {
  return MixFour(p[0] | fill, p[1] | fill, p[pitch] | fill, p[pitch + 1] | fill, wx, wy);
}
#endif

}  // namespace platform
