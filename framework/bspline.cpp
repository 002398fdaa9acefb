#include "framework/bspline.h"

#include <cstddef>
#include <vector>

namespace ROZOFramework {
namespace {

bool IsValidBSplineOrder(int n, int t) { return t >= 2 && t <= n + 1; }

}  // namespace

bool BSplineKnots(int* knots, int n, int t) {
  if (!IsValidBSplineOrder(n, t)) return false;
  // t equal knots at each end make the curve touch its first and last points.
  for (int j = 0; j <= n + t; ++j) {
    if (j < t) {
      knots[j] = 0;
    } else if (j <= n) {
      knots[j] = j - t + 1;
    } else {
      knots[j] = n - t + 2;
    }
  }
  return true;
}

double BSplineBlend(int k, int t, const int* knots, double v) {
  if (t < 1) return 0;
  if (t == 1) return (knots[k] <= v && v < knots[k + 1]) ? 1.0 : 0.0;

  // Repeated knots make a term's span empty; such a term contributes nothing
  // (and must not be divided by).
  const bool leftEmpty = knots[k + t - 1] == knots[k];
  const bool rightEmpty = knots[k + t] == knots[k + 1];
  double blend = 0;
  if (!leftEmpty) {
    blend += (v - knots[k]) / (knots[k + t - 1] - knots[k]) * BSplineBlend(k, t - 1, knots, v);
  }
  if (!rightEmpty) {
    blend += (knots[k + t] - v) / (knots[k + t] - knots[k + 1]) * BSplineBlend(k + 1, t - 1, knots, v);
  }
  return blend;
}

bool BSplinePoint(const int* knots, int n, int t, double v, const Point3D* control, Point3D* out) {
  if (!IsValidBSplineOrder(n, t)) return false;
  Point3D sum;
  for (int k = 0; k <= n; ++k) {
    const double weight = BSplineBlend(k, t, knots, v);
    sum.x += weight * control[k].x;
    sum.y += weight * control[k].y;
    sum.z += weight * control[k].z;
  }
  *out = sum;
  return true;
}

bool BSplineCurve(const Point3D* control, int n, int t, Point3D* out, int count) {
  if (!IsValidBSplineOrder(n, t) || count < 1) return false;
  std::vector<int> knots(static_cast<std::size_t>(n + t + 1));
  BSplineKnots(knots.data(), n, t);

  // Every weight is 0 at the very end of the parameter range (the intervals
  // are half-open), so the last point is set to Pn directly.
  if (count > 1) {
    const double step = static_cast<double>(n - t + 2) / (count - 1);
    double v = 0;
    for (int i = 0; i < count - 1; ++i, v += step) {
      BSplinePoint(knots.data(), n, t, v, control, &out[i]);
    }
  }
  out[count - 1] = control[n];
  return true;
}

}  // namespace ROZOFramework
