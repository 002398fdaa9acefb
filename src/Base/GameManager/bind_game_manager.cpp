// Ownership: the game manager lives for the whole process; scripts hold
// plain references to it and to the screens it stacks (those through
// CEntityRef). Player records belong to the game manager and live as long
// as it does; scripts borrow them. Game states made by a script constructor belong to the
// script engine, which deletes them when it collects them; records travel
// as CPointer, so a record a script keeps outlives its state. A player's
// name is read only: it names the state file, and the profiles keep one
// player per name.
#include "Base/GameManager/bind_game_manager.h"

#include <stdexcept>
#include <string>
#include <vector>

#include "Base/GameManager/delayed_script.h"
#include "Base/GameManager/game_manager.h"
#include "Base/GameManager/game_state.h"
#include "Entities/entity_binding.h"

namespace {

Timer& GlobalTimer() { return GetGameManager()->GetTimer(); }
void GlobalTimerClear() { GlobalTimer().Clear(); }
bool GlobalTimerPaused() { return GlobalTimer().IsPaused(); }
void GlobalTimerContinue() { GlobalTimer().SetPaused(false); }
void GlobalTimerPause() { GlobalTimer().SetPaused(true); }

// The profile operations, called on the game manager itself: luabind
// knows the game manager, not its profile base.
SPlayer* GetPlayer(const CGameManager& gm, const std::string& name) { return gm.GetPlayer(name); }
SPlayer* GetCurrPlayer(const CGameManager& gm) { return gm.GetCurrPlayer(); }
bool SetCurrPlayer(CGameManager& gm, const std::string& name) { return gm.SetCurrPlayer(name); }
bool AddPlayer(CGameManager& gm, const std::string& name) { return gm.AddPlayer(name); }
bool DeletePlayer(CGameManager& gm, const std::string& name) { return gm.DeletePlayer(name); }
SPlayer* GetLastPlayer(const CGameManager& gm) { return gm.GetLastPlayer(); }
int GetProfilesCount(const CGameManager& gm) { return gm.GetProfilesCount(); }
float GetMusicVolume(const CGameManager& gm) { return gm.GetMusicVolume(); }
void SetMusicVolume(CGameManager& gm, float volume) { gm.SetMusicVolume(volume); }
float GetSoundVolume(const CGameManager& gm) { return gm.GetSoundVolume(); }
void SetSoundVolume(CGameManager& gm, float volume) { gm.SetSoundVolume(volume); }
void SetFullScreen(CGameManager& gm, bool fullScreen) { gm.SetFullScreen(fullScreen); }
bool GetFullScreen(const CGameManager& gm) { return gm.GetFullScreen(); }
bool GetShowCustomCursor(const CGameManager& gm) { return gm.GetShowCustomCursor(); }
void SetShowCustomCursor(CGameManager& gm, bool show) { gm.SetShowCustomCursor(show); }
std::string LastPlayersLoadResult(const CGameManager& gm) { return gm.last_players_load_result_; }
int GetRestoredPlayersCount(const CGameManager& gm) { return gm.GetRestoredPlayersCount(); }
// A copy: the scripts get a "vector_string" of their own.
std::vector<std::string> GetDroppedPlayers(const CGameManager& gm) { return gm.GetDroppedPlayers(); }
int GetMaxNameLength(const CGameManager&) { return static_cast<int>(kMaxPlayerNameLength); }

// A saved file's text ends at a NUL byte: what follows would be lost at the
// next load, and the profile with it.
const std::string& Storable(const char* call, const std::string& text) {
  if (text.find('\0') != std::string::npos)
    throw std::runtime_error(std::string(call) + ": a game state cannot hold a NUL byte");
  return text;
}

void AddStateFromScript(CGameState& state, const std::string& name, const std::string& value) {
  state.AddState(Storable("CGameState:AddState", name), Storable("CGameState:AddState", value));
}

void SetStateFromScript(CGameState& state, const std::string& name, const std::string& value) {
  state.SetState(name, Storable("CGameState:SetState", value));
}

void AddValueFromScript(CGameStateRecord& record, const std::string& value) {
  record.AddValue(Storable("CGameStateRecord:AddValue", value));
}

// The scripts ask for records that exist and for values within them.
CPointer<CGameStateRecord> GetStateFromScript(const CGameState* state, const std::string& name) {
  CPointer<CGameStateRecord> record = state->GetState(name);
  if (!record) throw std::runtime_error("CGameState: no state named \"" + name + "\"");
  return record;
}

std::string GetValueFromScript(const CGameStateRecord* record, int index) {
  if (index < 0 || static_cast<unsigned>(index) >= record->GetSize())
    throw std::runtime_error("CGameStateRecord: no value at " + std::to_string(index) + " of " +
                             std::to_string(record->GetSize()));
  return record->Get(static_cast<unsigned>(index));
}

}  // namespace

