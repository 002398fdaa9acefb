// Keys: the one table from SDL keys to virtual-key codes, the US-layout
// character table, and the UTF-8 / CP1252 conversions.
#include <unordered_map>

#include "platform/window_internal.h"

namespace platform {
namespace {

// Virtual-key codes used by name below.
enum Vk : int {
  kBack = 8,
  kTab = 9,
  kClear = 12,
  kReturn = 13,
  kShift = 16,
  kControl = 17,
  kMenu = 18,
  kPause = 19,
  kCapital = 20,
  kEscape = 27,
  kSpace = 32,
  kPrior = 33,
  kNext = 34,
  kEnd = 35,
  kHome = 36,
  kLeft = 37,
  kUp = 38,
  kRight = 39,
  kDown = 40,
  kSnapshot = 44,
  kInsert = 45,
  kDelete = 46,
  kLWin = 91,
  kRWin = 92,
  kApps = 93,
  kNumpad0 = 96,
  kMultiply = 106,
  kAdd = 107,
  kSubtract = 109,
  kDecimal = 110,
  kDivide = 111,
  kF1 = 112,
  kF10 = 121,
  kF13 = 124,
  kNumLock = 144,
  kScroll = 145,
  kLShift = 160,
  kRShift = 161,
  kLControl = 162,
  kRControl = 163,
  kLMenu = 164,
  kRMenu = 165,
  kVolumeMute = 173,
  kVolumeDown = 174,
  kVolumeUp = 175,
  kMediaNext = 176,
  kMediaPrev = 177,
  kMediaStop = 178,
  kMediaPlay = 179,
  kOem1 = 186,
  kOemPlus = 187,
  kOemComma = 188,
  kOemMinus = 189,
  kOemPeriod = 190,
  kOem2 = 191,
  kOem3 = 192,
  kOem4 = 219,
  kOem5 = 220,
  kOem6 = 221,
  kOem7 = 222,
  kOem102 = 226,
};

struct KeyEntry {
  int keycode;          // SDL keycode (0: matched by scancode only)
  int scancode;         // SDL scancode (SDL_SCANCODE_UNKNOWN: matched by keycode only)
  int vk;               // virtual key (with Num Lock on, for the keypad)
  int vkNoNumLock = 0;  // keypad with Num Lock off; 0: the same as vk
  int sideVk = 0;       // left/right code of Shift, Ctrl, Alt
};

// THE mapping table. Looked up by keycode first (so letters follow the
// layout), then by scancode (keys whose keycode a layout changed to
// something unlisted keep the US position's code, as the system does, as
// long as that position types too: see VirtualKeyFromSdl).
std::vector<KeyEntry> BuildTable() {
  std::vector<KeyEntry> t;
  for (int i = 0; i < 26; ++i) t.push_back({SDLK_a + i, SDL_SCANCODE_A + i, 'A' + i});
  t.push_back({SDLK_0, SDL_SCANCODE_0, '0'});
  for (int i = 0; i < 9; ++i) t.push_back({SDLK_1 + i, SDL_SCANCODE_1 + i, '1' + i});
  for (int i = 0; i < 12; ++i) t.push_back({SDLK_F1 + i, SDL_SCANCODE_F1 + i, kF1 + i});
  for (int i = 0; i < 12; ++i) t.push_back({SDLK_F13 + i, SDL_SCANCODE_F13 + i, kF13 + i});
  const KeyEntry rest[] = {
      {SDLK_LEFT, SDL_SCANCODE_LEFT, kLeft},
      {SDLK_UP, SDL_SCANCODE_UP, kUp},
      {SDLK_RIGHT, SDL_SCANCODE_RIGHT, kRight},
      {SDLK_DOWN, SDL_SCANCODE_DOWN, kDown},
      {SDLK_HOME, SDL_SCANCODE_HOME, kHome},
      {SDLK_END, SDL_SCANCODE_END, kEnd},
      {SDLK_PAGEUP, SDL_SCANCODE_PAGEUP, kPrior},
      {SDLK_PAGEDOWN, SDL_SCANCODE_PAGEDOWN, kNext},
      {SDLK_INSERT, SDL_SCANCODE_INSERT, kInsert},
      {SDLK_DELETE, SDL_SCANCODE_DELETE, kDelete},
      {SDLK_RETURN, SDL_SCANCODE_RETURN, kReturn},
      {SDLK_RETURN2, SDL_SCANCODE_RETURN2, kReturn},
      {SDLK_ESCAPE, SDL_SCANCODE_ESCAPE, kEscape},
      {SDLK_TAB, SDL_SCANCODE_TAB, kTab},
      {SDLK_BACKSPACE, SDL_SCANCODE_BACKSPACE, kBack},
      {SDLK_SPACE, SDL_SCANCODE_SPACE, kSpace},
      {SDLK_CLEAR, SDL_SCANCODE_CLEAR, kClear},
      {SDLK_LSHIFT, SDL_SCANCODE_LSHIFT, kShift, 0, kLShift},
      {SDLK_RSHIFT, SDL_SCANCODE_RSHIFT, kShift, 0, kRShift},
      {SDLK_LCTRL, SDL_SCANCODE_LCTRL, kControl, 0, kLControl},
      {SDLK_RCTRL, SDL_SCANCODE_RCTRL, kControl, 0, kRControl},
      {SDLK_LALT, SDL_SCANCODE_LALT, kMenu, 0, kLMenu},
      {SDLK_RALT, SDL_SCANCODE_RALT, kMenu, 0, kRMenu},
      // AltGr of European layouts: the system reports it as right Alt.
      {SDLK_MODE, SDL_SCANCODE_MODE, kMenu, 0, kRMenu},
      {SDLK_LGUI, SDL_SCANCODE_LGUI, kLWin},
      {SDLK_RGUI, SDL_SCANCODE_RGUI, kRWin},
      {SDLK_APPLICATION, SDL_SCANCODE_APPLICATION, kApps},
      {SDLK_MENU, SDL_SCANCODE_MENU, kApps},
      {SDLK_PAUSE, SDL_SCANCODE_PAUSE, kPause},
      {SDLK_CAPSLOCK, SDL_SCANCODE_CAPSLOCK, kCapital},
      {SDLK_NUMLOCKCLEAR, SDL_SCANCODE_NUMLOCKCLEAR, kNumLock},
      {SDLK_SCROLLLOCK, SDL_SCANCODE_SCROLLLOCK, kScroll},
      {SDLK_PRINTSCREEN, SDL_SCANCODE_PRINTSCREEN, kSnapshot},
      {SDLK_SEMICOLON, SDL_SCANCODE_SEMICOLON, kOem1},
      {SDLK_EQUALS, SDL_SCANCODE_EQUALS, kOemPlus},
      {SDLK_COMMA, SDL_SCANCODE_COMMA, kOemComma},
      {SDLK_MINUS, SDL_SCANCODE_MINUS, kOemMinus},
      {SDLK_PERIOD, SDL_SCANCODE_PERIOD, kOemPeriod},
      {SDLK_SLASH, SDL_SCANCODE_SLASH, kOem2},
      {SDLK_BACKQUOTE, SDL_SCANCODE_GRAVE, kOem3},
      {SDLK_LEFTBRACKET, SDL_SCANCODE_LEFTBRACKET, kOem4},
      {SDLK_BACKSLASH, SDL_SCANCODE_BACKSLASH, kOem5},
      {SDLK_RIGHTBRACKET, SDL_SCANCODE_RIGHTBRACKET, kOem6},
      {SDLK_QUOTE, SDL_SCANCODE_APOSTROPHE, kOem7},
      {0, SDL_SCANCODE_NONUSHASH, kOem5},
      {0, SDL_SCANCODE_NONUSBACKSLASH, kOem102},
      // The keypad: digits and '.' depend on Num Lock.
      {SDLK_KP_0, SDL_SCANCODE_KP_0, kNumpad0 + 0, kInsert},
      {SDLK_KP_1, SDL_SCANCODE_KP_1, kNumpad0 + 1, kEnd},
      {SDLK_KP_2, SDL_SCANCODE_KP_2, kNumpad0 + 2, kDown},
      {SDLK_KP_3, SDL_SCANCODE_KP_3, kNumpad0 + 3, kNext},
      {SDLK_KP_4, SDL_SCANCODE_KP_4, kNumpad0 + 4, kLeft},
      {SDLK_KP_5, SDL_SCANCODE_KP_5, kNumpad0 + 5, kClear},
      {SDLK_KP_6, SDL_SCANCODE_KP_6, kNumpad0 + 6, kRight},
      {SDLK_KP_7, SDL_SCANCODE_KP_7, kNumpad0 + 7, kHome},
      {SDLK_KP_8, SDL_SCANCODE_KP_8, kNumpad0 + 8, kUp},
      {SDLK_KP_9, SDL_SCANCODE_KP_9, kNumpad0 + 9, kPrior},
      {SDLK_KP_PERIOD, SDL_SCANCODE_KP_PERIOD, kDecimal, kDelete},
      {SDLK_KP_MULTIPLY, SDL_SCANCODE_KP_MULTIPLY, kMultiply},
      {SDLK_KP_PLUS, SDL_SCANCODE_KP_PLUS, kAdd},
      {SDLK_KP_MINUS, SDL_SCANCODE_KP_MINUS, kSubtract},
      {SDLK_KP_DIVIDE, SDL_SCANCODE_KP_DIVIDE, kDivide},
      {SDLK_KP_ENTER, SDL_SCANCODE_KP_ENTER, kReturn},
      {SDLK_AUDIOMUTE, SDL_SCANCODE_AUDIOMUTE, kVolumeMute},
      {SDLK_VOLUMEDOWN, SDL_SCANCODE_VOLUMEDOWN, kVolumeDown},
      {SDLK_VOLUMEUP, SDL_SCANCODE_VOLUMEUP, kVolumeUp},
      {SDLK_AUDIONEXT, SDL_SCANCODE_AUDIONEXT, kMediaNext},
      {SDLK_AUDIOPREV, SDL_SCANCODE_AUDIOPREV, kMediaPrev},
      {SDLK_AUDIOSTOP, SDL_SCANCODE_AUDIOSTOP, kMediaStop},
      {SDLK_AUDIOPLAY, SDL_SCANCODE_AUDIOPLAY, kMediaPlay},
  };
  t.insert(t.end(), std::begin(rest), std::end(rest));
  return t;
}

struct KeyTable {
  std::vector<KeyEntry> entries = BuildTable();
  std::unordered_map<int, std::size_t> byKeycode, byScancode;
  KeyTable() {
    for (std::size_t i = 0; i < entries.size(); ++i) {
      if (entries[i].keycode != 0) byKeycode.emplace(entries[i].keycode, i);
      if (entries[i].scancode != SDL_SCANCODE_UNKNOWN) byScancode.emplace(entries[i].scancode, i);
    }
  }
};

const KeyTable& Table() {
  static const KeyTable table;
  return table;
}

// CP1252 bytes 0x80 to 0x9F and the code points they stand for. The five
// bytes CP1252 leaves unassigned map to the C1 control of the same number,
// as the system's conversion does.
const std::uint16_t kCp1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

}  // namespace

int CodePointToCp1252(std::uint32_t cp) {
  if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) return static_cast<int>(cp);
  for (int i = 0; i < 32; ++i)
    if (kCp1252High[i] == cp) return 0x80 + i;
  return -1;
}

