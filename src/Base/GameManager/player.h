// One player's profile: the name, the saved game state and the four
// preferences. Records are made by the player profiles and live until the
// process ends, since scripts may still hold one that left the list.
#pragma once

#include <cstddef>
#include <string>

#include "Base/GameManager/game_state.h"

struct SPlayer {
  static constexpr float kDefaultVolume = 0.5f;

  // The game state reads the state file, or writes an empty one when the
  // file cannot be read and writing is allowed.
  SPlayer(const std::string& playerName, const std::string& stateFile, bool writeAllowed = true);
  SPlayer(const SPlayer&) = delete;
  SPlayer& operator=(const SPlayer&) = delete;

  std::string name;
  CGameState m_gameState;
  float m_musicVolume = kDefaultVolume;
  float m_soundVolume = kDefaultVolume;
  bool m_fullScreen = true;
  bool m_customCursor = true;
};

// Whether a name can be a player's: it becomes part of a file name, so only
// what the name field lets a player type (letters, digits and "()-[]_ .")
// and never "." or ".." alone; never empty.
bool IsUsablePlayerName(const std::string& name);

// The longest name a new player may have, in characters (bytes of the
// game's 8-bit code page). The state file's name adds "_state.xml", and a
// save's temporary name or a kept copy's adds a few dozen more: all stay far
// below the 255 bytes a file name may have, so every name made can be saved.
constexpr std::size_t kMaxPlayerNameLength = 32;

// Why a name cannot be a new player's: empty when it can (usable, at most
// kMaxPlayerNameLength characters, something besides blanks). Names loaded
// from an existing list keep loading whatever their length.
enum class NameProblem { kNone, kEmpty, kOnlyBlanks, kTooLong, kCharacters };
NameProblem NewPlayerNameProblem(const std::string& name);
