// What the loops over runs of pixels share, the render device's and the
// window's picture scaler's alike: the vector instructions they use and the
// channels of a pixel.
#pragma once

#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// AVX2 loops are compiled alongside the SSE2 ones (the build targets generic
// x86-64) and chosen at run time when the processor has AVX2.
#if defined(__SSE2__) && defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define QB_PIXEL_AVX2 1
#define QB_TARGET_AVX2 __attribute__((target("avx2")))
#include <immintrin.h>
#else
#define QB_PIXEL_AVX2 0
#endif

namespace platform {

// The widest vector instructions the processor has, unless a test or
// benchmark asks for narrower ones (Scalar: one pixel at a time). Every
// choice gives the same pixels; only the speed changes.
enum class PixelVectors { Scalar, Sse2, Avx2 };
PixelVectors WidestPixelVectors();
PixelVectors CurrentPixelVectors();
void UsePixelVectors(PixelVectors vectors);  // at most the widest

inline std::uint32_t Channel(std::uint32_t argb, int shift) { return (argb >> shift) & 0xFFu; }

}  // namespace platform
