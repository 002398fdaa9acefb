#include "Screens/Level/game_object.h"

#include <algorithm>
#include <cmath>

#include "Entities/animation.h"
#include "Entities/entity_ownership.h"
#include "Entities/particle_system_entity.h"
#include "Screens/Level/game_object_list.h"
#include "engine/kite_particle.h"
#include "engine/kite_resource_manager.h"
#include "engine/kite_vector.h"
#include "framework/engine.h"
#include "framework/log.h"
#include "framework/unowned_script_objects.h"

namespace {

// Pi as a float holds it, widened: the factories' angles come out exactly as
// single-precision arithmetic would give them.
constexpr double kSinglePrecisionPi = 3.1415927410125732;

// The effect sits just above its parent's own depth until it follows.
constexpr float kParticleDepth = 0.001f;
// A following effect is drawn just above the object.
constexpr float kFollowDepthAbove = 0.1f;

Kite* EngineKite(const ROZOFramework::CEntity& entity) {
  ROZOFramework::CEngine* engine = entity.GetOwner();
  return engine ? engine->GetKite() : nullptr;
}

std::uint32_t WithAlpha(std::uint32_t color, std::uint32_t alpha) { return (alpha << 24) | (color & 0x00FFFFFFu); }

}  // namespace

CGameObject::CGameObject(const std::string& name, CAnimation* animation, float x, float y, float z, float angle,
                         float scaleX, float scaleY)
    : m_animation(animation) {
  // A script's animation waits in the registry of unowned objects until an
  // owner takes it: the object is that owner now.
  ROZOFramework::CUnownedScriptObjects::Instance().Release(animation);
  m_name = name;
  // The alpha byte itself, clamped: any alpha but 0 makes a fully opaque
  // object, and drawing applies the animation's own alpha on top.
  m_opacity = std::min(1.0f, std::max(0.0f, static_cast<float>(animation->GetColor(0) >> 24)));
  if (animation->GetSpeed() > 0) animation->Play();
  m_x = x;
  m_y = y;
  OnPositionChanged();
  SetZ(z);
  m_angle = angle;
  m_scaleX = scaleX;
  OnScaleChanged();
  m_scaleY = scaleY;
  OnScaleChanged();
}

CGameObject::~CGameObject() {
  CGameObjectList::ObjectDeleted(this, GetScreen());
  delete m_animation;
}

CParticleSystemEntity* CGameObject::GetParticleSystemEntity() {
  // The effect hangs under the object's parent and goes with it, while the
  // object may live on elsewhere (a tool moved to the inventory).
  if (m_particleEntity.IsGone()) {
    m_particleEntity.Set(nullptr);
    m_followRandomPoint = false;
  }
  return m_particleEntity.Get();
}

void CGameObject::Update(float dt) {
  if (IsVisible()) m_animation->Update(dt);
  CParticleSystemEntity* effect = GetParticleSystemEntity();
  if (!effect || !m_followRandomPoint) return;
  effect->SetZ(GetScrZ() + kFollowDepthAbove);
  effect->SetXY(GetScrX(), GetScrY());
  float hotX = 0, hotY = 0;
  m_animation->GetHotSpot(&hotX, &hotY);
  const float width = m_animation->GetWidth();
  const float height = m_animation->GetHeight();
  Kite* kite = EngineKite(*this);
  if (!kite) return;
  const int rx = kite->Random_Int(static_cast<int>(0 - hotX), static_cast<int>(width - hotX));
  const int ry = kite->Random_Int(static_cast<int>(0 - hotY), static_cast<int>(height - hotY));
  effect->SetXY(effect->GetX() + static_cast<float>(rx) * GetScrScaleX(),
                effect->GetY() + static_cast<float>(ry) * GetScrScaleY());
}

void CGameObject::Render() {
  Apply();
  const float opacity = GetScrOpacity();
  if (opacity > 0) {
    // The animation may be shared: its colour changes for this draw only.
    const std::uint32_t color = m_animation->GetColor(0);
    const auto alpha = static_cast<std::uint32_t>(static_cast<float>(color >> 24) * opacity);
    m_animation->SetColor(WithAlpha(color, alpha));
    const ScreenTransform screen = GetScrTransform();
    m_animation->RenderEx(screen.x, screen.y, screen.angle, screen.scaleX, screen.scaleY);
    m_animation->SetColor(color);
  }
  Restore();
}

void CGameObject::AddParticleSystem(const std::string& fileName, const std::string& spriteName, bool follow) {
  auto* effect = new CParticleSystemEntity;
  ROZOFramework::CEngine* engine = GetOwner();
  kiteResourceManager* resources = engine ? engine->GetResourceManager() : nullptr;
  effect->LoadSystem(fileName, resources ? resources->GetSprite(spriteName.c_str()) : nullptr);
  effect->GetParticleSystem()->Fire();
  effect->SetZ(kParticleDepth);
  effect->AttachTo(GetParent());
  GiveToEntityManager(effect);
  m_particleEntity.Set(effect);
  m_followRandomPoint = follow;
}

bool CGameObject::HasParticleSystem() { return GetParticleSystemEntity() != nullptr; }

