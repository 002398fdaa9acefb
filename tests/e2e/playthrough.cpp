/*
 * Reads a playthrough stream line by line, drops everything after '#' and the surrounding blanks,
 * and turns each remaining line into a Command by matching its first word against the syntax
 * table. That table says whether a fixed count of whole numbers or a free text follows. Key names
 * become codes through a second table, with single capital letters and digits standing for
 * themselves. Parsing stops at the first bad line: the result keeps the commands read before it,
 * plus an error naming that line.
 */
#include "playthrough.h"

#include <sstream>
#include <utility>

#include "engine/kite.h"

namespace e2etest {
namespace {

struct NamedKey {
  const char* name;
  int code;
};
constexpr NamedKey kKeys[] = {
    {"Escape", KITEK_ESCAPE}, {"Return", KITEK_ENTER}, {"Space", KITEK_SPACE},     {"Tab", KITEK_TAB},
    {"Backspace", KITEK_BACKSPACE}, {"Delete", KITEK_DELETE}, {"Left", KITEK_LEFT}, {"Right", KITEK_RIGHT},
    {"Up", KITEK_UP},          {"Down", KITEK_DOWN},      {"Grave", KITEK_GRAVE},    {"F1", KITEK_F1},
};

struct Syntax {
  const char* word;
  Action action;
  int numbers;  // how many numbers follow the word; -1: a text follows
};
constexpr Syntax kSyntax[] = {
    {"move", Action::Move, 2},         {"click", Action::Click, 2},        {"drag", Action::Drag, 5},
    {"key", Action::Key, -1},          {"type", Action::Type, -1},         {"wait", Action::Wait, 1},
    {"deactivate", Action::Deactivate, 0}, {"activate", Action::Activate, 0}, {"snapshot", Action::Snapshot, -1},
};

std::string Trimmed(const std::string& text) {
  const std::size_t from = text.find_first_not_of(" \t\r");
  if (from == std::string::npos) return std::string();
  return text.substr(from, text.find_last_not_of(" \t\r") - from + 1);
}

// The command of one line without its comment, or what is wrong with it.
std::pair<Command, std::string> ParseLine(const std::string& content) {
  std::istringstream words(content);
  std::string word;
  words >> word;
  Command command;
  for (const Syntax& syntax : kSyntax) {
    if (word != syntax.word) continue;
    command.action = syntax.action;
    if (syntax.numbers < 0) {
      // The content is already trimmed, so the word starts at 0 and this is everything after it;
      // inner spaces are kept, so "type  Hi there " gives "Hi there".
      command.text = Trimmed(content.substr(word.size()));
      if (command.text.empty()) return {command, "'" + word + "' needs a text"};
      if (command.action == Action::Key) {
        const int code = KeyCodeOf(command.text);
        if (code < 0) return {command, "unknown key '" + command.text + "'"};
        command.numbers.push_back(code);
      }
      return {command, ""};
    }
    int number = 0;
    while (words >> number) command.numbers.push_back(number);
    // Reading stops at the first token that is not an integer; if that happens before the end, eof
    // is false, so "wait 3x" or "wait 2.5" fails even though 3 or 2 was read.
    if (!words.eof() || static_cast<int>(command.numbers.size()) != syntax.numbers)
      return {command, "'" + word + "' takes " +
                           (syntax.numbers == 1 ? std::string("one whole number")
                                                : std::to_string(syntax.numbers) + " whole numbers")};
    return {command, ""};
  }
  return {command, "unknown command '" + word + "'"};
}

}  // namespace

int KeyCodeOf(const std::string& name) {
  for (const NamedKey& key : kKeys)
    if (name == key.name) return key.code;
  // Only capital letters pass, so "p" gives -1 while "P" gives its character value, 80.
  if (name.size() == 1 && ((name[0] >= 'A' && name[0] <= 'Z') || (name[0] >= '0' && name[0] <= '9')))
    return name[0];
  return -1;
}

Playthrough ParsePlaythrough(std::istream& in) {
  Playthrough playthrough;
  std::string text;
  for (int line = 1; std::getline(in, text); ++line) {
    // A '#' anywhere ends the line, so a typed text can never contain one.
    const std::string content = Trimmed(text.substr(0, text.find('#')));
    if (content.empty()) continue;
    auto [command, error] = ParseLine(content);
    if (!error.empty()) {
      playthrough.error = "line " + std::to_string(line) + ": " + error;
      return playthrough;
    }
    command.line = line;
    playthrough.commands.push_back(std::move(command));
  }
  return playthrough;
}

}  // namespace e2etest
