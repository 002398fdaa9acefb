// The script face of the game manager's block of classes and global
// functions (see script_api.h), in the groups that its registration order
// interleaves with the game manager's own entries.
#pragma once

struct lua_State;

// "CParticleSystemEntity", "kiteParticleSystem", "kiteParticleSystemInfo".
void RegisterParticleSystemClasses(lua_State* L);
// "SpriteEntity".
void RegisterSpriteEntityClass(lua_State* L);
// "Engine".
void RegisterEngineClass(lua_State* L);
// "vector_string".
void RegisterStringVectorClass(lua_State* L);
// "CreateParticleSystemEntity" up to "GetFocusedScreen": particles, keys,
// texts, music and sounds, focus.
void RegisterMediaAndFocusFunctions(lua_State* L);
// "GetEngine" up to "CreateAnimation": the engine, the log, the mouse and
// animations.
void RegisterEngineAndLogFunctions(lua_State* L);
