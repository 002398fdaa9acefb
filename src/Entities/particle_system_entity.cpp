/*
 * Owns one particle system and fires it on the first update. Later updates advance it only while
 * the entity is visible, and it is drawn wherever the entity currently stands.
 */
#include "Entities/particle_system_entity.h"

#include "engine/kite_particle.h"

CParticleSystemEntity::~CParticleSystemEntity() { delete m_system; }

void CParticleSystemEntity::Update(float dt) {
  if (!m_system) return;
  // The first update that finds a system only starts it; the system advances no time on that
  // frame.
  if (!m_started) {
    m_started = true;
    m_system->Stop(false);
    m_system->Fire();
    return;
  }
  if (IsVisible()) m_system->Update(dt);
}

void CParticleSystemEntity::Render() {
  if (!m_system) return;
  const float scale = GetScrScale();
  m_system->MoveTo(GetScrX() * scale, GetScrY() * scale, false);
  if (m_system->GetParticlesAlive() > 0) m_system->Render();
}

void CParticleSystemEntity::LoadSystem(const std::string& fileName, kiteSprite* sprite) {
  // The pointer is cleared before the new system is built, so it never points to freed memory
  // meanwhile.
  delete m_system;
  m_system = nullptr;
  m_system = new kiteParticleSystem(fileName.c_str(), sprite);
}
