// The texture scroll and the path walker.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Entities/path_move_effector.h"
#include "Entities/path_move_parser.h"
#include "Entities/texture_effector.h"
#include "engine/kite_animation.h"
#include "framework/anim_entity.h"
#include "native_fixture.h"
#include "tests/case_name.h"

using ROZOFramework::CAnimEntity;
using ROZOFramework::CEntity;

namespace entitiestest {
namespace {

// ---- texture effector --------------------------------------------------------

class TextureEffectorTest : public NativeTest {
 protected:
  // Attaches the effector without adding it to the manager; the first test expects the manager to
  // hold it once this returns, and the zero-length update lets no time pass for any scroll.
  CTextureEffector* EffectorOn(CEntity* target, float speed) {
    auto* effector = new CTextureEffector;
    effector->AttachTo(target);
    effector->SetSpeed(speed);
    manager->Update(0);
    return effector;
  }
  // Only the left edge of the texture rectangle is needed; the other three outputs are discarded.
  static float TextureLeft(const CAnimEntity& entity) {
    float x, y, w, h;
    entity.GetAnimation()->GetTextureRect(&x, &y, &w, &h);
    return x;
  }
};

TEST_F(TextureEffectorTest, ScrollsSpeedTimesTimeOnceItPlaysAndStopDoesNotEndIt) {
  auto* water = new CAnimEntity;
  kiteAnimation picture(0, 1, 1.0f, 0, 0, 64, 64);
  water->SetAnimationCopy(&picture);
  manager->AddEntity(water);
  CTextureEffector* effector = EffectorOn(water, 40);
  EXPECT_TRUE(manager->Holds(effector));
  // The numbers imply frames of 0.125 s: at speed 40, the two frames after Play and the two after
  // Stop make 0.5 s and 20 pixels, so Stop does not halt the scroll.
  Step(2);
  EXPECT_EQ(TextureLeft(*water), 0);  // not playing yet

  effector->Play();
  Step(2);
  effector->Stop();
  EXPECT_FALSE(effector->IsPaused());
  Step(2);
  EXPECT_EQ(TextureLeft(*water), 20);
  EXPECT_EQ(water->GetAnimation()->GetWidth(), 64);

  // Four frames at -80 move 40 back: 20 - 40 = -20.
  effector->SetSpeed(-80);
  Step(4);
  EXPECT_EQ(TextureLeft(*water), -20);

  // After Destroy the manager lets go of the effector, and the texture stays where the last scroll
  // left it.
  effector->Destroy();
  Step(2);
  EXPECT_FALSE(manager->Holds(effector));
  EXPECT_EQ(TextureLeft(*water), -20);
}

// Neither target gives the effector an animation to scroll; the test passes when stepping does not
// crash and no animation appears on the empty entity.
TEST_F(TextureEffectorTest, DoesNothingOnAnythingButAnAnimationEntity) {
  CTextureEffector* onPlain = EffectorOn(Admit("plain"), 40);
  onPlain->Play();
  auto* empty = new CAnimEntity;
  manager->AddEntity(empty);
  CTextureEffector* onEmpty = EffectorOn(empty, 40);
  onEmpty->Play();
  Step(4);
  EXPECT_EQ(empty->GetAnimation(), nullptr);
}

// ---- path effector -------------------------------------------------------------

class PathTest : public NativeTest {
 protected:
  // A straight path effector on a fresh admitted target, admitted itself.
  PathMoveEffector* Walker(std::vector<kiteVector> points, float velocity, bool cyclic = false) {
    // Each call replaces target with a newly admitted entity; the effector is also added to the
    // manager, not only attached.
    target = Admit("target");
    auto* effector = new PathMoveEffector(PathMoveEffector::kStraight, cyclic, false, 0, velocity, 0, 0);
    for (const kiteVector& point : points) effector->AddPoint(point.x, point.y);
    effector->AttachTo(target);
    manager->AddEntity(effector);
    manager->Update(0);
    // The callback is set after the zero-length update, so finishes counts only ends reached while
    // stepping.
    effector->SetFinishCallback([this] { ++finishes; });
    return effector;
  }

  void ExpectAt(float x, float y, float tolerance = 0.15f) {
    EXPECT_NEAR(target->GetX(), x, tolerance);
    EXPECT_NEAR(target->GetY(), y, tolerance);
  }

