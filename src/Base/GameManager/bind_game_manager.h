// The script face of the game manager, its screen stack and the game state.
#pragma once

struct lua_State;
class CGameManager;

// Start-up row: "ScreentController".
void RegisterScreenControllerClass(lua_State* L);
// Start-up row: "CGameState" with "CGameStateRecord" in its scope.
void RegisterGameStateClasses(lua_State* L);
// Start-up row: "SPlayer", a player's profile record.
void RegisterPlayerClass(lua_State* L);

// Entries of the game manager's own block (see script_api.h):
// "CGameManager", script base "ScreentController".
void RegisterGameManagerClass(lua_State* L);
// The global function "GetGameManager".
void RegisterGetGameManagerFunction(lua_State* L);
// "GTimerClear", "GTimerPaused", "GTimerContinue", "GTimerPause",
// "GTimerDoString", "TimerDoString" and "Timer", in that order.
void RegisterTimerFunctions(lua_State* L);
// The global "GM".
void SetGameManagerGlobal(lua_State* L, CGameManager* manager);
