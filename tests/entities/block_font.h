// A bitmap font for fixtures whose every printable letter is one solid
// block, so that where text lands can be told pixel by pixel.
#pragma once

#include <cstdio>
#include <string>

namespace entitytest {

constexpr int kBlockLetterWidth = 10;
constexpr int kBlockLetterHeight = 20;

// The letters 0x21 to 0x7E are the block at the bitmap's top-left corner.
// With a space cell, the blank is a letter-sized cell from that x (a clear
// part of the bitmap); without one, it falls back to '?' like any missing
// letter.
inline std::string BlockFont(const std::string& bitmap, int spaceCellX = -1) {
  std::string font = "[KITEFONT]\nBitmap = " + bitmap + "\n";
  char line[48];
  for (int code = 0x21; code < 0x7F; ++code) {
    std::snprintf(line, sizeof line, "Char = %X,0,0,%d,%d,0,0\n", code, kBlockLetterWidth, kBlockLetterHeight);
    font += line;
  }
  if (spaceCellX >= 0) {
    std::snprintf(line, sizeof line, "Char = 20,%d,0,%d,%d,0,0\n", spaceCellX, kBlockLetterWidth, kBlockLetterHeight);
    font += line;
  }
  return font;
}

}  // namespace entitytest
