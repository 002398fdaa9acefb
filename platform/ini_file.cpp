// Ini files with the Windows private-profile behaviour: sections and keys
// found without regard to ASCII case, the first occurrence winning, every
// other line kept as it was when a value is written.
#include "platform/ini_file.h"

#include <string_view>
#include <vector>

#include "platform/ascii_text.h"
#include "platform/file_native.h"
#include "platform/system.h"

namespace platform {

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

}  // namespace platform
