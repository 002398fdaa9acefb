/*
 * Helpers that scripts call to fetch textures by name, lay spline keys into an animation effector,
 * and create particle systems and animations.
 */
#include "Base/GameManager/script_functions.h"

#include <algorithm>
#include <cctype>
#include <limits>

#include "Entities/animation.h"
#include "Entities/entity_ownership.h"
#include "Entities/particle_system_entity.h"
#include "engine/kite_resource_manager.h"
#include "framework/animation_effector.h"
#include "framework/engine.h"
#include "framework/engine_pointer.h"

using ROZOFramework::CAnimationEffector;

namespace {

constexpr const char* kPngEnding = ".png";
constexpr const char* kDdsEnding = ".dds";

bool EndsWith(const std::string& text, const std::string& ending) {
  return text.size() >= ending.size() && text.compare(text.size() - ending.size(), ending.size(), ending) == 0;
}

}  // namespace

// The name is lowered byte by byte, so letter case never matters. When that finds nothing and the
// name ends in ".png", the same base with ".dds" is tried: "Menu/Logo.PNG" looks up
// "menu/logo.png", then "menu/logo.dds".
CResourceManager::TextureHandle GetTextureByName(const std::string& name) {
  std::string lowered = name;
  std::transform(lowered.begin(), lowered.end(), lowered.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  CResourceManager* cache = CResourceManager::GetInstance();
  CResourceManager::TextureHandle handle = cache->GetTexture(lowered, false);
  if (handle.IsEmpty() && EndsWith(lowered, kPngEnding))
    handle = cache->GetTexture(lowered.substr(0, lowered.size() - 4) + kDdsEnding, false);
  return handle;
}

// Samples a cubic Bezier whose control1 weighs near the start and control2 near the end. It sets
// count + 1 X and Y keys at evenly spaced t, each at time t * timeScale + timeOffset. With count
// 2, t is 0, 0.5 and 1; at 0.5 the weights are 0.125, 0.375, 0.375 and 0.125. A negative count
// sets no key.
void MakePositionKeysBySpline(CAnimationEffector& effector, const kiteVector& start, const kiteVector& control1,
                              const kiteVector& end, const kiteVector& control2, int count, float timeScale,
                              float timeOffset) {
  if (count < 0) return;
  // With no steps the one key is the start; the step itself plays no part.
  const float step = count == 0 ? std::numeric_limits<float>::infinity()
                                : 1.0f / static_cast<float>(static_cast<unsigned>(count));
  float t = 0;
  for (int i = 0; i <= count; ++i) {
    const float u = 1 - t;
    const float time = t * timeScale + timeOffset;
    const float startWeight = u * u * u;
    const float control1Weight = 3 * t * u * u;
    const float control2Weight = 3 * t * t * u;
    const float endWeight = t * t * t;
    const float x = start.x * startWeight + control1.x * control1Weight + control2.x * control2Weight + end.x * endWeight;
    const float y = start.y * startWeight + control1.y * control1Weight + control2.y * control2Weight + end.y * endWeight;
    effector.SetKey(CAnimationEffector::kKeyX, time, x);
    effector.SetKey(CAnimationEffector::kKeyY, time, y);
    t += step;
  }
}

CParticleSystemEntity* CreateParticleSystemEntity(const std::string& particleFile, const std::string& spriteName) {
  // The entity goes to the entity manager before its system loads.
  auto* entity = new CParticleSystemEntity;
  GiveToEntityManager(entity);
  kiteResourceManager* resources = ROZOFramework::g_pEngine->GetResourceManager();
  // Without a resource manager the system loads with a null sprite.
  entity->LoadSystem(particleFile, resources ? resources->GetSprite(spriteName.c_str()) : nullptr);
  return entity;
}

CAnimation* CreateAnimation(const std::string& texture, float x, float y, float w, float h, int frames, float fps) {
  // The constructor takes frames and fps before the rectangle, unlike this function's arguments.
  return new CAnimation(GetTextureByName(texture), frames, fps, x, y, w, h);
}
