/*
 * Keeps the entity's colour and passes it to its animation when present.
 */
#include "Entities/anim_ex_entity.h"

#include "engine/kite_animation.h"

CAnimExEntity::~CAnimExEntity() = default;

void CAnimExEntity::SetColor(std::uint32_t color) {
  if (m_animation) m_animation->SetColor(color);
  m_color = color;
}
