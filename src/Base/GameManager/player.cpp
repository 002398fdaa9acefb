#include "Base/GameManager/player.h"

#include "Entities/text_field.h"

SPlayer::SPlayer(const std::string& playerName, const std::string& stateFile)
    : name(playerName), m_gameState(stateFile) {
  // The profile code writes the file whole, with preferences and checksum;
  // a bare game state written at exit would make the profile look damaged.
  m_gameState.SetSaveOnDestruction(false);
}

bool IsUsablePlayerName(const std::string& name) {
  if (name.empty() || name == "." || name == "..") return false;
  for (const char c : name)
    if (!CTextField::AcceptsWithSeparators(static_cast<unsigned char>(c))) return false;
  return true;
}
