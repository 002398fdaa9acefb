// Scaling the finished picture into full screen's framebuffer. Each picture
// row the output needs is scaled across once into a small cache of two rows;
// each output row is then a mix of two cached rows, written straight into
// the output with the bars beside it. Output pixels are visited once, and
// not at all where the output keeps them from the last frame and the picture
// rows they take are unchanged.
//
// Every path mixes two pixels channel by channel as
// (a * (128 - w) + b * w + 64) >> 7: the scalar code, the SSE2 loops in
// 16-bit lanes and the AVX2 loops with byte-pair multiply-adds all give it
// exactly. A weight of 0 is a plain copy of the first pixel; its taps name
// that pixel twice with weights (64, 64), which the byte-pair form can hold.
#include "platform/picture_scale.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "platform/pixel_loops.h"

namespace platform {
namespace {

constexpr std::uint32_t kCopyPair = 0x40404040u;

inline std::uint32_t MixPixels(std::uint32_t a, std::uint32_t b, std::uint32_t w) {
  std::uint32_t out = 0;
  for (int shift = 0; shift < 32; shift += 8) {
    const std::uint32_t mixed = (Channel(a, shift) * (128 - w) + Channel(b, shift) * w + 64) >> 7;
    out |= mixed << shift;
  }
  return out;
}

void ScaleAcrossScalar(const std::uint32_t* row, const PictureScaler::Taps& t, int from, std::uint32_t* out) {
  for (int i = from; i < t.output; ++i) out[i] = MixPixels(row[t.first[i]], row[t.second[i]], t.weight[i]);
}

void MixRowsScalar(const std::uint32_t* top, const std::uint32_t* bottom, std::uint32_t w, std::uint32_t* out,
                   int from, int n) {
  for (int i = from; i < n; ++i) out[i] = MixPixels(top[i], bottom[i], w);
}

#if defined(__SSE2__)
// Two pixels of a and b unpacked to 16-bit lanes, mixed with per-lane weights.
inline __m128i MixLanes(__m128i a, __m128i b, __m128i w) {
  const __m128i mixed = _mm_add_epi16(_mm_slli_epi16(a, 7), _mm_mullo_epi16(_mm_sub_epi16(b, a), w));
  return _mm_srli_epi16(_mm_add_epi16(mixed, _mm_set1_epi16(64)), 7);
}

inline __m128i MixFourPixels(__m128i a, __m128i b, __m128i wLow, __m128i wHigh) {
  const __m128i zero = _mm_setzero_si128();
  const __m128i low = MixLanes(_mm_unpacklo_epi8(a, zero), _mm_unpacklo_epi8(b, zero), wLow);
  const __m128i high = MixLanes(_mm_unpackhi_epi8(a, zero), _mm_unpackhi_epi8(b, zero), wHigh);
  return _mm_packus_epi16(low, high);
}

inline __m128i Gather4(const std::uint32_t* row, const std::int32_t* at) {
  auto one = [row](std::int32_t i) { return _mm_cvtsi32_si128(static_cast<int>(row[i])); };
  return _mm_unpacklo_epi64(_mm_unpacklo_epi32(one(at[0]), one(at[1])), _mm_unpacklo_epi32(one(at[2]), one(at[3])));
}

void ScaleAcrossSse2(const std::uint32_t* row, const PictureScaler::Taps& t, std::uint32_t* out) {
  const int n = t.output;
  int i = 0;
  for (; i + 4 <= n; i += 4) {
    const std::int32_t* f = &t.first[static_cast<std::size_t>(i)];
    const std::int32_t* s = &t.second[static_cast<std::size_t>(i)];
    const std::uint8_t* w = &t.weight[static_cast<std::size_t>(i)];
    const __m128i a = Gather4(row, f), b = Gather4(row, s);
    std::int32_t four;
    std::memcpy(&four, w, sizeof four);
    // The four weights, each spread over its pixel's four channel lanes.
    __m128i spread = _mm_unpacklo_epi8(_mm_cvtsi32_si128(four), _mm_setzero_si128());
    spread = _mm_unpacklo_epi16(spread, spread);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i),
                     MixFourPixels(a, b, _mm_unpacklo_epi32(spread, spread), _mm_unpackhi_epi32(spread, spread)));
  }
  ScaleAcrossScalar(row, t, i, out);
}

