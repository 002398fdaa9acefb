// What the console's input line does with keys, kept apart from the console
// element so the editing rules read on their own: the line being typed, the
// history of entered lines with its cursor, and the command names offered
// for completion.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

// Typed and pasted text pass the same test: the console's font and the
// scripts' command parser expect printable ASCII up to '}' and nothing else.
bool IsConsoleCharacter(int code);

class CConsoleLineEditor {
 public:
  const std::string& GetInputLine() const { return m_inputLine; }
  const std::vector<std::string>& GetHistory() const { return m_history; }
  const std::vector<std::string>& GetCommands() const { return m_commands; }

  void ClearInputLine() { m_inputLine.clear(); }

  // Appends the character when it passes the console's filter.
  void Type(int code);
  void Backspace();
  // Appends the characters of the text that pass the filter, in order.
  void Paste(const std::string& text);

  // Tab: the first registered command that begins with the input line,
  // followed by one space; nothing for an empty line or no match.
  void Complete();
  void HistoryUp();
  void HistoryDown();

  // Enter: the input line without leading and trailing spaces; the input
  // line becomes empty.
  std::string TakeInputLine();
  // Appends the line unless it repeats the newest entry, and moves the
  // history cursor past the newest entry.
  void RecordInHistory(const std::string& line);

  // Exact names, in registration order; a repeat is ignored.
  void RegisterCommand(const std::string& name);

 private:
  std::string m_inputLine;
  std::vector<std::string> m_history;
  std::vector<std::string> m_commands;
  std::size_t m_historyIndex = 0;
};
