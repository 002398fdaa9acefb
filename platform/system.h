// The file layer: paths resolved the Windows way, reading regular files
// only, replacing a file whole, the save folder's lock and the questions
// about files and folders. Ini files, file search, the desktop and the
// machine's facts have headers of their own (ini_file.h, file_search.h,
// desktop.h, machine.h).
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
// told to the file notice sink; callers take it as a missing file. Refused
// so, an open fails with errno EINVAL.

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
// For tests of a slow or stuck disk: what syncs a replaced file and its
// folder, with fsync's result; null for fsync itself.
using FileSync = int (*)(int fd);
void SetFileSyncForTests(FileSync sync);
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

}  // namespace platform
