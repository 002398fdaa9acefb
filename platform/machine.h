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
// For tests: the kernel release GetOsVersion reads in place of the running
// kernel's ("5.15.0-91-generic"); an empty one gives the running kernel's.
void OverrideKernelRelease(const std::string& release);

// The major version the engine's system checks ask for. They count in the
// numbering of the desktop system the engine was written for, where 6 is the
// first with the Win+Tab task switcher; every desktop this platform runs on
// switches tasks, so the answer is that 6, whatever the kernel's version
// (which GetOsVersion gives, for the logs).
constexpr long kDesktopSystemMajorVersion = 6;

std::string HostName();             // empty when unknown
std::string ProcessorDescription(); // "model name" of /proc/cpuinfo, or "Unknown"

// -1 on mains power (also a machine without a battery), 0..100 battery
// percent, -2 unknown.
int PowerStatus();

}  // namespace platform
