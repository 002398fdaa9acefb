/*
 * Holds one sprite per entity, either made by name on a leased texture or taken from a caller,
 * shared or as an owned copy. Every change of sprite, including the one in the destructor (with
 * null), goes through HoldDrawable with the ownership flag. Sprites made by name reset the colour
 * to opaque white, while taken sprites bring their own colour.
 */
#include "framework/sprite_entity.h"

#include "engine/kite_sprite.h"
#include "framework/engine.h"
#include "framework/entity_drawing.h"

namespace ROZOFramework {
namespace {

constexpr std::uint32_t kOpaqueWhite = 0xFFFFFFFF;

}  // namespace

CSpriteEntity::CSpriteEntity() { m_updatable = false; }

CSpriteEntity::~CSpriteEntity() { HoldDrawable<kiteSprite>(m_sprite, m_ownsSprite, nullptr, false); }

void CSpriteEntity::SetSprite(const std::string& textureName, float x, float y, float w, float h) {
  // An empty name gives an empty lease and so an untextured sprite. The hot spot is the region's
  // centre: w 64, h 32 gives (32, 16).
  const STextureLease lease = textureName.empty() ? STextureLease{} : LeaseTexture(textureName);
  OwnNewSprite(lease, x, y, w, h, w / 2, h / 2);
}

void CSpriteEntity::SetTexture(const std::string& textureName) {
  if (textureName.empty()) {
    OwnNewSprite(STextureLease{}, 0, 0, 1, 1, 0, 0);
    return;
  }
  const STextureLease lease = LeaseTexture(textureName);
  float w = 0, h = 0;
  // The size stays 0 x 0 when the texture did not load or there is no owner or engine, so the
  // sprite is 0 x 0 with its hot spot at (0, 0).
  if (lease.texture && m_owner && m_owner->GetKite()) {
    w = static_cast<float>(m_owner->GetKite()->Texture_GetWidth(lease.texture, true));
    h = static_cast<float>(m_owner->GetKite()->Texture_GetHeight(lease.texture, true));
  }
  OwnNewSprite(lease, 0, 0, w, h, w / 2, h / 2);
}

void CSpriteEntity::OwnNewSprite(const STextureLease& lease, float x, float y, float w, float h, float hotX,
                                 float hotY) {
  auto* sprite = new kiteSprite(lease.texture, x, y, w, h);
  sprite->SetHotSpot(hotX, hotY);
  // The old sprite goes before the lease of its texture.
  HoldDrawable(m_sprite, m_ownsSprite, sprite, true);
  m_textureLease = lease.keepAlive;
  m_color = kOpaqueWhite;
}

void CSpriteEntity::Render() {
  if (!m_sprite) return;
  RenderAtScreenTransform(*this, *m_sprite, m_color);
  if (!m_ownsSprite) m_sprite->SetColor(kOpaqueWhite);
}

void CSpriteEntity::SetSpriteShared(kiteSprite* sprite) { TakeSprite(sprite, false); }

void CSpriteEntity::SetSpriteCopy(const kiteSprite* sprite) {
  kiteSprite* copy = CopyOf(sprite);
  // A null source gives a null copy, which is held as not owned, so the entity ends up without a
  // sprite.
  TakeSprite(copy, copy != nullptr);
}

void CSpriteEntity::TakeSprite(kiteSprite* sprite, bool own) {
  // A lease stays until the next sprite by name: a copy of the entity's own
  // sprite still draws from its texture.
  HoldDrawable(m_sprite, m_ownsSprite, sprite, own);
  // With a null sprite the previous colour is kept.
  if (m_sprite) m_color = m_sprite->GetColor();
}

}  // namespace ROZOFramework
