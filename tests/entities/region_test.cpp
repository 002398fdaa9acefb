// The region entity: the closed point list and the fan test with its
// truncation to integers, odd shapes and script numbers of any size.
#include "Entities/region_entity.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <ostream>
#include <utility>
#include <vector>

namespace {

using Points = std::vector<std::pair<float, float>>;

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

const Points kSquare = {{0, 0}, {100, 0}, {100, 100}, {0, 100}};

struct RegionCase {
  const char* what;
  Points polygon;
  float x, y;
  bool inside;
};

// Test names carry the case's text, the same in every build.
void PrintTo(const RegionCase& c, std::ostream* out) { *out << c.what; }

class RegionIntersect : public ::testing::TestWithParam<RegionCase> {};

TEST_P(RegionIntersect, AnswersAsTheFanTestGivesIt) {
  const RegionCase& c = GetParam();
  CRegionEntity region;
  for (const auto& [x, y] : c.polygon) region.AddPoint(x, y);
  EXPECT_EQ(region.Intersect(c.x, c.y), c.inside) << c.what;
}

const RegionCase kCases[] = {
    {"square centre", kSquare, 50, 50, true},
    {"square right border", kSquare, 100, 50, true},
    {"square corner", kSquare, 100, 100, true},
    {"right of the square", kSquare, 150, 50, false},
    {"left of the square", kSquare, -1, 50, false},
    {"truncated onto the right border", kSquare, 100.9f, 50, true},
    {"truncated toward zero onto the left border", kSquare, -0.5f, 50, true},
    {"no points", {}, 0, 0, false},
    {"one point, the point itself", {{10, 10}}, 10, 10, false},
    {"one point, elsewhere", {{10, 10}}, 30, 40, false},
    {"two points, between them", {{0, 0}, {10, 10}}, 5, 5, true},
    {"two points, on the line beyond them", {{0, 0}, {10, 10}}, -20, -20, true},
    {"two points, off the line", {{0, 0}, {10, 10}}, 5, 6, false},
    {"triangle inside", {{0, 0}, {40, 0}, {0, 40}}, 10, 10, true},
    {"triangle beyond its slanted side", {{0, 0}, {40, 0}, {0, 40}}, 30, 30, false},
    // A concave L: the fans from all its corners meet in the foot, not in
    // the notch.
    {"L shape, in the foot", {{0, 0}, {100, 0}, {100, 20}, {20, 20}, {20, 100}, {0, 100}}, 60, 10, true},
    {"L shape, in the notch", {{0, 0}, {100, 0}, {100, 20}, {20, 20}, {20, 100}, {0, 100}}, 60, 60, false},
    // Script numbers of any size: NaN counts as 0, out of range as the
    // ends of int; the sums of areas that large stay exact.
    {"NaN point counts as the origin", kSquare, kNaN, kNaN, true},
    {"infinite point", kSquare, kInf, 50, false},
    {"huge point", kSquare, 1e30f, -1e30f, false},
    {"huge square, inside", {{-3e9f, -3e9f}, {3e9f, -3e9f}, {3e9f, 3e9f}, {-3e9f, 3e9f}}, 1e9f, -1e9f, true},
    {"huge square, its clamped corner", {{-3e9f, -3e9f}, {3e9f, -3e9f}, {3e9f, 3e9f}, {-3e9f, 3e9f}}, kInf, -kInf,
     true},
    {"huge triangle, outside", {{-3e9f, -3e9f}, {3e9f, -3e9f}, {-3e9f, 3e9f}}, 2e9f, 2e9f, false},
};

INSTANTIATE_TEST_SUITE_P(Cases, RegionIntersect, ::testing::ValuesIn(kCases));

TEST(RegionEntity, KeepsItsPointListClosedByACopyOfTheFirstPoint) {
  CRegionEntity region;
  auto coordinates = [&] {
    std::vector<float> flat;
    for (const kiteVector& p : region.GetPoints()) flat.insert(flat.end(), {p.x, p.y});
    return flat;
  };
  region.AddPoint(1.5f, 2);
  EXPECT_EQ(coordinates(), (std::vector<float>{1.5f, 2}));
  region.AddPoint(3, 4);
  EXPECT_EQ(coordinates(), (std::vector<float>{1.5f, 2, 3, 4, 1.5f, 2}));
  region.AddPoint(5, 6);
  EXPECT_EQ(coordinates(), (std::vector<float>{1.5f, 2, 3, 4, 5, 6, 1.5f, 2}));
}

}  // namespace
