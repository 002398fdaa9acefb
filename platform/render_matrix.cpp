// The 4x4 matrix helpers, in the row-vector convention of the device.
#include <cmath>

#include "platform/render.h"

namespace platform {

Matrix4 MatrixIdentity() {
  Matrix4 r{};
  for (int i = 0; i < 4; ++i) r.m[i][i] = 1.0f;
  return r;
}

// The result applies first and then then to a row vector: entry (i, j) is row i of first dotted
// with column j of then.
Matrix4 MatrixMultiply(const Matrix4& first, const Matrix4& then) {
  Matrix4 r{};
  for (int i = 0; i < 4; ++i) {
    for (int j = 0; j < 4; ++j) {
      float sum = 0.0f;
      for (int k = 0; k < 4; ++k) sum += first.m[i][k] * then.m[k][j];
      r.m[i][j] = sum;
    }
  }
  return r;
}

Matrix4 MatrixTranslation(float x, float y, float z) {
  Matrix4 r = MatrixIdentity();
  // The offset sits in the bottom row because points multiply as row vectors [x y z 1] times the
  // matrix.
  r.m[3][0] = x;
  r.m[3][1] = y;
  r.m[3][2] = z;
  return r;
}

Matrix4 MatrixScaling(float x, float y, float z) {
  Matrix4 r = MatrixIdentity();
  r.m[0][0] = x;
  r.m[1][1] = y;
  r.m[2][2] = z;
  return r;
}

Matrix4 MatrixRotationZ(float angle) {
  Matrix4 r = MatrixIdentity();
  float c = std::cos(angle), s = std::sin(angle);
  r.m[0][0] = c;
  // With row vectors, (1, 0, 0) maps to (c, s), so a positive angle turns +x toward +y.
  r.m[0][1] = s;
  r.m[1][0] = -s;
  r.m[1][1] = c;
  return r;
}

Matrix4 MatrixOrthoOffCenterLH(float left, float right, float bottom, float top, float zNear,
                               float zFar) {
  Matrix4 r = MatrixIdentity();
  r.m[0][0] = 2.0f / (right - left);
  r.m[1][1] = 2.0f / (top - bottom);
  r.m[2][2] = 1.0f / (zFar - zNear);
  // Maps left..right onto -1..1: with left 0 and right 640, x = 0 gives 0 * 2/640 - 1 = -1 and x =
  // 640 gives 1.
  r.m[3][0] = (left + right) / (left - right);
  r.m[3][1] = (top + bottom) / (bottom - top);
  // Depth maps zNear..zFar onto 0..1: zNear / (zFar - zNear) + zNear / (zNear - zFar) is 0.
  r.m[3][2] = zNear / (zNear - zFar);
  return r;
}

}  // namespace platform
