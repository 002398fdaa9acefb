/*
 * Reads the exact words first, and otherwise a stream's own reading of a truth value.
 */
#include "App/string_to_bool.h"

#include <sstream>

bool StringToBool(const std::string& text) {
  if (text == "true") return true;
  if (text == "false") return false;
  std::istringstream stream(text);
  bool value = false;
  if (!(stream >> value)) return false;
  return value;
}
