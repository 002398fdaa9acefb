// Splitting a file name into folder, base name and extension. '/' and '\'
// both separate folders, and only the last separator counts; a '.' counts
// only when it stands after that separator.
#pragma once

#include <string>

// The text after the last '.', or empty when there is none.
std::string GetFileExtension(const std::string& path);

// The text after the last separator and before the last '.'; the whole last
// component when it has no '.'.
std::string GetFileBaseName(const std::string& path);

// The text before the last separator, or empty when there is none.
std::string GetFileDirectory(const std::string& path);
