// The effect that marks the scene object the hint chose: four particle
// emitters circle the object for four seconds and end in a burst. The play
// field owns one for its whole life, shows it on a target and stops it early
// when the player clicks the hinted object.
#pragma once

#include <vector>

#include "engine/kite_live_id.h"
#include "framework/entity.h"

class CGameObject;
class CParticleSystemEntity;

class Hint : public ROZOFramework::CEntity {
 public:
  // Paused until the first showing, and in the entity manager's hands.
  Hint();
  // The emitters are entities of their own (children of the hint) and go
  // with the hint's subtree, not here.
  ~Hint() override = default;

  // Destroys the emitters of the last showing, makes four new ones at radius
  // 60 around the target's screen position and circles for four seconds.
  // The depth comes from the script function "GetHintZ"(target); when that
  // fails (reported as a script error) it is 0.
  void Show(CGameObject* target);
  // An entity's own Show (unpause and make visible) stays callable.
  using ROZOFramework::CEntity::Show;
  // Ends the circling with a burst of every emitter that has not had one.
  // Not CEntity::Stop, which pauses an entity and stays as it is.
  void StopCircling();
  // Counts down (stopping once, in the frame whose step runs out the time)
  // and turns the emitters by half a turn a second.
  void Update(float dt) override;

  // The emitters of the current showing, in the order they were made;
  // emitters deleted meanwhile are left out.
  std::vector<CParticleSystemEntity*> GetEmitters() const;
  float GetTimeLeft() const { return m_timeLeft; }

 private:
  float m_timeLeft = 0;
  // Live pointers: an emitter may go with the hint's subtree while the hint
  // still exists for a moment.
  std::vector<kiteLivePtr<CParticleSystemEntity>> m_particleSystems;
};
