/*
 * Gathers the PathMove settings and Point coordinates from the XML parser's start-element
 * callbacks into public fields, which PathMoveEffector copies once the parse is done.
 */
#include "Entities/path_move_parser.h"

#include <cstring>

#include "App/string_to_bool.h"

void PathMoveParser::OnStartElement(const char* name, const char** attributes) {
  // The base handler runs first, for every element name.
  XMLParser::OnStartElement(name, attributes);
  if (std::strcmp(name, "PathMove") == 0) {
    ReadSettings(attributes);
  } else if (std::strcmp(name, "Point") == 0) {
    ReadPoint(attributes);
  }
}

void PathMoveParser::ReadSettings(const char** attributes) {
  // Attributes arrive as name and value pairs; a name without a value ends the walk. Unknown names
  // are skipped, and a name that is repeated keeps its last value.
  for (const char** pair = attributes; pair[0] && pair[1]; pair += 2) {
    const std::string key = pair[0];
    const std::string value = pair[1];
    if (key == "PathSmoothType") {
      m_smoothType = StringToInt(value);
    } else if (key == "IsCyclic") {
      m_cyclic = StringToBool(value);
    } else if (key == "ConcatenateFirstAndLast") {
      m_concatenateFirstAndLast = StringToBool(value);
    } else if (key == "Resolution") {
      m_resolution = StringToInt(value);
    } else if (key == "Velocity") {
      m_velocity = StringToFloat(value);
    } else if (key == "Acceleration") {
      m_acceleration = StringToFloat(value);
    } else if (key == "PolynomialDegree") {
      m_polynomialDegree = StringToInt(value);
    }
  }
}

void PathMoveParser::ReadPoint(const char** attributes) {
  // Checks only that a first and a second name exist. Their values, at indices 1 and 3, are read
  // with a trailing 'd' meaning degrees.
  if (!attributes[0] || !attributes[2]) return;
  m_points.emplace_back(StringToFloat(attributes[1]), StringToFloat(attributes[3]));
}
