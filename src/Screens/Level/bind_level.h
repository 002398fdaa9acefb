// The script face of level play: scene objects and the game screens that
// hold them, one registration function per start-up row. The binding library
// stays in bind_level.cpp.
#pragma once

struct lua_State;

// "CGameScreen" (script base "CScreenEx").
void RegisterGameScreenClass(lua_State* L);
// "CGameObject", and the "AttachTo" overload of "AutoRegAnimationEffector"
// that takes a scene object.
void RegisterGameObjectClass(lua_State* L);
