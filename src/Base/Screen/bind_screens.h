// The script face of the base screen.
#pragma once

struct lua_State;

// "CScreenEx" (script base "ScreenEntity") and its factory "CreateScreen".
void RegisterScreenExClass(lua_State* L);
