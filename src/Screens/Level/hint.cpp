#include "Screens/Level/hint.h"

#include <cmath>

#include "App/script_manager.h"
#include "Entities/entity_ownership.h"
#include "Entities/particle_system_entity.h"
#include "Screens/Level/game_object.h"
#include "engine/kite_particle.h"
#include "engine/kite_resource_manager.h"
#include "engine/kite_vector.h"
#include "framework/engine.h"

namespace {

constexpr float kPi = 3.14159265358979f;
constexpr float kShowSeconds = 4.0f;
constexpr float kRadius = 60.0f;
constexpr const char* kSpriteName = "HintNewParticle";
constexpr const char* kParticleFile = "data/ParticleSystem/HintNew.psi";
constexpr const char* kDepthFunction = "GetHintZ";

// The burst: every direction, short and dense. An emission of this rate
// marks an emitter that has had its burst.
constexpr int kBurstEmission = 400;
constexpr float kBurstLifetime = 0.8f;
constexpr float kBurstSpeedMin = 20.0f, kBurstSpeedMax = 30.0f;
constexpr float kBurstParticleLifeMin = 1.0f, kBurstParticleLifeMax = 2.0f;

}  // namespace

Hint::Hint() {
  // Nothing turns before the first showing.
  m_paused = true;
  GiveToEntityManager(this);
}

std::vector<CParticleSystemEntity*> Hint::GetEmitters() const {
  std::vector<CParticleSystemEntity*> emitters;
  for (const kiteLivePtr<CParticleSystemEntity>& emitter : m_particleSystems)
    if (CParticleSystemEntity* live = emitter.Get()) emitters.push_back(live);
  return emitters;
}

void Hint::Show(CGameObject* target) {
  for (CParticleSystemEntity* emitter : GetEmitters()) emitter->Destroy();
  m_particleSystems.clear();

  ROZOFramework::CEngine* engine = GetOwner();
  kiteResourceManager* resources = engine ? engine->GetResourceManager() : nullptr;
  // Without the sprite the emitters still run; they draw nothing.
  kiteSprite* sprite = resources ? resources->GetSprite(kSpriteName) : nullptr;
  // Four emitters at 0, pi/2, pi and 3 pi/2, angles summed in floats.
  float angle = 0;
  for (int i = 0; i < 4; ++i, angle += kPi / 2) {
    auto* emitter = new CParticleSystemEntity;
    emitter->AttachTo(this);
    emitter->LoadSystem(kParticleFile, sprite);
    GiveToEntityManager(emitter);
    m_particleSystems.emplace_back(emitter);
    emitter->SetXY(std::cos(angle) * kRadius, std::sin(angle) * kRadius);
  }

  SetScrXY(target->GetScrX(), target->GetScrY());
  double z = 0;
  // A failure (no such function, a script error, a result that is no
  // number) is reported by the script host; the hint then sits at depth 0.
  if (!CScriptManager::GetInstance()->CallFunctionForNumber(
          kDepthFunction,
          [target](lua_State* L) {
            PushScriptArgument<CGameObject*>(L, target);
            return 1;
          },
          &z)) {
    z = 0;
  }
  SetZ(static_cast<float>(z));
  CEntity::Show();
  Go();
  m_timeLeft = kShowSeconds;
}

void Hint::Update(float dt) {
  const bool wasRunning = m_timeLeft > 0;
  m_timeLeft -= dt;
  if (m_timeLeft <= 0 && wasRunning) StopCircling();
  for (CParticleSystemEntity* emitter : GetEmitters()) {
    kiteVector offset(emitter->GetX(), emitter->GetY());
    offset.Rotate(dt * kPi);
    emitter->SetXY(offset.x, offset.y);
  }
}

void Hint::StopCircling() {
  if (m_timeLeft > 0) m_timeLeft = 0;
  for (CParticleSystemEntity* emitter : GetEmitters()) {
    kiteParticleSystem* system = emitter->GetParticleSystem();
    if (!emitter->IsAlive() || !system || system->info.emission == kBurstEmission) continue;
    kiteParticleSystemInfo& info = system->info;
    info.lifetime = kBurstLifetime;
    info.spread = 2 * kPi;
    info.speedMin = kBurstSpeedMin;
    info.speedMax = kBurstSpeedMax;
    info.particleLifeMin = kBurstParticleLifeMin;
    info.particleLifeMax = kBurstParticleLifeMax;
    info.emission = kBurstEmission;
    system->Fire();
  }
}
