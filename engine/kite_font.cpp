#include "engine/kite_font.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

#include "engine/kite_resource_warning.h"
#include "engine/kite_sprite.h"

namespace {

constexpr const char* kFontHeader = "[KITEFONT]";
// A line of a font file holds at most 255 characters; the rest of a longer
// line is dropped.
constexpr std::size_t kLineBuffer = 256;
// The texture path (font folder and bitmap name) fits in 259 characters.
constexpr std::size_t kMaxPathChars = 259;
// Formatted text is cut at 1023 characters; all fonts share the buffer.
char g_textBuffer[1024];

// Reads the next non-empty line at *cursor into line and moves past it.
// False when no line is left.
bool NextLine(const char** cursor, char (&line)[kLineBuffer]) {
  const char* p = *cursor;
  while (*p == '\r' || *p == '\n') ++p;
  if (!*p) return false;
  std::size_t length = 0;
  for (; *p && *p != '\r' && *p != '\n'; ++p)
    if (length < kLineBuffer - 1) line[length++] = *p;
  line[length] = '\0';
  *cursor = p;
  return true;
}

bool StartsWith(const char* text, const char* prefix) {
  return std::strncmp(text, prefix, std::strlen(prefix)) == 0;
}

// Everything up to and including the last backslash, or else the last slash.
std::string FolderOf(const char* fileName) {
  const char* cut = std::strrchr(fileName, '\\');
  if (!cut) cut = std::strrchr(fileName, '/');
  return cut ? std::string(fileName, cut + 1) : std::string();
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// The character of a "Char" line at *p: a quoted character or a hexadecimal
// code. Leaves *p after it; -1 when the line names no usable character.
int ReadCharCode(const char** p) {
  const char* s = *p;
  if (*s == '"') {
    if (s[1] == '\0') return -1;
    int code = static_cast<unsigned char>(s[1]);
    s += 2;
    if (*s) ++s;  // the closing quote
    *p = s;
    return code;
  }
  int code = 0;
  for (int digit; (digit = HexDigit(*s)) >= 0; ++s)
    if (code <= 0xFF) code = code * 16 + digit;  // stays small: any excess is refused
  *p = s;
  return code <= 0xFF ? code : -1;
}

}  // namespace

kiteFont::kiteFont(const char* fileName, bool mipmap) : kite_(kiteCreate(KITE_VERSION)) {
  if (fileName) Load(fileName, mipmap);
}

kiteFont::~kiteFont() {
  for (kiteSprite* letter : letters_) delete letter;
  for (kiteTexture bitmap : bitmaps_) kite_->Texture_Free(bitmap);
  kite_->Release();
}

// ---- loading ----

void kiteFont::Load(const char* fileName, bool mipmap) {
  std::uint32_t size = 0;
  void* data = kite_->Resource_Load(fileName, &size);
  if (!data) return;
  const std::string text(static_cast<const char*>(data), size);
  kite_->Resource_Free(data);

  const char* cursor = text.c_str();
  char line[kLineBuffer];
  if (!NextLine(&cursor, line) || std::strcmp(line, kFontHeader) != 0) {
    kite_->System_Log("Font %s has incorrect format.", fileName);
    kiteResourceWarning(fileName, "damaged (not a font file)");
    return;
  }
  while (NextLine(&cursor, line)) {
    if (StartsWith(line, "Bitmap")) {
      if (!ReadBitmapLine(line, fileName, mipmap)) return;
    } else if (StartsWith(line, "Char")) {
      ReadCharLine(line);
    }
  }
}

bool kiteFont::ReadBitmapLine(const char* line, const char* fileName, bool mipmap) {
  char name[kLineBuffer];
  if (std::sscanf(line, "Bitmap = %255s", name) != 1) return true;
  std::string path = FolderOf(fileName) + name;
  texture_ = path.size() <= kMaxPathChars ? kite_->Texture_Load(path.c_str(), 0, mipmap) : 0;
  if (!texture_) {
    kiteResourceWarning(fileName, "its letters' picture " + path + " did not load");
    return false;
  }
  bitmaps_.push_back(texture_);
  return true;
}

void kiteFont::ReadCharLine(const char* line) {
  const char* p = std::strchr(line, '=');
  if (!p) return;
  ++p;
  while (*p == ' ' || *p == '\t') ++p;
  int code = ReadCharCode(&p);
  if (code < 0) return;

  int x, y, w, h, before, after;
  // Lines with fewer than six numbers are not letters.
  if (std::sscanf(p, " , %d , %d , %d , %d , %d , %d", &x, &y, &w, &h, &before, &after) != 6)
    return;
  delete letters_[code];
  letters_[code] = new kiteSprite(texture_, static_cast<float>(x), static_cast<float>(y),
                                  static_cast<float>(w), static_cast<float>(h));
  pre_[code] = static_cast<float>(before);
  post_[code] = static_cast<float>(after);
  height_ = std::max(height_, static_cast<float>(h));
}

// ---- appearance ----

// Texts set a colour around every drawing; recolouring every letter each
// time cost more than drawing them, so a letter takes the font's colour when
// it is drawn or handed out.
void kiteFont::SetColor(std::uint32_t color) { color_ = color; }

kiteSprite* kiteFont::Letter(unsigned char code) const {
  kiteSprite* letter = letters_[code];
  if (!letter) return nullptr;
  for (int corner = 0; corner < 4; ++corner) {
    if (letter->GetColor(corner) != color_) {
      letter->SetColor(color_);
      break;
    }
  }
  return letter;
}

void kiteFont::SetZ(float z) {
  z_ = z;
  for (kiteSprite* letter : letters_)
    if (letter) letter->SetZ(z);
}

void kiteFont::SetBlendMode(int blend) {
  blend_ = blend;
  for (kiteSprite* letter : letters_)
    if (letter) letter->SetBlendMode(blend);
}

// ---- measuring ----

unsigned char kiteFont::CodeFor(unsigned char chr) const {
  return letters_[chr] ? chr : static_cast<unsigned char>('?');
}

float kiteFont::LineWidth(const char** text) const {
  float width = 0;
  const char* p = *text;
  for (; *p && *p != '\n'; ++p) {
    unsigned char code = CodeFor(static_cast<unsigned char>(*p));
    if (const kiteSprite* letter = letters_[code])
      width += pre_[code] + letter->GetWidth() + post_[code] + tracking_;
  }
  *text = p;
  return width;
}

float kiteFont::GetStringWidth(const char* text, bool multiline) const {
  float widest = 0;
  while (*text) {
    float width = LineWidth(&text);
    if (!multiline) return width * scale_ * proportion_;
    widest = std::max(widest, width);
    while (*text == '\n' || *text == '\r') ++text;
  }
  return widest * scale_ * proportion_;
}

// ---- drawing ----

namespace {

// Whole pixels toward zero, as a conversion to int gives, yet defined for
// any size a damaged font or script may set (beyond int, infinite or NaN).
float WholePixels(float value) { return std::trunc(value); }

}  // namespace

float kiteFont::AlignedStart(float x, int align, const char* line) const {
  switch (align & KITETEXT_HORZMASK) {
    case KITETEXT_RIGHT:
      return x - GetStringWidth(line, false);
    case KITETEXT_CENTER:
      return x - WholePixels(GetStringWidth(line, false) / 2);
    default:
      return x;
  }
}

void kiteFont::Render(float x, float y, int align, const char* text) {
  const float hscale = scale_ * proportion_;
  float pen = AlignedStart(x, align, text);
  for (const char* p = text; *p; ++p) {
    if (*p == '\n') {
      y += WholePixels(height_ * scale_ * spacing_);
      pen = AlignedStart(x, align, p + 1);
      continue;
    }
    unsigned char code = CodeFor(static_cast<unsigned char>(*p));
    kiteSprite* letter = Letter(code);
    if (!letter) continue;
    pen += pre_[code] * hscale;
    letter->RenderEx(pen, y, rotation_, hscale, scale_);
    pen += (post_[code] + letter->GetWidth() + tracking_) * hscale;
  }
}

void kiteFont::printf(float x, float y, int align, const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::vsnprintf(g_textBuffer, sizeof g_textBuffer, format, args);
  va_end(args);
  Render(x, y, align, g_textBuffer);
}

void kiteFont::printfb(float x, float y, float w, float h, int align, const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::vsnprintf(g_textBuffer, sizeof g_textBuffer, format, args);
  va_end(args);

  const int lines = WrapWords(g_textBuffer, w);
  switch (align & KITETEXT_HORZMASK) {
    case KITETEXT_RIGHT:
      x += w;
      break;
    case KITETEXT_CENTER:
      x += WholePixels(w / 2);
      break;
    default:
      break;
  }
  const float textHeight = static_cast<float>(lines) * spacing_ * height_ * scale_;
  switch (align & KITETEXT_VERTMASK) {
    case KITETEXT_BOTTOM:
      y += h - textHeight;
      break;
    case KITETEXT_MIDDLE:
      y += WholePixels((h - textHeight) / 2);
      break;
    default:
      break;
  }
  Render(x, y, align, g_textBuffer);
}

int kiteFont::WrapWords(char* text, float w) const {
  char* lineStart = text;
  char* word = text;
  char* blankBefore = nullptr;  // the blank before word, when word is not first on its line
  for (;;) {
    char* end = word;
    while (*end && *end != ' ' && *end != '\n') ++end;
    const char ending = *end;
    *end = '\0';
    const bool tooWide = GetStringWidth(lineStart, true) > w;
    *end = ending;

    if (tooWide) {
      if (word == lineStart) {
        // An over-long word keeps a line of its own: break after it.
        if (*end == ' ') *end = '\n';
      } else {
        *blankBefore = '\n';
        lineStart = word;
      }
    }
    if (*end == '\0') break;
    if (*end == '\n') {
      lineStart = end + 1;
      blankBefore = nullptr;
    } else {
      blankBefore = end;
    }
    word = end + 1;
  }
  return 1 + static_cast<int>(std::count(text, text + std::strlen(text), '\n'));
}
