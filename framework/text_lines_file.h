// A text file held as a list of lines, remembering the file it came from.
#pragma once

#include <string>
#include <vector>

namespace ROZOFramework {

class CTextLinesFile {
 public:
  // Reads the file at once; a file that cannot be read gives no lines.
  explicit CTextLinesFile(const std::string& fileName);

  // Replaces the lines with the file's: each line up to a line feed, the
  // line feed dropped. False when the file cannot be read.
  bool Load();
  // Writes the lines joined by line feeds (none after the last) to fileName,
  // or to the remembered file when fileName is empty. False when the file
  // cannot be written completely.
  bool Save(const std::string& fileName = std::string()) const;

  std::vector<std::string>& Lines() { return m_lines; }
  const std::vector<std::string>& Lines() const { return m_lines; }
  const std::string& GetFileName() const { return m_fileName; }

 private:
  std::string m_fileName;
  std::vector<std::string> m_lines;
};

}  // namespace ROZOFramework
