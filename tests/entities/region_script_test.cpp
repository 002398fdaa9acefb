// Regions from scripts: the factory and the script constructor, and the
// cases of the fan test as scripts meet them.
#include <string>

#include "lua_fixture.h"

namespace entitytest {
namespace {

// One parameter set: the AddPoint script run after r is made, the Intersect arguments, and the
// expected answer.
struct RegionCase {
  const char* points;  // AddPoint calls on r
  const char* probe;   // the arguments of Intersect
  bool inside;
};

// This gives gtest a readable description of each case in its failure output.
void PrintTo(const RegionCase& c, std::ostream* out) { *out << c.points << " / " << c.probe; }

class RegionScriptTest : public LuaTest, public ::testing::WithParamInterface<RegionCase> {};

constexpr char kSquare[] = "r:AddPoint(0, 0) r:AddPoint(100, 0) r:AddPoint(100, 100) r:AddPoint(0, 100)";
constexpr char kTwoPoints[] = "r:AddPoint(0, 0) r:AddPoint(10, 20)";

TEST_P(RegionScriptTest, IntersectAnswersForTheScriptsPoints) {
  const RegionCase& c = GetParam();
  // Both kinds of region answer alike.
  for (const char* make : {"r = CreateRegionEntity()", "r = CRegionEntity()"}) {
    ASSERT_TRUE(Run(std::string(make) + " " + c.points));
    EXPECT_EQ(Bool(std::string("r:Intersect(") + c.probe + ")"), c.inside) << make;
  }
  EXPECT_TRUE(LuaErrors().empty());
}

// In Lua "0/0" is NaN, which counts as the origin on the square's corner. 100.9 truncates to 100,
// which is on the border, and -0.5 truncates toward zero onto 0. The line through two points
// counts as inside even beyond them. One point or none is never inside.
const RegionCase kRegionCases[] = {
    {kSquare, "50, 50", true},
    {kSquare, "100, 50", true},
    {kSquare, "150, 50", false},
    {kSquare, "-1, 50", false},
    {kSquare, "100.9, 50", true},
    {kSquare, "-0.5, 50", true},
    {kSquare, "0/0, 0/0", true},
    {kSquare, "1e300, 50", false},
    {"r:AddPoint(10, 10)", "10, 10", false},
    {"", "0, 0", false},
    {kTwoPoints, "5, 10", true},
    {kTwoPoints, "-5, -10", true},
    {kTwoPoints, "5, 11", false},
};

INSTANTIATE_TEST_SUITE_P(Cases, RegionScriptTest, ::testing::ValuesIn(kRegionCases));

using RegionEntityScriptTest = LuaTest;

// r is attached to p and set at (5, 5), so its screen x is 5. A single point does not contain
// itself. A call on the destroyed f fails with exactly one Lua error.
TEST_F(RegionEntityScriptTest, ScriptRegionsAreEntitiesThatOutliveNoOne) {
  ASSERT_TRUE(Run("p = CreateAutoRegisterEntity() r = CRegionEntity() r:AttachTo(p) r:SetXY(5, 5)\n"
                  "f = CreateRegionEntity() f:AddPoint(1, 2)"));
  Step(2);
  EXPECT_EQ(Number("r:GetScrX()"), 5);
  EXPECT_FALSE(Bool("f:Intersect(1, 2)"));
  ASSERT_TRUE(Run("f:Destroy()"));
  Step(1);
  EXPECT_FALSE(Run("f:AddPoint(3, 4)"));
  EXPECT_EQ(LuaErrors().size(), 1u);
}

}  // namespace
}  // namespace entitytest
