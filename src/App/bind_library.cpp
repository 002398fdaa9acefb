/*
 * Opens luabind on a script state and routes its protected calls to the host's error handler. It
 * also registers, once per process, a handler that turns a std::runtime_error into a script error
 * carrying what().
 */
#include "App/bind_library.h"

#include <luabind/exception_handler.hpp>
#include <luabind/luabind.hpp>
#include <lua.hpp>

#include <stdexcept>

namespace {

void PushExceptionMessage(lua_State* L, const std::runtime_error& error) { lua_pushstring(L, error.what()); }

}  // namespace

void OpenScriptBindingLibrary(lua_State* L, int (*errorHandler)(lua_State*)) {
  luabind::open(L);
  luabind::set_pcall_callback(errorHandler);
  // Exception handlers are process-wide and never freed.
  static const bool handlerRegistered = [] {
    luabind::register_exception_handler<std::runtime_error>(&PushExceptionMessage);
    return true;
  }();
  static_cast<void>(handlerRegistered);
}
