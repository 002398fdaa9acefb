/*
 * Splits paths with one rule for the separator and one for the extension dot, shared by all three
 * functions.
 */
#include "App/file_name.h"

namespace {

constexpr std::string::size_type kNone = std::string::npos;

std::string::size_type LastSeparator(const std::string& path) { return path.find_last_of("/\\"); }

// The last '.' of the last component, or kNone.
std::string::size_type ExtensionDot(const std::string& path) {
  const std::string::size_type dot = path.rfind('.');
  const std::string::size_type separator = LastSeparator(path);
  // A dot before the last separator belongs to a folder: for "a.b/c" the dot is at 1 and the
  // separator at 3, so there is no extension.
  if (dot == kNone || (separator != kNone && dot < separator)) return kNone;
  return dot;
}

}  // namespace

std::string GetFileExtension(const std::string& path) {
  const std::string::size_type dot = ExtensionDot(path);
  return dot == kNone ? std::string() : path.substr(dot + 1);
}

std::string GetFileBaseName(const std::string& path) {
  const std::string::size_type separator = LastSeparator(path);
  const std::string::size_type start = separator == kNone ? 0 : separator + 1;
  const std::string::size_type dot = ExtensionDot(path);
  // For "dir/x.png" start is 4 and the dot is at 5, giving length 1 and "x"; with no dot, the
  // length kNone runs to the end.
  return path.substr(start, dot == kNone ? kNone : dot - start);
}

std::string GetFileDirectory(const std::string& path) {
  const std::string::size_type separator = LastSeparator(path);
  return separator == kNone ? std::string() : path.substr(0, separator);
}
