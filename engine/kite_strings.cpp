#include "engine/kite_strings.h"

#include <cstdint>
#include <cstring>

#include "engine/kite_resource_warning.h"

namespace {

constexpr char kHeader[] = "[KITESTRINGTABLE]";
constexpr std::size_t kHeaderLength = sizeof kHeader - 1;
constexpr std::size_t kMaxNameChars = 63;

bool IsBlank(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

bool IsLineBreak(char c) { return c == '\n' || c == '\r'; }

// Walks the text of a table without ever reading past its end.
class TableReader {
 public:
  TableReader(const char* text, std::size_t length) : p_(text), end_(text + length) {}

  bool AtEnd() const { return p_ == end_; }
  // True, and steps over it, when the next character is c.
  bool Take(char c) {
    if (AtEnd() || *p_ != c) return false;
    ++p_;
    return true;
  }
  void SkipBlanks() {
    while (!AtEnd() && IsBlank(*p_)) ++p_;
  }
  void SkipLine() {
    while (!AtEnd() && *p_ != '\n') ++p_;
  }

  // A name ends at "=" or white space; only its first 63 characters are kept.
  std::string ReadName() {
    std::string name;
    for (; !AtEnd() && *p_ != '=' && !IsBlank(*p_); ++p_)
      if (name.size() < kMaxNameChars) name += *p_;
    return name;
  }

  // The text after an opening quote, up to the closing quote (consumed) or
  // the end of the file.
  std::string ReadText() {
    std::string text;
    while (!AtEnd()) {
      const char c = *p_++;
      if (c == '"') break;
      if (c == '\\') {
        if (AtEnd()) break;  // a lone backslash at the very end adds nothing
        const char escaped = *p_++;
        text += (escaped == 'n') ? '\n' : escaped;
      } else if (IsLineBreak(c)) {
        JoinLines(&text);
      } else {
        text += c;
      }
    }
    return text;
  }

 private:
  // A text that runs over several lines reads as one line: the break and the
  // blanks on both sides of it become a single blank. Only blanks and tabs
  // are trimmed before the break, so a "\n" written just before it stays.
  void JoinLines(std::string* text) {
    while (!text->empty() && (text->back() == ' ' || text->back() == '\t')) text->pop_back();
    SkipBlanks();
    *text += ' ';
  }

  const char* p_;
  const char* end_;
};

}  // namespace

kiteStringTable::kiteStringTable(const char* fileName) {
  std::uint32_t size = 0;
  void* data = kite_->Resource_Load(fileName, &size);
  if (!data) return;
  // The table is read as text: it ends at the first zero byte, if any.
  const char* text = static_cast<const char*>(data);
  Parse(text, strnlen(text, size), fileName);
  kite_->Resource_Free(data);
}

void kiteStringTable::LogIncorrectFormat(const char* fileName) {
  kite_->System_Log("String table %s has incorrect format.", fileName);
  kiteResourceWarning(fileName, "damaged (not a string table)");
}

// Entries read before a fault stay in the table.
void kiteStringTable::Parse(const char* text, std::size_t length, const char* fileName) {
  if (length < kHeaderLength || std::memcmp(text, kHeader, kHeaderLength) != 0) {
    LogIncorrectFormat(fileName);
    return;
  }
  TableReader reader(text + kHeaderLength, length - kHeaderLength);
  for (;;) {
    reader.SkipBlanks();
    if (reader.AtEnd()) return;
    if (reader.Take(';')) {
      reader.SkipLine();
      continue;
    }
    std::string name = reader.ReadName();
    reader.SkipBlanks();
    bool wellFormed = reader.Take('=');
    if (wellFormed) {
      reader.SkipBlanks();
      wellFormed = reader.Take('"');
    }
    if (!wellFormed) {
      LogIncorrectFormat(fileName);
      return;
    }
    strings_.push_front({std::move(name), reader.ReadText()});
  }
}

const char* kiteStringTable::GetString(const char* name) const {
  if (!name) return nullptr;
  for (const NamedString& entry : strings_)
    if (entry.name == name) return entry.value.c_str();
  return nullptr;
}

void kiteStringTable::AddString(const char* name, const char* value) {
  if (!name || !value) return;
  strings_.push_front({std::string(name, strnlen(name, kMaxNameChars)), value});
}
