#include "App/script_os_execute.h"

#include <lua.hpp>

#include "platform/process_start.h"

namespace {

int Execute(lua_State* L) {
  const char* command = luaL_optstring(L, 1, nullptr);
  // As system(NULL) answers: a shell is there when it runs `exit 0`.
  const int result = command ? platform::RunShellCommand(command) : platform::RunShellCommand("exit 0") == 0;
  lua_pushinteger(L, result);
  return 1;
}

}  // namespace

void OpenScriptOsExecute(lua_State* L) {
  lua_getglobal(L, LUA_OSLIBNAME);
  lua_pushcfunction(L, &Execute);
  lua_setfield(L, -2, "execute");
  lua_pop(L, 1);
}