void RegisterScreenControllerClass(lua_State* L) {
  luabind::module(L)[luabind::class_<CScreenController>("ScreentController")
                         .def("SetCurrentScreen", &CScreenController::SetCurrentScreen)
                         .def("GetCurrentScreen", &CScreenController::GetCurrentScreen)];
}

void RegisterGameStateClasses(lua_State* L) {
  using luabind::class_;
  using luabind::constructor;
  luabind::module(L)[
      class_<CGameState>("CGameState")
          .def(constructor<const std::string&>())
          .def("AddState", &AddStateFromScript)
          .def("SetState", &SetStateFromScript)
          .def("HasState", &CGameState::HasState)
          .def("GetState", &GetStateFromScript)
          .def("RemoveState", &CGameState::RemoveState)
          .def("Clear", &CGameState::Clear)
          .scope[class_<CGameStateRecord, CPointer<CGameStateRecord>>("CGameStateRecord")
                     .def(constructor<>())
                     .def("AddValue", &AddValueFromScript)
                     .def("HasValue", &CGameStateRecord::HasValue)
                     .def("GetSize", &CGameStateRecord::GetSize)
                     .def("Get", &GetValueFromScript)]];
}

void RegisterGameManagerClass(lua_State* L) {
  luabind::module(L)[luabind::class_<CGameManager, luabind::bases<CScreenController>>("CGameManager")
                         .def("GetPlayer", &GetPlayer)
                         .def("GetCurrPlayer", &GetCurrPlayer)
                         .def("SetCurrPlayer", &SetCurrPlayer)
                         .def("AddPlayer", &AddPlayer)
                         .def("DeletePlayer", &DeletePlayer)
                         .def("GetLastPlayer", &GetLastPlayer)
                         .def("GetProfilesCount", &GetProfilesCount)
                         .def("GetMusicVolume", &GetMusicVolume)
                         .def("SetMusicVolume", &SetMusicVolume)
                         .def("GetSoundVolume", &GetSoundVolume)
                         .def("SetSoundVolume", &SetSoundVolume)
                         .def("SetFullScreen", &SetFullScreen)
                         .def("GetFullScreen", &GetFullScreen)
                         .def("GetShowCustomCursor", &GetShowCustomCursor)
                         .def("SetShowCustomCursor", &SetShowCustomCursor)
                         .property("last_players_load_result_", &LastPlayersLoadResult)
                         .def("GetRestoredPlayersCount", &GetRestoredPlayersCount)
                         .def("GetDroppedPlayers", &GetDroppedPlayers)
                         .def("GetMaxNameLength", &GetMaxNameLength)];
}

void RegisterPlayerClass(lua_State* L) {
  luabind::module(L)[luabind::class_<SPlayer>("SPlayer")
                         .def_readonly("m_gameState", &SPlayer::m_gameState)
                         .def_readonly("name", &SPlayer::name)];
}

void RegisterGetGameManagerFunction(lua_State* L) {
  luabind::module(L)[luabind::def("GetGameManager", &GetGameManager)];
}

void RegisterTimerFunctions(lua_State* L) {
  using luabind::def;
  luabind::module(L)[
      def("GTimerClear", &GlobalTimerClear),
      def("GTimerPaused", &GlobalTimerPaused),
      def("GTimerContinue", &GlobalTimerContinue),
      def("GTimerPause", &GlobalTimerPause),
      def("GTimerDoString", &DelayGlobalScriptDoString),
      def("TimerDoString", &DelayScriptDoString),
      def("Timer", &DelayScriptFunctionCall)];
}

void SetGameManagerGlobal(lua_State* L, CGameManager* manager) { luabind::globals(L)["GM"] = manager; }
