/*
 * Holds one kiteAnimation for the entity, owned or not, through HoldDrawable, and forwards Update
 * and Render to it only while one is held. The destructor lets go of the current animation by
 * handing HoldDrawable a null, non-owned one.
 */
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
  // A null copy is held as not owned.
  TakeAnimation(copy, copy != nullptr);
}

void CAnimEntity::SetAnimationFromTexture(const std::string& textureName, int frames, float fps, float x, float y,
                                          float w, float h) {
  const STextureLease lease = LeaseTexture(textureName);
  auto* animation = new kiteAnimation(lease.texture, frames, fps, x, y, w, h);
  animation->SetHotSpot(w / 2, h / 2);
  // The old animation goes before the lease of its texture.
  HoldDrawable(m_animation, m_ownsAnimation, animation, true);
  m_textureLease = lease.keepAlive;
  m_color = 0xFFFFFFFF;
}

void CAnimEntity::TakeAnimation(kiteAnimation* animation, bool own) {
  HoldDrawable(m_animation, m_ownsAnimation, animation, own);
  // With no animation held afterwards, m_color keeps its previous value.
  if (m_animation) m_color = m_animation->GetColor();
}

}  // namespace ROZOFramework
