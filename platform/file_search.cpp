// Listing the entries of a folder whose names match a wildcard, as the
// Windows file search does, in the order NTFS lists them.
#include "platform/file_search.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <string_view>

#include "platform/ascii_text.h"
#include "platform/system.h"

namespace platform {

namespace {

bool MatchPlain(std::string_view p, std::string_view n) {
  std::size_t pi = 0, ni = 0;
  std::size_t starP = std::string_view::npos, starN = 0;
  while (ni < n.size()) {
    if (pi < p.size() && p[pi] == '*') {
      starP = pi++;
      starN = ni;
    } else if (pi < p.size() && (p[pi] == '?' || AsciiLower(p[pi]) == AsciiLower(n[ni]))) {
      ++pi;
      ++ni;
    } else if (starP != std::string_view::npos) {
      pi = starP + 1;
      ni = ++starN;
    } else {
      return false;
    }
  }
  while (pi < p.size() && p[pi] == '*') ++pi;
  return pi == p.size();
}

}  // namespace

bool WildcardMatch(const std::string& pattern, const std::string& name) {
  if (MatchPlain(pattern, name)) return true;
  // As in Windows, a final ".*" also matches a name without that dot:
  // "*.*" matches every name, "save.*" matches "save".
  if (pattern.size() >= 2 && pattern.compare(pattern.size() - 2, 2, ".*") == 0) {
    return MatchPlain(std::string_view(pattern).substr(0, pattern.size() - 2), name);
  }
  return false;
}

std::vector<FoundFile> FindFiles(const std::string& pattern) {
  std::vector<FoundFile> found;
  std::size_t cut = pattern.size();
  while (cut > 0 && !IsSeparator(pattern[cut - 1])) --cut;
  const std::string mask = pattern.substr(cut);
  if (mask.empty()) return found;
  std::string folder;  // native, empty or ending in '/'
  if (cut > 0) {
    folder = ResolvePath(pattern.substr(0, cut));
    if (folder.back() != '/') folder += '/';
  }
  DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str());
  if (!dir) return found;
  while (const dirent* entry = ::readdir(dir)) {
    const std::string name = entry->d_name;
    if (name == "." || name == "..") continue;
    if (!WildcardMatch(mask, name)) continue;
    FoundFile f;
    f.name = name;
    if (entry->d_type == DT_DIR) {
      f.isFolder = true;
    } else if (entry->d_type == DT_LNK || entry->d_type == DT_UNKNOWN) {
      struct stat st;
      f.isFolder = ::stat((folder + name).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
    }
    found.push_back(std::move(f));
  }
  ::closedir(dir);
  std::sort(found.begin(), found.end(),
            [](const FoundFile& a, const FoundFile& b) { return NameLess(a.name, b.name); });
  return found;
}

}  // namespace platform
