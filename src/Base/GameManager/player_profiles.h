// The player profiles of the game manager: the list of players, the current
// one, and their files in the save folder. "data\users.xml" lists the names
// and the current player; "data\<name>_state.xml" holds one player's game
// state and preferences. Both carry a checksum of their main section; a
// file that fails it is moved aside (name + ".bad", or ".bad2" and so on
// when earlier copies are kept) rather than used or deleted, so a damaged
// byte never costs a profile for good.
//
// A damaged or missing users file is rebuilt from the state files whose own
// checksums hold; a damaged one is kept aside the same way.
//
// Records are never destroyed while the profiles live, even after they
// leave the list: scripts may still hold one. They go with the profiles at
// exit, and their game states never write on the way out.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "Base/GameManager/player.h"
#include "framework/xml_document.h"

class CPlayerProfiles {
 public:
  static constexpr const char* kProfilesListCorrupted = "profiles list corrupted";
  static constexpr const char* kProfileCorrupted = "profile corrupted:";

  CPlayerProfiles();
  ~CPlayerProfiles();
  CPlayerProfiles(const CPlayerProfiles&) = delete;
  CPlayerProfiles& operator=(const CPlayerProfiles&) = delete;

  // The users file is the application's save folder followed by the name.
  void SetUsersFile(const std::string& relativeName);
  const std::string& GetUsersFile() const { return m_usersFile; }
  // Where a player's game state and preferences are kept.
  std::string GetStateFile(const std::string& name) const;
  // The folder of the state files, with its trailing separator.
  std::string StateFolder() const;

  // Reads the users file and each listed state file, their text in the
  // code page whatever encoding they declare; a player whose state file is
  // missing or damaged is left out, and so is, with an error row and its
  // file untouched, a name listed again (GetPlayer finds it loaded). Without
  // a current player after it, volumes 0.5 and full screen apply. Always
  // true.
  bool LoadPlayers();
  // Writes every state file, then the users file, each whole or not at all.
  // False, with an error row naming the file, when any could not be written;
  // the first failure of the run is also told to the player in a box.
  bool SavePlayers();

  // The first player whose name equals the given one, letter case aside
  // (that of the game's code page, Windows-1252: "\xC9va" is "\xE9va").
  SPlayer* GetPlayer(const std::string& name) const;
  SPlayer* GetCurrPlayer() const { return m_currPlayer; }
  // Makes the player of exactly that name current and applies its
  // preferences; an empty name leaves no player current, a name no player
  // has changes nothing. The result is always false.
  bool SetCurrPlayer(const std::string& name);
  // A new profile with the present settings as preferences, not current.
  // Refused (false) for a name NewPlayerNameProblem finds fault with (one
  // longer than kMaxPlayerNameLength among them) or that GetPlayer already
  // finds. A state file left at the new name is moved aside, unless it is
  // the empty one of a new player lost before a save: the new one's own
  // takes its place.
  bool AddPlayer(const std::string& name);
  // Drops the profile of exactly that name from the list and deletes its
  // state file; the current player's deletion makes the first listed one
  // current.
  bool DeletePlayer(const std::string& name);
  SPlayer* GetLastPlayer() const { return m_players.empty() ? nullptr : m_players.back(); }
  int GetProfilesCount() const { return static_cast<int>(m_players.size()); }
  // The listed players, in load or creation order.
  const std::vector<SPlayer*>& GetPlayers() const { return m_players; }

  // The current player's preferences (0.5 and true without one). The
  // setters change the application whether or not a player is current.
  float GetMusicVolume() const;
  void SetMusicVolume(float volume);
  float GetSoundVolume() const;
  void SetSoundVolume(float volume);
  bool GetFullScreen() const;
  // Also remembered as the next start's display mode in the settings file.
  void SetFullScreen(bool fullScreen);
  bool GetShowCustomCursor() const;
  void SetShowCustomCursor(bool show);

  // Empty after a clean load, else the last problem it met.
  std::string last_players_load_result_;
  // How many players the last load rebuilt from their own state files
  // because the users file was damaged or missing (kProfilesListCorrupted);
  // 0 else.
  int GetRestoredPlayersCount() const { return m_restoredCount; }
  // The players the last load had to leave out, in the order it met them:
  // listed ones whose state file was missing or damaged, and, when the list
  // was rebuilt, those whose state file was damaged. The result text names
  // only the last; the game tells the player about all of them.
  const std::vector<std::string>& GetDroppedPlayers() const { return m_droppedPlayers; }

  // Off while another copy of the game holds the save folder: the profiles
  // then write, rename and delete nothing (SavePlayers succeeds doing
  // nothing), so that copy's saves are never lost to this one's.
  void SetSavingAllowed(bool allowed) { m_savingAllowed = allowed; }
  bool IsSavingAllowed() const { return m_savingAllowed; }

 private:
  SPlayer* MakeRecord(const std::string& name);
  SPlayer* FindExactly(const std::string& name) const;
  void LoadListedPlayers(const ROZOFramework::XMLElement& profiles);
  void RestorePlayersFromStateFiles(bool listMissing);
  bool SaveUsersFile() const;
  void TellSaveFailed();
  // The state file as SavePlayers writes it: states, preferences, checksum.
  ROZOFramework::XMLDocument MakeStateDocument(const SPlayer& player) const;

  std::vector<SPlayer*> m_players;
  SPlayer* m_currPlayer = nullptr;
  std::string m_usersFile;
  std::vector<std::unique_ptr<SPlayer>> m_records;
  int m_restoredCount = 0;
  std::vector<std::string> m_droppedPlayers;
  bool m_savingAllowed = true;
  bool m_saveFailureTold = false;
};
