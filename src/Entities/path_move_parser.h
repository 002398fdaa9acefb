// Reads one path file for PathMoveEffector: the settings of the "PathMove"
// element and every "Point" in document order. Elements of other names are
// ignored; settings that are absent stay 0 (false).
#pragma once

#include <string>
#include <vector>

#include "Entities/number_text.h"
#include "engine/kite_vector.h"
#include "framework/xml_parser.h"


class PathMoveParser : public ROZOFramework::XMLParser {
 public:
  std::vector<kiteVector> m_points;
  int m_smoothType = 0;
  bool m_cyclic = false;
  bool m_concatenateFirstAndLast = false;
  int m_resolution = 0;
  float m_velocity = 0;
  float m_acceleration = 0;
  int m_polynomialDegree = 0;

 protected:
  void OnStartElement(const char* name, const char** attributes) override;

 private:
  void ReadSettings(const char** attributes);
  // x is the first attribute's value and y the second's, whatever their
  // names; a point with fewer than two attributes is skipped.
  void ReadPoint(const char** attributes);
};