bool DecodeUtf8(const std::string& s, std::size_t& i, std::uint32_t& cp) {
  const unsigned char c = static_cast<unsigned char>(s[i]);
  int extra;
  std::uint32_t min;
  if (c < 0x80) {
    cp = c;
    ++i;
    return true;
  } else if ((c & 0xE0) == 0xC0) {
    extra = 1, cp = c & 0x1F, min = 0x80;
  } else if ((c & 0xF0) == 0xE0) {
    extra = 2, cp = c & 0x0F, min = 0x800;
  } else if ((c & 0xF8) == 0xF0) {
    extra = 3, cp = c & 0x07, min = 0x10000;
  } else {
    ++i;
    return false;
  }
  if (i + extra >= s.size()) {  // cut short
    ++i;
    return false;
  }
  for (int k = 1; k <= extra; ++k) {
    const unsigned char d = static_cast<unsigned char>(s[i + k]);
    if ((d & 0xC0) != 0x80) {
      ++i;
      return false;
    }
    cp = (cp << 6) | (d & 0x3F);
  }
  i += extra + 1;
  if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
  return true;
}

int VirtualKeyFromSdl(int keycode, int scancode, bool numLock, int* sideVk) {
  const KeyTable& t = Table();
  const KeyEntry* e = nullptr;
  auto k = t.byKeycode.find(keycode);
  if (k != t.byKeycode.end()) {
    e = &t.entries[k->second];
  } else {
    auto s = t.byScancode.find(scancode);
    if (s != t.byScancode.end()) e = &t.entries[s->second];
    // A key the layout gives a character of its own (SDL names it by that
    // character) types. Where its position is a key that types nothing
    // (SDL may give a spare key code the scancode of the Windows key it
    // stood for when SDL started), it is not that key: it has no code and
    // types as the packet key, or the game would take it for a command.
    const bool layoutCharacter = keycode > 0 && (keycode & SDLK_SCANCODE_MASK) == 0;
    if (e && layoutCharacter && TranslateKey(e->vk, false, false, true) < ' ') e = nullptr;
  }
  if (sideVk) *sideVk = e ? e->sideVk : 0;
  if (!e) return 0;
  return (!numLock && e->vkNoNumLock != 0) ? e->vkNoNumLock : e->vk;
}

