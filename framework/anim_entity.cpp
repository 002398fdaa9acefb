#include "framework/anim_entity.h"

#include "engine/kite_animation.h"
#include "framework/entity_drawing.h"

namespace ROZOFramework {

CAnimEntity::~CAnimEntity() { HoldDrawable<kiteAnimation>(m_animation, m_ownsAnimation, nullptr, false); }

void CAnimEntity::Update(float dt) {
  if (m_animation) m_animation->Update(dt);
}

void CAnimEntity::Render() {
  if (m_animation) RenderAtScreenTransform(*this, *m_animation, m_color);
}

void CAnimEntity::SetAnimation(kiteAnimation* animation) { TakeAnimation(animation, false); }

void CAnimEntity::SetAnimationCopy(const kiteAnimation* animation) {
  kiteAnimation* copy = CopyOf(animation);
  TakeAnimation(copy, copy != nullptr);
}

void CAnimEntity::TakeAnimation(kiteAnimation* animation, bool own) {
  HoldDrawable(m_animation, m_ownsAnimation, animation, own);
  if (m_animation) m_color = m_animation->GetColor();
}

}  // namespace ROZOFramework
