/*
 * Turns data-file text into numbers through a string stream, giving 0 for text the stream cannot
 * read. A trailing 'd' marks degrees, which are converted to radians.
 */
#include "Entities/number_text.h"

#include <sstream>

namespace {

constexpr float kRadiansPerDegree = 0.017453292f;

template <class Number>
Number ReadNumber(const std::string& text) {
  std::istringstream stream(text);
  Number value = 0;
  stream >> value;
  // A partial read still counts: "12abc" gives 12, because the stream stops at the first character
  // it cannot use.
  return stream.fail() ? Number(0) : value;
}

}  // namespace

float StringToFloat(const std::string& text) {
  if (!text.empty() && text.back() == 'd') {
    return ReadNumber<float>(text.substr(0, text.size() - 1)) * kRadiansPerDegree;
  }
  return ReadNumber<float>(text);
}

int StringToInt(const std::string& text) { return ReadNumber<int>(text); }
