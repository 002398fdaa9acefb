// Ini files with the Windows private-profile behaviour (paths resolved as
// ResolvePath does, platform/system.h).
#pragma once

#include <cstddef>
#include <string>

namespace platform {

// Sections and keys compare case-insensitively; the first occurrence wins;
// one pair of surrounding quotes is stripped from values; at most maxChars
// characters are returned. A missing file, section or key gives the default.
// The result is the number of characters copied into out (0 for an empty
// value, as for a missing key with an empty default).
std::size_t IniGetString(const std::string& file, const std::string& section,
                         const std::string& key, const std::string& defaultValue,
                         std::string& out, std::size_t maxChars = 255);
// Writes key=value into section, keeping every other line as it was; creates
// the section, and the file, when missing (what is no regular file is
// replaced as a missing one is created; a file that cannot be read is left). Lines are written with CRLF; the
// file is replaced as ReplaceFile does.
bool IniSetString(const std::string& file, const std::string& section,
                  const std::string& key, const std::string& value);

}  // namespace platform
