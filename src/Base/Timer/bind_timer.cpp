// Ownership: a timer belongs to its screen or to the game manager; scripts
// hold plain references to it.
#include "Base/Timer/bind_timer.h"

#include <luabind/luabind.hpp>

#include "Base/Timer/timer.h"

void RegisterTimerClass(lua_State* L) {
  luabind::module(L)[luabind::class_<Timer>("Timer").def("Clear", &Timer::Clear)];
}
