/*
 * Holds a file's text as lines split at line feeds, read when the object is built and written back
 * joined by line feeds, so "a\n" loads as one line "a" and saves as "a".
 */
#include "framework/text_lines_file.h"

#include <cstdint>
#include <cstdio>
#include <utility>

#include "platform/system.h"

namespace ROZOFramework {

CTextLinesFile::CTextLinesFile(const std::string& fileName) : m_fileName(fileName) { Load(); }

bool CTextLinesFile::Load() {
  // Cleared first, so a failed read leaves no lines rather than the old ones.
  m_lines.clear();
  std::vector<std::uint8_t> bytes;
  if (!platform::ReadWholeFile(m_fileName, bytes)) return false;
  std::string line;
  // The split is byte by byte and only at line feeds, so "a\r\nb" gives "a\r" and "b".
  for (std::uint8_t byte : bytes) {
    if (byte == '\n') {
      m_lines.push_back(std::move(line));
      line.clear();
    } else {
      line += static_cast<char>(byte);
    }
  }
  // A last line without a line feed is still a line; a final line feed
  // does not open an empty one.
  if (!line.empty()) m_lines.push_back(std::move(line));
  return true;
}

bool CTextLinesFile::Save(const std::string& fileName) const {
  const std::string& target = fileName.empty() ? m_fileName : fileName;
  std::FILE* file = platform::OpenFile(target, "w");
  if (!file) return false;
  bool ok = true;
  for (std::size_t i = 0; i < m_lines.size(); ++i) {
    // The separator goes before every line except the first; once ok is false, short-circuiting
    // skips the remaining writes.
    if (i > 0) ok = ok && std::fputc('\n', file) != EOF;
    const std::string& line = m_lines[i];
    ok = ok && std::fwrite(line.data(), 1, line.size(), file) == line.size();
  }
  // fclose is evaluated first, so the file is closed even after a failed write.
  return std::fclose(file) == 0 && ok;
}

}  // namespace ROZOFramework
