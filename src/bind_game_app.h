// The script face of the game application.
#pragma once

struct lua_State;
class GameApp;

// "GameApp" (script base "Engine") and "GetGameApp"; the first call in the
// process registers them.
void RegisterGameAppClass(lua_State* L);
// The globals "APP" (the application) and "MouseHolder".
void SetGameAppGlobals(lua_State* L, GameApp* app);