void MixRowsSse2(const std::uint32_t* top, const std::uint32_t* bottom, std::uint32_t w, std::uint32_t* out,
                 int n) {
  const __m128i weight = _mm_set1_epi16(static_cast<short>(w));
  int i = 0;
  for (; i + 4 <= n; i += 4) {
    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(top + i));
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bottom + i));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), MixFourPixels(a, b, weight, weight));
  }
  MixRowsScalar(top, bottom, w, out, i, n);
}
#endif

#if QB_PIXEL_AVX2
// Eight pixels of a and b mixed: their bytes interleaved in pairs, each pair
// times its (128 - w, w) bytes and summed, rounded down by 128. The
// weights are laid out as the in-lane interleave leaves the pixels: 0, 1,
// 4, 5 in the low unpack, 2, 3, 6, 7 in the high one.
QB_TARGET_AVX2 inline __m256i MixEightPixels(__m256i a, __m256i b, __m256i wLow, __m256i wHigh) {
  const __m256i round = _mm256_set1_epi16(256);  // a rounded multiply-high by 256 is (x + 64) >> 7
  const __m256i low = _mm256_mulhrs_epi16(_mm256_maddubs_epi16(_mm256_unpacklo_epi8(a, b), wLow), round);
  const __m256i high = _mm256_mulhrs_epi16(_mm256_maddubs_epi16(_mm256_unpackhi_epi8(a, b), wHigh), round);
  return _mm256_packus_epi16(low, high);
}

QB_TARGET_AVX2 void ScaleAcrossAvx2(const std::uint32_t* row, const PictureScaler::Taps& t, std::uint32_t* out) {
  const int runs = static_cast<int>(t.runBase.size());
  const std::int32_t* bases = t.runBase.data();
  const auto* taps = reinterpret_cast<const __m256i*>(t.runTaps.data());
  const auto* weights = reinterpret_cast<const __m256i*>(t.runWeights.data());
  for (int r = 0; r < runs; ++r) {
    __m256i a, b;
    if (bases[r] >= 0) {
      // All sixteen taps within eight pixels: one load, two permutes.
      const __m256i near = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(row + bases[r]));
      a = _mm256_permutevar8x32_epi32(near, _mm256_loadu_si256(taps + 2 * r));
      b = _mm256_permutevar8x32_epi32(near, _mm256_loadu_si256(taps + 2 * r + 1));
    } else {
      const auto at = static_cast<std::size_t>(r) * 8;
      a = _mm256_i32gather_epi32(reinterpret_cast<const int*>(row),
                                 _mm256_loadu_si256(reinterpret_cast<const __m256i*>(&t.first[at])), 4);
      b = _mm256_i32gather_epi32(reinterpret_cast<const int*>(row),
                                 _mm256_loadu_si256(reinterpret_cast<const __m256i*>(&t.second[at])), 4);
    }
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out) + r,
                        MixEightPixels(a, b, _mm256_loadu_si256(weights + 2 * r),
                                       _mm256_loadu_si256(weights + 2 * r + 1)));
  }
  ScaleAcrossScalar(row, t, runs * 8, out);
}

// Mixed output rows are written with streaming stores: the framebuffer is
// read next by the display, not by this program, and writing around the
// cache keeps the game's own pixels there. The stores want 32-byte
// alignment, so the first pixels up to it go one by one. Copies and bars go
// through the C library, whose copy of a long row already skips reading the
// output first, and whose plain stores beat streaming ones on a bar's short
// runs, which would leave cache lines part-written.
inline int UnalignedHead(const std::uint32_t* out, int n) {
  const auto misaligned = reinterpret_cast<std::uintptr_t>(out) % 32;
  if (misaligned % 4) return n;  // pixels that never align: no streaming
  return std::min(n, static_cast<int>((32 - misaligned) % 32 / 4));
}

QB_TARGET_AVX2 void MixRowsAvx2(const std::uint32_t* top, const std::uint32_t* bottom, std::uint32_t w,
                                std::uint32_t* out, int n) {
  const __m256i weight = _mm256_set1_epi16(static_cast<short>((w << 8) | (128 - w)));
  int i = UnalignedHead(out, n);
  MixRowsScalar(top, bottom, w, out, 0, i);
  for (; i + 8 <= n; i += 8) {
    const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(top + i));
    const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(bottom + i));
    _mm256_stream_si256(reinterpret_cast<__m256i*>(out + i), MixEightPixels(a, b, weight, weight));
  }
  MixRowsScalar(top, bottom, w, out, i, n);
}
#endif

