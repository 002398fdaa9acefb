#include "Entities/region_entity.h"

#include <climits>
#include <cmath>
#include <cstdint>

namespace {

// Twice a triangle's area needs more than 64 bits once coordinates span the
// whole int range, and the test adds three of them.
__extension__ typedef __int128 AreaValue;

struct IntPoint {
  std::int64_t x, y;
};

// Scripts may pass any number: NaN counts as 0 and values beyond int are
// held at its ends, so the truncation is always defined.
std::int64_t Truncate(float value) {
  if (std::isnan(value)) return 0;
  if (value >= static_cast<float>(INT_MAX)) return INT_MAX;
  if (value <= static_cast<float>(INT_MIN)) return INT_MIN;
  return static_cast<std::int64_t>(std::trunc(value));
}

IntPoint Truncate(const kiteVector& v) { return IntPoint{Truncate(v.x), Truncate(v.y)}; }

AreaValue DoubleArea(const IntPoint& u, const IntPoint& v, const IntPoint& w) {
  const AreaValue area = static_cast<AreaValue>(u.x) * (v.y - w.y) + static_cast<AreaValue>(v.x) * (w.y - u.y) +
                         static_cast<AreaValue>(w.x) * (u.y - v.y);
  return area < 0 ? -area : area;
}

// P lies in the triangle or on its border exactly when the three triangles
// it makes with the sides fill the triangle's area. A triangle with two
// distinct corners therefore holds the line through them, one with a single
// corner holds every point.
bool InTriangle(const IntPoint& p, const IntPoint& a, const IntPoint& b, const IntPoint& c) {
  return DoubleArea(a, b, c) == DoubleArea(p, a, c) + DoubleArea(p, a, b) + DoubleArea(p, b, c);
}

}  // namespace

void CRegionEntity::AddPoint(float x, float y) {
  if (m_points.size() >= 3) m_points.pop_back();
  m_points.emplace_back(x, y);
  if (m_points.size() >= 2) m_points.push_back(m_points.front());
}

bool CRegionEntity::Intersect(float x, float y) const {
  const std::size_t n = m_points.size();
  if (n == 0) return false;
  std::vector<IntPoint> v;
  v.reserve(n);
  for (const kiteVector& point : m_points) v.push_back(Truncate(point));
  const IntPoint p{Truncate(x), Truncate(y)};

  // Every vertex must find a triangle of its fan that holds the point. The
  // fan from vertex i runs (i, j, j + 1) for j = i + 1, i + 2, ... until the
  // far corner comes back round to i + 1.
  for (std::size_t i = 0; i < n; ++i) {
    const std::size_t stop = (i + 1) % n;
    std::size_t j = (i + 1) % n;
    std::size_t k = (j + 1) % n;
    bool found = false;
    while (k != stop) {
      if (InTriangle(p, v[i], v[j], v[k])) {
        found = true;
        break;
      }
      j = k;
      k = (k + 1) % n;
    }
    if (!found) return false;
  }
  return true;
}
