// The script face of the rope mini-game. The binding library stays in
// bind_rope.cpp.
#pragma once

struct lua_State;

// "RopeSimulation" on "CAutoRegisterEntity", and "CreateRopeSimulation".
void RegisterRopeSimulationClass(lua_State* L);
