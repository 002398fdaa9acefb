/*
 * Picks once, at start-up, the widest vector instructions this processor runs for the pixel loops,
 * and holds the choice in use, which callers may narrow but never widen.
 */
#include "platform/pixel_loops.h"

#include <algorithm>

namespace platform {
namespace {

PixelVectors Widest() {
#if QB_PIXEL_AVX2
  __builtin_cpu_init();
  if (__builtin_cpu_supports("avx2")) return PixelVectors::Avx2;
#endif
#if defined(__SSE2__)
  return PixelVectors::Sse2;
#else
  return PixelVectors::Scalar;
#endif
}

const PixelVectors gWidest = Widest();
PixelVectors gPixelVectors = gWidest;

}  // namespace

PixelVectors WidestPixelVectors() { return gWidest; }
PixelVectors CurrentPixelVectors() { return gPixelVectors; }
// Relies on the enum's order Scalar < Sse2 < Avx2: a request wider than the processor allows falls
// back to the widest it has.
void UsePixelVectors(PixelVectors vectors) { gPixelVectors = std::min(vectors, gWidest); }

}  // namespace platform
