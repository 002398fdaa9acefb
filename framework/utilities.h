// Small text and path helpers shared across the framework, the script API
// and the game: line counts, hexadecimal and decimal number texts, splitting
// a text at delimiter characters, and program-relative paths.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace ROZOFramework {

// 1 plus the number of line feeds; the empty text is one line.
unsigned int CountLines(const std::string& text);

// Every character is one hexadecimal digit shifted in from the right into a
// 32-bit value, so leading digits beyond eight fall out. Characters above
// 'f' or 'F' count 15 (scripts rely on the 'x' of "0x" counting 15); other
// characters below 'A' that are not decimal digits count 0.
std::uint32_t HexToUInt(const std::string& text);

// "0x" and eight upper-case hexadecimal digits: 2600 gives "0x00000A28".
std::string UIntToHexString(std::uint32_t value);

std::string UIntToString(std::uint32_t value);

// Splits text at every character that occurs in delimiters. Empty pieces are
// kept and the piece after the last delimiter is always added, so "a,b,,c"
// gives a, b, "" and c, and a text without delimiters gives itself.
std::vector<std::string> ExplodeString(const std::string& delimiters, const std::string& text);

// A relative path is put below the folder of the program's executable; an
// absolute one (starting with a separator) stays as it is. Separators are
// left alone: the path resolver treats '\' and '/' alike.
void MakeAbsolutePath(std::string& path);

}  // namespace ROZOFramework
