// Sprites' quads, vectors, rectangles and matrices.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/kite.h"
#include "engine/kite_matrix.h"
#include "engine/kite_rect.h"
#include "engine/kite_sprite.h"
#include "engine/kite_vector.h"

namespace {

// Pi rounded to float, so turns built from it only come near exact results and the angle checks
// use EXPECT_NEAR.
constexpr float kPi = 3.14159265f;

// Each test gets an engine made in SetUp and released in TearDown, and the sprites built in a test
// body are destroyed before that release.
class SpriteTest : public ::testing::Test {
 protected:
  void SetUp() override { kite = kiteCreate(KITE_VERSION); }
  void TearDown() override { kite->Release(); }
  Kite* kite = nullptr;
};

// With texture 0 the texture coordinates are the rectangle in pixels: corner 0 is (2, 3) and
// corner 2 is (2 + 40, 3 + 20) = (42, 23). A new quad is opaque white at depth 0.5 with no second
// texture.
TEST_F(SpriteTest, WithoutATextureCoordinatesAreTheRectangleItself) {
  kiteSprite sprite(0, 2, 3, 40, 20);
  const kiteQuad& q = sprite.GetQuad();
  EXPECT_FLOAT_EQ(q.v[0].tx, 2);
  EXPECT_FLOAT_EQ(q.v[0].ty, 3);
  EXPECT_FLOAT_EQ(q.v[2].tx, 42);
  EXPECT_FLOAT_EQ(q.v[2].ty, 23);
  EXPECT_EQ(q.blend, BLEND_DEFAULT);
  EXPECT_EQ(q.tex2, 0u);
  for (const kiteVertex& v : q.v) {
    EXPECT_EQ(v.col, 0xFFFFFFFFu);
    EXPECT_FLOAT_EQ(v.z, 0.5f);
  }
}

// Hot spot (10, 5) drawn at (100, 50) puts corner 0 at (90, 45) and corner 2, 40 × 20 further on,
// at (130, 65).
TEST_F(SpriteTest, RenderPlacesTheHotSpotAtThePosition) {
  kiteSprite sprite(0, 0, 0, 40, 20);
  sprite.SetHotSpot(10, 5);
  sprite.Render(100, 50);
  const kiteQuad& q = sprite.GetQuad();
  EXPECT_FLOAT_EQ(q.v[0].x, 90);
  EXPECT_FLOAT_EQ(q.v[0].y, 45);
  EXPECT_FLOAT_EQ(q.v[2].x, 130);
  EXPECT_FLOAT_EQ(q.v[2].y, 65);
}

// A vertical scale of 0 takes the horizontal 2 for both axes, so corner 2 lands at (100 + 80, 50 +
// 40).
TEST_F(SpriteTest, RenderExScalesBothAxesWhenVerticalScaleIsZeroAndRotatesAboutTheHotSpot) {
  kiteSprite sprite(0, 0, 0, 40, 20);
  sprite.RenderEx(100, 50, 0, 2, 0);
  const kiteQuad& q = sprite.GetQuad();
  EXPECT_FLOAT_EQ(q.v[2].x, 180);
  EXPECT_FLOAT_EQ(q.v[2].y, 90);

  sprite.RenderEx(100, 50, kPi / 2, 1, 1);
  // (40, 0) turns a quarter to (0, 40).
  EXPECT_NEAR(q.v[1].x, 100, 1e-4);
  EXPECT_NEAR(q.v[1].y, 90, 1e-4);
}

// The expected values show the hot spot mirrored by the x flip in force before each call:
// switching the hot-spot flag on from unflipped leaves 10, repeating the call leaves 10, and
// switching it on over an existing x flip gives 40 − 10 = 30.
TEST_F(SpriteTest, FlippingTheHotSpotFollowsThePreviousFlips) {
  kiteSprite sprite(0, 0, 0, 40, 10);
  sprite.SetHotSpot(10, 0);
  float hx, hy;
  sprite.SetFlip(true, false, true);
  sprite.GetHotSpot(&hx, &hy);
  EXPECT_FLOAT_EQ(hx, 10);
  sprite.SetFlip(true, false, true);
  sprite.GetHotSpot(&hx, &hy);
  EXPECT_FLOAT_EQ(hx, 10);

  kiteSprite other(0, 0, 0, 40, 10);
  other.SetHotSpot(10, 0);
  other.SetFlip(true, false, false);
  other.SetFlip(true, false, true);
  other.GetHotSpot(&hx, &hy);
  EXPECT_FLOAT_EQ(hx, 30);
  // The texture is mirrored: corner 0 now samples the right edge.
  EXPECT_FLOAT_EQ(other.GetQuad().v[0].tx, 40);
  EXPECT_FLOAT_EQ(other.GetQuad().v[1].tx, 0);
}

// With the y flip kept, corner 0 takes the rectangle's bottom, 5 + 20 = 25.
TEST_F(SpriteTest, SetTextureRectKeepsTheFlips) {
  kiteSprite sprite(0, 0, 0, 40, 10);
  sprite.SetFlip(false, true);
  sprite.SetTextureRect(5, 5, 20, 20);
  bool fx, fy;
  sprite.GetFlip(&fx, &fy);
  EXPECT_FALSE(fx);
  EXPECT_TRUE(fy);
  EXPECT_FLOAT_EQ(sprite.GetQuad().v[0].ty, 25);
  EXPECT_FLOAT_EQ(sprite.GetWidth(), 20);
}

// With no expectations, the test passes when rendering through the copy works after the original
// is gone.
TEST_F(SpriteTest, CopiesHoldTheirOwnEngineReference) {
  auto* first = new kiteSprite(0, 0, 0, 1, 1);
  kiteSprite copy(*first);
  delete first;
  copy.Render(1, 1);  // the engine is still alive for the copy
}

// (6, 8) doubles (3, 4) and (-3, -4) negates it, so the exact angles are 0 and pi.
TEST(Vector, AngleBetweenParallelVectorsIsZeroNotNaN) {
  kiteVector a(3, 4), b(6, 8), c(-3, -4);
  EXPECT_FALSE(std::isnan(a.Angle(&b)));
  EXPECT_FALSE(std::isnan(a.Angle(&c)));
  // Normalising uses the fast inverse square root, good to a few tenths of a percent.
  EXPECT_NEAR(a.Angle(&b), 0, 0.1);
  EXPECT_NEAR(a.Angle(&c), kPi, 0.1);
  kiteVector unit(1, 0);
  // A float compared with itself fails only when it is NaN.
  EXPECT_FLOAT_EQ(unit.Angle(&unit), unit.Angle(&unit));
  EXPECT_NEAR(kiteVector(0, 1).Angle(), kPi / 2, 1e-6);
  EXPECT_FLOAT_EQ(a.Length(), 5);
  kiteVector n = a;
  n.Normalize();
  EXPECT_NEAR(n.Length(), 1, 5e-3);
}

// TestPoint leaves out the right and bottom edges; RectContainsPoint counts (10, 10) but not 10.5.
TEST(Rect, PointTestsAndEncapsulation) {
  kiteRect r(0, 0, 10, 10);
  EXPECT_TRUE(r.TestPoint(0, 0));
  EXPECT_FALSE(r.TestPoint(10, 5));
  EXPECT_FALSE(r.TestPoint(5, 10));
  EXPECT_TRUE(RectContainsPoint(r, 10, 10));
  EXPECT_FALSE(RectContainsPoint(r, 10.5f, 10));

  // The first Encapsulate on a default rectangle makes it the single point (5, 7); the second
  // widens it to x1 = 1, y2 = 9.
  kiteRect e;
  e.Encapsulate(5, 7);
  EXPECT_FLOAT_EQ(e.x1, 5);
  EXPECT_FLOAT_EQ(e.y1, 7);
  EXPECT_FLOAT_EQ(e.x2, 5);
  EXPECT_FLOAT_EQ(e.y2, 7);
  e.Encapsulate(1, 9);
  EXPECT_FLOAT_EQ(e.x1, 1);
  EXPECT_FLOAT_EQ(e.y2, 9);

  // Sharing only the edge x = 10 counts as no intersection.
  kiteRect overlapping(5, 5, 15, 15);
  EXPECT_TRUE(r.Intersect(&overlapping));
  kiteRect touching(10, 0, 20, 10);
  EXPECT_FALSE(r.Intersect(&touching));
}

// Each call composes after what the matrix already holds, so the translation acts before the
// rotation.
TEST(Matrix, MultiplyAppliesThisThenOther) {
  kiteMatrix m;
  m.Translate(10, 0);
  m.Rotate(kPi / 2);
  float x = 1, y = 0;
  m.TransformPoint(x, y);
  // (1, 0) -> (11, 0) -> (0, 11)
  EXPECT_NEAR(x, 0, 1e-4);
  EXPECT_NEAR(y, 11, 1e-4);

  // Scale (2, 3) takes corner 2 from (4, 5) to (8, 15).
  kiteMatrix s;
  s.Scale(2, 3);
  kiteQuad q;
  q.v[2].x = 4;
  q.v[2].y = 5;
  s.TransformQuad(q);
  EXPECT_FLOAT_EQ(q.v[2].x, 8);
  EXPECT_FLOAT_EQ(q.v[2].y, 15);
}

}  // namespace