void CGameObject::ResetParticleSystem() {
  CParticleSystemEntity* effect = GetParticleSystemEntity();
  if (!effect) return;
  if (kiteParticleSystem* system = effect->GetParticleSystem()) system->Stop(true);
  effect->SetVisible(false);
  effect->Stop();
  effect->Destroy();
  m_particleEntity.Set(nullptr);
  m_followRandomPoint = false;
}

void CGameObject::DestroyChildren() {
  while (!m_children.empty()) {
    CEntity* child = m_children.back();
    child->Destroy();
    child->Detach();
  }
}

void CGameObject::SetMaxOpacity(float value) { m_maxOpacity = std::min(1.0f, std::max(0.0f, value)); }

float DegreesToRadians(float degrees) {
  return static_cast<float>(static_cast<double>(degrees) * kSinglePrecisionPi / 180.0);
}

CGameObject* CreateGameObject(const std::string& name, CAnimation* animation, float x, float y, float z,
                              float angleDegrees, float scaleX, float scaleY) {
  if (!animation) {
    ROZOFramework::CLog::GetInstance()->Warning("CreateObject: no animation for the object \"" + name +
                                                "\"; nothing was created.");
    return nullptr;
  }
  return new CGameObject(name, animation, x, y, z, DegreesToRadians(angleDegrees), scaleX, scaleY);
}

namespace {

// Whether the object may be under the point at all: shown, not transparent
// as a whole, within its frame's diagonal of the point, and not ignored.
bool IsCandidate(CGameObject* object, float x, float y, const std::set<std::string>& ignored) {
  if (!object->IsVisible() || !(object->GetOpacity() > 0)) return false;
  const CAnimation* animation = object->GetAnimation();
  const float w = animation->GetWidth();
  const float h = animation->GetHeight();
  const float dx = x - object->GetScrX();
  const float dy = y - object->GetScrY();
  // The absolute scales: an object mirrored both ways is as large as ever.
  const float scale = std::max(std::fabs(object->GetScrScaleX()), std::fabs(object->GetScrScaleY()));
  if (!(scale * std::sqrt(w * w + h * h) > std::sqrt(dx * dx + dy * dy))) return false;
  return ignored.count(object->GetName()) == 0;
}

// Whether the texel of the object's current frame under the point has any
// alpha.
bool IsOpaqueUnder(CGameObject* object, float x, float y) {
  CAnimation* animation = object->GetAnimation();
  kiteVector offset(x - object->GetScrX(), y - object->GetScrY());
  offset.Rotate(-object->GetScrAngle());
  float hotX = 0, hotY = 0;
  animation->GetHotSpot(&hotX, &hotY);
  // The point in the frame's own pixels, from its top-left corner.
  const float lx = hotX + offset.x / object->GetScrScaleX();
  const float ly = hotY + offset.y / object->GetScrScaleY();

  Kite* kite = EngineKite(*object);
  const kiteTexture texture = animation->GetTexture();
  if (!kite || !texture) return false;
  // The texture coordinates are fractions of the padded texture, which the
  // sprite measured when it took the texture.
  const auto textureWidth = static_cast<float>(kite->Texture_GetWidth(texture));
  const auto textureHeight = static_cast<float>(kite->Texture_GetHeight(texture));
  const kiteQuad& quad = animation->GetQuad();
  const float tx = quad.v[0].tx * textureWidth;
  const float ty = quad.v[0].ty * textureHeight;
  // The image's own size: the padding of the texture is never tested.
  const float imageWidth = static_cast<float>(kite->Texture_GetWidth(texture, true));
  const float imageHeight = static_cast<float>(kite->Texture_GetHeight(texture, true));
  if (!(tx >= 0 && tx < imageWidth && ty >= 0 && ty < imageHeight)) return false;
  if (!(lx >= 0 && lx < animation->GetWidth() && ly >= 0 && ly < animation->GetHeight())) return false;

  // One texel, read in place; a texture that cannot hand out its texels
  // (a compressed one) has none to test.
  const std::uint32_t* texel =
      kite->Texture_Lock(texture, true, static_cast<int>(tx + lx), static_cast<int>(ty + ly), 1, 1);
  if (!texel) return false;
  const bool opaque = (*texel >> 24) != 0;
  kite->Texture_Unlock(texture);
  return opaque;
}

}  // namespace

CGameObject* FindObjectUnderPoint(float x, float y, const std::vector<CGameObject*>& objects,
                                  const std::set<std::string>& ignored) {
  std::vector<CGameObject*> hits;
  for (CGameObject* object : objects)
    if (IsCandidate(object, x, y, ignored)) hits.push_back(object);
  hits.erase(std::remove_if(hits.begin(), hits.end(), [x, y](CGameObject* object) { return !IsOpaqueUnder(object, x, y); }),
             hits.end());
  if (hits.empty()) return nullptr;
  // Stable: among equal depths the one latest in the list comes last.
  std::stable_sort(hits.begin(), hits.end(),
                   [](const CGameObject* a, const CGameObject* b) { return a->GetScrZ() < b->GetScrZ(); });
  return hits.back();
}
