// Finding and testing the folder the game saves into.
#pragma once

#include <string>

namespace ROZOFramework {

// Folder kinds, numbered as the game asks for them.
constexpr int kUserDataFolder = 26;    // the per-user application-data folder
constexpr int kCommonDataFolder = 35;  // shared by all users: none on this system
constexpr int kLocalDataFolder = 28;   // the per-user local data folder

// True on every system this program runs on: the per-user data folder exists.
bool IsVistaOrLater();

// The folder of that kind followed by the sub-path (with a trailing
// backslash), creating every folder along the sub-path one level at a time;
// empty when the system has no folder of that kind.
std::string GetSpecialFolderPath(int folderKind, const std::string& subPath);

// Whether "writetest.dat" can be created and written in the folder (which
// ends with a separator); the test file is deleted in every case.
bool IsFolderWritable(const std::string& folder);

// The path as the system names it (absolute, native separators), for a
// player to look for.
std::string SystemPath(const std::string& path);

// Creates every folder along the path; returns it with a trailing backslash.
std::string CreateFolderPath(const std::string& path);

// The first writable folder among the user, common and local data folders
// followed by the sub-path; the fallback (with a Warning row) when none is.
std::string FindWritableFolder(const std::string& subPath, const std::string& fallback);

}  // namespace ROZOFramework
