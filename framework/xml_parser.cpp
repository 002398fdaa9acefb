#include "framework/xml_parser.h"

#include <cstdio>
#include <string>

#include "engine/kite.h"
#include "engine/kite_engine_ref.h"
#include "framework/log.h"
#include "platform/system.h"

namespace ROZOFramework {
namespace {

// Expat is fed the file in pieces of this size; a shorter piece is the last.
constexpr std::size_t kChunkSize = 1024;

bool IsLayoutCharacter(char c) { return c == '\t' || c == '\n' || c == '\r' || c == ' '; }

// The indentation and line breaks between elements arrive as chunks of
// their own; so do tab-indented lines, which our files never use for values.
bool IsLayoutChunk(const char* text, int length) {
  if (length <= 0 || text[0] == '\t') return true;
  for (int i = 0; i < length; ++i) {
    if (!IsLayoutCharacter(text[i])) return false;
  }
  return true;
}

// Error texts go to the text log behind this prefix, and to "Log.html"
// without it.
const char* const kTextLogErrorPrefix = "ERROR: ";

void TextLog(const std::string& line) {
  KiteEngineRef kite;
  if (kite.get()) kite->System_Log("%s", line.c_str());
}

// A failure goes to both logs: the text log with the prefix (and any line
// ending the message carries there), "Log.html" as an Error row without.
void ReportFailure(const std::string& text, const char* textLogEnding = "") {
  TextLog(kTextLogErrorPrefix + text + textLogEnding);
  CLog::GetInstance()->Error(text);
}

}  // namespace

void XMLParser::OnStartElement(const char*, const char**) { m_textBuffer.clear(); }

void XMLParser::OnEndElement(const char*) { m_textBuffer.clear(); }

void XMLParser::OnCharData(const char* text, int length) {
  if (IsLayoutChunk(text, length)) return;
  m_textBuffer.append(text, static_cast<std::size_t>(length));
}

bool XMLParser::ParseFile(const std::string& path) {
  std::FILE* file = platform::OpenFile(path, "r");
  if (!file) {
    TextLog(kTextLogErrorPrefix + ("Can't open XML file (" + path + ")"));
    return false;
  }

  bool parsed = true;
  char chunk[kChunkSize];
  for (bool last = false; parsed && !last;) {
    const std::size_t length = std::fread(chunk, 1, sizeof chunk, file);
    last = length < sizeof chunk;
    parsed = Parse(chunk, length, last);
  }
  std::fclose(file);
  if (parsed) return true;

  if (HandlerFailed()) {
    ReportFailure("Unknown XML error (" + path + ")");
  } else {
    // The text-log line keeps a line feed of its own, so an empty line follows.
    const std::string line = std::to_string(GetCurrentLine());
    ReportFailure("XML Error (" + path + "): " + GetErrorText() + " at line " + line, "\n");
  }
  return false;
}

}  // namespace ROZOFramework
