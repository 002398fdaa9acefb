// Ownership: a timer belongs to its screen, its play field or the game
// manager. Scripts hold the one of a screen or a play field through
// CScriptRef (see entity_binding.h), which refuses it once its owner
// is gone; the game manager's they reach only through global functions.
#include "Base/Timer/bind_timer.h"

#include <luabind/luabind.hpp>

#include "Base/Timer/timer.h"

void RegisterTimerClass(lua_State* L) {
  luabind::module(L)[luabind::class_<Timer>("Timer").def("Clear", &Timer::Clear)];
}
