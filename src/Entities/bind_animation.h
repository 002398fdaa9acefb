// The script face of the animation family: clip rectangles, compositions
// and the key-frame and texture effectors, one registration function per
// start-up row. The binding library stays in bind_animation.cpp.
#pragma once

struct lua_State;

// "CRenderClipper".
void RegisterRenderClipperClass(lua_State* L);
// "CompositionElement", "CreateCompositionElement".
void RegisterCompositionElementClass(lua_State* L);
// "CompositionSequence", "CreateCompositionSequence".
void RegisterCompositionSequenceClass(lua_State* L);
// "ROZOAnimationEffector", "AnimationEffector".
void RegisterAnimationEffectorClasses(lua_State* L);
// "AutoRegAnimationEffector", "CreateAnimationEffector".
void RegisterAutoRegAnimationEffectorClass(lua_State* L);
// "TextureEffector", "CreateTextureEffector".
void RegisterTextureEffectorClass(lua_State* L);
