// A named scene object drawing one animation: the things the player looks
// for, the tools, the inventory icons and the panel's decorations. It may
// carry one particle effect, a separate entity beside it, that sits on it or
// sparkles at random points of its picture. FindObjectUnderPoint picks the
// topmost object whose picture is not transparent under a screen point:
// every click in a level goes through it.
#pragma once

#include <set>
#include <string>
#include <vector>

#include "App/invocation_arg.h"
#include "Entities/auto_register_entity.h"
#include "Entities/render_clipper.h"
#include "engine/kite_live_id.h"

class CAnimation;
class CParticleSystemEntity;

class CGameObject : public CAutoRegisterEntity, public CRenderClipper {
 public:
  // Takes the animation, which must not be null. The object is in the
  // entity manager's hands from here; the angle is in radians. The opacity
  // is 0 for an animation whose colour alpha is 0 and 1 for any other (the
  // drawing applies the animation's own alpha); a positive frame rate starts
  // the animation.
  CGameObject(const std::string& name, CAnimation* animation, float x, float y, float z, float angle, float scaleX,
              float scaleY);
  // Leaves every game screen's list; the particle effect lives on.
  ~CGameObject() override;

  void Update(float dt) override;
  void Render() override;

  CAnimation* GetAnimation() const { return m_animation; }

  // A new particle effect beside the object (attached to its parent), fired
  // at depth 0.001. With follow, every update moves it onto a random point
  // of the object's current frame. An effect already held stays alive on its
  // own and is no longer reachable through the object.
  void AddParticleSystem(const std::string& fileName, const std::string& spriteName, bool follow);
  // False also once the effect has been deleted (it dies with its parent).
  bool HasParticleSystem();
  // Kills the effect's particles, hides, stops and destroys it.
  void ResetParticleSystem();
  // The effect while it lives, else null.
  CParticleSystemEntity* GetParticleSystemEntity();

  // Destroys and detaches the children, last first.
  void DestroyChildren();

  // Kept for the scripts; the object's own drawing does not read it.
  float GetMaxOpacity() const { return m_maxOpacity; }
  void SetMaxOpacity(float value);

 private:
  CAnimation* m_animation;
  kiteLivePtr<CParticleSystemEntity> m_particleEntity;
  bool m_followRandomPoint = false;
  float m_maxOpacity = 1.0f;
};

// Degrees to radians as the objects' factories convert them: with pi in
// single precision, computed in double and stored as a float (180 gives
// 3.14159274).
float DegreesToRadians(float degrees);

// The object that a script's "CreateObject" asks for, angle in degrees.
// Without an animation (a script passed nil, say from the look-up of an
// unknown name) nothing is made: a Warning row says so and the result is
// null.
CGameObject* CreateGameObject(const std::string& name, CAnimation* animation, float x, float y, float z,
                              float angleDegrees, float scaleX, float scaleY);

// The object of the list whose picture has a non-transparent texel under the
// screen point, leaving out hidden objects, objects of opacity 0 and the
// ignored names. Among several, the one of greatest screen depth; among
// equal depths, the one latest in the list. Null when none.
CGameObject* FindObjectUnderPoint(float x, float y, const std::vector<CGameObject*>& objects,
                                  const std::set<std::string>& ignored);

// A scene object as a script value (defined with the bindings).
template <>
void PushScriptArgument<CGameObject*>(lua_State* L, CGameObject* object);
