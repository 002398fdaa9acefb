// The script face of the sound and music entities: one registration function
// per start-up row. The binding library stays in bind_sound_entities.cpp.
#pragma once

struct lua_State;

// "SoundEntity" and "CreateSoundEntity".
void RegisterSoundEntityClass(lua_State* L);

// "MusicEntity" and "CreateMusicEntity".
void RegisterMusicEntityClass(lua_State* L);
