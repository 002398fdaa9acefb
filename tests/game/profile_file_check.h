// An independent reading of the profile files' checksum, for tests: it
// works on the bytes on disk, never through the program's XML writer, so a
// writer and a checksum that drifted apart would show.
#pragma once

#include <string>

namespace gametest {

// The running sum of the bytes as signed values, less 256 whenever it
// climbs above 256.
inline int SignedByteSum(const std::string& bytes) {
  int sum = 0;
  for (const char byte : bytes) {
    sum += static_cast<signed char>(byte);
    if (sum > 256) sum -= 256;
  }
  return sum;
}

// The lines of the root's child "<section ...>" up to its closing line (or
// the one line when it closes itself), each less the four leading blanks of
// its depth, joined by line feeds: the section as it stands alone.
inline std::string SectionText(const std::string& file, const std::string& section) {
  const std::string open = "\n    <" + section;
  std::size_t from = file.rfind(open);
  if (from == std::string::npos) return std::string();
  from += 1;
  const std::size_t lineEnd = file.find('\n', from);
  const std::string firstLine = file.substr(from, lineEnd - from);
  std::size_t to = lineEnd;
  if (firstLine.compare(firstLine.size() - 2, 2, "/>") != 0) {
    const std::string close = "    </" + section + ">";
    to = file.find(close, from) + close.size();
  }
  std::string text;
  std::size_t at = from;
  while (at < to) {
    std::size_t end = file.find('\n', at);
    if (end == std::string::npos || end > to) end = to;
    text += file.substr(at + 4, end - at - 4);
    if (end < to) text += '\n';
    at = end + 1;
  }
  return text;
}

// The number in the file's "<Checksum Value="...", or a marker that no
// checksum can equal.
inline std::string WrittenChecksum(const std::string& file) {
  const std::string key = "<Checksum Value=\"";
  const std::size_t at = file.rfind(key);
  if (at == std::string::npos) return "none";
  const std::size_t from = at + key.size();
  return file.substr(from, file.find('"', from) - from);
}

// A file as the game writes it: the root holding the section, one level in,
// and a "Checksum" of the section's own text.
inline std::string FileWithChecksum(const std::string& root, const std::string& section) {
  std::string lines;
  for (std::size_t at = 0; at < section.size();) {
    std::size_t end = section.find('\n', at);
    if (end == std::string::npos) end = section.size();
    lines += "    " + section.substr(at, end - at) + "\n";
    at = end + 1;
  }
  return "<" + root + ">\n" + lines + "    <Checksum Value=\"" + std::to_string(SignedByteSum(section)) + "\"/>\n</" +
         root + ">";
}

}  // namespace gametest
