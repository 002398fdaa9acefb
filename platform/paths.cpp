// Paths resolved the Windows way ('\' and '/' both separate, each component
// matched without regard to ASCII case when its exact name does not exist),
// and the folder of the running executable.
#include "platform/system.h"

#include <dirent.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/ascii_text.h"

namespace platform {

namespace {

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

}  // namespace platform
