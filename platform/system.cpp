// System services on POSIX: Windows-style path resolution, private-profile
// ini files, wildcard file search, the per-user data folder, opening with
// the desktop, and facts about the machine.
//
// Nothing here depends on the C locale: character classes and case folding
// are plain ASCII, numbers are parsed by hand.
#include "platform/system.h"

#include <SDL.h>
#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <pwd.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/utsname.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <set>
#include <string_view>

#include "platform/process_start.h"

namespace platform {
namespace {

// --- Small text helpers (ASCII only, locale-free) ---------------------------

bool IsSeparator(char c) { return c == '/' || c == '\\'; }

bool IsSpace(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

char AsciiLower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }
char AsciiUpper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

bool EqualNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (AsciiLower(a[i]) != AsciiLower(b[i])) return false;
  }
  return true;
}

// Order of names in a listing: compared upper-cased (as NTFS orders them),
// names that differ only by case in plain byte order.
bool NameLess(const std::string& a, const std::string& b) {
  const std::size_t n = std::min(a.size(), b.size());
  for (std::size_t i = 0; i < n; ++i) {
    const auto ca = static_cast<unsigned char>(AsciiUpper(a[i]));
    const auto cb = static_cast<unsigned char>(AsciiUpper(b[i]));
    if (ca != cb) return ca < cb;
  }
  if (a.size() != b.size()) return a.size() < b.size();
  return a < b;
}

std::string_view Trim(std::string_view s) {
  std::size_t b = 0, e = s.size();
  while (b < e && IsSpace(s[b])) ++b;
  while (e > b && IsSpace(s[e - 1])) --e;
  return s.substr(b, e - b);
}

bool StartsWith(std::string_view s, std::string_view prefix) {
  return s.size() >= prefix.size() && s.compare(0, prefix.size(), prefix) == 0;
}

// Leading decimal digits of s (after blanks) as a number; pos moves past them.
std::uint64_t ParseUnsigned(std::string_view s, std::size_t& pos, bool& any) {
  while (pos < s.size() && IsSpace(s[pos])) ++pos;
  std::uint64_t v = 0;
  any = false;
  while (pos < s.size() && s[pos] >= '0' && s[pos] <= '9') {
    v = v * 10 + static_cast<std::uint64_t>(s[pos] - '0');
    ++pos;
    any = true;
  }
  return v;
}

// --- Low-level file helpers -------------------------------------------------

// Forward: says what the file layer has to tell, once.
void TellFileNotice(const std::string& message);

// OpenRegular's result for a path that holds something else than a regular
// file.
constexpr int kNotRegular = -2;

// Opens a file that must be a regular one. O_NONBLOCK keeps a FIFO or a
// device from holding the open up (a FIFO without a writer waits for one
// forever); whatever is not a regular file (those, a folder) is closed again,
// told once, and refused with kNotRegular, as for a damaged file. A missing
// file and the errors of a regular one give -1 with errno.
int OpenRegular(const std::string& native, int flags, mode_t mode = 0) {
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

enum class ReadResult { kRead, kMissing, kNotRegular, kFailed };

// Reads a whole file by its native path.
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

// The folder part of a native path, with its trailing '/', and the name.
void SplitNative(const std::string& native, std::string& folder, std::string& name) {
  const std::size_t slash = native.rfind('/');
  folder = slash == std::string::npos ? std::string() : native.substr(0, slash + 1);
  name = slash == std::string::npos ? native : native.substr(slash + 1);
}

// --- What the file layer tells ----------------------------------------------

struct FileNotices {
  std::mutex mutex;
  FileNoticeSink sink = nullptr;
  std::set<std::string> told;
  std::vector<std::string> waiting;  // told while no sink was set
};

FileNotices& Notices() {
  static FileNotices notices;
  return notices;
}

// Told once while the sink stays set. The sink is called outside the lock:
// it writes a log, whose own file may be the next one told.
void TellFileNotice(const std::string& message) {
  FileNotices& notices = Notices();
  FileNoticeSink sink = nullptr;
  {
    const std::lock_guard<std::mutex> lock(notices.mutex);
    if (!notices.told.insert(message).second) return;
    sink = notices.sink;
    if (!sink) notices.waiting.push_back(message);
  }
  if (sink) sink(message);
}

// A rename is only on disk once the folder that holds the name is.
bool SyncFolder(const std::string& folder) {
  const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool synced = ::fsync(fd) == 0;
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

  bool ok = true;
  for (const std::string_view piece : pieces) ok = ok && WriteAll(fd, piece.data(), piece.size());
  ok = ok && (!durable || ::fsync(fd) == 0);
  ok = (::close(fd) == 0) && ok;
  ok = ok && ::rename(temp.c_str(), native.c_str()) == 0;
  if (!ok) {
    ::unlink(temp.c_str());
    return false;
  }
  // From the rename on the new file has the name, and nothing undoes that: a
  // folder that cannot be synced only leaves the new name less sure to
  // survive a power cut, which is told, not reported as a failed write.
  if (durable && !SyncFolder(folder))
    TellFileNotice("The folder of " + native + " could not be synced after it was saved: a power cut may lose it");
  return true;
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

// The smallest name (byte order) in folder equal to name ignoring ASCII case.
bool FindNoCase(const std::string& folder, const std::string& name, std::string& match) {
  DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str());
  if (!dir) return false;
  match.clear();
  while (const dirent* entry = ::readdir(dir)) {
    const char* n = entry->d_name;
    if (std::strcmp(n, ".") == 0 || std::strcmp(n, "..") == 0) continue;
    if (!EqualNoCase(n, name)) continue;
    if (match.empty() || std::strcmp(n, match.c_str()) < 0) match = n;
  }
  ::closedir(dir);
  return !match.empty();
}

bool Exists(const std::string& native) {
  struct stat st;
  return ::lstat(native.c_str(), &st) == 0;
}

}  // namespace

