// The script face of the timed actions.
#pragma once

struct lua_State;

// "Timer", with its one method "Clear". Scripts never make timers: they get
// them from screens.
void RegisterTimerClass(lua_State* L);
