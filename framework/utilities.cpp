/*
 * Implements the text helpers: counting lines, converting hexadecimal and decimal, splitting at
 * delimiters and placing relative paths below the executable's folder.
 */
#include "framework/utilities.h"

#include <algorithm>
#include <cstdio>

#include "platform/system.h"

namespace ROZOFramework {

unsigned int CountLines(const std::string& text) {
  // "a\nb\n" gives 3.
  return 1u + static_cast<unsigned int>(std::count(text.begin(), text.end(), '\n'));
}

namespace {

constexpr std::uint32_t kHighestDigit = 15;

std::uint32_t HexDigitValue(char c) {
  if (c >= '0' && c <= '9') return static_cast<std::uint32_t>(c - '0');
  // The clamp makes every character from 'a' up count 15: 'x' gives 23 + 10 = 33, then 15.
  // Characters from 'A' to just below 'a', such as '_', clamp to 15 in the next branch.
  if (c >= 'a') return std::min<std::uint32_t>(static_cast<std::uint32_t>(c - 'a') + 10, kHighestDigit);
  if (c >= 'A') return std::min<std::uint32_t>(static_cast<std::uint32_t>(c - 'A') + 10, kHighestDigit);
  return 0;
}

}  // namespace

std::uint32_t HexToUInt(const std::string& text) {
  std::uint32_t result = 0;
  // Unsigned multiplication wraps, so high digits shift out. "0x1F" traces to 0, 15, 241, 3871,
  // and the empty text gives 0.
  for (char c : text) result = result * 16u + HexDigitValue(c);
  return result;
}

std::string UIntToHexString(std::uint32_t value) {
  char buffer[16];
  // "0x", eight digits and the terminator need 11 bytes.
  std::snprintf(buffer, sizeof buffer, "0x%08X", static_cast<unsigned int>(value));
  return buffer;
}

std::string UIntToString(std::uint32_t value) { return std::to_string(value); }

std::vector<std::string> ExplodeString(const std::string& delimiters, const std::string& text) {
  std::vector<std::string> pieces;
  std::string::size_type start = 0;
  for (;;) {
    const std::string::size_type next = text.find_first_of(delimiters, start);
    // With empty delimiters nothing is found, so the text comes back whole; an empty text gives
    // one empty piece.
    if (next == std::string::npos) break;
    pieces.push_back(text.substr(start, next - start));
    start = next + 1;
  }
  pieces.push_back(text.substr(start));
  return pieces;
}

void MakeAbsolutePath(std::string& path) {
  // An empty path counts as relative and becomes the executable's folder itself.
  const bool absolute = !path.empty() && (path.front() == '/' || path.front() == '\\');
  if (!absolute) path.insert(0, platform::ExecutableFolder());
}

}  // namespace ROZOFramework