void SetFileNoticeSink(FileNoticeSink sink) {
  FileNotices& notices = Notices();
  std::vector<std::string> waiting;
  {
    const std::lock_guard<std::mutex> lock(notices.mutex);
    notices.sink = sink;
    if (sink) {
      waiting.swap(notices.waiting);
    } else {
      notices.told.clear();
      notices.waiting.clear();
    }
  }
  for (const std::string& message : waiting) sink(message);
}

// --- Paths -----------------------------------------------------------------

std::string ResolvePath(const std::string& path) {
  if (path.empty()) return path;
  const bool absolute = IsSeparator(path.front());
  const bool trailing = IsSeparator(path.back());

  // Split and normalise lexically, as Windows does: "." vanishes, ".." takes
  // back the component before it ("/.." is "/"; leading ".." of a relative
  // path stays).
  std::vector<std::string> parts;
  std::size_t i = 0;
  while (i < path.size()) {
    while (i < path.size() && IsSeparator(path[i])) ++i;
    std::size_t j = i;
    while (j < path.size() && !IsSeparator(path[j])) ++j;
    if (j > i) {
      std::string part = path.substr(i, j - i);
      if (part == "..") {
        if (!parts.empty() && parts.back() != "..") {
          parts.pop_back();
        } else if (!absolute) {
          parts.push_back(std::move(part));
        }
      } else if (part != ".") {
        parts.push_back(std::move(part));
      }
    }
    i = j;
  }
  if (parts.empty()) return absolute ? "/" : ".";

  const std::string root = absolute ? "/" : "";
  auto join = [&](std::size_t count) {
    std::string s = root;
    for (std::size_t k = 0; k < count; ++k) {
      if (k > 0) s += '/';
      s += parts[k];
    }
    return s;
  };

  // Fast path: the path exists as written.
  std::string exact = join(parts.size());
  if (Exists(exact)) return trailing ? exact + '/' : exact;

  // The deepest folder that exists as written; usually the parent.
  std::size_t known = parts.size() - 1;
  while (known > 0 && !Exists(join(known))) --known;

  std::string out = join(known);
  bool missing = false;  // once a component is missing, nothing below exists
  for (std::size_t k = known; k < parts.size(); ++k) {
    const std::string& part = parts[k];
    const std::string prefix = (out.empty() || out.back() == '/') ? out : out + '/';
    if (missing || part == "..") {
      out = prefix + part;
      continue;
    }
    std::string candidate = prefix + part;
    if (!Exists(candidate)) {
      std::string match;
      if (FindNoCase(out, part, match)) {
        candidate = prefix + match;
      } else {
        missing = true;
      }
    }
    out = std::move(candidate);
  }
  if (trailing) out += '/';
  return out;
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

std::string ExecutableFolder() {
  static const std::string folder = [] {
    std::string buffer(PATH_MAX, '\0');
    for (;;) {
      const ssize_t n = ::readlink("/proc/self/exe", &buffer[0], buffer.size());
      if (n < 0) {
        buffer.clear();
        break;
      }
      if (static_cast<std::size_t>(n) < buffer.size()) {
        buffer.resize(static_cast<std::size_t>(n));
        break;
      }
      buffer.resize(buffer.size() * 2);
    }
    const std::size_t slash = buffer.rfind('/');
    if (slash != std::string::npos) return buffer.substr(0, slash + 1);
    // Without /proc: the current folder.
    std::string cwd(PATH_MAX, '\0');
    if (::getcwd(&cwd[0], cwd.size())) {
      cwd.resize(std::strlen(cwd.c_str()));
      if (cwd.empty() || cwd.back() != '/') cwd += '/';
      return cwd;
    }
    return std::string("./");
  }();
  return folder;
}

// --- Ini files -------------------------------------------------------------

namespace {

struct IniLine {
  enum Kind { kOther, kSection, kKey } kind = kOther;
  std::size_t start = 0;  // first byte of the line
  std::size_t end = 0;    // one past its terminator (or the end of the text)
  bool terminated = false;
  bool blank = false;
  std::string_view name;   // section name or key name, trimmed
  std::string_view value;  // key value, trimmed
};

// Splits the text into lines (LF or CRLF) and classifies them the way the
// Windows profile reader does: "[name]" opens a section (text after the last
// ']' is ignored), "key=value" is a key (split at the first '='), anything
// else, including ';' comment lines, is kept but means nothing.
std::vector<IniLine> ParseIni(std::string_view text) {
  std::vector<IniLine> lines;
  std::size_t pos = 0;
  while (pos < text.size()) {
    IniLine line;
    line.start = pos;
    std::size_t nl = text.find('\n', pos);
    std::size_t contentEnd;
    if (nl == std::string_view::npos) {
      contentEnd = text.size();
      line.end = text.size();
    } else {
      contentEnd = nl;
      line.end = nl + 1;
      line.terminated = true;
    }
    std::size_t contentStart = pos;
    if (pos == 0 && StartsWith(text, "\xEF\xBB\xBF")) contentStart = 3;  // UTF-8 mark
    const std::string_view t =
        Trim(text.substr(contentStart, contentEnd > contentStart ? contentEnd - contentStart : 0));
    line.blank = t.empty();
    if (!t.empty() && t.front() != ';') {  // ';' starts a comment line
      const std::size_t close = t.rfind(']');
      if (t.front() == '[' && close != std::string_view::npos && close > 0) {
        line.kind = IniLine::kSection;
        line.name = Trim(t.substr(1, close - 1));
      } else {
        const std::size_t eq = t.find('=');
        if (eq != std::string_view::npos) {
          line.kind = IniLine::kKey;
          line.name = Trim(t.substr(0, eq));
          line.value = Trim(t.substr(eq + 1));
        }
      }
    }
    lines.push_back(line);
    pos = line.end;
  }
  return lines;
}

// Index of the first section header named section, or lines.size().
std::size_t FindSection(const std::vector<IniLine>& lines, std::string_view section) {
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (lines[i].kind == IniLine::kSection && EqualNoCase(lines[i].name, section)) return i;
  }
  return lines.size();
}

}  // namespace

