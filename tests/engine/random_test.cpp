// Random numbers: the process-wide linear congruential generator.
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>

#include "engine/kite.h"
#include "platform/clock.h"

namespace {

// Every expected value in these tests is derived from this pair, so the tests pass only while the
// engine steps its seed with the same two constants.
constexpr std::uint32_t kMul = 214013u, kAdd = 2531011u;

// One step of the generator in 32-bit unsigned arithmetic, so the product wraps modulo 2^32; from
// seed 1 it gives 214013 + 2531011 = 2745024.
std::uint32_t Next(std::uint32_t seed) { return seed * kMul + kAdd; }

// What Random_Int gives for min <= max: the new seed folded with its top
// bits, modulo the range's width, counted from min.
int ExpectedInt(std::uint32_t seed, int min, int max) {
  // Subtracting as unsigned gives the true width even where max - min overflows int: for -100..100
  // it is 100 - 0xFFFFFF9C + 1 = 201 modulo 2^32, and for INT_MIN..-1 it is 0x80000000. A width of
  // 2^32 would wrap to 0, so callers keep to narrower ranges.
  const std::uint32_t width =
      static_cast<std::uint32_t>(max) - static_cast<std::uint32_t>(min) + 1u;
  // Bits 15 and up are XORed into the low bits before the modulo; adding min after the cast moves
  // the 0-based result into the range, e.g. width 10 and min 0 give 0..9.
  return static_cast<int>((seed ^ (seed >> 15)) % width) + min;
}

float ExpectedFloat(std::uint32_t seed, float min, float max) {
  // Only the top 16 bits count, scaled by 1/65535, so a top half of 0 gives min and 65535 gives
  // max: both ends are reachable, which FloatReachesBothEnds relies on.
  return min + (max - min) * static_cast<float>(seed >> 16) * (1.0f / 65535.0f);
}

// The seed s with Next(s) == next (the multiplier is odd, so invertible).
std::uint32_t SeedBefore(std::uint32_t next) {
  // An odd number squared is 1 modulo 8, so this start is already right in its lowest 3 bits.
  std::uint32_t inverse = kMul;  // Newton: each step doubles the correct bits
  // Five rounds take 3 correct bits to 6, 12, 24, 48 and 96, more than the 32 a uint32_t holds.
  for (int i = 0; i < 5; ++i) inverse *= 2u - kMul * inverse;
  // Undoes Next: subtract the increment, then multiply by the inverse of the multiplier, all
  // modulo 2^32.
  return (next - kAdd) * inverse;
}

// Each test gets its own engine, but the generator is process-wide, so every test seeds it before
// its first draw and the order in which tests run does not matter.
class RandomTest : public ::testing::Test {
 protected:
  void SetUp() override {
    kite_ = kiteCreate(KITE_VERSION);
    // A fatal failure in SetUp skips the test body, so no test runs on a null engine.
    ASSERT_NE(kite_, nullptr);
  }
  void TearDown() override {
    // Guarded because SetUp may have failed and left kite_ null.
    if (kite_) kite_->Release();
  }
  Kite* kite_ = nullptr;
};

// Ten ranges, some wider than INT_MAX, drawn 50 times each: 500 draws checked against the local
// copy, so any drift in the step or the reduction shows at the first differing draw.
TEST_F(RandomTest, KnownIntSequence) {
  kite_->Random_Seed(12345);
  std::uint32_t seed = 12345;
  const int ranges[][2] = {{0, 9}, {1, 6}, {-100, 100}, {0, 0x7FFFFFFE}, {-5, -1}, {1000, 1001},
                           {0, 1}, {INT_MIN, -1}, {0, INT_MAX}, {-1000000, 1000000}};
  for (int round = 0; round < 50; ++round) {
    for (const auto& r : ranges) {
      // Each Random_Int call advances the engine's seed exactly once, so the local seed steps once
      // per call.
      seed = Next(seed);
      EXPECT_EQ(kite_->Random_Int(r[0], r[1]), ExpectedInt(seed, r[0], r[1]))
          << "round " << round << " range " << r[0] << ".." << r[1];
    }
  }
}

TEST_F(RandomTest, FirstValuesForSeedOne) {
  // Worked by hand: seed 1 -> 2745024 -> 3357800067 -> ...
  kite_->Random_Seed(1);
  // Computed inline instead of with Next, so the first step is checked independently of the
  // helper.
  const std::uint32_t s1 = 1u * kMul + kAdd;
  EXPECT_EQ(s1, 2745024u);
  // Worked: 2745024 is 0x29E2C0 and 2745024 >> 15 is 83 (0x53); 0xC0 ^ 0x53 = 0x93 gives 2744979,
  // and 2744979 % 100 = 79.
  EXPECT_EQ(kite_->Random_Int(0, 99), static_cast<int>((s1 ^ (s1 >> 15)) % 100u));
  const std::uint32_t s2 = Next(s1);
  EXPECT_EQ(s2, 3357800067u);
  EXPECT_EQ(kite_->Random_Int(0, 99), static_cast<int>((s2 ^ (s2 >> 15)) % 100u));
}

// The seed is an int; the test expects the engine to keep its bit pattern, so -7 becomes
// 4294967289 as an unsigned seed.
TEST_F(RandomTest, KnownFloatSequence) {
  kite_->Random_Seed(-7);
  std::uint32_t seed = static_cast<std::uint32_t>(-7);
  for (int i = 0; i < 200; ++i) {
    seed = Next(seed);
    // Floats are compared exactly, so the engine must evaluate the same expression in the same
    // order, or rounding would differ.
    EXPECT_EQ(kite_->Random_Float(-2.5f, 10.0f), ExpectedFloat(seed, -2.5f, 10.0f)) << i;
  }
}

// Either kind of draw advances the one shared seed, so mixed draws stay in step with a single
// local seed.
TEST_F(RandomTest, IntAndFloatShareOneGenerator) {
  kite_->Random_Seed(99);
  std::uint32_t seed = 99;
  seed = Next(seed);
  EXPECT_EQ(kite_->Random_Int(0, 1000), ExpectedInt(seed, 0, 1000));
  seed = Next(seed);
  EXPECT_EQ(kite_->Random_Float(0, 1), ExpectedFloat(seed, 0, 1));
  seed = Next(seed);
  EXPECT_EQ(kite_->Random_Int(0, 1000), ExpectedInt(seed, 0, 1000));
}

TEST_F(RandomTest, SingleValueRange) {
  kite_->Random_Seed(4242);
  // Width 1: any value modulo 1 is 0, so min comes back on every draw.
  for (int i = 0; i < 1000; ++i) EXPECT_EQ(kite_->Random_Int(5, 5), 5);
  // INT_MIN..INT_MIN still has width 1 in unsigned arithmetic.
  EXPECT_EQ(kite_->Random_Int(INT_MIN, INT_MIN), INT_MIN);
  EXPECT_EQ(kite_->Random_Int(INT_MAX, INT_MAX), INT_MAX);
}

TEST_F(RandomTest, ReversedRangeStaysBetweenTheBounds) {
  kite_->Random_Seed(777);
  bool sawLow = false, sawHigh = false;
  for (int i = 0; i < 2000; ++i) {
    // Bounds given high first are expected to be put in order, so 10..1 covers 1..10, and both
    // ends show up within 2000 draws.
    const int v = kite_->Random_Int(10, 1);
    EXPECT_GE(v, 1);
    EXPECT_LE(v, 10);
    sawLow = sawLow || v == 1;
    sawHigh = sawHigh || v == 10;
  }
  EXPECT_TRUE(sawLow);
  EXPECT_TRUE(sawHigh);
  // The classic division by zero: max - min + 1 == 0.
  for (int i = 0; i < 100; ++i) {
    // Put in order, 0..-1 is -1..0 with width 2.
    const int v = kite_->Random_Int(0, -1);
    EXPECT_TRUE(v == 0 || v == -1) << v;
  }
  // A reversed range gives what the ordered range gives.
  kite_->Random_Seed(31337);
  // Reseeding before each call starts both from the same state, so equal results show that the
  // reversed call draws exactly as the ordered one.
  const int a = kite_->Random_Int(100, -100);
  kite_->Random_Seed(31337);
  const int b = kite_->Random_Int(-100, 100);
  EXPECT_EQ(a, b);
  // Put in order this is the full range, width 2^32; the loop only has to finish without a trap.
  for (int i = 0; i < 100; ++i) kite_->Random_Int(INT_MAX, INT_MIN);  // no trap
}

TEST_F(RandomTest, FullWidthRange) {
  kite_->Random_Seed(2024);
  std::uint32_t seed = 2024;
  bool negative = false, positive = false;
  for (int i = 0; i < 1000; ++i) {
    seed = Next(seed);
    const int v = kite_->Random_Int(INT_MIN, INT_MAX);
    // Width 2^32: no remainder; the value is INT_MIN + (seed ^ seed >> 15).
    EXPECT_EQ(static_cast<std::uint32_t>(v) - static_cast<std::uint32_t>(INT_MIN),
              seed ^ (seed >> 15));
    negative = negative || v < 0;
    positive = positive || v > 0;
  }
  EXPECT_TRUE(negative);
  EXPECT_TRUE(positive);
  // Wide ranges whose width does not fit an int stay in range.
  for (int i = 0; i < 1000; ++i) {
    // The width, 4000000001, exceeds INT_MAX but fits in 32 unsigned bits.
    const int v = kite_->Random_Int(-2000000000, 2000000000);
    EXPECT_GE(v, -2000000000);
    EXPECT_LE(v, 2000000000);
  }
}

TEST_F(RandomTest, FloatReachesBothEnds) {
  // SeedBefore finds the seed whose next step has top half 0xFFFF; only seed >> 16 reaches
  // Random_Float, so the low half plays no part.
  const std::uint32_t top = SeedBefore(0xFFFF1234u);
  ASSERT_EQ(Next(top) >> 16, 65535u);
  kite_->Random_Seed(static_cast<int>(top));
  // 65535 * (1/65535) is expected to round to exactly 1.0f.
  EXPECT_EQ(kite_->Random_Float(0, 1), 1.0f);

  const std::uint32_t bottom = SeedBefore(0x0000ABCDu);
  ASSERT_EQ(Next(bottom) >> 16, 0u);
  // Seed 0 means the clock (see SeedZeroTakesTheClock), so the bottom case must not fall on it.
  ASSERT_NE(bottom, 0u);
  kite_->Random_Seed(static_cast<int>(bottom));
  EXPECT_EQ(kite_->Random_Float(0, 1), 0.0f);

  kite_->Random_Seed(static_cast<int>(top));
  // The same top seed gives -3 + 10.5 * 1 = 7.5: the upper end of any range is reachable.
  EXPECT_EQ(kite_->Random_Float(-3.0f, 7.5f), 7.5f);
}

TEST_F(RandomTest, FloatStaysInRange) {
  kite_->Random_Seed(5);
  for (int i = 0; i < 5000; ++i) {
    // 5000 draws, each within the closed range [2, 3].
    const float v = kite_->Random_Float(2.0f, 3.0f);
    EXPECT_GE(v, 2.0f);
    EXPECT_LE(v, 3.0f);
  }
}

// A manual clock fixed at 987654 makes the clock seed repeatable: seeding with 0 must draw as
// seeding with 987654 directly.
TEST_F(RandomTest, SeedZeroTakesTheClock) {
  platform::ManualClock clock(987654);
  platform::SetClock(&clock);
  kite_->Random_Seed(0);
  const int fromClock = kite_->Random_Int(0, 1000000);
  // The engine's clock pointer is cleared while the local clock is still alive; the explicit seed
  // below does not consult the clock.
  platform::SetClock(nullptr);
  kite_->Random_Seed(987654);
  EXPECT_EQ(fromClock, kite_->Random_Int(0, 1000000));
}

}  // namespace
