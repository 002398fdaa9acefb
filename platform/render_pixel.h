// Inside the software device: the per-pixel stages shared by every draw
// path: texel fetch, the stage-0 colour operation and the blend stage. All
// channel arithmetic is integer; products of two 8-bit channels are divided
// by 255 with rounding, so 255 is exactly one.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/pixel_loops.h"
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

// The next row a loop over rows will read and write, if it knows it. The
// rows of a texture and of a large target are pages apart, and the
// processor's own prefetcher starts afresh on each page, so a row loop asks
// for the next row's lines while it works on this one.
struct RowAhead {
  const std::uint32_t* source = nullptr;  // null: not known
  const std::uint32_t* target = nullptr;
};

// Alpha test and blend of n source pixels onto the target row.
void BlendSpan(const DrawState& state, const std::uint32_t* source, std::uint32_t* target, int n,
               RowAhead ahead = {});
// The same for rows of n pixels, source and target rows the given pitches
// (in pixels) apart: a rectangle drawn one to one from a texture.
void BlendRows(const DrawState& state, const std::uint32_t* source, int sourcePitch, std::uint32_t* target,
               int targetPitch, int n, int rows);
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
