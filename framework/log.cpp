#include "framework/log.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <vector>

#include "platform/system.h"
#include "platform/window.h"

namespace ROZOFramework {

namespace {

// --- The document's fixed texts ----------------------------------------------

const char* const kHead =
    "<html>\n<head>\n<title>Game log</title></head>\n<body>\n"
    "\t\t<P><FONT face=\"Arial\" color=\"#999999\">\n"
    "\t\t\t<TABLE id=\"Table1\" cellSpacing=\"0\" cellPadding=\"0\" border=\"0\">\n"
    "\t\t\t\t<TBODY>\n";
constexpr std::size_t kHeadLines = 7;

const char* const kFooter = "</TBODY></TABLE></FONT><FONT color=\"#999999\"></P></FONT></body></html>";

const std::string& Dashes() {
  static const std::string dashes(224, '-');
  return dashes;
}

// A block is these texts with the run's values between them.
struct BlockTexts {
  std::string openingToDate, dateToName, nameToOs, osToLanguage, languageToProcessor, processorToVideo,
      videoToMemory, closing;
};

const BlockTexts& Block() {
  static const BlockTexts texts = [] {
    const std::string separator =
        "\t\t\t\t\t<TR>\n\t\t\t\t\t\t<TD colSpan=\"2\" height=\"19\"><FONT color=\"#999999\" size=\"2\">" +
        Dashes() +
        "</FONT>\n\t\t\t</TD></TR>\n\t\t\t<TR>\n\t\t\t\t<TD width=\"96\" colSpan=\"2\" height=\"1\">\n";
    const std::string cellEnd = "</FONT></P>\n\t\t\t\t</TD>\n";
    const std::string nextCell =
        "\t\t\t<TR>\n\t\t\t\t<TD width=\"96\" colSpan=\"2\" height=\"1\">\n"
        "\t\t\t\t\t<P><FONT color=\"black\" size=\"2\">";
    BlockTexts t;
    t.openingToDate = separator + "\t\t\t\t\t<P><STRONG><FONT color=\"black\" size=\"2\">";
    t.dateToName = "</FONT></STRONG></P>\n\t\t\t\t</TD>\n\t\t\t</TR>\n" + separator +
                   "\t\t\t\t\t<P><FONT color=\"black\" size=\"2\">Computername: ";
    t.nameToOs = cellEnd + "\t\t\t</TR>\n" + nextCell + "OS: ";
    t.osToLanguage = cellEnd + "\t\t\t</TR>\n" + nextCell + "Language: ";
    // These two rows close with an unindented "</TR>" in the layout.
    t.languageToProcessor = cellEnd + "</TR>\n" + nextCell + "Processor: ";
    t.processorToVideo = cellEnd + "</TR>\n" + nextCell + "Video: ";
    t.videoToMemory = cellEnd +
                      "\t\t\t</TR>\n\t\t\t<TR>\n\t\t\t\t<TD colSpan=\"2\" height=\"1\">\n"
                      "\t\t\t\t\t<P><FONT color=\"black\" size=\"2\">Memory status: ";
    t.closing = "\t\t\t\t\t" + cellEnd +
                "\t\t\t</TR>\n\t\t\t<TR>\n\t\t\t\t<TD colSpan=\"2\" height=\"17\"><FONT color=\"#999999\" "
                "size=\"2\">" +
                Dashes() + "</FONT>\n\t\t\t\t</TD>\n\t\t\t</TR>\n";
    return t;
  }();
  return texts;
}

std::string ComposeBlock(const std::string& date, const SystemFacts& facts) {
  const BlockTexts& t = Block();
  return t.openingToDate + date + t.dateToName + facts.computerName + t.nameToOs + facts.os + t.osToLanguage +
         facts.language + t.languageToProcessor + facts.processor + t.processorToVideo + facts.video +
         t.videoToMemory + facts.memory + t.closing;
}

const char* const kInfoLabel = "\t\t<STRONG><FONT color=\"black\">Info:</FONT>\n\t\t</STRONG></FONT>";
const char* const kDebugLabel = "\t\t<STRONG><FONT color=\"green\">Debug:</FONT>\n\t\t</STRONG></FONT>";
const char* const kErrorLabel = "\t\t<STRONG><FONT color=\"red\">Error:</FONT>\n\t\t</STRONG></FONT>";
const char* const kWarningLabel = "\t\t<STRONG><FONT color=\"blue\">Warning:</FONT>\n\t\t</STRONG></FONT>";

// --- Finding the previous runs' blocks -----------------------------------------

// Lines after every line feed, each keeping its line feed; the last line is
// whatever follows the last line feed.
std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  std::string::size_type start = 0;
  for (;;) {
    const std::string::size_type feed = text.find('\n', start);
    if (feed == std::string::npos) break;
    lines.push_back(text.substr(start, feed + 1 - start));
    start = feed + 1;
  }
  lines.push_back(text.substr(start));
  return lines;
}

// The fixed lines that open a block, up to and including the line that
// names the computer (the block's marker). A line with a value is matched by
// the texts around the value.
struct LinePattern {
  std::string prefix, suffix;
  bool hasValue = false;
  bool Matches(const std::string& line) const {
    if (!hasValue) return line == prefix;
    return line.size() >= prefix.size() + suffix.size() && line.compare(0, prefix.size(), prefix) == 0 &&
           line.compare(line.size() - suffix.size(), suffix.size(), suffix) == 0;
  }
};

const std::vector<LinePattern>& BlockOpening() {
  static const std::vector<LinePattern> patterns = [] {
    const std::string valueMark(1, '\x01');
    SystemFacts marks;
    marks.computerName = valueMark;
    std::vector<std::string> lines = SplitLines(ComposeBlock(valueMark, marks));
    std::vector<LinePattern> opening;
    for (const std::string& line : lines) {
      LinePattern pattern;
      const std::string::size_type at = line.find(valueMark);
      pattern.hasValue = at != std::string::npos;
      pattern.prefix = line.substr(0, at);
      // The marker line is matched by its start only: the name ends the line.
      if (pattern.hasValue && line.find("Computername: ") != std::string::npos) {
        opening.push_back(pattern);
        break;
      }
      if (pattern.hasValue) pattern.suffix = line.substr(at + 1);
      opening.push_back(pattern);
    }
    return opening;
  }();
  return patterns;
}

// Only a whole block opening counts: a message row that mentions
// "Computername:" must not be taken for a run.
bool IsBlockMarker(const std::vector<std::string>& lines, std::size_t index) {
  const std::vector<LinePattern>& opening = BlockOpening();
  const std::size_t above = opening.size() - 1;
  if (index < kHeadLines + above) return false;
  const std::size_t first = index - above;
  for (std::size_t k = 0; k < opening.size(); ++k) {
    if (!opening[k].Matches(lines[first + k])) return false;
  }
  return true;
}

// The lines of the previous file that the new one keeps: from the start of
// the fifth-newest block (or just after the old head when there are fewer)
// up to the line before the old footer. Nothing when there is no block.
std::string KeptPreviousRuns(const std::string& previous) {
  constexpr int kKeptRuns = 5;
  const std::vector<std::string> lines = SplitLines(previous);
  if (lines.size() < kHeadLines + 2) return std::string();
  const std::size_t lastKept = lines.size() - 2;
  int found = 0;
  std::size_t start = kHeadLines;
  for (std::size_t i = lastKept + 1; i-- > kHeadLines;) {
    if (!IsBlockMarker(lines, i)) continue;
    if (++found == kKeptRuns) {
      start = i - (BlockOpening().size() - 1);
      break;
    }
  }
  if (found == 0) return std::string();
  std::string kept;
  for (std::size_t i = start; i <= lastKept; ++i) kept += lines[i];
  return kept;
}

// --- Clock -------------------------------------------------------------------

LogTime LocalTime() {
  const std::time_t now = std::time(nullptr);
  LogTime t;
  // One thread: the shared buffer of localtime is safe here.
  if (const std::tm* local = std::localtime(&now)) {
    t.year = local->tm_year + 1900;
    t.month = local->tm_mon + 1;
    t.day = local->tm_mday;
    t.hour = local->tm_hour;
    t.minute = local->tm_min;
    t.second = local->tm_sec;
  }
  return t;
}

bool WriteText(std::FILE* file, const std::string& text) {
  return std::fwrite(text.data(), 1, text.size(), file) == text.size();
}

CLog* g_instance = nullptr;

// Messages carry the game's CP1252 text, and the document names no
// character set: every byte beyond ASCII goes in as a character reference,
// which reads the same whatever encoding a reader assumes. Everything else
// is written as it is, markup included.
std::string MessageText(const std::string& message) {
  std::string text;
  text.reserve(message.size());
  for (const char c : message) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x80) {
      text += c;
    } else {
      text += "&#" + std::to_string(platform::Cp1252CodePoint(byte)) + ";";
    }
  }
  return text;
}

}  // namespace