std::size_t IniGetString(const std::string& file, const std::string& section,
                         const std::string& key, const std::string& defaultValue,
                         std::string& out, std::size_t maxChars) {
  std::string text;
  const std::string_view wantSection = Trim(section);
  const std::string_view wantKey = Trim(key);
  std::string_view value;
  bool found = false;
  if (ReadNative(ResolvePath(file), text) == ReadResult::kRead) {
    const std::vector<IniLine> lines = ParseIni(text);
    // Only the first section with the name counts, as in Windows.
    for (std::size_t i = FindSection(lines, wantSection) + 1; i < lines.size(); ++i) {
      if (lines[i].kind == IniLine::kSection) break;
      if (lines[i].kind == IniLine::kKey && EqualNoCase(lines[i].name, wantKey)) {
        value = lines[i].value;
        found = true;
        break;
      }
    }
  }
  if (!found) {
    out = defaultValue.substr(0, maxChars);
    return out.size();
  }
  if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
      value.back() == value.front()) {
    value = value.substr(1, value.size() - 2);
  }
  out.assign(value.substr(0, maxChars));
  return out.size();
}

bool IniSetString(const std::string& file, const std::string& section,
                  const std::string& key, const std::string& value) {
  const std::string native = ResolvePath(file);
  std::string text;
  // A file that could not be read is never clobbered; what is not a regular
  // file holds no settings and is replaced as a missing one is created.
  const ReadResult read = ReadNative(native, text);
  if (read == ReadResult::kFailed) return false;

  const std::string wantSection(Trim(section));
  const std::string wantKey(Trim(key));
  const std::vector<IniLine> lines = ParseIni(text);
  std::string result;

  const std::size_t s = FindSection(lines, wantSection);
  if (s < lines.size()) {
    std::size_t lastFilled = s;  // last non-blank line of the section
    std::size_t keyLine = lines.size();
    for (std::size_t i = s + 1; i < lines.size() && lines[i].kind != IniLine::kSection; ++i) {
      if (!lines[i].blank) lastFilled = i;
      if (keyLine == lines.size() && lines[i].kind == IniLine::kKey &&
          EqualNoCase(lines[i].name, wantKey)) {
        keyLine = i;
      }
    }
    if (keyLine < lines.size()) {
      // Replace the line, keeping the key's spelling from the file.
      const IniLine& l = lines[keyLine];
      std::size_t start = l.start;
      if (start == 0 && StartsWith(text, "\xEF\xBB\xBF")) start = 3;
      result.assign(text, 0, start);
      result.append(l.name).append("=").append(value).append("\r\n");
      result.append(text, l.end, std::string::npos);
    } else {
      const IniLine& l = lines[lastFilled];
      result.assign(text, 0, l.end);
      if (!l.terminated) result += "\r\n";
      result.append(wantKey).append("=").append(value).append("\r\n");
      result.append(text, l.end, std::string::npos);
    }
  } else {
    result = text;
    if (!result.empty() && result.back() != '\n') result += "\r\n";
    result.append("[").append(wantSection).append("]\r\n");
    result.append(wantKey).append("=").append(value).append("\r\n");
  }
  if (read == ReadResult::kRead && result == text) return true;  // nothing changes
  return WriteNativeAtomically(native, {result}, true);
}