int TranslateKey(int vk, bool shift, bool capsLock, bool numLock) {
  if (vk >= 'A' && vk <= 'Z') return (shift != capsLock) ? vk : vk - 'A' + 'a';
  if (vk >= '0' && vk <= '9') return shift ? ")!@#$%^&*("[vk - '0'] : vk;
  if (vk >= kNumpad0 && vk <= kNumpad0 + 9) return numLock ? '0' + (vk - kNumpad0) : 0;
  switch (vk) {
    case kSpace:
      return ' ';
    case kReturn:
      return 13;
    case kBack:
      return 8;
    case kTab:
      return 9;
    case kEscape:
      return 27;
    case kMultiply:
      return '*';
    case kAdd:
      return '+';
    case kSubtract:
      return '-';
    case kDivide:
      return '/';
    case kDecimal:
      return numLock ? '.' : 0;
    case kOem1:
      return shift ? ':' : ';';
    case kOemPlus:
      return shift ? '+' : '=';
    case kOemComma:
      return shift ? '<' : ',';
    case kOemMinus:
      return shift ? '_' : '-';
    case kOemPeriod:
      return shift ? '>' : '.';
    case kOem2:
      return shift ? '?' : '/';
    case kOem3:
      return shift ? '~' : '`';
    case kOem4:
      return shift ? '{' : '[';
    case kOem5:
      return shift ? '|' : '\\';
    case kOem6:
      return shift ? '}' : ']';
    case kOem7:
      return shift ? '"' : '\'';
    case kOem102:
      return shift ? '|' : '\\';
    default:
      return 0;
  }
}

