// The script faces of the shell screens: movie, logo, menu, credits,
// loading and players.
#pragma once

struct lua_State;

// "MovieScreen" (script base "CScreenEx") and "CreateMovieScreen".
void RegisterMovieScreenClass(lua_State* L);
// "LogoScreen" (script base "MovieScreen") and "CreateLogoScreen".
void RegisterLogoScreenClass(lua_State* L);
// "CMenuScreen" (script base "CScreenEx") and "CreateMenuScreen".
void RegisterMenuScreenClass(lua_State* L);
// "CreateCreditsScreen", then "CreditsScreen" (script bases "CScreenEx" and
// "CRenderClipper").
void RegisterCreditsScreenClass(lua_State* L);
// "LoadScreen" (script base "CScreenEx") and "CreateLoadScreen".
void RegisterLoadScreenClass(lua_State* L);
// "PlayersScreen" (script base "CScreenEx") and "CreatePlayersScreen".
void RegisterPlayersScreenClass(lua_State* L);
