// The player's saved progress: named states, each a list of text values,
// kept in an XML file, read in the game's code page whatever encoding it
// declares. The game state is untyped: scripts decide what the names mean
// and store numbers and flags as text.
//
// File layout: <GameState><Data><State Name=".." Value=".."/>...</Data>
// </GameState>, one State element per value, states in byte-wise name order
// and values in the order they were added. A profile's state file also holds
// "Preferences" under Data and a "Checksum" after it; they are left to the
// profile code.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "App/pointer.h"
#include "App/ref_counter.h"
#include "framework/xml_document.h"

class CGameState {
 public:
  // The values of one state, duplicates allowed. Records are counted: one
  // handed out by GetState stays usable after its state is dropped, then
  // detached from the game state.
  class CGameStateRecord : public CRefCounter {
   public:
    void AddValue(const std::string& value) { m_values.push_back(value); }
    bool HasValue(const std::string& value) const;
    unsigned GetSize() const { return static_cast<unsigned>(m_values.size()); }
    // A copy of the value at that position; empty beyond the end.
    std::string Get(unsigned index) const;

    // Replaces the value at that position (which must exist).
    void Set(unsigned index, const std::string& value) { m_values[index] = value; }
    // Removes the first value equal to the given one; false when none is.
    bool RemoveFirst(const std::string& value);

   private:
    std::vector<std::string> m_values;
  };

  // Reads the file; a file that does not load is replaced at once by an
  // empty state file, unless writing the file is not allowed.
  explicit CGameState(const std::string& path, bool writeEmptyFile = true);
  // Saves, except over a file that holds a player profile (see Save).
  ~CGameState();
  CGameState(const CGameState&) = delete;
  CGameState& operator=(const CGameState&) = delete;

  // Appends a value, creating the state when missing.
  void AddState(const std::string& name, const std::string& value);
  // Replaces the one value of a state. A state without exactly one value
  // (a missing one included) is an error row in the log and stays as it is.
  void SetState(const std::string& name, const std::string& value);
  bool HasState(const std::string& name) const;
  // The stored record itself, or null when no state has the name.
  CPointer<CGameStateRecord> GetState(const std::string& name) const;
  // Removes the first equal value; a state left empty is dropped.
  void RemoveState(const std::string& name, const std::string& value);
  // Drops every state; the file is not touched until the next Save.
  void Clear();

  // Writes the whole file anew. False when it could not be written.
  bool Save() const;
  // The document Save writes.
  ROZOFramework::XMLDocument MakeDocument() const;
  // Off for a game state whose file its owner writes (a player profile's):
  // then the destructor leaves the file alone.
  void SetSaveOnDestruction(bool save) { m_saveOnDestruction = save; }

  const std::string& GetPath() const { return m_path; }

 private:
  // Whether the file on disk now holds a player profile's parts.
  bool FileHoldsProfile() const;

  std::map<std::string, CPointer<CGameStateRecord>> m_states;
  std::string m_path;
  bool m_saveOnDestruction = true;
};

using CGameStateRecord = CGameState::CGameStateRecord;
