// Reading resource scripts: the tokenizer with its keyword table and value
// rules (ResScriptReader), and the parser that turns a script and its
// includes into the manager's descriptions (ResScriptParser).
//
// A script is a list of blocks such as
//
//   Include "data\Resource\menu.res"
//   Texture background { filename = "data\Texture\back.png" resgroup = 1 }
//   Sprite button : baseButton { rect = 0, 32, 128, 32 blendmode = COLORADD, ZWRITE }
//
// ";" starts a comment that runs to the end of the line.
#pragma once

#include <cstdint>
#include <string>

#include "engine/kite_engine_ref.h"

class kiteResourceManager;
class ResDesc;

// Token codes. Kind keywords run from TOKEN_RESOURCE to TOKEN_STRINGTABLE in
// the order of the kinds; parameter keywords from TOKEN_FILENAME to TOKEN_MESH.
enum ResToken {
  TOKEN_END = 1,
  TOKEN_NUMBER = 2,
  TOKEN_TEXT = 3,  // a quoted string, a word or a hexadecimal value
  TOKEN_BOOL = 4,
  TOKEN_EQUALS = 5,
  TOKEN_COLON = 6,
  TOKEN_COMMA = 7,
  TOKEN_OPEN = 8,
  TOKEN_CLOSE = 9,
  TOKEN_INCLUDE = 11,
  TOKEN_RESOURCE = 12,
  TOKEN_TEXTURE = 13,
  TOKEN_SOUND = 14,
  TOKEN_MUSIC = 15,
  TOKEN_STREAM = 16,
  TOKEN_TARGET = 17,
  TOKEN_SPRITE = 18,
  TOKEN_ANIMATION = 19,
  TOKEN_FONT = 20,
  TOKEN_PARTICLE = 21,
  TOKEN_DISTORTION = 22,
  TOKEN_STRINGTABLE = 23,
  TOKEN_FILENAME = 26,
  TOKEN_RESGROUP = 27,
  TOKEN_MIPMAP = 28,
  TOKEN_AMPLIFY = 29,
  TOKEN_SIZE = 30,
  TOKEN_ZBUFFER = 31,
  TOKEN_TEXTURE_PARAM = 32,
  TOKEN_RECT = 33,
  TOKEN_HOTSPOT = 34,
  TOKEN_BLENDMODE = 35,
  TOKEN_COLOR = 36,
  TOKEN_ZORDER = 37,
  TOKEN_FLIP = 38,
  TOKEN_SCALE = 39,
  TOKEN_PROPORTION = 40,
  TOKEN_ROTATION = 41,
  TOKEN_FRAMES = 42,
  TOKEN_FPS = 43,
  TOKEN_MODE = 44,
  TOKEN_TRACKING = 45,
  TOKEN_SPACING = 46,
  TOKEN_SPRITE_PARAM = 47,
  TOKEN_MESH = 48,
  TOKEN_COLORMUL = 51,
  TOKEN_COLORADD = 52,
  TOKEN_ALPHABLEND = 53,
  TOKEN_ALPHAADD = 54,
  TOKEN_ZWRITE = 55,
  TOKEN_NOZWRITE = 56,
  TOKEN_FORWARD = 57,
  TOKEN_REVERSE = 58,
  TOKEN_PINGPONG = 59,
  TOKEN_NOPINGPONG = 60,
  TOKEN_LOOP = 61,
  TOKEN_NOLOOP = 62,
  TOKEN_CIRCLE = 63,  // recognised, taken by no parameter
  TOKEN_RECT_FLAG = 64,
  TOKEN_ALPHA = 65,
};

class ResScriptReader {
 public:
  // The text must stay alive and end with a zero while the reader is used.
  ResScriptReader(const char* scriptName, const char* text);

  // Reads the next token and returns its code; at the end of the text every
  // call gives TOKEN_END.
  int Next();
  // Makes the next Next() give the current token again.
  void PutBack() { putBack_ = true; }

  int Token() const { return token_; }
  const char* Text() const { return text_.c_str(); }
  int Line() const { return line_; }

  static bool IsKind(int token) { return token >= TOKEN_RESOURCE && token <= TOKEN_STRINGTABLE; }
  static bool IsParameter(int token) { return token >= TOKEN_FILENAME && token <= TOKEN_MESH; }
  // The manager's list index of a kind keyword.
  static int KindOf(int token) { return token - TOKEN_RESOURCE + 1; }

  // Parameter values. Each skips the token after the parameter name (the
  // "=" or "," that separates it, whatever it is) and reads the one after.
  int ReadInt();
  float ReadFloat();
  bool ReadBool();
  std::uint32_t ReadColor();
  std::string ReadText();
  // A "blendmode" or "mode" list: while the next token is "=" or ",", the
  // flag word after it sets or clears its bit of the word.
  int ReadBlendFlags(int blend);
  int ReadModeFlags(int mode);

  // Logs "<script>, line <n>: <before>'<token>'<after>" about the current token.
  void Report(const char* before, const char* after) const;

 private:
  struct FlagRule;
  template <std::size_t N>
  int ReadFlags(int word, const FlagRule (&rules)[N]);
  const char* ValueText();

  void SkipBlanksAndComments();
  int ReadNumber();
  int ReadQuoted();
  int ReadWord();
  int ReadKeyword();
  void Keep(char c);

  KiteEngineRef kite_;
  std::string scriptName_;
  const char* pos_;
  int line_ = 1;
  int token_ = TOKEN_END;
  std::string text_;
  bool putBack_ = false;
};

// Fills a manager from a script and, recursively, its includes. Every
// script is parsed at most once per top-level parse.
class ResScriptParser {
 public:
  explicit ResScriptParser(kiteResourceManager& manager) : manager_(manager) {}

  // Parses the script; includer is the reader of the including script (it
  // reports the include's problems), or null at the top level.
  void ParseScript(const char* fileName, ResScriptReader* includer);

 private:
  bool AlreadyParsed(const char* fileName) const;
  // The same file under another spelling (case, "/" or "\") is the same script.
  std::string ScriptKey(const char* fileName) const;
  void ParseResource(ResScriptReader& in, int kind);
  void ParseBlock(ResScriptReader& in, ResDesc& desc);
  // Reads on up to the next kind keyword (left to be read again) or the end.
  static void SkipToNextKind(ResScriptReader& in);

  KiteEngineRef kite_;
  kiteResourceManager& manager_;
};
