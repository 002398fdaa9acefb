// Vectors, rectangles and matrices.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "engine/kite.h"
#include "engine/kite_matrix.h"
#include "engine/kite_rect.h"
#include "engine/kite_vector.h"

// Approximates 1/sqrt(x) by integer arithmetic on the float's bits, then refines the guess with
// one Newton step, so the result is close but not exact.
float InvSqrt(float x) {
  std::int32_t i;
  std::memcpy(&i, &x, sizeof i);
  i = 0x5F3759DF - (i >> 1);
  float y;
  std::memcpy(&y, &i, sizeof y);
  return y * (1.5f - 0.4999f * x * y * y);
}

// With no v, gives this vector's direction from the x axis (atan2, -pi to pi); otherwise the
// unsigned angle between the two directions, 0 to pi.
float kiteVector::Angle(const kiteVector* v) const {
  if (!v) return std::atan2(y, x);
  kiteVector a = *this, b = *v;
  a.Normalize();
  b.Normalize();
  // Rounding can push the dot product of (nearly) parallel vectors past 1.
  return std::acos(std::clamp(a.Dot(&b), -1.0f, 1.0f));
}

// The length after scaling is only near 1, because InvSqrt is approximate.
kiteVector* kiteVector::Normalize() {
  float rc = InvSqrt(Dot(this));
  x *= rc;
  y *= rc;
  return this;
}

// nx and ny hold the results because computing the new y still needs the old x; (1, 0) turned by
// pi/2 becomes about (0, 1).
kiteVector* kiteVector::Rotate(float angle) {
  float c = std::cos(angle), s = std::sin(angle);
  float nx = x * c - y * s;
  float ny = x * s + y * c;
  x = nx;
  y = ny;
  return this;
}

kiteVector GetMousePosition() {
  kiteVector position;
  if (Kite* kite = kiteCreate(KITE_VERSION)) {
    kite->Input_GetMousePos(&position.x, &position.y);
    kite->Release();
  }
  return position;
}

void SetMousePosition(float x, float y) {
  if (Kite* kite = kiteCreate(KITE_VERSION)) {
    kite->Input_SetMousePos(x, y);
    kite->Release();
  }
}

// The first point after clean_ collapses the rectangle onto itself; later points only widen it.
// Clean, then (2, 3), then (0, 5) gives x 0 to 2 and y 3 to 5.
void kiteRect::Encapsulate(float x, float y) {
  if (clean_) {
    x1 = x2 = x;
    y1 = y2 = y;
    clean_ = false;
    return;
  }
  x1 = std::min(x1, x);
  x2 = std::max(x2, x);
  y1 = std::min(y1, y);
  y2 = std::max(y2, y);
}

// Half-open: the x2 and y2 edges are outside.
bool kiteRect::TestPoint(float x, float y) const { return x >= x1 && x < x2 && y >= y1 && y < y2; }

// Compares doubled centre distance with the summed sizes, strictly, so [0, 2] and [2, 4] just
// touching give |2 - 6| = 4, not below 4: no overlap.
bool kiteRect::Intersect(const kiteRect* rect) const {
  return std::fabs(x1 + x2 - rect->x1 - rect->x2) < (x2 - x1 + rect->x2 - rect->x1) &&
         std::fabs(y1 + y2 - rect->y1 - rect->y2) < (y2 - y1 + rect->y2 - rect->y1);
}

// Reads x2 and y2 as extents added to x1 and y1, far edges included.
bool RectContainsPoint(const kiteRect& rect, float px, float py) {
  return px >= rect.x1 && px <= rect.x1 + rect.x2 && py >= rect.y1 && py <= rect.y1 + rect.y2;
}

// The result applies this matrix first, then o, in the row-vector form TransformPoint uses; r
// keeps every product reading the old entries.
void kiteMatrix::Multiply(const kiteMatrix& o) {
  kiteMatrix r(a * o.a + b * o.c, a * o.b + b * o.d, c * o.a + d * o.c, c * o.b + d * o.d,
               tx * o.a + ty * o.c + o.tx, tx * o.b + ty * o.d + o.ty);
  *this = r;
}

void kiteMatrix::Rotate(float angle) {
  float cs = std::cos(angle), sn = std::sin(angle);
  Multiply(kiteMatrix(cs, sn, -sn, cs, 0, 0));
}

void kiteMatrix::Scale(float sx, float sy) { Multiply(kiteMatrix(sx, 0, 0, sy, 0, 0)); }

void kiteMatrix::Translate(float x, float y) { Multiply(kiteMatrix(1, 0, 0, 1, x, y)); }

void kiteMatrix::TransformPoint(float& x, float& y) const {
  float nx = a * x + c * y + tx;
  float ny = b * x + d * y + ty;
  x = nx;
  y = ny;
}

void kiteMatrix::TransformQuad(kiteQuad& quad) const {
  for (kiteVertex& v : quad.v) TransformPoint(v.x, v.y);
}