// --- File search -------------------------------------------------------------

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

// --- Folders and the desktop -----------------------------------------------

std::string UserDataFolder() {
  std::string folder;
  // The XDG specification ignores relative paths in XDG_DATA_HOME.
  const char* xdg = std::getenv("XDG_DATA_HOME");
  if (xdg && xdg[0] == '/') {
    folder = xdg;
  } else {
    std::string home;
    const char* h = std::getenv("HOME");
    if (h && h[0]) {
      home = h;
    } else {
      struct passwd pw;
      struct passwd* result = nullptr;
      std::vector<char> buffer(16384);
      if (::getpwuid_r(::getuid(), &pw, buffer.data(), buffer.size(), &result) == 0 && result &&
          result->pw_dir && result->pw_dir[0]) {
        home = result->pw_dir;
      }
    }
    if (home.empty()) return "./";
    if (home.back() != '/') home += '/';
    folder = home + ".local/share";
  }
  if (folder.back() != '/') folder += '/';
  // Like the Windows application-data folder, it exists: create the missing
  // levels (0700, as the XDG specification asks).
  struct stat st;
  if (::stat(folder.c_str(), &st) != 0) {
    for (std::size_t slash = folder.find('/', 1); slash != std::string::npos;
         slash = folder.find('/', slash + 1)) {
      const std::string level = folder.substr(0, slash);
      if (::stat(level.c_str(), &st) == 0) continue;
      if (::mkdir(level.c_str(), 0700) != 0 && errno != EEXIST) break;
    }
  }
  return folder;
}

namespace {

// Started handlers not yet collected. Nothing waits for a handler to end:
// each launch first collects, without waiting, those that have ended.
std::vector<pid_t> unreaped;

void ReapFinished() {
  unreaped.erase(std::remove_if(unreaped.begin(), unreaped.end(),
                                [](pid_t pid) {
                                  const pid_t r = ::waitpid(pid, nullptr, WNOHANG);
                                  return r == pid || (r < 0 && errno == ECHILD);
                                }),
                 unreaped.end());
}

}  // namespace

bool OpenWithDesktop(const std::string& target) {
  ReapFinished();
  if (target.empty()) return false;
  // A target starting with '-' would be taken for an option of xdg-open.
  const std::string arg = target.front() == '-' ? "./" + target : target;
  pid_t pid = -1;
  if (!StartProgram({"xdg-open", arg}, ProgramSearch::kPath, ProcessGroup::kOurs, pid)) return false;
  unreaped.push_back(pid);
  return true;
}

// --- Machine facts -------------------------------------------------------------

