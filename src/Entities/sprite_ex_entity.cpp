/*
 * Draws the sprite at its screen transform with the draw colour faded by opacity, then puts the
 * sprite's own colour back so later draws of it see it unchanged.
 */
#include "Entities/sprite_ex_entity.h"

#include "engine/kite_sprite.h"
#include "framework/entity_drawing.h"

CSpriteExEntity::~CSpriteExEntity() = default;

void CSpriteExEntity::Render() {
  if (!m_sprite || !IsVisible()) return;
  const std::uint32_t saved = m_sprite->GetColor();
  m_sprite->SetColor(ROZOFramework::FadedColor(m_drawColor, GetScrOpacity()));
  const float scale = GetScrScale();
  m_sprite->RenderEx(GetScrX(), GetScrY(), GetScrAngle(), scale, scale);
  m_sprite->SetColor(saved);
}
