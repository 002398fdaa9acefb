// An invisible entity holding a polygon, given point by point, that answers
// whether a point lies inside it: hit areas of any shape for scripts. The
// polygon is used as given; the entity's own position, scale and rotation
// do not move it.
#pragma once

#include <vector>

#include "engine/kite_vector.h"
#include "framework/entity.h"

class CRegionEntity : public ROZOFramework::CEntity {
 public:
  CRegionEntity() = default;
  ~CRegionEntity() override = default;

  // Appends a vertex. Once the list holds two or more points it stays
  // closed: its last entry is a copy of the first point.
  void AddPoint(float x, float y);
  // All coordinates are truncated toward zero to integers first. The point
  // must lie in a triangle of the fan from every vertex (border included),
  // so a convex polygon holds its inside and its border; with two points
  // only the line through them is inside, with one or none nothing.
  bool Intersect(float x, float y) const;

  const std::vector<kiteVector>& GetPoints() const { return m_points; }

 private:
  std::vector<kiteVector> m_points;
};
