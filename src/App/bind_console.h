// The console's script face. The binding library stays in bind_console.cpp.
#pragma once

struct lua_State;
class CConsole;

// "Console" with "Log", "BlockExecution" and "RegisterCommand", and the
// console's connection to the script host's error reports.
void RegisterConsoleClass(lua_State* L);

// The script global "Console": the scripts' way to the console.
void SetConsoleScriptGlobal(lua_State* L, CConsole* console);
