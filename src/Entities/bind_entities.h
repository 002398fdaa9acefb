// The script face of the entities and the engine drawables: one
// registration function per start-up row. The binding library stays in
// bind_entities.cpp.
#pragma once

struct lua_State;

// Row 2: "spr", "Animation", "CAnimation", "CreateAnimationByTextureName".
void RegisterDrawableClasses(lua_State* L);

// Row 4: "CEntity", "CAutoRegisterEntity", "CreateAutoRegisterEntity".
void RegisterEntityClasses(lua_State* L);

// Row 6: "Sprite", "CreateSprite".
void RegisterSpriteClasses(lua_State* L);

// Row 13: "AnimEntity", "CreateAnimationEntity".
void RegisterAnimEntityClasses(lua_State* L);

// "Rect" and "Vector": not a start-up row; the game manager's block
// registers them in its place. Only the first call registers.
void RegisterVectorAndRect(lua_State* L);
