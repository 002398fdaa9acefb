// Facts about the machine: memory, system version, host name, processor and
// power.
#pragma once

#include <cstdint>
#include <string>

namespace platform {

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
