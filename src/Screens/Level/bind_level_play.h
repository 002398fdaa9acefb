// The script face of level play's screens: one registration function per
// start-up row. The binding library stays in bind_level_play.cpp.
#pragma once

struct lua_State;

// "ButtonListener", "QuestionListener", "CLevelScreen" and "load_level".
void RegisterLevelScreenClasses(lua_State* L);
// "CPanel".
void RegisterPanelClass(lua_State* L);
// "CTask".
void RegisterTaskClass(lua_State* L);
// "ToolInfo" and "CInventory".
void RegisterInventoryClasses(lua_State* L);
// "CPlayField", "GetTrackObjectUnderMouse" and "SetTrackObjectUnderMouse".
void RegisterPlayFieldClass(lua_State* L);
