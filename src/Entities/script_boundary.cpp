#include "Entities/script_boundary.h"

#include <sstream>

#include "framework/utilities.h"

std::uint32_t ColorFromText(const std::string& text) {
  if (text.compare(0, 2, "0x") == 0) return ROZOFramework::HexToUInt(text);
  std::istringstream stream(text);
  // As the stream gives it: 0 for a text that is no number.
  std::uint32_t value = 0;
  stream >> value;
  return value;
}

std::string ColorToText(std::uint32_t color) { return ROZOFramework::UIntToHexString(color); }