void ScaleAcross(const std::uint32_t* row, const PictureScaler::Taps& t, std::uint32_t* out) {
  switch (CurrentPixelVectors()) {
#if QB_PIXEL_AVX2
    case PixelVectors::Avx2:
      return ScaleAcrossAvx2(row, t, out);
#endif
#if defined(__SSE2__)
    case PixelVectors::Sse2:
      return ScaleAcrossSse2(row, t, out);
#endif
    default:
      return ScaleAcrossScalar(row, t, 0, out);
  }
}

// w is 1 to 127: a weight of 0 is a copy and never comes here.
void MixRows(const std::uint32_t* top, const std::uint32_t* bottom, std::uint32_t w, std::uint32_t* out, int n) {
  switch (CurrentPixelVectors()) {
#if QB_PIXEL_AVX2
    case PixelVectors::Avx2:
      return MixRowsAvx2(top, bottom, w, out, n);
#endif
#if defined(__SSE2__)
    case PixelVectors::Sse2:
      return MixRowsSse2(top, bottom, w, out, n);
#endif
    default:
      return MixRowsScalar(top, bottom, w, out, 0, n);
  }
}

void FillRow(std::uint32_t* out, std::uint32_t value, int n) { std::fill(out, out + n, value); }

// A plain copy: the C library's copies already write without reading the
// output first, and faster than streaming stores.
void CopyRow(const std::uint32_t* from, std::uint32_t* out, int n) {
  std::memcpy(out, from, static_cast<std::size_t>(n) * sizeof(std::uint32_t));
}

}  // namespace

void PictureScaler::MakeTaps(int source, int output, Taps& t) {
  t.source = source;
  t.output = output;
  const auto count = static_cast<std::size_t>(std::max(output, 0));
  t.first.assign(count, 0);
  t.second.assign(count, 0);
  t.weight.assign(count, 0);
  const std::size_t runs = count / 8;
  t.runBase.assign(runs, -1);
  t.runTaps.assign(runs * 16, 0);
  t.runWeights.assign(runs * 16, kCopyPair);
  if (source <= 0 || output <= 0) return;
  const bool whole = output % source == 0;
  const long long s = source, d = output;
  for (std::size_t o = 0; o < count; ++o) {
    long long place;  // in 1/128 picture pixels, from the first pixel's centre
    if (whole) {
      place = static_cast<long long>(o) / (d / s) * 128;
    } else {
      // ((o + 1/2) * s / d - 1/2) * 128, rounded to the nearest step.
      place = std::max(0LL, ((2 * static_cast<long long>(o) + 1) * s * 128 + d) / (2 * d) - 64);
    }
    int first = static_cast<int>(place >> 7), w = static_cast<int>(place & 127);
    if (first >= source - 1) first = source - 1, w = 0;
    t.first[o] = first;
    t.second[o] = w ? first + 1 : first;
    t.weight[o] = static_cast<std::uint8_t>(w);
  }
  // Where pixel k of a run sits among its run's sixteen weight words.
  constexpr int kWeightSlot[8] = {0, 2, 8, 10, 4, 6, 12, 14};
  for (std::size_t run = 0; run < runs; ++run) {
    for (std::size_t k = 0; k < 8; ++k) {
      const std::uint32_t w = t.weight[run * 8 + k];
      const std::uint32_t pair = w << 8 | (128 - w);
      const std::size_t slot = run * 16 + static_cast<std::size_t>(kWeightSlot[k]);
      t.runWeights[slot] = t.runWeights[slot + 1] = w ? pair | pair << 16 : kCopyPair;
    }
    if (source < 8) continue;
    const std::int32_t base = std::min(t.first[run * 8], source - 8);
    bool near = true;
    for (std::size_t k = run * 8; k < run * 8 + 8; ++k) near = near && t.second[k] < base + 8;
    if (!near) continue;
    t.runBase[run] = base;
    for (std::size_t k = 0; k < 8; ++k) {
      t.runTaps[run * 16 + k] = t.first[run * 8 + k] - base;
      t.runTaps[run * 16 + 8 + k] = t.second[run * 8 + k] - base;
    }
  }
}

const std::uint32_t* PictureScaler::ScaledRow(const std::uint32_t* picture, int pitch, int row, int keep) {
  const std::uint32_t* source = picture + static_cast<std::size_t>(row) * pitch;
  if (columns_.source == columns_.output) return source;  // one to one across
  for (int k = 0; k < 2; ++k)
    if (scaledRow_[k] == row) return scaled_[k].data();
  const int k = scaledRow_[0] == keep ? 1 : 0;
  ScaleAcross(source, columns_, scaled_[k].data());
  scaledRow_[k] = row;
  return scaled_[k].data();
}

