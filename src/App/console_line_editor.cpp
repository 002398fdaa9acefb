/*
 * Implements the console input line's editing rules. Typed and pasted characters pass one
 * printable-range filter. Tab replaces the line with a registered command name. Up and Down walk
 * the history through an index that rests one past the newest entry, and Enter takes a trimmed
 * copy of the line. RecordInHistory is what puts that index back past the newest entry after a
 * line is taken.
 */
#include "App/console_line_editor.h"

#include <algorithm>

namespace {

constexpr int kFirstConsoleCharacter = 32;  // space
constexpr int kLastConsoleCharacter = 125;  // '}'

bool BeginsWith(const std::string& text, const std::string& prefix) {
  // compare clamps the count to the text's length, so a prefix longer than the text compares
  // unequal instead of throwing; an empty prefix matches any text.
  return text.compare(0, prefix.size(), prefix) == 0;
}

}  // namespace

bool IsConsoleCharacter(int code) { return code >= kFirstConsoleCharacter && code <= kLastConsoleCharacter; }

void CConsoleLineEditor::Type(int code) {
  if (IsConsoleCharacter(code)) m_inputLine += static_cast<char>(code);
}

void CConsoleLineEditor::Backspace() {
  if (!m_inputLine.empty()) m_inputLine.pop_back();
}

void CConsoleLineEditor::Paste(const std::string& text) {
  // Bytes of CP1252 above 127 are negative as char; the filter sees codes.
  for (char c : text) Type(static_cast<unsigned char>(c));
}

void CConsoleLineEditor::Complete() {
  if (m_inputLine.empty()) return;
  auto match = std::find_if(m_commands.begin(), m_commands.end(),
                            [this](const std::string& command) { return BeginsWith(command, m_inputLine); });
  if (match != m_commands.end()) m_inputLine = *match + ' ';
}

void CConsoleLineEditor::HistoryUp() {
  // The index is unsigned, so stopping at 0 keeps it from wrapping; at the oldest entry Up leaves
  // the line as it is.
  if (m_historyIndex == 0) return;
  --m_historyIndex;
  m_inputLine = m_history[m_historyIndex];
}

void CConsoleLineEditor::HistoryDown() {
  // Moving past the newest entry clamps the index to one past the end and empties the line: with 2
  // entries and index 1, Down gives index 2 and an empty line, and pressing again still ends at 2.
  ++m_historyIndex;
  if (m_historyIndex < m_history.size()) {
    m_inputLine = m_history[m_historyIndex];
  } else {
    m_historyIndex = m_history.size();
    m_inputLine.clear();
  }
}

std::string CConsoleLineEditor::TakeInputLine() {
  const std::size_t first = m_inputLine.find_first_not_of(' ');
  std::string line;
  if (first != std::string::npos) {
    const std::size_t last = m_inputLine.find_last_not_of(' ');
    // For "  ls a " first is 2 and last is 5, so substr(2, 4) gives "ls a"; a line of spaces only
    // returns empty.
    line = m_inputLine.substr(first, last - first + 1);
  }
  m_inputLine.clear();
  return line;
}

void CConsoleLineEditor::RecordInHistory(const std::string& line) {
  // Only an immediate repeat is dropped: entering a, b, a keeps three entries.
  if (m_history.empty() || m_history.back() != line) m_history.push_back(line);
  m_historyIndex = m_history.size();
}

void CConsoleLineEditor::RegisterCommand(const std::string& name) {
  if (std::find(m_commands.begin(), m_commands.end(), name) == m_commands.end()) m_commands.push_back(name);
}
