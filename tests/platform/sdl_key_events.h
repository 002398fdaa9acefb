// Key and text events pushed into SDL's queue as SDL itself delivers them,
// for tests of the window and of what reaches the game. Among them, letters
// a player put on spare X key codes (with a text tool or xmodmap): SDL knows
// some such keys by the scancode of the key the code stood for when SDL
// started (a Windows key, AltGr's "mode switch"), some by no key at all, and
// sends others as text alone. Every letter comes as text; some come right
// after a modifier's press.
#pragma once

#include <SDL.h>
#include <gtest/gtest.h>

#include <string>

namespace platformtest {

// What typing them gives, in the game's code page: "ÖÜöüÉéa".
inline const std::string kSpareKeyLetters = "\xD6\xDC\xF6\xFC\xC9\xE9"
                                            "a";

inline void PushSdlKey(Uint32 type, SDL_Keycode sym, SDL_Scancode scan, Uint16 mod, bool repeat = false) {
  SDL_Event e{};
  e.type = type;
  e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
  e.key.repeat = repeat ? 1 : 0;
  e.key.keysym.sym = sym;
  e.key.keysym.scancode = scan;
  e.key.keysym.mod = mod;
  ASSERT_EQ(SDL_PushEvent(&e), 1);
}

inline void PushSdlText(const char* utf8) {
  SDL_Event e{};
  e.type = SDL_TEXTINPUT;
  SDL_strlcpy(e.text.text, utf8, sizeof e.text.text);
  ASSERT_EQ(SDL_PushEvent(&e), 1);
}

// One press of a key that types the text; no key at all where sym and scan
// are both "unknown" and send is false.
inline void PushTypedKey(SDL_Keycode sym, SDL_Scancode scan, Uint16 mod, const char* utf8, bool send = true) {
  if (send) PushSdlKey(SDL_KEYDOWN, sym, scan, mod);
  PushSdlText(utf8);
  if (send) PushSdlKey(SDL_KEYUP, sym, scan, mod);
}

// Alt+Enter: Alt, Enter with Alt held, and both released.
inline void PushAltEnter() {
  PushSdlKey(SDL_KEYDOWN, SDLK_LALT, SDL_SCANCODE_LALT, KMOD_LALT);
  PushSdlKey(SDL_KEYDOWN, SDLK_RETURN, SDL_SCANCODE_RETURN, KMOD_LALT);
  PushSdlKey(SDL_KEYUP, SDLK_RETURN, SDL_SCANCODE_RETURN, KMOD_LALT);
  PushSdlKey(SDL_KEYUP, SDLK_LALT, SDL_SCANCODE_LALT, 0);
}

// The SDL events of typing kSpareKeyLetters.
inline void PushSpareKeyTyping() {
  // Ö: Shift and a code SDL took for the left Windows key, now ö.
  PushSdlKey(SDL_KEYDOWN, SDLK_LSHIFT, SDL_SCANCODE_LSHIFT, KMOD_LSHIFT);
  PushTypedKey(0xF6, SDL_SCANCODE_LGUI, KMOD_LSHIFT, "\xC3\x96");
  PushSdlKey(SDL_KEYUP, SDLK_LSHIFT, SDL_SCANCODE_LSHIFT, 0);
  // Ü: Shift and a code SDL knows nothing of: only its text comes.
  PushSdlKey(SDL_KEYDOWN, SDLK_LSHIFT, SDL_SCANCODE_LSHIFT, KMOD_LSHIFT);
  PushTypedKey(SDLK_UNKNOWN, SDL_SCANCODE_UNKNOWN, KMOD_LSHIFT, "\xC3\x9C", /*send=*/false);
  PushSdlKey(SDL_KEYUP, SDLK_LSHIFT, SDL_SCANCODE_LSHIFT, 0);
  // ö on the "Windows key"; ü on a key with neither keycode nor scancode.
  PushTypedKey(0xF6, SDL_SCANCODE_LGUI, 0, "\xC3\xB6");
  PushTypedKey(SDLK_UNKNOWN, SDL_SCANCODE_UNKNOWN, 0, "\xC3\xBC");
  // É: AltGr held and a key SDL knows nothing of.
  PushSdlKey(SDL_KEYDOWN, SDLK_RALT, SDL_SCANCODE_RALT, KMOD_RALT);
  PushTypedKey(SDLK_UNKNOWN, SDL_SCANCODE_UNKNOWN, KMOD_RALT, "\xC3\x89", /*send=*/false);
  PushSdlKey(SDL_KEYUP, SDLK_RALT, SDL_SCANCODE_RALT, 0);
  // é on a code SDL took for AltGr's mode switch; then a plain letter.
  PushTypedKey(0xE9, SDL_SCANCODE_MODE, 0, "\xC3\xA9");
  PushTypedKey(SDLK_a, SDL_SCANCODE_A, 0, "a");
}

}  // namespace platformtest