  CEntity* target = nullptr;
  int finishes = 0;
};

TEST_F(PathTest, StraightPathEndsOnItsLastPointPausedWithOneCallback) {
  PathMoveEffector* walker = Walker({{0, 0}, {100, 0}}, 50);
  // At 50 per second, eight frames (1 s) cover half of the 100-long line.
  Step(8);
  ExpectAt(50, 0);
  Step(8);
  EXPECT_EQ(finishes, 0);
  // The seventeenth frame brings the end: the target lands exactly on (100, 0), the walker pauses
  // and the callback runs once; Go afterwards neither moves it nor calls back again.
  Step(1);
  EXPECT_EQ(target->GetX(), 100);
  EXPECT_EQ(target->GetY(), 0);
  EXPECT_TRUE(walker->IsPaused());
  EXPECT_EQ(finishes, 1);
  walker->Go();
  Step(3);
  EXPECT_EQ(finishes, 1);
  EXPECT_EQ(target->GetX(), 100);
}

TEST_F(PathTest, OneUpdateCutsTheCornersItPasses) {
  Walker({{0, 0}, {10, 0}, {10, 10}}, 120);
  // 15 to walk: the corner (10, 0) is 10 away and passed, the rest goes
  // straight from the start toward (10, 10).
  Step(1);
  ExpectAt(3.5355f, 3.5355f, 0.02f);
  // Two more frames cover 30, more than the 5 left of the 20-long path, so the walker ends on (10,
  // 10).
  Step(2);
  EXPECT_EQ(target->GetX(), 10);
  EXPECT_EQ(target->GetY(), 10);
  EXPECT_EQ(finishes, 1);
}

TEST_F(PathTest, CyclicPathHeadsForTheSecondPointFromItsEnd) {
  PathMoveEffector* walker = Walker({{0, 0}, {100, 0}, {100, 100}}, 100, true);
  Step(16);  // 200 along the path: at the last point
  ExpectAt(100, 100, 0.5f);
  // Four more frames at 100 walk 50 further; the walker reports segment 0 and neither pauses nor
  // finishes.
  Step(4);
  EXPECT_FALSE(walker->IsPaused());
  EXPECT_EQ(walker->GetSegment(), 0);
  // Heading for (100, 0), not for the first point.
  EXPECT_GT(target->GetX(), 99);
  EXPECT_LT(target->GetY(), 100);
  EXPECT_EQ(finishes, 0);
}

struct StillCase {
  const char* what;
  std::vector<kiteVector> points;
  bool cyclic;
  bool attached;
};

class PathStillTest : public PathTest, public ::testing::WithParamInterface<StillCase> {};

// Each of these returns from its updates with the target where it was.
TEST_P(PathStillTest, TargetStaysWhereItIs) {
  const StillCase& c = GetParam();
  PathMoveEffector* walker = Walker(c.points, 1e9f, c.cyclic);
  if (!c.attached) walker->Detach();
  // The target is moved after the walker's zero-length update, so only the three stepped frames
  // can put it back on the path.
  target->SetXY(5, 5);
  Step(3);
  // With two or more points and a parent, the target sits exactly on the first point, zero-length
  // cyclic paths included; one point or no parent leaves it at (5, 5).
  if (c.points.size() >= 2 && c.attached) {
    ExpectAt(c.points.front().x, c.points.front().y, 0);
  } else {
    ExpectAt(5, 5, 0);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Paths, PathStillTest,
    ::testing::Values(StillCase{"one point", {{3, 4}}, false, true},
                      StillCase{"no parent", {{0, 0}, {100, 0}}, false, false},
                      StillCase{"two equal points, cyclic", {{7, 7}, {7, 7}}, true, true},
                      StillCase{"three equal points, cyclic", {{7, 7}, {7, 7}, {7, 7}}, true, true}),
    testcases::ByWhat());

TEST_F(PathTest, LongStepOnAShortCyclicPathReturns) {
  // A 1e30 velocity on a 0.001-long cyclic path asks for an enormous number of laps in one frame;
  // the update must still return with the target on the path.
  PathMoveEffector* walker = Walker({{0, 0}, {0.001f, 0}}, 1e30f, true);
  Step(2);
  EXPECT_FALSE(walker->IsPaused());
  EXPECT_GE(target->GetX(), 0);
  EXPECT_LE(target->GetX(), 0.001f);
}

TEST_F(PathTest, SplineRefusedOrTooShortMovesNothing) {
  struct SplineCase {
    const char* what;
    int resolution;
    int degree;
  };
  // Each case builds its own holder and walker on the points (0, 0), (50, 50) and (100, 0); only
  // resolution and degree differ.
  for (const SplineCase& c : {SplineCase{"resolution 0", 0, 3}, SplineCase{"degree 0", 10, 0},
                              SplineCase{"degree above the points", 10, 9},
                              SplineCase{"one sample", 1, 2},
                              SplineCase{"resolution past its limit", 2147483647, 3}}) {
    CEntity* holder = Admit(c.what);
    holder->SetXY(-1, -1);
    auto* walker = new PathMoveEffector(PathMoveEffector::kBSpline, false, false, c.resolution, 50, 0, c.degree);
    walker->AddPoint(0, 0);
    walker->AddPoint(50, 50);
    walker->AddPoint(100, 0);
    walker->AttachTo(holder);
    manager->AddEntity(walker);
    manager->Update(0);
    Step(1);
    // A single sample still places the target on it, and that is all.
    const float x = holder->GetX(), y = holder->GetY();
    // Only resolution 1 moves the holder off (-1, -1), onto its single sample.
    EXPECT_EQ(x == -1, c.resolution != 1) << c.what;
    Step(3);
    // No case yields two samples, so later frames leave the holder still and never pause the
    // walker.
    EXPECT_LT(walker->GetSamples().size(), 2u) << c.what;
    EXPECT_EQ(holder->GetX(), x) << c.what;
    EXPECT_EQ(holder->GetY(), y) << c.what;
    EXPECT_FALSE(walker->IsPaused()) << c.what;
  }
}

TEST_F(PathTest, SplinePathStartsOnItsFirstSampleAndEndsOnItsLast) {
  target = Admit("target");
  // Resolution 20 and degree 3; velocity 400 gives 50 per frame.
  auto* walker = new PathMoveEffector(PathMoveEffector::kBSpline, false, false, 20, 400, 0, 3);
  walker->AddPoint(0, 0);
  walker->AddPoint(50, 50);
  walker->AddPoint(100, 0);
  walker->AttachTo(target);
  manager->AddEntity(walker);
  manager->Update(0);
  EXPECT_GT(walker->GetLength(), 100);
  ASSERT_EQ(walker->GetSamples().size(), 20u);
  Step(1);
  EXPECT_GT(target->GetX(), 0);
  EXPECT_GT(target->GetY(), 0);
  // Sixty frames walk 3000, far past the curve's length, so the walker ends on its last sample
  // (100, 0) and pauses.
  Step(60);
  ExpectAt(100, 0, 1e-3f);
  EXPECT_TRUE(walker->IsPaused());

  // Closing the curve through the midpoint of the ends.
  auto closed = std::make_unique<PathMoveEffector>(PathMoveEffector::kBSpline, true, true, 20, 10, 0, 3);
  closed->AddPoint(0, 0);
  closed->AddPoint(50, 50);
  closed->AddPoint(100, 0);
  // The closed effector is neither attached nor updated, yet its length and samples are already
  // there; both ends of the sample list sit at x 50, halfway between the first and last points,
  // while the three control points stay as given.
  EXPECT_EQ(closed->GetLength() > 0, true);
  EXPECT_NEAR(closed->GetSamples().front().x, 50, 1e-3);
  EXPECT_NEAR(closed->GetSamples().back().x, 50, 1e-3);
  EXPECT_EQ(closed->GetControlPoints().size(), 3u);
}

TEST_F(PathTest, VelocityAndAccelerationChangeAsTheyAreSpread) {
  LogCapture log;
  PathMoveEffector* walker = Walker({{0, 0}, {1000, 0}}, 8);
  // Velocity 8 rises by 8 over 0.5 s: two frames (0.25 s) give 12, four give 16, and it then stays
  // at 16 with no log line.
  walker->SetVelocityBy(8, 0.5f);
  Step(2);
  EXPECT_EQ(walker->GetVelocity(), 12);
  Step(2);
  EXPECT_EQ(walker->GetVelocity(), 16);
  Step(1);
  EXPECT_EQ(walker->GetVelocity(), 16);
  EXPECT_EQ(log.Count("PathMoveEffector::SetVelocityBy"), 0);

  // 16 - 20 would fall below zero, which logs the message once.
  walker->SetVelocityBy(-20, 1);
  EXPECT_EQ(log.Count("PathMoveEffector::SetVelocityBy - target velocity will be less than zero"
                      "\t\t\t\t\tif nothing more will change"),
            1);
}

// ---- path files ------------------------------------------------------------------

TEST(PathFileTest, SettingsAndPointsAreReadAsWritten) {
  frameworktest::TempFolder folder;
  const std::string path = folder / "path.xml";
  // Other on PathMove and the Other element are ignored; a Point with one attribute is dropped,
  // and one with three keeps its first two.
  frameworktest::WriteFile(path,
                           "<Paths><PathMove PathSmoothType=\"1\" IsCyclic=\"true\" ConcatenateFirstAndLast=\"1\" "
                           "Resolution=\"0\" Velocity=\"90d\" Acceleration=\"2.5\" PolynomialDegree=\"3\" "
                           "Other=\"7\"/>"
                           "<Point x=\"1\" y=\"2\"/><Point y=\"3\" x=\"4\"/><Point x=\"9\"/>"
                           "<Other a=\"5\" b=\"6\"/><Point a=\"7\" b=\"8\" c=\"9\"/></Paths>");
  PathMoveParser parser;
  ASSERT_TRUE(parser.ParseFile(path));
  EXPECT_EQ(parser.m_smoothType, 1);
  EXPECT_TRUE(parser.m_cyclic);
  EXPECT_TRUE(parser.m_concatenateFirstAndLast);
  EXPECT_EQ(parser.m_resolution, 0);
  // 90d is 90 degrees in radians, π/2.
  EXPECT_NEAR(parser.m_velocity, 1.5707963f, 1e-6);
  EXPECT_EQ(parser.m_acceleration, 2.5f);
  EXPECT_EQ(parser.m_polynomialDegree, 3);
  ASSERT_EQ(parser.m_points.size(), 3u);
  EXPECT_EQ(parser.m_points[0], kiteVector(1, 2));
  EXPECT_EQ(parser.m_points[1], kiteVector(3, 4));  // the first attribute is x, whatever its name
  EXPECT_EQ(parser.m_points[2], kiteVector(7, 8));

  // The effector made from the file: resolution 0 refuses the curve.
  PathMoveEffector walker(path);
  EXPECT_EQ(walker.GetControlPoints().size(), 3u);
  EXPECT_EQ(walker.GetSmoothType(), 1);
  EXPECT_EQ(walker.GetLength(), 0);
}

struct PathFileCase {
  const char* what;
  const char* xml;
  float x, y;  // where the target is after 1 s
  bool paused;
};

class PathFileRunTest : public PathTest, public ::testing::WithParamInterface<PathFileCase> {};

// Each file's walker returns from every update, with the target where the
// file says it goes.
TEST_P(PathFileRunTest, WalkerMadeFromTheFileEndsWhereItShould) {
  const PathFileCase& c = GetParam();
  frameworktest::TempFolder folder;
  frameworktest::WriteFile(folder / "path.xml", std::string("<Path>") + c.xml + "</Path>");
  target = Admit("target");
  target->SetXY(-1, -1);
  auto* walker = new PathMoveEffector(folder / "path.xml");
  walker->AttachTo(target);
  manager->AddEntity(walker);
  manager->Update(0);
  // Eight frames make the 1 s of the expected positions; starting at (-1, -1) shows a walker that
  // never moves the target.
  Step(8);
  EXPECT_NEAR(target->GetX(), c.x, 1e-3);
  EXPECT_NEAR(target->GetY(), c.y, 1e-3);
  EXPECT_EQ(walker->IsPaused(), c.paused);
}

// In y before x, each Point's first attribute is read as x, so the second point is (30, 0); 90d
// walks 1.5707963 in 1 s along a 10-long line and is not done; the one-attribute Point is dropped,
// leaving a 40-long line walked at 100; resolution 0 never moves the target; two equal cyclic
// points put it on (3, 4) without pausing.
INSTANTIATE_TEST_SUITE_P(
    Files, PathFileRunTest,
    ::testing::Values(
        PathFileCase{"y before x", "<PathMove Velocity=\"500\"/><Point y=\"0\" x=\"0\"/><Point y=\"30\" x=\"0\"/>",
                     30, 0, true},
        PathFileCase{"velocity in degrees",
                     "<PathMove Velocity=\"90d\"/><Point x=\"0\" y=\"0\"/><Point x=\"10\" y=\"0\"/>",
                     1.5707963f, 0, false},
        PathFileCase{"point of one attribute",
                     "<PathMove Velocity=\"100\"/><Point x=\"0\" y=\"0\"/><Point x=\"7\"/>"
                     "<Point x=\"0\" y=\"40\"/>",
                     0, 40, true},
        PathFileCase{"resolution 0",
                     "<PathMove PathSmoothType=\"1\" Resolution=\"0\" PolynomialDegree=\"2\" Velocity=\"100\"/>"
                     "<Point x=\"0\" y=\"0\"/><Point x=\"50\" y=\"50\"/><Point x=\"100\" y=\"0\"/>",
                     -1, -1, false},
        PathFileCase{"two equal points, cyclic",
                     "<PathMove IsCyclic=\"true\" Velocity=\"100\"/><Point x=\"3\" y=\"4\"/><Point x=\"3\" y=\"4\"/>",
                     3, 4, false}),
    testcases::ByWhat());

// A B-spline path file past a limit costs one Warning row and gives an
// effector without points; at the limits, or on a straight path (which takes
// no samples), the file is taken.
TEST_F(PathTest, SplineFilePastALimitIsRefusedWithOneWarning) {
  // refusal is the text expected after the file name in the Warning row; when both limits are
  // passed, both appear in one row, joined by a comma.
  struct LimitCase {
    const char* what;
    int smoothType, resolution, degree, points;
    const char* refusal;  // null when the file is taken
  };
  const LimitCase cases[] = {
      {"huge resolution", 1, 2147483647, 3, 3, "Resolution 2147483647 is above 4096"},
      {"degree 24 on 60 points", 1, 100, 24, 60, "PolynomialDegree 24 is above 16"},
      {"degree 30 on 60 points", 1, 100, 30, 60, "PolynomialDegree 30 is above 16"},
      {"both", 1, 4097, 17, 20, "Resolution 4097 is above 4096, PolynomialDegree 17 is above 16"},
      {"at the limits", 1, 4096, 16, 20, nullptr},
      {"straight path", 0, 2147483647, 30, 3, nullptr},
  };
  for (const LimitCase& c : cases) {
    LogCapture log;
    frameworktest::TempFolder folder;
    // Points run x 0, 10, 20 and on, with y cycling through 0 to 6, so no two are equal.
    std::string xml = "<Path><PathMove PathSmoothType=\"" + std::to_string(c.smoothType) + "\" Resolution=\"" +
                      std::to_string(c.resolution) + "\" PolynomialDegree=\"" + std::to_string(c.degree) +
                      "\" Velocity=\"10\"/>";
    for (int i = 0; i < c.points; ++i) {
      xml += "<Point x=\"" + std::to_string(i * 10) + "\" y=\"" + std::to_string(i % 7) + "\"/>";
    }
    frameworktest::WriteFile(folder / "path.xml", xml + "</Path>");
    PathMoveEffector walker(folder / "path.xml");
    if (c.refusal) {
      EXPECT_TRUE(walker.GetControlPoints().empty()) << c.what;
      EXPECT_EQ(log.Count("Path file refused ("), 1) << c.what;
      EXPECT_EQ(log.Count(std::string("path.xml): ") + c.refusal), 1) << c.what;
    } else {
      EXPECT_EQ(walker.GetControlPoints().size(), static_cast<std::size_t>(c.points)) << c.what;
      EXPECT_EQ(log.Count("Path file refused ("), 0) << c.what;
    }
    // The walker is not attached; the update only has to return.
    walker.Update(1);
    if (c.smoothType == PathMoveEffector::kBSpline && !c.refusal) {
      // An accepted B-spline builds exactly its resolution in samples, 4096 in the case at the
      // limits.
      walker.BuildSpline();
      EXPECT_EQ(walker.GetSamples().size(), static_cast<std::size_t>(c.resolution)) << c.what;
    }
  }
}

TEST(PathFileTest, UnreadableFileGivesAnEffectorThatDoesNothing) {
  // A file that cannot be read leaves no points and a velocity of 0, and an update still returns.
  PathMoveEffector walker("/nonexistent/path.xml");
  EXPECT_TRUE(walker.GetControlPoints().empty());
  EXPECT_EQ(walker.GetVelocity(), 0);
  walker.Update(1);
}

TEST(PathFileTest, NumbersTakeDegreesAndFallBackToZero) {
  struct NumberCase {
    const char* text;
    float value;
  };
  // A trailing d turns degrees into radians; text without a leading number gives 0, and a number
  // followed by other text, as in 12px, keeps the number.
  for (const NumberCase& c : {NumberCase{"90d", 1.5707963f}, NumberCase{"-2.5", -2.5f}, NumberCase{"abc", 0},
                              NumberCase{"d", 0}, NumberCase{"", 0}, NumberCase{"12px", 12}}) {
    EXPECT_NEAR(StringToFloat(c.text), c.value, 1e-6) << c.text;
  }
  EXPECT_EQ(StringToInt("42"), 42);
  EXPECT_EQ(StringToInt("x"), 0);
}

}  // namespace
}  // namespace entitiestest
