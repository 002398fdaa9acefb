#include "framework/log.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string_view>
#include <vector>

#include "platform/system.h"
#include "platform/termination.h"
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

constexpr std::size_t kNone = std::string_view::npos;

// Where the line after the one starting at `at` starts; kNone after the last.
std::size_t NextLine(std::string_view text, std::size_t at) {
  const std::size_t feed = text.find('\n', at);
  return feed == kNone ? kNone : feed + 1;
}

// Where the line before the one starting at `at` (not the first) starts.
std::size_t PreviousLine(std::string_view text, std::size_t at) {
  const std::size_t feed = at >= 2 ? text.rfind('\n', at - 2) : kNone;
  return feed == kNone ? 0 : feed + 1;
}

// The line starting at `at`, with its line feed when it has one.
std::string_view LineAt(std::string_view text, std::size_t at) {
  const std::size_t next = NextLine(text, at);
  return text.substr(at, next == kNone ? kNone : next - at);
}

// The fixed lines that open a block, up to and including the line that
// names the computer (the block's marker). A line with a value is matched by
// the texts around the value.
struct LinePattern {
  std::string prefix, suffix;
  bool hasValue = false;
  bool Matches(std::string_view line) const {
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
    const std::string block = ComposeBlock(valueMark, marks);
    std::vector<LinePattern> opening;
    for (std::size_t at = 0; at != kNone; at = NextLine(block, at)) {
      const std::string_view line = LineAt(block, at);
      LinePattern pattern;
      const std::string_view::size_type mark = line.find(valueMark);
      pattern.hasValue = mark != kNone;
      pattern.prefix = std::string(line.substr(0, mark));
      // The marker line is matched by its start only: the name ends the line.
      if (pattern.hasValue && line.find("Computername: ") != kNone) {
        opening.push_back(pattern);
        break;
      }
      if (pattern.hasValue) pattern.suffix = std::string(line.substr(mark + 1));
      opening.push_back(pattern);
    }
    return opening;
  }();
  return patterns;
}

// Where the block whose marker line starts at `marker` starts, or kNone.
// Only a whole block opening counts, all of it at or after `first`: a
// message row that mentions "Computername:" must not be taken for a run.
std::size_t BlockAbove(std::string_view text, std::size_t first, std::size_t marker) {
  const std::vector<LinePattern>& opening = BlockOpening();
  std::size_t start = marker;
  for (std::size_t k = 1; k < opening.size(); ++k) {
    if (start <= first) return kNone;
    start = PreviousLine(text, start);
  }
  std::size_t at = start;
  for (const LinePattern& pattern : opening) {
    const std::string_view line = LineAt(text, at);
    if (!pattern.Matches(line)) return kNone;
    at += line.size();
  }
  return start;
}

// The first line starting in [from, to) that opens a row (as RowText writes
// it), or kNone; `from` is a line's start after the first.
std::size_t FirstRowOpening(std::string_view text, std::size_t from, std::size_t to) {
  const std::size_t feed = text.find("\n<TR>\n", from - 1);
  return feed != kNone && feed + 1 < to ? feed + 1 : kNone;
}

// What the new file keeps of the previous one: from the start of the
// fifth-newest block (or just after the old head when there are fewer) up to
// the line before the old footer. Nothing when there is no block. When only
// the file's end was read (`cut`), its first line is a fragment and there is
// no head: the kept part starts at the first whole row or block after it.
// The result is a part of `previous`.
std::string_view KeptPreviousRuns(std::string_view previous, bool cut) {
  constexpr int kKeptRuns = 5;
  std::size_t first = 0;
  for (std::size_t skip = cut ? 1 : kHeadLines; skip > 0 && first != kNone; --skip) {
    first = NextLine(previous, first);
  }
  // The old footer is what follows the last line feed.
  const std::size_t lastFeed = previous.rfind('\n');
  if (first == kNone || lastFeed == kNone || first > lastFeed) return {};
  const std::size_t end = lastFeed + 1;

  const std::string& markerStart = BlockOpening().back().prefix;
  int found = 0;
  std::size_t start = first;
  for (std::size_t before = end; found < kKeptRuns && before > first;) {
    const std::size_t marker = previous.rfind(markerStart, before - 1);
    if (marker == kNone || marker < first) break;
    before = marker;
    if (previous[marker - 1] != '\n') continue;
    const std::size_t block = BlockAbove(previous, first, marker);
    if (block == kNone) continue;
    start = block;
    ++found;
  }
  if (found < kKeptRuns) {
    if (!cut) {
      if (found == 0) return {};
      start = first;
    } else {
      // Rows of a run whose block was cut off are kept without it.
      const std::size_t row = FirstRowOpening(previous, first, found > 0 ? start : end);
      if (row != kNone) {
        start = row;
      } else if (found == 0) {
        return {};
      }
    }
  }
  return previous.substr(start, end - start);
}

