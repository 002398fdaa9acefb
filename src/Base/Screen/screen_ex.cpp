#include "Base/Screen/screen_ex.h"

#include "Entities/anim_ex_entity.h"
#include "Entities/animation.h"
#include "Entities/entity_ownership.h"
#include "engine/kite_resource_manager.h"
#include "framework/engine.h"
#include "framework/entity_manager.h"

CScreenEx::CScreenEx(const std::string& name) : CScreenEntity(name) { GiveToEntityManager(this); }

CScreenEx::~CScreenEx() {
  Finish();
  if (m_delegate) m_delegate->OnScreenClosed(this);
  ReleaseMadeAnimations();
  m_timer.Clear();
}

CAnimExEntity* CScreenEx::CreateAnimation(const std::string& textureName) {
  // The animation first: a name that cannot be resolved ends here, before
  // any entity exists.
  CAnimation* animation = CAnimation::CreateFromTextureName(textureName);
  auto* entity = new CAnimExEntity;
  GiveToEntityManager(entity);
  entity->SetAnimation(animation);
  entity->AttachTo(this);
  m_madeAnimations.push_back({animation, kiteLivePtr<CAnimExEntity>(entity)});
  return entity;
}

CAnimExEntity* CScreenEx::CreateAnimationByRef(const std::string& animationName) {
  auto* entity = new CAnimExEntity;
  GiveToEntityManager(entity);
  kiteResourceManager* resources = m_owner ? m_owner->GetResourceManager() : nullptr;
  entity->SetAnimationCopy(resources ? resources->GetAnimation(animationName.c_str()) : nullptr);
  entity->AttachTo(this);
  return entity;
}

void CScreenEx::AttachElement(ROZOFramework::CEntity* entity) {
  if (!entity) return;
  // Adding an entity the manager holds already would have it deleted twice.
  ROZOFramework::CEntityManager* manager = m_owner ? m_owner->GetEntityManager() : nullptr;
  if (!manager || !manager->Holds(entity)) GiveToEntityManager(entity);
  entity->AttachTo(this);
}

// The entities made with the animations are children of the screen and go
// with it; the texture references go with the animations. An entity that
// has left the screen and lives on would go on drawing a freed picture: it
// is left without one instead.
void CScreenEx::ReleaseMadeAnimations() {
  for (const MadeAnimation& made : m_madeAnimations) {
    CAnimExEntity* entity = made.entity.Get();
    if (entity && entity->GetAnimation() == made.animation) entity->SetAnimation(nullptr);
    delete made.animation;
  }
  m_madeAnimations.clear();
}

void CScreenEx::Update(float dt) {
  CScreenEntity::Update(dt);
  if (!m_timer.IsPaused()) m_timer.Update(dt);
}

void CScreenEx::Show() {
  OnShow();
  ScreenShow();
}

void CScreenEx::ScreenDestroy() {
  CScreenEntity::ScreenDestroy();
  if (!IsFinished()) Finish();
}

void CScreenEx::Finish() {
  if (IsFinished()) return;
  m_stateFlags |= kFinished;
  OnFinish();
  if (m_delegate) m_delegate->ScreenDidFinish(this);
}
