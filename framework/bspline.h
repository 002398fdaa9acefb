// Sampling an open uniform B-spline through 3-D control points P0..Pn by the
// Cox-de Boor recursion. The knots are integers; the curve's parameter runs
// from 0 to n - t + 2 for the order t (degree t - 1), and the curve starts at
// P0 and ends at Pn.
#pragma once

namespace ROZOFramework {

struct Point3D {
  double x = 0, y = 0, z = 0;
};

// The functions taking n accept an order t from 2 to n + 1 and refuse any
// other: below it the recursion never ends, above it the knots run backwards.

// Fills knots[0..n + t]. False, writing nothing, for a refused order.
bool BSplineKnots(int* knots, int n, int t);

// The weight of control point k at parameter v for the order t. An order
// below 1 has no weight (0).
double BSplineBlend(int k, int t, const int* knots, double v);

// The curve point at v. False, leaving out untouched, for a refused order.
bool BSplinePoint(const int* knots, int n, int t, double v, const Point3D* control, Point3D* out);

// count points from the start of the curve to its end, into out[0..count - 1].
// False, writing nothing, for a refused order or a count below 1.
bool BSplineCurve(const Point3D* control, int n, int t, Point3D* out, int count);

}  // namespace ROZOFramework
