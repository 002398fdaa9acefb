/*
 * A scroll entity that registers itself with the current entity manager on construction. Once
 * played, it shifts its parent animation's texture rectangle horizontally on each update.
 */
#include "Entities/texture_effector.h"

#include "engine/kite_animation.h"
#include "framework/anim_entity.h"
#include "framework/entity_manager.h"

using ROZOFramework::CAnimEntity;
using ROZOFramework::CEntityManager;

CTextureEffector::CTextureEffector() {
  if (CEntityManager* manager = CEntityManager::GetCurrent()) manager->AddEntity(this);
}

void CTextureEffector::Update(float dt) {
  if (!m_playing) return;
  // "AttachTo" accepts any entity, so the parent's type is checked here.
  auto* target = dynamic_cast<CAnimEntity*>(GetParent());
  kiteAnimation* animation = target ? target->GetAnimation() : nullptr;
  if (!animation) return;
  float x, y, width, height;
  animation->GetTextureRect(&x, &y, &width, &height);
  // For example, speed 30 at dt 0.5 moves x by 15; y and the size stay as they were.
  animation->SetTextureRect(x + m_speed * dt, y, width, height, true);
}
