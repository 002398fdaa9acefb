// "Vector" and "Rect": the small value classes of the scripts.
#include <string>

#include "lua_fixture.h"

namespace entitytest {
namespace {

using VectorRectTest = LuaTest;

TEST_F(VectorRectTest, VectorOperatorsMakeNewVectors) {
  // The globals a and b stay alive across the later Run, Number and Bool calls. Run reports
  // whether the script succeeded.
  ASSERT_TRUE(Run("a = Vector(3, 4) b = Vector(1, -2)"));
  struct Case {
    const char* expression;
    double x, y;
  };
  const Case cases[] = {
      {"-a", -3, -4},        {"a + b", 4, 2},     {"a - b", 2, 6},
      {"a * 2", 6, 8},       {"a / 2", 1.5, 2},   {"Vector()", 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expression);
    // Each expression is wrapped in parentheses so a field can be read from its result: "(a +
    // b).x" gives 3 + 1 = 4.
    EXPECT_EQ(Number(std::string("(") + c.expression + ").x"), c.x);
    EXPECT_EQ(Number(std::string("(") + c.expression + ").y"), c.y);
  }
  // The operands are unchanged.
  EXPECT_EQ(Number("a.x"), 3);
  EXPECT_EQ(Number("b.y"), -2);
  EXPECT_TRUE(Bool("a == Vector(3, 4)"));
  // Equality compares the components exactly, so a difference of 0.0001 counts.
  EXPECT_FALSE(Bool("a == Vector(3, 4.0001)"));
  EXPECT_EQ(Number("a:Length()"), 5);
  // Multiplying two vectors and ordering them are not defined, so these scripts fail.
  EXPECT_FALSE(Run("x = a * b"));
  EXPECT_FALSE(Run("x = a < b"));
}

TEST_F(VectorRectTest, RotateTurnsTheSameVectorAndAngleMeasuresDirections) {
  ASSERT_TRUE(Run("v = Vector(1, 0) r = v:Rotate(math.pi / 2)"));
  // Rotate turns v in place and returns the same object; rawequal checks that identity without
  // calling any __eq.
  EXPECT_TRUE(Bool("rawequal(r, v)"));
  EXPECT_NEAR(Number("v.x"), 0, 1e-6);
  EXPECT_NEAR(Number("v.y"), 1, 1e-6);
  EXPECT_NEAR(Number("Vector(0, 1):Angle()"), Number("Vector(1, 0):Angle() + math.pi / 2"), 1e-6);
  // The absolute value is taken, so only the size of the angle is checked, not its sign.
  EXPECT_NEAR(Number("math.abs(Vector(1, 0):Angle(Vector(0, 2)))"), Number("math.pi / 2"), 1e-6);
  EXPECT_TRUE(Run("v.x = 7 v.y = 8"));
  EXPECT_EQ(Number("v.x + v.y"), 15);
}

TEST_F(VectorRectTest, RectIsFourWritableNumbers) {
  ASSERT_TRUE(Run("r = Rect() r.x1 = 1 r.y1 = 2 r.x2 = 30 r.y2 = 40"));
  EXPECT_EQ(Number("r.x1 + r.y1 + r.x2 + r.y2"), 73);
  // A new Rect starts with every field at zero.
  EXPECT_EQ(Number("Rect().x2"), 0);
}

}  // namespace
}  // namespace entitytest
