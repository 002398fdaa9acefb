// Replacing a file whole, so that a failed write or a kill never loses it:
// the data go into a temporary file of a unique name beside it, which is
// renamed over it; and the sweep that removes the temporary files of writers
// that were killed.
#include "platform/system.h"

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/file_native.h"
#include "platform/termination.h"

namespace platform {

namespace {

// What syncs a file or a folder: fsync, or a test's slow disk.
FileSync g_sync = nullptr;

bool Sync(int fd) { return (g_sync ? g_sync(fd) : ::fsync(fd)) == 0; }

// A rename is only on disk once the folder that holds the name is.
bool SyncFolder(const std::string& folder) {
  const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool synced = Sync(fd);
  ::close(fd);
  return synced;
}

// A replacement's temporary name: "." + the file's name + ".tmp" + the
// writing process's id + "." + a running number. The id tells a later start
// whether the writer is still alive. A file's name near the length limit
// keeps only as much of itself as fits: the id and the number alone keep the
// name unique, and they are all the sweep reads.
constexpr const char* kTemporaryMark = ".tmp";

std::string TemporaryName(const std::string& base, long pid, unsigned number) {
  const std::string tail = kTemporaryMark + std::to_string(pid) + "." + std::to_string(number);
  const std::size_t room = NAME_MAX - 1 - tail.size();
  return "." + base.substr(0, room) + tail;
}

// Where the digits ending text[0, end) start, or npos when there are none or
// more than mostDigits.
std::size_t DigitsBefore(const std::string& text, std::size_t end, std::size_t mostDigits) {
  std::size_t from = end;
  while (from > 0 && text[from - 1] >= '0' && text[from - 1] <= '9') --from;
  return from == end || end - from > mostDigits ? std::string::npos : from;
}

// Whether a name is one TemporaryName makes (for a non-empty file name),
// and the writer's process id in it.
bool ParseTemporaryName(const std::string& name, long& pid) {
  const std::size_t number = DigitsBefore(name, name.size(), 10);
  if (number == std::string::npos || number == 0 || name[number - 1] != '.') return false;
  const std::size_t id = DigitsBefore(name, number - 1, 9);
  const std::size_t markLength = std::strlen(kTemporaryMark);
  if (id == std::string::npos || id < markLength + 2 || name.compare(id - markLength, markLength, kTemporaryMark) != 0 ||
      name[0] != '.')
    return false;
  pid = std::strtol(name.c_str() + id, nullptr, 10);
  return pid > 0;
}

}  // namespace

// Replaces the file by writing a temporary file of its own in the same
// folder and renaming it over the original, so a failed write or a kill
// never loses the file. The temporary name is unique to this process and
// created exclusively, never through a link; a link at the target is
// replaced, not written through.
bool WriteNativeAtomically(const std::string& native, std::initializer_list<std::string_view> pieces,
                           bool durable) {
  std::string folder, base;
  SplitNative(native, folder, base);
  struct stat st;
  const bool keepMode = ::lstat(native.c_str(), &st) == 0 && S_ISREG(st.st_mode);

  static std::atomic<unsigned> counter{0};
  std::string temp;
  int fd = -1;
  for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
    temp = folder + TemporaryName(base, ::getpid(), counter.fetch_add(1));
    fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0 && errno != EEXIST) return false;
  }
  if (fd < 0) return false;
  if (keepMode) (void)::fchmod(fd, st.st_mode & 07777);

  // Each step done is told: an exit save that moves is given time.
  const auto done = [](bool ok) {
    if (ok) SaveStepDone();
    return ok;
  };
  bool ok = true;
  for (const std::string_view piece : pieces) ok = ok && WriteAll(fd, piece.data(), piece.size());
  ok = done(ok) && (!durable || done(Sync(fd)));
  ok = (::close(fd) == 0) && ok;
  ok = ok && done(::rename(temp.c_str(), native.c_str()) == 0);
  if (!ok) {
    ::unlink(temp.c_str());
    return false;
  }
  // From the rename on the new file has the name, and nothing undoes that: a
  // folder that cannot be synced only leaves the new name less sure to
  // survive a power cut, which is told, not reported as a failed write.
  if (durable && !done(SyncFolder(folder)))
    TellFileNotice("The folder of " + native + " could not be synced after it was saved: a power cut may lose it");
  return true;
}

void SetFileSyncForTests(FileSync sync) { g_sync = sync; }

bool ReplaceFile(const std::string& path, const std::string& data, bool durable) {
  return WriteNativeAtomically(ResolvePath(path), {data}, durable);
}

bool ReplaceFile(const std::string& path, std::initializer_list<std::string_view> pieces, bool durable) {
  return WriteNativeAtomically(ResolvePath(path), pieces, durable);
}

int RemoveStaleTemporaryFiles(const std::string& folder) {
  const std::string native = ResolvePath(folder);
  DIR* dir = ::opendir(native.empty() ? "." : native.c_str());
  if (!dir) return 0;
  const int at = ::dirfd(dir);
  int removed = 0;
  while (const dirent* entry = ::readdir(dir)) {
    long pid = 0;
    if (!ParseTemporaryName(entry->d_name, pid)) continue;
    // Alive, or there but someone else's (EPERM): its writer may still rename it.
    if (::kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH) continue;
    // Only what the writer made: never a link (removing it would be
    // harmless, but it is not ours) and never a folder.
    struct stat st;
    if (::fstatat(at, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode)) continue;
    if (::unlinkat(at, entry->d_name, 0) == 0) ++removed;
  }
  ::closedir(dir);
  return removed;
}

}  // namespace platform
