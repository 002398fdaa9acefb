// Script values that the level's parts hand to the script functions they
// call, and the script global "play_field". Defined with the bindings
// (bind_level_play.cpp), so that these classes stay free of the binding
// library.
#pragma once

#include <string>
#include <vector>

#include "App/invocation_arg.h"

struct lua_State;
class CInventory;
class CLevelScreen;
class CPanel;
class CPlayField;

template <>
void PushScriptArgument<CPlayField*>(lua_State* L, CPlayField* playField);
template <>
void PushScriptArgument<CLevelScreen*>(lua_State* L, CLevelScreen* levelScreen);
template <>
void PushScriptArgument<CPanel*>(lua_State* L, CPanel* panel);
template <>
void PushScriptArgument<CInventory*>(lua_State* L, CInventory* inventory);

void PushScriptNumber(lua_State* L, double value);
void PushScriptText(lua_State* L, const std::string& text);
// A "Vector" value the script owns.
void PushScriptVector(lua_State* L, float x, float y);
// Calls the global script function of that name with an empty
// "vector_string" of the script's own, and gives back what the function left
// in it. A script may keep the list; later changes to it reach nobody.
std::vector<std::string> CallScriptForNames(const std::string& function);

// The script global "play_field".
void SetPlayFieldGlobal(CPlayField* playField);
// Sets "play_field" to nil when it still refers to that play field.
void ClearPlayFieldGlobal(const CPlayField* playField);
