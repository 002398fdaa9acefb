// The file layer on POSIX: opening and reading regular files only (never
// waiting on a FIFO or a device), what the layer tells once, the questions
// about files and folders, renames, the save folder's lock and the
// writability probe. Paths are resolved in paths.cpp, files replaced in
// file_replace.cpp.
#include "platform/system.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <mutex>
#include <vector>

#include "platform/file_native.h"
#include "platform/told_once.h"

namespace platform {

namespace {

struct FileNotices {
  std::mutex mutex;
  FileNoticeSink sink = nullptr;
  ToldOnce told;
  std::vector<std::string> waiting;  // told while no sink was set
};

FileNotices& Notices() {
  static FileNotices notices;
  return notices;
}

// open(2) flags for an fopen mode; writing modes never follow a link at
// the last component.
int OpenFlags(const std::string& mode) {
  const bool update = mode.find('+') != std::string::npos;
  int flags = O_CLOEXEC;
  switch (mode.empty() ? 'r' : mode[0]) {
    case 'w':
      flags |= (update ? O_RDWR : O_WRONLY) | O_CREAT | O_TRUNC | O_NOFOLLOW;
      break;
    case 'a':
      flags |= (update ? O_RDWR : O_WRONLY) | O_CREAT | O_APPEND | O_NOFOLLOW;
      break;
    default:
      flags |= update ? O_RDWR | O_NOFOLLOW : O_RDONLY;
  }
  if (mode.find('x') != std::string::npos) flags |= O_EXCL;
  return flags;
}

}  // namespace

int OpenRegular(const std::string& native, int flags, mode_t mode) {
  const int fd = ::open(native.c_str(), flags | O_NONBLOCK | O_CLOEXEC, mode);
  struct stat st;
  if (fd >= 0) {
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
      ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
      return fd;
    }
    ::close(fd);
  } else {
    // A link refused at the last component (ELOOP) is no file of ours either
    // way, and says nothing of what it points at.
    const int error = errno;
    if (error == ENOENT || error == ELOOP || ::stat(native.c_str(), &st) != 0 || S_ISREG(st.st_mode)) {
      errno = error;
      return -1;
    }
  }
  TellFileNotice("Not a regular file, taken as missing: " + native);
  errno = EINVAL;
  return kNotRegular;
}

ReadResult ReadNative(const std::string& native, std::string& out) {
  out.clear();
  const int fd = OpenRegular(native, O_RDONLY);
  if (fd == kNotRegular) return ReadResult::kNotRegular;
  if (fd < 0) return errno == ENOENT ? ReadResult::kMissing : ReadResult::kFailed;
  struct stat st;
  if (::fstat(fd, &st) != 0) {
    ::close(fd);
    return ReadResult::kFailed;
  }
  std::size_t used = 0;
  // Read in one go; /proc files report size 0 and grow.
  out.resize(st.st_size > 0 ? static_cast<std::size_t>(st.st_size) + 1 : 4096);
  for (;;) {
    if (used == out.size()) out.resize(out.size() * 2);
    const ssize_t got = ::read(fd, &out[used], out.size() - used);
    if (got < 0) {
      if (errno == EINTR) continue;
      ::close(fd);
      out.clear();
      return ReadResult::kFailed;
    }
    if (got == 0) break;
    used += static_cast<std::size_t>(got);
  }
  ::close(fd);
  out.resize(used);
  return ReadResult::kRead;
}

bool WriteAll(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    const ssize_t put = ::write(fd, data, size);
    if (put < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data += put;
    size -= static_cast<std::size_t>(put);
  }
  return true;
}

void SplitNative(const std::string& native, std::string& folder, std::string& name) {
  const std::size_t slash = native.rfind('/');
  folder = slash == std::string::npos ? std::string() : native.substr(0, slash + 1);
  name = slash == std::string::npos ? native : native.substr(slash + 1);
}

// Told once while the sink stays set. The sink is called outside the lock:
// it writes a log, whose own file may be the next one told.
void TellFileNotice(const std::string& message) {
  FileNotices& notices = Notices();
  FileNoticeSink sink = nullptr;
  {
    const std::lock_guard<std::mutex> lock(notices.mutex);
    if (!notices.told.First(message)) return;
    sink = notices.sink;
    if (!sink) notices.waiting.push_back(message);
  }
  if (sink) sink(message);
}

