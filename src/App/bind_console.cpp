#include "App/bind_console.h"

#include <luabind/luabind.hpp>
#include <lua.hpp>

#include <string>

#include "App/console.h"

namespace {

// The script function that called BlockExecution: one level above the
// bound native function. A call made straight from native code has no
// such level, and names the place "?".
void BlockExecutionFromScript(CConsole* console, lua_State* L) {
  lua_Debug caller{};
  if (lua_getstack(L, 1, &caller) && lua_getinfo(L, "Sln", &caller)) {
    console->BlockExecution(caller.short_src, caller.currentline);
  } else {
    console->BlockExecution("?", -1);
  }
}

}  // namespace

void RegisterConsoleClass(lua_State* L) {
  luabind::module(L)[luabind::class_<CConsole>("Console")
                         .def("Log", &CConsole::Log)
                         .def("BlockExecution", &BlockExecutionFromScript)
                         .def("RegisterCommand", &CConsole::RegisterCommand)];
  CConsole::ConnectToScriptHost();
}

void SetConsoleScriptGlobal(lua_State* L, CConsole* console) { luabind::globals(L)["Console"] = console; }