Message KeyMessageFromSdl(bool down, int keycode, int scancode, int modState, bool repeat,
                          int textCharacter, int* sideVk) {
  const bool numLock = (modState & KMOD_NUM) != 0;
  const bool caps = (modState & KMOD_CAPS) != 0;
  const bool shift = (modState & KMOD_SHIFT) != 0;
  const bool ctrl = (modState & KMOD_CTRL) != 0;
  bool alt = (modState & KMOD_ALT) != 0;
  const int vk = VirtualKeyFromSdl(keycode, scancode, numLock, sideVk);
  // The Alt key itself is a system key both ways (its release has already
  // cleared its modifier bit).
  if (keycode == SDLK_LALT || keycode == SDLK_RALT) alt = true;
  // Ctrl+Alt is AltGr on the system: ordinary key messages.
  const bool sys = vk == kF10 || (alt && !ctrl);
  MessageKind kind = down ? (sys ? MessageKind::SysKeyDown : MessageKind::KeyDown)
                          : (sys ? MessageKind::SysKeyUp : MessageKind::KeyUp);
  int character;
  if (textCharacter >= 0) {
    character = textCharacter;
  } else if (ctrl && !alt && vk >= 'A' && vk <= 'Z') {
    character = vk - 'A' + 1;
  } else {
    character = TranslateKey(vk, shift, caps, numLock);
    const bool control = character < ' ';
    if (textCharacter == kTextApart && !control) character = 0;
  }
  Message m = KeyMessage(kind, vk, character, down && repeat);
  m.scanCode = scancode;
  return m;
}

int FirstCp1252Character(const char* utf8) {
  if (!utf8 || !*utf8) return 0;
  std::string s(utf8);
  std::size_t i = 0;
  std::uint32_t cp = 0;
  if (!DecodeUtf8(s, i, cp)) return 0;
  const int c = CodePointToCp1252(cp);
  return c < 0 ? 0 : c;
}

std::string Utf8ToCp1252(const std::string& utf8) {
  std::string out;
  std::size_t i = 0;
  while (i < utf8.size()) {
    std::uint32_t cp = 0;
    if (!DecodeUtf8(utf8, i, cp)) continue;
    const int c = CodePointToCp1252(cp);
    if (c >= 0) out.push_back(static_cast<char>(c));
  }
  return out;
}

std::uint32_t Cp1252CodePoint(unsigned char byte) {
  return (byte >= 0x80 && byte < 0xA0) ? kCp1252High[byte - 0x80] : byte;
}

std::string Cp1252ToUtf8(const std::string& text) {
  std::string out;
  for (unsigned char c : text) {
    const std::uint32_t cp = Cp1252CodePoint(c);
    if (cp < 0x80) {
      out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
      out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
      out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
  }
  return out;
}

}  // namespace platform
