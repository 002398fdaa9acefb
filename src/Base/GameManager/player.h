// One player's profile: the name, the saved game state and the four
// preferences. Records are made by the player profiles and live until the
// process ends, since scripts may still hold one that left the list.
#pragma once

#include <string>

#include "Base/GameManager/game_state.h"

struct SPlayer {
  static constexpr float kDefaultVolume = 0.5f;

  // The game state reads the state file, or writes an empty one when the
  // file cannot be read.
  SPlayer(const std::string& playerName, const std::string& stateFile);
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