CLog* CLog::GetInstance() {
  if (!g_instance) {
    g_instance = new CLog();
    std::atexit(&CLog::DestroyInstance);
  }
  return g_instance;
}

void CLog::DestroyInstance() {
  delete g_instance;
  g_instance = nullptr;
}

CLog::CLog() : m_clock(&LocalTime), m_facts(&GatherSystemFacts) {}

std::string CLog::BlockText() const {
  const LogTime t = m_clock();
  char date[48];
  std::snprintf(date, sizeof date, "%02d.%02d.%04d, %02d:%02d", t.day, t.month, t.year, t.hour, t.minute);
  return ComposeBlock(date, m_facts());
}

std::string CLog::RowText(const std::string& cellText) const {
  const LogTime t = m_clock();
  char time[32];
  std::snprintf(time, sizeof time, "%02d:%02d:%02d:  ", t.hour, t.minute, t.second);
  return "<TR>\n\t<TD width=\"12\" height=\"8\" valign=\"TOP\"><FONT color=\"#999999\" size=\"2\">\n" +
         std::string(time) +
         "\t\t</FONT></TD>\t<TD width=\"1800\" height=\"8\"><FONT size=\"2\">\n"
         "\t<FONT color=\"black\" size=\"2\">\n" +
         cellText + "\t</FONT></TD>\n</TR>\n";
}