void PictureScaler::FindChangedRows(const std::uint32_t* picture, int width, int height, int pitch, bool same) {
  const auto rowBytes = static_cast<std::size_t>(width) * sizeof(std::uint32_t);
  last_.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
  changed_.assign(static_cast<std::size_t>(height), 1);
  for (int y = 0; y < height; ++y) {
    const std::uint32_t* row = picture + static_cast<std::size_t>(y) * pitch;
    std::uint32_t* kept = last_.data() + static_cast<std::size_t>(y) * width;
    if (same && std::memcmp(kept, row, rowBytes) == 0) {
      changed_[static_cast<std::size_t>(y)] = 0;
    } else {
      std::memcpy(kept, row, rowBytes);
    }
  }
}

void PictureScaler::NoteWritten(int row) {
  if (!written_.empty() && written_.back().top + written_.back().count == row)
    ++written_.back().count;
  else
    written_.push_back(RowBand{row, 1});
}

void PictureScaler::Scale(const std::uint32_t* picture, int width, int height, int pitch, const PixelRect& output,
                          const PictureArea& v, std::uint32_t bar, Output holds) {
  written_.clear();
  wroteWhole_ = false;
  if (!output.pixels || output.width <= 0 || output.height <= 0) return;
  const bool fits = picture && width > 0 && height > 0 && v.w > 0 && v.h > 0 && v.x >= 0 && v.y >= 0 &&
                    v.x + v.w <= output.width && v.y + v.h <= output.height;
  const PictureArea shown = fits ? v : PictureArea{0, 0, 0, 0};
  // Whether the output holds the last picture placed the same way, so that
  // only the rows of changed picture rows need writing.
  const bool resized = v.w != width || v.h != height;
  const bool kept = holds == Output::kLastScaled && fits && shownLast_ && output == lastOutput_ && v == lastArea_ &&
                    bar == lastBar_ && columns_.source == width && rows_.source == height;
  if (fits) {
    if (columns_.source != width || columns_.output != v.w) MakeTaps(width, v.w, columns_);
    if (rows_.source != height || rows_.output != v.h) MakeTaps(height, v.h, rows_);
    for (auto& row : scaled_) row.resize(static_cast<std::size_t>(v.w));
  }
  if (fits && resized)
    FindChangedRows(picture, width, height, pitch, kept);
  else
    last_.clear();
  shownLast_ = fits;
  lastOutput_ = output;
  lastArea_ = v;
  lastBar_ = bar;
  wroteWhole_ = !kept;
  if (wroteWhole_) written_.push_back(RowBand{0, output.height});
  const auto rowBytes = static_cast<std::size_t>(shown.w) * sizeof(std::uint32_t);
  scaledRow_[0] = scaledRow_[1] = -1;  // a new picture
  for (int y = 0; y < output.height; ++y) {
    std::uint32_t* out = output.pixels + static_cast<std::size_t>(y) * output.pitch;
    const int o = y - shown.y;
    if (o < 0 || o >= shown.h) {
      if (!kept) FillRow(out, bar, output.width);
      continue;
    }
    const auto at = static_cast<std::size_t>(o);
    const int first = rows_.first[at], second = rows_.second[at];
    if (kept) {
      // At its own size the picture row is the output row, so the output
      // itself is the last picture.
      const bool same = resized ? !changed_[static_cast<std::size_t>(first)] && !changed_[static_cast<std::size_t>(second)]
                                : std::memcmp(out + shown.x, picture + static_cast<std::size_t>(o) * pitch, rowBytes) == 0;
      if (same) continue;
      NoteWritten(y);
    } else {
      FillRow(out, bar, shown.x);
      FillRow(out + shown.x + shown.w, bar, output.width - shown.x - shown.w);
    }
    const std::uint32_t* top = ScaledRow(picture, pitch, first, second);
    if (rows_.weight[at] == 0) {
      CopyRow(top, out + shown.x, shown.w);
    } else {
      const std::uint32_t* bottom = ScaledRow(picture, pitch, second, first);
      MixRows(top, bottom, rows_.weight[at], out + shown.x, shown.w);
    }
  }
#if defined(__SSE2__)
  _mm_sfence();  // the streaming stores are seen before the display reads
#endif
}

}  // namespace platform
