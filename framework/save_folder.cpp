/*
 * Resolves the folder the game saves into. A folder kind maps to a root with backslash separators,
 * and each component of the sub-path is created under it in turn. Candidates are tried in a fixed
 * order, and the first one that passes the platform's write test is returned. When none passes, a
 * Warning row goes to the game's log and the caller's fallback is used.
 */
#include "framework/save_folder.h"

#include <algorithm>
#include <filesystem>

#include "framework/log.h"
#include "platform/system.h"

namespace ROZOFramework {

namespace {

constexpr char kWriteTestFile[] = "writetest.dat";

std::string WithBackslash(std::string path) {
  // Either separator counts as a trailing one, so "a/" is kept as it is while "a" becomes "a\".
  if (path.empty() || (path.back() != '\\' && path.back() != '/')) path += '\\';
  return path;
}

// Creates each folder of the path below base, one component at a time.
void CreateComponents(const std::string& base, const std::string& path) {
  std::string current = base;
  std::size_t start = 0;
  // Empty components from doubled or leading separators are skipped (end == start). For example,
  // base "C:\D\" with path "x/y" creates "C:\D\x" and then "C:\D\x\y".
  while (start < path.size()) {
    std::size_t end = path.find_first_of("\\/", start);
    if (end == std::string::npos) end = path.size();
    if (end > start) {
      current += path.substr(start, end - start);
      platform::CreateFolder(current);
      current += '\\';
    }
    start = end + 1;
  }
}

}  // namespace

bool IsVistaOrLater() { return true; }

std::string GetSpecialFolderPath(int folderKind, const std::string& subPath) {
  std::string root;
  // Only the user and local kinds have a root, and both map to the same user data folder. Any
  // other kind, kCommonDataFolder included, returns empty before anything is created.
  switch (folderKind) {
    case kUserDataFolder:
    case kLocalDataFolder:
      root = platform::UserDataFolder();
      break;
    default:
      return std::string();
  }
  std::replace(root.begin(), root.end(), '/', '\\');
  root = WithBackslash(root);
  CreateComponents(root, subPath);
  return root + WithBackslash(subPath);
}

bool IsFolderWritable(const std::string& folder) {
  return platform::IsFolderWritable(folder, kWriteTestFile);
}

std::string SystemPath(const std::string& path) {
  return std::filesystem::absolute(platform::ResolvePath(path)).lexically_normal().string();
}

std::string CreateFolderPath(const std::string& path) {
  // A leading separator roots the components at "\" instead of at the working folder.
  bool absolute = !path.empty() && (path[0] == '\\' || path[0] == '/');
  CreateComponents(absolute ? "\\" : "", path);
  return WithBackslash(path);
}

std::string FindWritableFolder(const std::string& subPath, const std::string& fallback) {
  // The common kind always yields an empty folder here, so the loop moves past it to the local
  // kind.
  for (int kind : {kUserDataFolder, kCommonDataFolder, kLocalDataFolder}) {
    std::string folder = GetSpecialFolderPath(kind, subPath);
    if (!folder.empty() && IsFolderWritable(folder)) return folder;
  }
  CLog::GetInstance()->Warning("Unable to find suitable folder to save data.");
  return fallback;
}

}  // namespace ROZOFramework
