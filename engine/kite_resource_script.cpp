#include "engine/kite_resource_script.h"

#include <cctype>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "engine/kite_resource_desc.h"
#include "engine/kite_resource_manager.h"
#include "engine/kite_resource_warning.h"

namespace {

// A token keeps at most this many characters; the rest of a longer word is
// read over and dropped, so it never turns into tokens of its own.
constexpr std::size_t kMaxTokenChars = 127;

struct Keyword {
  const char* text;
  int code;
};

// Tried in this order; the first that matches wins. A keyword of letters
// matches a whole word only, so a name that merely begins with one (a sprite
// "MusicNote", a colour "falsey") stays one word.
constexpr Keyword kKeywords[] = {
    {"=", TOKEN_EQUALS},
    {":", TOKEN_COLON},
    {",", TOKEN_COMMA},
    {"{", TOKEN_OPEN},
    {"}", TOKEN_CLOSE},
    {"true", TOKEN_BOOL},
    {"false", TOKEN_BOOL},
    {"Include", TOKEN_INCLUDE},
    {"Resource", TOKEN_RESOURCE},
    {"Texture", TOKEN_TEXTURE},
    {"Sound", TOKEN_SOUND},
    {"Music", TOKEN_MUSIC},
    {"Stream", TOKEN_STREAM},
    {"Target", TOKEN_TARGET},
    {"Sprite", TOKEN_SPRITE},
    {"Animation", TOKEN_ANIMATION},
    {"Font", TOKEN_FONT},
    {"Particle", TOKEN_PARTICLE},
    {"Distortion", TOKEN_DISTORTION},
    {"StringTable", TOKEN_STRINGTABLE},
    {"filename", TOKEN_FILENAME},
    {"resgroup", TOKEN_RESGROUP},
    {"mipmap", TOKEN_MIPMAP},
    {"amplify", TOKEN_AMPLIFY},
    {"size", TOKEN_SIZE},
    {"zbuffer", TOKEN_ZBUFFER},
    {"texture", TOKEN_TEXTURE_PARAM},
    {"rect", TOKEN_RECT},
    {"hotspot", TOKEN_HOTSPOT},
    {"blendmode", TOKEN_BLENDMODE},
    {"color", TOKEN_COLOR},
    {"zorder", TOKEN_ZORDER},
    {"flip", TOKEN_FLIP},
    {"scale", TOKEN_SCALE},
    {"proportion", TOKEN_PROPORTION},
    {"rotation", TOKEN_ROTATION},
    {"frames", TOKEN_FRAMES},
    {"fps", TOKEN_FPS},
    {"mode", TOKEN_MODE},
    {"tracking", TOKEN_TRACKING},
    {"spacing", TOKEN_SPACING},
    {"sprite", TOKEN_SPRITE_PARAM},
    {"mesh", TOKEN_MESH},
    {"COLORMUL", TOKEN_COLORMUL},
    {"COLORADD", TOKEN_COLORADD},
    {"ALPHABLEND", TOKEN_ALPHABLEND},
    {"ALPHAADD", TOKEN_ALPHAADD},
    {"ZWRITE", TOKEN_ZWRITE},
    {"NOZWRITE", TOKEN_NOZWRITE},
    {"FORWARD", TOKEN_FORWARD},
    {"REVERSE", TOKEN_REVERSE},
    {"PINGPONG", TOKEN_PINGPONG},
    {"NOPINGPONG", TOKEN_NOPINGPONG},
    {"LOOP", TOKEN_LOOP},
    {"NOLOOP", TOKEN_NOLOOP},
    {"CIRCLE", TOKEN_CIRCLE},
    {"RECT", TOKEN_RECT_FLAG},
    {"ALPHA", TOKEN_ALPHA},
};

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsHexLetter(char c) { return (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f'); }

bool EndsWord(char c) {
  return c == '\0' || std::strchr(" \t\r\n,={}:", c) != nullptr;
}

bool IsWordKeyword(const Keyword& keyword) { return std::isalpha(static_cast<unsigned char>(keyword.text[0])) != 0; }

// What may follow a keyword of letters: the end of the word or a comment.
bool EndsKeyword(char c) { return EndsWord(c) || c == ';'; }

// A hexadecimal digit's value; any other character counts as the largest digit.
std::uint32_t HexValue(char c) {
  constexpr std::uint32_t kLargestDigit = 15;
  if (IsDigit(c)) return static_cast<std::uint32_t>(c - '0');
  if (c >= 'a' && c <= 'f') return static_cast<std::uint32_t>(c - 'a' + 10);
  if (c >= 'A' && c <= 'F') return static_cast<std::uint32_t>(c - 'A' + 10);
  return kLargestDigit;
}

}  // namespace

// ---- tokens ----

ResScriptReader::ResScriptReader(const char* scriptName, const char* text)
    : scriptName_(scriptName), pos_(text) {}

void ResScriptReader::Keep(char c) {
  if (text_.size() < kMaxTokenChars) text_ += c;
}

void ResScriptReader::SkipBlanksAndComments() {
  for (;;) {
    char c = *pos_;
    if (c == '\n') ++line_;
    if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
      ++pos_;
    } else if (c == ';') {
      while (*pos_ && *pos_ != '\n') ++pos_;
    } else {
      return;
    }
  }
}

int ResScriptReader::Next() {
  if (putBack_) {
    putBack_ = false;
    return token_;
  }
  SkipBlanksAndComments();
  text_.clear();
  const char c = *pos_;
  if (c == '\0') return token_ = TOKEN_END;
  if (IsDigit(c) || c == '.' || c == '-') return token_ = ReadNumber();
  if (c == '"') return token_ = ReadQuoted();
  return token_ = ReadKeyword();
}

// Digits, "." and "-"; a hexadecimal letter after them makes the token a
// hexadecimal value, which runs on over all hexadecimal digits, so that a
// colour such as 8A8A8A8A is read whole.
int ResScriptReader::ReadNumber() {
  while (IsDigit(*pos_) || *pos_ == '.' || *pos_ == '-') Keep(*pos_++);
  if (!IsHexLetter(*pos_)) return TOKEN_NUMBER;
  while (IsDigit(*pos_) || IsHexLetter(*pos_)) Keep(*pos_++);
  return TOKEN_TEXT;
}

// A string runs to its closing quote or the end of its line. A line break
// that ends it is left to be skipped as a blank, so the line is counted; the
// end of the text ends it too and is never stepped over.
int ResScriptReader::ReadQuoted() {
  ++pos_;
  while (*pos_ && *pos_ != '"' && *pos_ != '\r' && *pos_ != '\n') Keep(*pos_++);
  if (*pos_ == '"') ++pos_;
  return TOKEN_TEXT;
}

int ResScriptReader::ReadKeyword() {
  for (const Keyword& keyword : kKeywords) {
    const std::size_t length = std::strlen(keyword.text);
    if (std::strncmp(pos_, keyword.text, length) == 0 && (!IsWordKeyword(keyword) || EndsKeyword(pos_[length]))) {
      text_ = keyword.text;
      pos_ += length;
      return keyword.code;
    }
  }
  return ReadWord();
}

int ResScriptReader::ReadWord() {
  while (!EndsWord(*pos_)) Keep(*pos_++);
  return TOKEN_TEXT;
}

// ---- values ----

const char* ResScriptReader::ValueText() {
  Next();
  Next();
  return Text();
}

int ResScriptReader::ReadInt() {
  long value = std::strtol(ValueText(), nullptr, 10);
  if (value > INT_MAX) return INT_MAX;
  if (value < INT_MIN) return INT_MIN;
  return static_cast<int>(value);
}

float ResScriptReader::ReadFloat() { return std::strtof(ValueText(), nullptr); }

bool ResScriptReader::ReadBool() {
  const char first = *ValueText();
  return first == 't' || first == 'T';
}

// Hexadecimal without a prefix; eight digits give ARGB.
std::uint32_t ResScriptReader::ReadColor() {
  std::uint32_t color = 0;
  for (const char* c = ValueText(); *c; ++c) color = (color << 4) | HexValue(*c);
  return color;
}

std::string ResScriptReader::ReadText() { return ValueText(); }

struct ResScriptReader::FlagRule {
  int token;
  int bit;
  bool set;
};

template <std::size_t N>
int ResScriptReader::ReadFlags(int word, const FlagRule (&rules)[N]) {
  for (;;) {
    const int separator = Next();
    if (separator != TOKEN_EQUALS && separator != TOKEN_COMMA) {
      PutBack();
      return word;
    }
    const int flag = Next();
    const FlagRule* rule = nullptr;
    for (const FlagRule& candidate : rules) {
      if (candidate.token == flag) {
        rule = &candidate;
        break;
      }
    }
    if (!rule) {
      Report("Unsupported value ", ".");
    } else if (rule->set) {
      word |= rule->bit;
    } else {
      word &= ~rule->bit;
    }
  }
}

int ResScriptReader::ReadBlendFlags(int blend) {
  static constexpr FlagRule kBlendRules[] = {
      {TOKEN_COLORMUL, BLEND_COLORADD, false},  {TOKEN_COLORADD, BLEND_COLORADD, true},
      {TOKEN_ALPHABLEND, BLEND_ALPHABLEND, true}, {TOKEN_ALPHAADD, BLEND_ALPHABLEND, false},
      {TOKEN_ZWRITE, BLEND_ZWRITE, true},        {TOKEN_NOZWRITE, BLEND_ZWRITE, false},
  };
  return ReadFlags(blend, kBlendRules);
}

int ResScriptReader::ReadModeFlags(int mode) {
  // The bits of an animation's mode: reverse, ping-pong, loop.
  constexpr int kReverse = 1, kPingPong = 2, kLoop = 4;
  static constexpr FlagRule kModeRules[] = {
      {TOKEN_FORWARD, kReverse, false},    {TOKEN_REVERSE, kReverse, true},
      {TOKEN_PINGPONG, kPingPong, true},   {TOKEN_NOPINGPONG, kPingPong, false},
      {TOKEN_LOOP, kLoop, true},           {TOKEN_NOLOOP, kLoop, false},
  };
  return ReadFlags(mode, kModeRules);
}

void ResScriptReader::Report(const char* before, const char* after) const {
  if (!kite_.get()) return;
  const char* token = token_ == TOKEN_END ? "<EOF>" : text_.c_str();
  kite_->System_Log("%s, line %d: %s'%s'%s", scriptName_.c_str(), line_, before, token, after);
  kiteResourceWarning(scriptName_, "line " + std::to_string(line_) + ": " + before + "'" + token + "'" + after);
}

// ---- the grammar ----

std::string ResScriptParser::ScriptKey(const char* fileName) const {
  const char* path = kite_.get() ? kite_->Resource_MakePath(fileName) : nullptr;
  std::string key = path ? path : fileName;
  for (char& c : key) {
    if (c == '/') c = '\\';
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return key;
}

bool ResScriptParser::AlreadyParsed(const char* fileName) const {
  const std::string key = ScriptKey(fileName);
  for (const ResDesc* record = manager_.FirstDesc(RESKIND_SCRIPT); record; record = record->next) {
    if (ScriptKey(record->name.c_str()) == key) return true;
  }
  return false;
}

void ResScriptParser::ParseScript(const char* fileName, ResScriptReader* includer) {
  if (!kite_.get()) return;
  if (AlreadyParsed(fileName)) {
    if (includer) includer->Report("Script ", " already has been parsed.");
    return;
  }
  std::uint32_t size = 0;
  void* data = kite_->Resource_Load(fileName, &size);
  if (!data) {
    if (includer) {
      includer->Report("Script ", " not found.");
    } else {
      kite_->System_Log("Script '%s' not found.", fileName);
    }
    return;
  }
  // A copy that surely ends with a zero, whatever the file holds.
  const std::string text(static_cast<const char*>(data), size);
  kite_->Resource_Free(data);
  std::unique_ptr<ResDesc> record = NewResDesc(RESKIND_SCRIPT);
  record->name = fileName;
  manager_.Add(RESKIND_SCRIPT, record.release());

  ResScriptReader in(fileName, text.c_str());
  for (;;) {
    const int token = in.Next();
    if (token == TOKEN_END) return;
    if (token == TOKEN_INCLUDE) {
      in.Next();
      ParseScript(in.Text(), &in);
    } else if (ResScriptReader::IsKind(token)) {
      ParseResource(in, ResScriptReader::KindOf(token));
    } else {
      in.Report("Unrecognized resource specificator ", ".");
      SkipToNextKind(in);
    }
  }
}

void ResScriptParser::SkipToNextKind(ResScriptReader& in) {
  int token;
  do {
    token = in.Next();
  } while (!ResScriptReader::IsKind(token) && token != TOKEN_END);
  in.PutBack();
}

void ResScriptParser::ParseResource(ResScriptReader& in, int kind) {
  in.Next();
  const std::string name = in.Text();
  if (manager_.Find(kind, name.c_str())) {
    in.Report("Resource ", " of the same type already has been defined.");
    SkipToNextKind(in);
    return;
  }
  const ResDesc* base = nullptr;
  if (in.Next() == TOKEN_COLON) {
    in.Next();
    base = manager_.Find(kind, in.Text());
    if (!base) in.Report("Base resource ", " is not defined.");
    in.Next();
  }
  if (in.Token() != TOKEN_OPEN) {
    in.Report("Illegal resource syntax, ", " found; '{' expected.");
    // The offending token may itself start the next resource.
    in.PutBack();
    SkipToNextKind(in);
    return;
  }
  std::unique_ptr<ResDesc> desc = base ? base->Clone() : NewResDesc(kind);
  desc->name = name;
  ParseBlock(in, *desc);
  manager_.Add(kind, desc.release());
}

void ResScriptParser::ParseBlock(ResScriptReader& in, ResDesc& desc) {
  for (;;) {
    int token = in.Next();
    if (token == TOKEN_CLOSE) return;
    if (ResScriptReader::IsKind(token) || token == TOKEN_END) {
      in.Report("'}' missed, ", " encountered.");
      in.PutBack();  // the next resource is still parsed
      return;
    }
    if (ResScriptReader::IsParameter(token) && desc.ReadParameter(token, in)) continue;
    in.Report("Unsupported resource parameter ", ".");
    do {
      token = in.Next();
    } while (!ResScriptReader::IsParameter(token) && !ResScriptReader::IsKind(token) &&
             token != TOKEN_CLOSE && token != TOKEN_END);
    in.PutBack();
  }
}
