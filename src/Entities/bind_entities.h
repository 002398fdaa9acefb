// The script face of the entities: one registration function per start-up
// row. The binding library stays in bind_entities.cpp.
#pragma once

struct lua_State;

// "CEntity", "CAutoRegisterEntity", "CreateAutoRegisterEntity".
void RegisterEntityClasses(lua_State* L);

// "Rect" and "Vector": not a start-up row; the game manager's block
// registers them in its place.
void RegisterVectorAndRect(lua_State* L);
