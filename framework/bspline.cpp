#include "framework/bspline.h"

#include <algorithm>
#include <cstddef>
#include <vector>

namespace ROZOFramework {
namespace {

bool IsValidBSplineOrder(int n, int t) { return t >= 2 && t <= n + 1; }

// One step of the Cox-de Boor recursion: the weight of order t of the
// control point k from the weights of order t - 1 of k (below) and of
// k + 1 (belowNext).
double RaiseOrder(int k, int t, const int* knots, double v, double below, double belowNext) {
  // Repeated knots make a term's span empty; such a term contributes nothing
  // (and must not be divided by).
  const bool leftEmpty = knots[k + t - 1] == knots[k];
  const bool rightEmpty = knots[k + t] == knots[k + 1];
  double blend = 0;
  if (!leftEmpty) blend += (v - knots[k]) / (knots[k + t - 1] - knots[k]) * below;
  if (!rightEmpty) blend += (knots[k + t] - v) / (knots[k + t] - knots[k + 1]) * belowNext;
  return blend;
}

// The weights of order t of the control points first .. first + count - 1,
// into out[0..count - 1]. The recursion's weights are built bottom-up, each
// once, so the cost is at most (count + t) * t steps instead of 2^t; the
// arithmetic is the recursion's own, so the results are the same to the bit.
void Blends(int first, int count, int t, const int* knots, double v, double* out) {
  std::vector<double> weights(static_cast<std::size_t>(count + t - 1));
  // [low, high]: where weights may be other than 0. A weight whose two
  // weights below are 0 is the recursion's exact 0 as well, so only this
  // band, one wider to the left at each order, is computed.
  std::size_t low = weights.size(), high = 0;
  for (std::size_t i = 0; i < weights.size(); ++i) {
    const int k = first + static_cast<int>(i);
    weights[i] = (knots[k] <= v && v < knots[k + 1]) ? 1.0 : 0.0;
    if (weights[i] != 0) {
      low = std::min(low, i);
      high = i;
    }
  }
  // After raising to order r, weights[i] holds the weight of first + i for
  // i < count + t - r.
  for (int r = 2; r <= t && low <= high; ++r) {
    const std::size_t live = static_cast<std::size_t>(count + t - r);
    low = low > 0 ? low - 1 : 0;
    high = std::min(high, live - 1);
    for (std::size_t i = low; i <= high; ++i) {
      weights[i] = RaiseOrder(first + static_cast<int>(i), r, knots, v, weights[i], weights[i + 1]);
    }
  }
  std::copy(weights.begin(), weights.begin() + count, out);
}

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
  double blend = 0;
  Blends(k, 1, t, knots, v, &blend);
  return blend;
}

bool BSplinePoint(const int* knots, int n, int t, double v, const Point3D* control, Point3D* out) {
  if (!IsValidBSplineOrder(n, t)) return false;
  Point3D sum;
  // Only the t control points below the knot span that holds v have a
  // weight; outside the parameter range none has, and the point is the
  // origin.
  const int* spanEnd = std::upper_bound(knots + t - 1, knots + n + 1, v);
  const int span = static_cast<int>(spanEnd - knots) - 1;
  if (v >= 0 && span >= t - 1 && span <= n && v < knots[span + 1]) {
    std::vector<double> weights(static_cast<std::size_t>(t));
    const int first = span - t + 1;
    Blends(first, t, t, knots, v, weights.data());
    for (int i = 0; i < t; ++i) {
      const Point3D& p = control[first + i];
      sum.x += weights[static_cast<std::size_t>(i)] * p.x;
      sum.y += weights[static_cast<std::size_t>(i)] * p.y;
      sum.z += weights[static_cast<std::size_t>(i)] * p.z;
    }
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
