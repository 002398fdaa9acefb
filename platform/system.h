// System services: paths resolved the Windows way, ini files with
// private-profile behaviour, file search, the per-user data folder, opening a
// file or address with the desktop, and facts about the machine.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// --- Paths -----------------------------------------------------------------
// Every path the program hands to the system goes through ResolvePath: '\'
// and '/' both separate components, and each component that does not exist
// with its exact name is matched case-insensitively against its folder (the
// first match in sorted order wins). Components that match nothing are kept
// as written, so the result can name a file that is about to be created.
// Relative paths stay relative to the current directory.
std::string ResolvePath(const std::string& path);

// What the file layer has to tell the program's log, in words for a person:
// a path refused because it holds no regular file, a folder not synced
// after a replacement. Each message is told once while a
// sink is set; those told while none is set wait for the next one. Setting
// null forgets what was told.
using FileNoticeSink = void (*)(const std::string& message);
void SetFileNoticeSink(FileNoticeSink sink);

// Reads and writes take regular files only. A FIFO, a device or a folder at
// the path (also behind a link) is refused at once, never waited on, and
// told to the file notice sink; callers take it as a missing file.

// fopen on the resolved path. A mode that writes ('w', 'a' or '+') never
// opens through a symbolic link at the last component: it fails instead.
std::FILE* OpenFile(const std::string& path, const char* mode);
// Replaces the file whole: the data goes into a temporary file of a unique
// name in the same folder (created exclusively, never through a link, its
// name shortened to fit the length limit when the file's own name fits),
// which is renamed over the path; a link at the path is replaced, not
// followed. Durable: the file is synced before the rename and the folder
// after it, so a power cut leaves the old file or the new one. False, with
// the old file untouched, when it could not be written; true once the new
// file has the name, even when the folder cannot be synced after the rename
// (that is told to the file notice sink).
bool ReplaceFile(const std::string& path, const std::string& data, bool durable = true);
// The same with the data in pieces, written one after the other.
bool ReplaceFile(const std::string& path, std::initializer_list<std::string_view> pieces, bool durable = true);
// Deletes the temporary files that ReplaceFile calls left in the folder when
// their process was killed mid-write: regular files of its temporary names
// whose writing process no longer runs. Links, folders, other names and the
// files of running processes (this one among them) stay. Returns how many
// went.
int RemoveStaleTemporaryFiles(const std::string& folder);
bool FileExists(const std::string& path);
bool FolderExists(const std::string& path);
bool CreateFolder(const std::string& path);   // one level; true when it exists afterwards
bool RemoveFile(const std::string& path);
// Replaces to with from in one step (both resolved).
bool RenameFile(const std::string& from, const std::string& to);
// Renames from to to in one step, but only when nothing has the name to
// (both resolved); false, with both left as they were, otherwise.
bool RenameWithoutReplacing(const std::string& from, const std::string& to);
// Holds an exclusive lock on the file (created when missing, never through
// a link) for as long as the process lives or until UnlockFile; the lock
// goes with the process, however it ends.
enum class FileLock { kTaken, kHeldElsewhere, kFailed };
FileLock LockFile(const std::string& path, int& handle);
void UnlockFile(int handle);
// The size of the file at a path that is already resolved (see
// ResolvePath), or false when there is no such file.
bool ResolvedFileSize(const std::string& resolvedPath, std::uint64_t& size);
// When the file was last written, in nanoseconds since 1970; 0 when there
// is no such file.
std::int64_t FileWriteTime(const std::string& path);
// The whole file, or false when it cannot be read.
bool ReadWholeFile(const std::string& path, std::vector<std::uint8_t>& out);

// Whether a file can be created and written in the folder: creates the test
// file (never through a link), writes a few bytes, and deletes it again in
// every case.
bool IsFolderWritable(const std::string& folder, const std::string& testFileName);

// The folder of the running executable, native form with a trailing '/'.
std::string ExecutableFolder();

// --- Ini files -------------------------------------------------------------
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

// --- File search -------------------------------------------------------------
// Lists the entries of one folder whose names match a wildcard ('*' and '?',
// case-insensitive), sorted by name; "." and ".." are never listed.
struct FoundFile {
  std::string name;
  bool isFolder = false;
};
// pattern: a path whose last component may hold wildcards ("data\\*.txt").
std::vector<FoundFile> FindFiles(const std::string& pattern);
bool WildcardMatch(const std::string& pattern, const std::string& name);

// --- Folders and the desktop -----------------------------------------------
// The per-user application-data folder: $XDG_DATA_HOME, else ~/.local/share;
// native form with a trailing '/'.
std::string UserDataFolder();

// Opens a file or address with the desktop's handler (xdg-open). The target
// is passed as one argument, never through a shell. True when the handler
// could be started.
bool OpenWithDesktop(const std::string& target);

// --- Machine facts -------------------------------------------------------------
struct MemoryStatus {
  std::uint64_t totalBytes = 0;
  std::uint64_t availableBytes = 0;
};
MemoryStatus GetMemoryStatus();

struct OsVersion {
  long major = 0, minor = 0, build = 0;  // from the kernel release
  std::string name;                      // PRETTY_NAME of /etc/os-release, or "Unknown"
};
OsVersion GetOsVersion();

std::string HostName();             // empty when unknown
std::string ProcessorDescription(); // "model name" of /proc/cpuinfo, or "Unknown"

// -1 on mains power (also a machine without a battery), 0..100 battery
// percent, -2 unknown.
int PowerStatus();

}  // namespace platform
