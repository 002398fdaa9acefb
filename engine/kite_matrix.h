// 2 x 3 affine transform: (x, y) -> (a x + c y + tx, b x + d y + ty).
#pragma once

struct kiteQuad;

class kiteMatrix {
 public:
  float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;

  kiteMatrix() = default;
  kiteMatrix(float a_, float b_, float c_, float d_, float tx_, float ty_)
      : a(a_), b(b_), c(c_), d(d_), tx(tx_), ty(ty_) {}

  void Identity() { *this = kiteMatrix(); }
  // This becomes this followed by other.
  void Multiply(const kiteMatrix& other);
  void Rotate(float angle);
  void Scale(float sx, float sy);
  void Translate(float x, float y);
  void TransformPoint(float& x, float& y) const;
  void TransformQuad(kiteQuad& quad) const;
};
