// The block of script classes and global functions that the game manager
// registers when it is built, before "GM" is set and the start-up script
// runs. Luabind-free: the registration functions live in the binding files.
#pragma once

struct lua_State;

// Registers the block once: classes can be registered only once in a script
// state, and the state lives for the whole process even when a game manager
// is built again.
void RegisterGlobalScriptApi(lua_State* L);
