#include "framework/sprite_entity.h"

#include "engine/kite_sprite.h"
#include "framework/entity_drawing.h"

namespace ROZOFramework {
namespace {

constexpr std::uint32_t kOpaqueWhite = 0xFFFFFFFF;

}  // namespace

CSpriteEntity::CSpriteEntity() { m_updatable = false; }

CSpriteEntity::~CSpriteEntity() { HoldDrawable<kiteSprite>(m_sprite, m_ownsSprite, nullptr, false); }

void CSpriteEntity::Render() {
  if (!m_sprite) return;
  RenderAtScreenTransform(*this, *m_sprite, m_color);
  if (!m_ownsSprite) m_sprite->SetColor(kOpaqueWhite);
}

void CSpriteEntity::SetSpriteShared(kiteSprite* sprite) { TakeSprite(sprite, false); }

void CSpriteEntity::SetSpriteCopy(const kiteSprite* sprite) {
  kiteSprite* copy = CopyOf(sprite);
  TakeSprite(copy, copy != nullptr);
}

void CSpriteEntity::TakeSprite(kiteSprite* sprite, bool own) {
  HoldDrawable(m_sprite, m_ownsSprite, sprite, own);
  if (m_sprite) m_color = m_sprite->GetColor();
}

}  // namespace ROZOFramework
