#include "Base/GameManager/player.h"

#include "Entities/text_field.h"

SPlayer::SPlayer(const std::string& playerName, const std::string& stateFile, bool writeAllowed)
    : name(playerName), m_gameState(stateFile, writeAllowed) {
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

NameProblem NewPlayerNameProblem(const std::string& name) {
  if (name.empty()) return NameProblem::kEmpty;
  if (name.size() > kMaxPlayerNameLength) return NameProblem::kTooLong;
  // Blanks alone show as an empty row.
  if (name.find_first_not_of(' ') == std::string::npos) return NameProblem::kOnlyBlanks;
  return IsUsablePlayerName(name) ? NameProblem::kNone : NameProblem::kCharacters;
}
