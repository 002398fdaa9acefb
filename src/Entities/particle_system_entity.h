// An entity that owns and draws one particle system. The system is fired by
// the first update that finds it, moves with the entity (its emitter at the
// screen position times the screen scale) and is frozen while the entity is
// not visible.
#pragma once

#include <string>

#include "framework/entity.h"

class kiteParticleSystem;
class kiteSprite;

class CParticleSystemEntity : public ROZOFramework::CEntity {
 public:
  CParticleSystemEntity() = default;
  ~CParticleSystemEntity() override;

  void Update(float dt) override;
  void Render() override;

  // Replaces the owned system by one built from the particle file and the
  // sprite. The started flag stays: a system loaded after the first update
  // stays stopped until someone fires it.
  virtual void LoadSystem(const std::string& fileName, kiteSprite* sprite);

  kiteParticleSystem* GetParticleSystem() const { return m_system; }

 private:
  kiteParticleSystem* m_system = nullptr;
  bool m_started = false;
};
