// Ownership: the game manager lives for the whole process; scripts hold
// plain references to it and to the screens it stacks (those through
// CEntityRef). Game states made by a script constructor belong to the
// script engine, which deletes them when it collects them; records travel
// as CPointer, so a record a script keeps outlives its state.
#include "Base/GameManager/bind_game_manager.h"

#include <stdexcept>
#include <string>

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
          .def("AddState", &CGameState::AddState)
          .def("SetState", &CGameState::SetState)
          .def("HasState", &CGameState::HasState)
          .def("GetState", &GetStateFromScript)
          .def("RemoveState", &CGameState::RemoveState)
          .def("Clear", &CGameState::Clear)
          .scope[class_<CGameStateRecord, CPointer<CGameStateRecord>>("CGameStateRecord")
                     .def(constructor<>())
                     .def("AddValue", &CGameStateRecord::AddValue)
                     .def("HasValue", &CGameStateRecord::HasValue)
                     .def("GetSize", &CGameStateRecord::GetSize)
                     .def("Get", &GetValueFromScript)]];
}

void RegisterGameManagerClass(lua_State* L) {
  luabind::module(L)[luabind::class_<CGameManager, luabind::bases<CScreenController>>("CGameManager")];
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
