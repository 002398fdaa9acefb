// The scripts' os.execute. The standard one calls the C library's system(),
// which ignores SIGINT in this program for as long as the command runs: a
// Ctrl+C or `kill -INT` that asks the game to end meanwhile would be lost.
#pragma once

struct lua_State;

// Puts an os.execute that runs the command through platform::RunShellCommand
// in L's os table, in place of the standard one. It returns what Lua 5.1's
// does: the command's wait status as a number, or, without a command,
// whether a shell is there (1 or 0).
void OpenScriptOsExecute(lua_State* L);
