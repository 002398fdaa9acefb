// The native side of the global script API's functions that have logic of
// their own: texture handles by a loose name, spline-made position keys,
// and the particle-system and animation factories. Luabind-free: the
// bindings stand in bind_script_api.cpp.
#pragma once

#include <string>

#include "App/resource_manager.h"
#include "engine/kite_vector.h"

class CAnimation;
class CParticleSystemEntity;

namespace ROZOFramework {
class CAnimationEffector;
}

// The texture of a name as scripts write it: lowered, and when that fails
// to load and ends in ".png", the same name ending in ".dds". A name the
// texture file resolution cannot resolve raises its error.
CResourceManager::TextureHandle GetTextureByName(const std::string& name);

// Fills the x and y tracks of the effector with count + 1 points of one
// cubic Bezier curve, at times timeOffset + t * timeScale for t from 0 to 1
// in count steps of single precision. The points come as start, first
// control, end, second control. A negative count adds nothing; count 0 adds
// the start alone.
void MakePositionKeysBySpline(ROZOFramework::CAnimationEffector& effector, const kiteVector& start,
                              const kiteVector& control1, const kiteVector& end, const kiteVector& control2, int count,
                              float timeScale, float timeOffset);

// A particle system entity in the entity manager, its system loaded from
// the particle file with the resource script's sprite of that name.
CParticleSystemEntity* CreateParticleSystemEntity(const std::string& particleFile, const std::string& spriteName);

// An animation over the texture of that name (GetTextureByName), its first
// frame at x, y, w, h.
CAnimation* CreateAnimation(const std::string& texture, float x, float y, float w, float h, int frames, float fps);
