// 2D float vector: positions and directions ("Vector" in scripts).
#pragma once

#include <cmath>

// Fast inverse square root, refined once; normalising uses it.
float InvSqrt(float x);

// A plain value type: each operator works component by component, and equality compares the floats
// exactly.
class kiteVector {
 public:
  float x, y;

  kiteVector(float x_ = 0, float y_ = 0) : x(x_), y(y_) {}

  kiteVector operator-() const { return kiteVector(-x, -y); }
  kiteVector operator-(const kiteVector& v) const { return kiteVector(x - v.x, y - v.y); }
  kiteVector operator+(const kiteVector& v) const { return kiteVector(x + v.x, y + v.y); }
  kiteVector& operator-=(const kiteVector& v) {
    x -= v.x;
    y -= v.y;
    return *this;
  }
  kiteVector& operator+=(const kiteVector& v) {
    x += v.x;
    y += v.y;
    return *this;
  }
  bool operator==(const kiteVector& v) const { return x == v.x && y == v.y; }
  bool operator!=(const kiteVector& v) const { return !(*this == v); }
  kiteVector operator/(float s) const { return kiteVector(x / s, y / s); }
  kiteVector operator*(float s) const { return kiteVector(x * s, y * s); }
  kiteVector& operator*=(float s) {
    x *= s;
    y *= s;
    return *this;
  }

  // Dot takes a pointer, so Length passes this.
  float Dot(const kiteVector* v) const { return x * v->x + y * v->y; }
  float Length() const { return std::sqrt(Dot(this)); }
  float Angle(const kiteVector* v = nullptr) const;
  kiteVector* Normalize();
  kiteVector* Rotate(float angle);
};

// Lets the scalar stand on the left, as in 2 * v; the result is the same as v * 2.
inline kiteVector operator*(float s, const kiteVector& v) { return v * s; }

// The mouse position through a temporary engine reference.
kiteVector GetMousePosition();
void SetMousePosition(float x, float y);
