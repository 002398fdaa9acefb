// A bitmap font: letters cut from one texture, described by a "[KITEFONT]"
// text file:
//
//   [KITEFONT]
//   Bitmap = letters.png
//   Char = "A", x, y, width, height, space before, space after
//   Char = 41, ...            (the same letter by its hexadecimal code)
//
// The bitmap is named relative to the font file's folder. Character codes
// are bytes 0 to 255 (text is in the Windows-1252 code page). A later
// "Bitmap" line serves the letters after it; the letters before keep theirs.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/kite.h"

class kiteSprite;

// Alignment word: horizontal bits 0-1, vertical bits 2-3.
constexpr int KITETEXT_LEFT = 0;
constexpr int KITETEXT_RIGHT = 1;
constexpr int KITETEXT_CENTER = 2;
constexpr int KITETEXT_HORZMASK = 0x03;
constexpr int KITETEXT_TOP = 0;
constexpr int KITETEXT_BOTTOM = 4;
constexpr int KITETEXT_MIDDLE = 8;
constexpr int KITETEXT_VERTMASK = 0x0C;

class kiteFont {
 public:
  // A file that cannot be read or is not a font gives a font without
  // letters, which draws nothing.
  explicit kiteFont(const char* fileName, bool mipmap = false);
  ~kiteFont();
  kiteFont(const kiteFont&) = delete;
  kiteFont& operator=(const kiteFont&) = delete;

  // Draws the text line by line from (x, y); each line is aligned on x by
  // its own width.
  void Render(float x, float y, int align, const char* text);
  // Formats (at most 1023 characters) and draws.
  void printf(float x, float y, int align, const char* format, ...)
      __attribute__((format(printf, 5, 6)));
  // Formats, wraps the words into a box w wide and draws the block aligned
  // in the box (x, y, w, h).
  void printfb(float x, float y, float w, float h, int align, const char* format, ...)
      __attribute__((format(printf, 7, 8)));

  // Width of the first line, or of the widest line when multiline.
  float GetStringWidth(const char* text, bool multiline = true) const;

  // Every letter has the font's colour whenever it is drawn or handed out.
  void SetColor(std::uint32_t color);
  // Applied to every letter at once.
  void SetZ(float z);
  void SetBlendMode(int blend);
  // Take effect at the next drawing.
  void SetScale(float scale) { scale_ = scale; }
  void SetProportion(float proportion) { proportion_ = proportion; }
  void SetRotation(float rotation) { rotation_ = rotation; }
  void SetTracking(float tracking) { tracking_ = tracking; }
  void SetSpacing(float spacing) { spacing_ = spacing; }

  std::uint32_t GetColor() const { return color_; }
  float GetZ() const { return z_; }
  int GetBlendMode() const { return blend_; }
  float GetScale() const { return scale_; }
  float GetProportion() const { return proportion_; }
  float GetRotation() const { return rotation_; }
  float GetTracking() const { return tracking_; }
  float GetSpacing() const { return spacing_; }
  float GetHeight() const { return height_; }
  // The bitmap of the last "Bitmap" line.
  kiteTexture GetTexture() const { return texture_; }

  // The letter of a character code (null when the font has none) and the
  // space before and after it.
  kiteSprite* GetSprite(unsigned char chr) const { return Letter(chr); }
  float GetPreWidth(unsigned char chr) const { return pre_[chr]; }
  float GetPostWidth(unsigned char chr) const { return post_[chr]; }

 private:
  static constexpr int kCodes = 256;

  void Load(const char* fileName, bool mipmap);
  // False when parsing must stop (the bitmap could not be loaded).
  bool ReadBitmapLine(const char* line, const char* fileName, bool mipmap);
  void ReadCharLine(const char* line);
  // The code whose letter stands for a character: its own, else "?" (which
  // may have no letter either).
  unsigned char CodeFor(unsigned char chr) const;
  // The letter of a code in the font's colour; null when the font has none.
  kiteSprite* Letter(unsigned char code) const;
  // Width of the line at *text, unscaled; leaves *text at its end.
  float LineWidth(const char** text) const;
  float AlignedStart(float x, int align, const char* line) const;
  // Turns blanks into line breaks so that no line is wider than w (a word
  // wider than w keeps a line of its own); returns the number of lines.
  int WrapWords(char* text, float w) const;

  Kite* kite_;
  kiteTexture texture_ = 0;
  // Every bitmap loaded, freed with the font.
  std::vector<kiteTexture> bitmaps_;
  kiteSprite* letters_[kCodes] = {};
  float pre_[kCodes] = {};
  float post_[kCodes] = {};
  float height_ = 0;
  float scale_ = 1.0f;
  float proportion_ = 1.0f;
  float rotation_ = 0;
  float tracking_ = 0;
  float spacing_ = 1.0f;
  std::uint32_t color_ = 0xFFFFFFFF;
  float z_ = 0.5f;
  int blend_ = BLEND_DEFAULT;
};