namespace {

// Calls visit(line) for every line of a text file, stopping early when
// visit returns false.
template <typename Visit>
void ForEachLine(const std::string& text, Visit visit) {
  std::size_t pos = 0;
  while (pos < text.size()) {
    std::size_t nl = text.find('\n', pos);
    if (nl == std::string::npos) nl = text.size();
    const std::string_view line(text.data() + pos, nl - pos);
    pos = nl + 1;
    if (!visit(line)) return;
  }
}

// Calls visit(name, value) for every "name: value" line of a /proc file,
// stopping early when visit returns false.
template <typename Visit>
void ForEachColonLine(const std::string& text, Visit visit) {
  ForEachLine(text, [&](std::string_view line) {
    const std::size_t colon = line.find(':');
    return colon == std::string_view::npos || visit(line.substr(0, colon), line.substr(colon + 1));
  });
}

}  // namespace

MemoryStatus GetMemoryStatus() {
  MemoryStatus status;
  std::string text;
  if (ReadNative("/proc/meminfo", text) != ReadResult::kRead) return status;
  std::uint64_t total = 0, available = 0, free = 0, buffers = 0, cached = 0;
  bool haveAvailable = false;
  ForEachColonLine(text, [&](std::string_view name, std::string_view rest) {
    std::size_t p = 0;
    bool any = false;
    std::uint64_t v = ParseUnsigned(rest, p, any);
    if (!any) return true;
    if (Trim(rest.substr(p)) == "kB") v *= 1024;
    if (name == "MemTotal") total = v;
    else if (name == "MemAvailable") available = v, haveAvailable = true;
    else if (name == "MemFree") free = v;
    else if (name == "Buffers") buffers = v;
    else if (name == "Cached") cached = v;
    return true;
  });
  status.totalBytes = total;
  // Kernels before 3.14 have no MemAvailable: estimate it.
  status.availableBytes = haveAvailable ? available : std::min(total, free + buffers + cached);
  return status;
}

namespace {

// The value of a shell-style assignment in os-release: quotes removed and
// backslash escapes undone.
std::string UnquoteOsRelease(std::string_view v) {
  v = Trim(v);
  if (v.empty()) return std::string();
  std::string out;
  const char q = v.front();
  if (q == '\'') {
    const std::size_t close = v.find('\'', 1);
    return std::string(v.substr(1, close == std::string_view::npos ? std::string_view::npos : close - 1));
  }
  const bool quoted = q == '"';
  for (std::size_t i = quoted ? 1 : 0; i < v.size(); ++i) {
    const char c = v[i];
    if (quoted && c == '"') break;
    if (c == '\\' && i + 1 < v.size()) {
      out += v[++i];
      continue;
    }
    out += c;
  }
  return out;
}

std::string PrettyNameFrom(const char* file) {
  std::string text, name;
  if (ReadNative(file, text) != ReadResult::kRead) return name;
  ForEachLine(text, [&](std::string_view line) {
    line = Trim(line);
    if (!StartsWith(line, "PRETTY_NAME=")) return true;
    name = UnquoteOsRelease(line.substr(12));
    return false;
  });
  return name;
}

}  // namespace

OsVersion GetOsVersion() {
  OsVersion version;
  struct utsname u;
  if (::uname(&u) == 0) {
    const std::string_view release(u.release);
    std::size_t p = 0;
    bool any = false;
    long* fields[] = {&version.major, &version.minor, &version.build};
    for (long* field : fields) {
      *field = static_cast<long>(ParseUnsigned(release, p, any));
      if (!any || p >= release.size() || release[p] != '.') break;
      ++p;
    }
  }
  version.name = PrettyNameFrom("/etc/os-release");
  if (version.name.empty()) version.name = PrettyNameFrom("/usr/lib/os-release");
  if (version.name.empty()) version.name = "Unknown";
  return version;
}

std::string HostName() {
  char buffer[256 + 1] = {};
  if (::gethostname(buffer, sizeof buffer - 1) != 0) return std::string();
  return std::string(buffer);
}

std::string ProcessorDescription() {
  std::string text, model;
  if (ReadNative("/proc/cpuinfo", text) == ReadResult::kRead) {
    ForEachColonLine(text, [&](std::string_view name, std::string_view value) {
      if (Trim(name) != "model name") return true;
      model = std::string(Trim(value));
      return model.empty();
    });
  }
  return model.empty() ? "Unknown" : model;
}

int PowerStatus() {
  int percent = -1;
  switch (SDL_GetPowerInfo(nullptr, &percent)) {
    case SDL_POWERSTATE_NO_BATTERY:  // SDL: "plugged in, no battery"
    case SDL_POWERSTATE_CHARGING:
    case SDL_POWERSTATE_CHARGED:
      return -1;
    case SDL_POWERSTATE_ON_BATTERY:
      return percent >= 0 ? std::min(percent, 100) : -2;
    default:  // unknown
      return -2;
  }
}

}  // namespace platform