void SetFileNoticeSink(FileNoticeSink sink) {
  FileNotices& notices = Notices();
  std::vector<std::string> waiting;
  {
    const std::lock_guard<std::mutex> lock(notices.mutex);
    notices.sink = sink;
    if (sink) {
      waiting.swap(notices.waiting);
    } else {
      notices.told.Forget();
      notices.waiting.clear();
    }
  }
  for (const std::string& message : waiting) sink(message);
}

std::FILE* OpenFile(const std::string& path, const char* mode) {
  if (!mode) return nullptr;
  // Close-on-exec, so opened files never leak into started programs; and a
  // file opened for writing never through a link planted at its name.
  std::string m = mode;
  m = m.substr(0, std::min(m.find(','), m.size()));
  const int fd = OpenRegular(ResolvePath(path), OpenFlags(m), 0666);
  if (fd < 0) return nullptr;
  m.erase(std::remove_if(m.begin(), m.end(), [](char c) { return c == 'x' || c == 'e'; }), m.end());
  std::FILE* file = ::fdopen(fd, m.c_str());
  if (!file) ::close(fd);
  return file;
}

bool FileExists(const std::string& path) {
  struct stat st;
  return ::stat(ResolvePath(path).c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

bool ResolvedFileSize(const std::string& resolvedPath, std::uint64_t& size) {
  struct stat st;
  if (::stat(resolvedPath.c_str(), &st) != 0 || S_ISDIR(st.st_mode)) return false;
  size = static_cast<std::uint64_t>(st.st_size);
  return true;
}

std::int64_t FileWriteTime(const std::string& path) {
  struct stat st;
  if (::stat(ResolvePath(path).c_str(), &st) != 0) return 0;
  return static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
}

bool FolderExists(const std::string& path) {
  struct stat st;
  return ::stat(ResolvePath(path).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool CreateFolder(const std::string& path) {
  const std::string native = ResolvePath(path);
  if (::mkdir(native.c_str(), 0777) == 0) return true;
  struct stat st;
  return errno == EEXIST && ::stat(native.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool RemoveFile(const std::string& path) { return ::unlink(ResolvePath(path).c_str()) == 0; }

bool ReadWholeFile(const std::string& path, std::vector<std::uint8_t>& out) {
  std::string data;
  if (ReadNative(ResolvePath(path), data) != ReadResult::kRead) {
    out.clear();
    return false;
  }
  out.assign(data.begin(), data.end());
  return true;
}

bool RenameFile(const std::string& from, const std::string& to) {
  return std::rename(ResolvePath(from).c_str(), ResolvePath(to).c_str()) == 0;
}

bool RenameWithoutReplacing(const std::string& from, const std::string& to) {
  const std::string source = ResolvePath(from), target = ResolvePath(to);
  if (::renameat2(AT_FDCWD, source.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0) return true;
  if (errno != EINVAL && errno != ENOSYS) return false;
  // A file system without the flag: a hard link is made only when the name
  // is free.
  if (::link(source.c_str(), target.c_str()) != 0) return false;
  ::unlink(source.c_str());
  return true;
}

FileLock LockFile(const std::string& path, int& handle) {
  handle = ::open(ResolvePath(path).c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0666);
  if (handle < 0) return FileLock::kFailed;
  if (::flock(handle, LOCK_EX | LOCK_NB) == 0) return FileLock::kTaken;
  const bool held = errno == EWOULDBLOCK;
  ::close(handle);
  handle = -1;
  return held ? FileLock::kHeldElsewhere : FileLock::kFailed;
}

void UnlockFile(int handle) {
  if (handle >= 0) ::close(handle);
}

bool IsFolderWritable(const std::string& folder, const std::string& testFileName) {
  std::string path = folder;
  if (!path.empty() && path.back() != '/' && path.back() != '\\') path += '/';
  path = ResolvePath(path + testFileName);
  // O_NOFOLLOW: a link planted under the test name must not make us write
  // (and then delete) some other file; nor is anything but a regular file
  // written or deleted.
  const int fd = OpenRegular(path, O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW, 0600);
  if (fd < 0) return false;
  struct stat st;
  const bool sized = ::fstat(fd, &st) == 0;
  static const char kProbe[5] = {'q', 'u', 'i', 'l', 'l'};
  const ssize_t written = ::write(fd, kProbe, sizeof kProbe);
  ::close(fd);
  ::unlink(path.c_str());
  return sized && written > 0;
}

}  // namespace platform
