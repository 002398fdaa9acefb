// Numbers written as text in data files (XML attributes, path files).
#pragma once

#include <string>

// A text ending in 'd' is a number of degrees, given back in radians; any
// other text is read as a plain number (0 when it is none).
float StringToFloat(const std::string& text);
// The text read as a decimal integer (0 when it is none).
int StringToInt(const std::string& text);
