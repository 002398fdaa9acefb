// What the log tells about the machine at the start of every run. Each item
// is one line of text; an item that cannot be read is empty (computer name)
// or "Unknown".
#pragma once

#include <string>

namespace ROZOFramework {

std::string GetComputerNameText();
// The operating system's name from os-release and the kernel version.
std::string GetOSDescription();
// The language of the locale environment (LC_ALL, else LANG), e.g. "en_US".
std::string GetSystemLanguageName();
std::string GetProcessorDescription();
// We draw with our own software device; there is no adapter to ask.
std::string GetVideoDescription();
// "physical %.1f mb (available %.1f mb), virtual %.1f mb (available %.1f mb)"
std::string GetMemoryStatusText();

// The language part of a locale name: encoding and modifier dropped;
// "Unknown" for an empty name and for the C/POSIX locale, which name none.
std::string LanguageNameFromLocale(const std::string& locale);

// All items at once, as the log's header prints them.
struct SystemFacts {
  std::string computerName;
  std::string os;
  std::string language;
  std::string processor;
  std::string video;
  std::string memory;
};
SystemFacts GatherSystemFacts();

}  // namespace ROZOFramework
