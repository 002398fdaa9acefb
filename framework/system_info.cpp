/*
 * Builds one-line texts about the machine from platform queries and the locale environment, and
 * collects them into a SystemFacts. Each getter stands alone; GatherSystemFacts only calls them in
 * turn.
 */
#include "framework/system_info.h"

#include <cstdio>
#include <cstdlib>

#include "platform/machine.h"

namespace ROZOFramework {

namespace {

const char* const kUnknown = "Unknown";

std::string KernelText(const platform::OsVersion& version) {
  // A major version of 0 or below means no kernel version; the empty text lets GetOSDescription
  // fall back to the name. Version 5, 15, 0 gives "Linux 5.15.0".
  if (version.major <= 0) return std::string();
  return "Linux " + std::to_string(version.major) + "." + std::to_string(version.minor) + "." +
         std::to_string(version.build);
}

std::string Environment(const char* name) {
  const char* value = std::getenv(name);
  // An unset variable reads as empty, which GetSystemLanguageName treats as "try LANG".
  return value ? value : "";
}

double Megabytes(std::uint64_t bytes) {
  // Binary megabytes: 1048576 bytes give 1.0, and 536870912 bytes give 512.0.
  constexpr double kBytesPerMegabyte = 1048576.0;
  return static_cast<double>(bytes) / kBytesPerMegabyte;
}

}  // namespace

std::string GetComputerNameText() { return platform::HostName(); }

std::string GetOSDescription() {
  const platform::OsVersion version = platform::GetOsVersion();
  const std::string kernel = KernelText(version);
  // An os-release name of "Unknown" counts as no name, so the kernel text alone is used.
  const bool named = !version.name.empty() && version.name != kUnknown;
  if (named && !kernel.empty()) return version.name + ", " + kernel;
  if (named) return version.name;
  if (!kernel.empty()) return kernel;
  return kUnknown;
}

std::string LanguageNameFromLocale(const std::string& locale) {
  // Cut at the first '.' or '@': "en_US.UTF-8" gives "en_US" and "de_DE@euro" gives "de_DE"; with
  // neither, find gives npos and substr keeps the whole text.
  const std::string language = locale.substr(0, locale.find_first_of(".@"));
  if (language.empty() || language == "C" || language == "POSIX") return kUnknown;
  return language;
}

std::string GetSystemLanguageName() {
  std::string locale = Environment("LC_ALL");
  // An empty LC_ALL counts as unset, so LANG is read instead.
  if (locale.empty()) locale = Environment("LANG");
  return LanguageNameFromLocale(locale);
}

std::string GetProcessorDescription() { return platform::ProcessorDescription(); }

std::string GetVideoDescription() { return "Software renderer"; }

std::string GetMemoryStatusText() {
  const platform::MemoryStatus status = platform::GetMemoryStatus();
  // The platform reports no page-file figures, so virtual memory reads 0.
  const std::uint64_t virtualTotal = 0, virtualAvailable = 0;
  // snprintf cuts a longer text to fit the buffer and still ends it with a terminator.
  char buffer[256];
  std::snprintf(buffer, sizeof buffer,
                "physical %.1f mb (available %.1f mb), virtual %.1f mb (available %.1f mb)",
                Megabytes(status.totalBytes), Megabytes(status.availableBytes), Megabytes(virtualTotal),
                Megabytes(virtualAvailable));
  return buffer;
}

SystemFacts GatherSystemFacts() {
  SystemFacts facts;
  facts.computerName = GetComputerNameText();
  facts.os = GetOSDescription();
  facts.language = GetSystemLanguageName();
  facts.processor = GetProcessorDescription();
  facts.video = GetVideoDescription();
  facts.memory = GetMemoryStatusText();
  return facts;
}

}  // namespace ROZOFramework