bool CLog::WriteHeader() {
  if (m_path.empty()) return false;
  std::vector<std::uint8_t> bytes;
  std::string previous;
  if (platform::ReadWholeFile(m_path, bytes)) previous.assign(bytes.begin(), bytes.end());

  m_document = kHead;
  m_document += KeptPreviousRuns(previous);
  m_document += BlockText();
  m_footer = kFooter;
  return RewriteWhole(std::string());
}

void CLog::Info(const std::string& message) { WriteRow(kInfoLabel + MessageText(message)); }
void CLog::Debug(const std::string& message) { WriteRow(kDebugLabel + MessageText(message)); }
void CLog::Warning(const std::string& message) { WriteRow(kWarningLabel + MessageText(message)); }
void CLog::Error(const std::string& message) { WriteRow(kErrorLabel + MessageText(message)); }

bool CLog::WriteRow(const std::string& cellText) {
  if (m_path.empty()) return false;
  std::FILE* file = platform::OpenFile(m_path, "r+");
  if (!file) return false;
  const std::string row = RowText(cellText);
  const long footerLength = static_cast<long>(m_footer.size());
  if (std::fseek(file, 0, SEEK_END) != 0 || std::ftell(file) < footerLength) {
    // Someone cut the file short: seeking back over a footer that is not
    // there would land before its start, so write the document anew.
    std::fclose(file);
    return RewriteWhole(row);
  }
  const bool written =
      std::fseek(file, -footerLength, SEEK_END) == 0 && WriteText(file, row) && WriteText(file, m_footer);
  return std::fclose(file) == 0 && written;
}

// Replaced whole rather than truncated in place: a link planted under the
// log's name is replaced, never written through. The log is no save, so it
// is not synced.
bool CLog::RewriteWhole(const std::string& rowText) const {
  return platform::ReplaceFile(m_path, m_document + rowText + m_footer, false);
}

}  // namespace ROZOFramework