// The last `limit` bytes of the file at most; `cut` tells whether there was
// more before them. The file is left open for the caller (null when it
// could not be read).
std::FILE* ReadFileEnd(const std::string& path, std::size_t limit, std::string& text, bool& cut) {
  text.clear();
  std::FILE* file = platform::OpenFile(path, "rb");
  if (!file) return nullptr;
  bool read = false;
  if (std::fseek(file, 0, SEEK_END) == 0) {
    const long size = std::ftell(file);
    const long from = size > static_cast<long>(limit) ? size - static_cast<long>(limit) : 0;
    if (size >= 0 && std::fseek(file, from, SEEK_SET) == 0) {
      text.resize(static_cast<std::size_t>(size - from));
      read = std::fread(text.data(), 1, text.size(), file) == text.size();
      cut = from > 0;
    }
  }
  if (!read) text.clear();
  return file;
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

// The limits that keep the file from growing without end (see the README).
// Start-up reads no more than the kept history of earlier runs.
constexpr std::size_t kKeptHistoryBytes = 1u << 20;
constexpr std::size_t kRunRowBytes = 2u << 20;
constexpr char kLimitNote[] = "The log has reached its limit of 2 MiB for this run: later rows are left out.";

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

CLog::CLog()
    : m_clock(&LocalTime),
      m_facts(&GatherSystemFacts),
      m_gate(kRunRowBytes, kWarningLabel + MessageText(kLimitNote),
             [this](const std::string& cellText) { return InsertRow(cellText); }) {}

CLog::~CLog() {
  Flush();
  LetGoOfOldFile();
}

void CLog::SetPath(const std::string& path) {
  Flush();
  m_gate.Restart();
  m_path = path;
}

void CLog::Flush() {
  if (!m_path.empty()) m_gate.Flush();
}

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
  m_gate.Flush();
  m_gate.Restart();
  LetGoOfOldFile();
  std::string previous;
  bool cut = false;
  std::FILE* old = ReadFileEnd(m_path, kKeptHistoryBytes, previous, cut);

  const std::string block = BlockText();
  m_document = kHead + block;
  m_footer = kFooter;
  const bool written =
      platform::ReplaceFile(m_path, {kHead, KeptPreviousRuns(previous, cut), block, m_footer}, false);
  if (old) {
    // The rename above took the old file's last name. Closing it frees its
    // blocks and cached pages, which for a log of hundreds of megabytes (far
    // past what a run may write, from a copy or another writer) takes the
    // system tens of milliseconds: a large one is closed on a thread of its
    // own while start-up goes on.
    if (cut) {
      m_oldFileClosing = platform::StartThread([old] { std::fclose(old); });
    } else {
      std::fclose(old);
    }
  }
  return written;
}

void CLog::LetGoOfOldFile() {
  if (m_oldFileClosing.joinable()) m_oldFileClosing.join();
}

void CLog::Info(const std::string& message) { WriteRow(kInfoLabel + MessageText(message)); }
void CLog::Debug(const std::string& message) { WriteRow(kDebugLabel + MessageText(message)); }
void CLog::Warning(const std::string& message) { WriteRow(kWarningLabel + MessageText(message)); }
void CLog::Error(const std::string& message) { WriteRow(kErrorLabel + MessageText(message)); }

bool CLog::WriteRow(const std::string& cellText) {
  if (m_path.empty()) return false;
  return m_gate.Pass(cellText);
}

std::size_t CLog::InsertRow(const std::string& cellText) {
  const std::string row = RowText(cellText);
  return InsertRowText(row) ? row.size() : 0;
}

bool CLog::InsertRowText(const std::string& row) {
  std::FILE* file = platform::OpenFile(m_path, "r+");
  if (!file) return false;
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
// is not synced. Whatever cut the file short took the earlier runs with it.
bool CLog::RewriteWhole(const std::string& rowText) const {
  return platform::ReplaceFile(m_path, {m_document, rowText, m_footer}, false);
}

}  // namespace ROZOFramework
