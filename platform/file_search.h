// Searching a folder for the names that match a wildcard, as the Windows
// file search does.
#pragma once

#include <string>
#include <vector>

namespace platform {

// Lists the entries of one folder whose names match a wildcard ('*' and '?',
// case-insensitive), sorted by name; "." and ".." are never listed.
struct FoundFile {
  std::string name;
  bool isFolder = false;
};
// pattern: a path whose last component may hold wildcards ("data\\*.txt").
std::vector<FoundFile> FindFiles(const std::string& pattern);
bool WildcardMatch(const std::string& pattern, const std::string& name);

}  // namespace platform
