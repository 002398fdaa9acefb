// Facts about the machine, read from /proc, the kernel and os-release:
// memory, system version, host name, processor and power.
#include "platform/machine.h"

#include <SDL.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <algorithm>
#include <string_view>

#include "platform/ascii_text.h"
#include "platform/file_native.h"

namespace platform {

namespace {

// Calls visit(line) for every line of a text file, stopping early when
// visit returns false.
template <typename Visit>
void ForEachLine(const std::string& text, Visit visit) {
  // Each line is visited without its '\n'; a final line with no newline is still visited, and a
  // text that ends in '\n' gives no empty last line.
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
    // Lines without a colon are skipped and the walk goes on. The value keeps the spaces that
    // follow the colon, so callers trim or parse past them.
    return colon == std::string_view::npos || visit(line.substr(0, colon), line.substr(colon + 1));
  });
}

}  // namespace

MemoryStatus GetMemoryStatus() {
  MemoryStatus status;
  std::string text;
  // When /proc/meminfo cannot be read, both fields stay 0.
  if (ReadNative("/proc/meminfo", text) != ReadResult::kRead) return status;
  std::uint64_t total = 0, available = 0, free = 0, buffers = 0, cached = 0;
  bool haveAvailable = false;
  ForEachColonLine(text, [&](std::string_view name, std::string_view rest) {
    std::size_t p = 0;
    bool any = false;
    std::uint64_t v = ParseUnsigned(rest, p, any);
    if (!any) return true;
    // Only a "kB" suffix is scaled: "MemTotal:  16318040 kB" gives 16318040 * 1024 bytes. Any
    // other suffix leaves the number as written.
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
    // Single quotes undo no escapes. The value is everything up to the next quote, or to the end
    // when no quote closes it.
    return std::string(v.substr(1, close == std::string_view::npos ? std::string_view::npos : close - 1));
  }
  const bool quoted = q == '"';
  for (std::size_t i = quoted ? 1 : 0; i < v.size(); ++i) {
    const char c = v[i];
    // The closing double quote ends the value, and whatever follows it is dropped. Unquoted values
    // stop only at the end, but they still undo backslashes.
    if (quoted && c == '"') break;
    // A lone backslash at the very end has nothing to escape and is kept as it is.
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
    // 12 is the length of "PRETTY_NAME=". The first such line wins, and returning false stops the
    // walk.
    name = UnquoteOsRelease(line.substr(12));
    return false;
  });
  return name;
}

std::string& KernelReleaseOverride() {
  // Function-local static, set through OverrideKernelRelease and read by GetOsVersion.
  static std::string release;
  return release;
}

}  // namespace

void OverrideKernelRelease(const std::string& release) { KernelReleaseOverride() = release; }

OsVersion GetOsVersion() {
  OsVersion version;
  std::string release = KernelReleaseOverride();
  struct utsname u;
  // uname is asked only when no override is set.
  if (release.empty() && ::uname(&u) == 0) release = u.release;
  if (!release.empty()) {
    std::size_t p = 0;
    bool any = false;
    // "5.15.0-91-generic" gives major 5, minor 15 and build 0. Parsing stops at the first number
    // not followed by '.', and any field it does not reach keeps 0.
    long* fields[] = {&version.major, &version.minor, &version.build};
    for (long* field : fields) {
      *field = static_cast<long>(ParseUnsigned(release, p, any));
      if (!any || p >= release.size() || release[p] != '.') break;
      ++p;
    }
  }
  version.name = PrettyNameFrom("/etc/os-release");
  // The system-wide copy, read only when /etc/os-release is missing or has no usable PRETTY_NAME.
  if (version.name.empty()) version.name = PrettyNameFrom("/usr/lib/os-release");
  if (version.name.empty()) version.name = "Unknown";
  return version;
}

std::string HostName() {
  // The buffer is one byte longer than the size passed to gethostname and starts zeroed, so even a
  // name truncated without its terminator still ends in NUL.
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
      // Returning model.empty() keeps the walk going past blank "model name" values. It stops at
      // the first non-empty one.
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
      // A percentage above 100 is clamped to 100. On battery with no known percentage, -2 is
      // returned.
      return percent >= 0 ? std::min(percent, 100) : -2;
    default:  // unknown
      return -2;
  }
}

}  // namespace platform
