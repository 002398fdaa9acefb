// Truth values written in data files and profiles.
#pragma once

#include <string>

// "true" and "false" (exactly, letter case included), else the text read as
// a truth value the way a stream reads one: "1" is true, "0" false. A text
// that does not read as a truth value ("TRUE", "yes", "2", "") is false.
bool StringToBool(const std::string& text);
