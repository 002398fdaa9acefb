// What the sources of the file layer share (system.cpp, paths.cpp,
// file_replace.cpp) and lend to the ini files and the machine facts: opening
// and reading regular files by native path, whole writes, replacing a file
// through a temporary one, and the notices the layer tells once. Private to
// platform/.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <initializer_list>
#include <string>
#include <string_view>

namespace platform {

// Says what the file layer has to tell (see SetFileNoticeSink), once.
void TellFileNotice(const std::string& message);

// OpenRegular's result for a path that holds something else than a regular
// file.
constexpr int kNotRegular = -2;

// Opens a file that must be a regular one. O_NONBLOCK keeps a FIFO or a
// device from holding the open up (a FIFO without a writer waits for one
// forever); whatever is not a regular file (those, a folder) is closed again,
// told once, and refused with kNotRegular, as for a damaged file. A missing
// file and the errors of a regular one give -1 with errno.
int OpenRegular(const std::string& native, int flags, mode_t mode = 0);

enum class ReadResult { kRead, kMissing, kNotRegular, kFailed };

// Reads a whole file by its native path.
ReadResult ReadNative(const std::string& native, std::string& out);

// Writes all of data to fd, going on after interrupted writes.
bool WriteAll(int fd, const char* data, std::size_t size);

// The folder part of a native path, with its trailing '/', and the name.
void SplitNative(const std::string& native, std::string& folder, std::string& name);

// Replaces the file by writing a temporary file of its own in the same
// folder and renaming it over the original, so a failed write or a kill
// never loses the file. The temporary name is unique to this process and
// created exclusively, never through a link; a link at the target is
// replaced, not written through.
bool WriteNativeAtomically(const std::string& native, std::initializer_list<std::string_view> pieces,
                           bool durable);

}  // namespace platform
