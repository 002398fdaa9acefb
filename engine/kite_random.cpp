// Random numbers: one linear congruential generator shared by
// the whole process (the seed is not part of the engine object).
#include <cstdint>

#include "engine/kite_impl.h"
#include "platform/clock.h"

namespace {

std::uint32_t g_seed = 0;

std::uint32_t Advance() {
  g_seed = g_seed * 214013u + 2531011u;  // modulo 2^32
  return g_seed;
}

}  // namespace

void Kite_Impl::Random_Seed(int seed) {
  g_seed = seed ? static_cast<std::uint32_t>(seed) : platform::CurrentClock().Milliseconds();
}

// result = ((seed ^ (seed >> 15)) mod (max - min + 1)) + min, unsigned.
// Mended faults of the formula (every normal range gives exactly its value):
// - max < min: the bounds are swapped, so the result lies between them
//   (the seed advances once as for any call);
// - a width of 2^32 (min = INT_MIN, max = INT_MAX), which is 0 in 32 bits:
//   no remainder is taken, every int is possible.
// The result is always within [min, max] after the swap; nothing divides by 0.
int Kite_Impl::Random_Int(int min, int max) {
  const std::uint32_t seed = Advance();
  if (max < min) {
    const int t = min;
    min = max;
    max = t;
  }
  const std::uint32_t width = static_cast<std::uint32_t>(max) - static_cast<std::uint32_t>(min) + 1u;
  std::uint32_t value = seed ^ (seed >> 15);
  if (width != 0) value %= width;
  return static_cast<int>(static_cast<std::int64_t>(min) + static_cast<std::int64_t>(value));
}

// min + (max - min) * (seed >> 16) * (1 / 65535): both ends reachable.
float Kite_Impl::Random_Float(float min, float max) {
  const std::uint32_t seed = Advance();
  return min + (max - min) * static_cast<float>(seed >> 16) * (1.0f / 65535.0f);
}
