/*
 * Adds a start delay and a life window to key-frame effectors, and registration and name lookup to
 * the self-registering one. Update waits out the delay, runs the base update and then applies the
 * window, as do the jumps to start and finish.
 */
#include "Entities/animation_effector_ex.h"

#include "Entities/composition_element.h"
#include "framework/entity_manager.h"
#include "framework/log.h"

using ROZOFramework::CEntity;
using ROZOFramework::CEntityManager;

namespace {
constexpr char kNoSuchTarget[] = "Attaching to a NULL object";
}  // namespace

void CAnimationEffectorEx::Update(float dt) {
  if (m_flags & kDelayPending) {
    m_delay -= dt;
    // A delay reaching 0 or below falls through, so this update advances by its full dt: a delay
    // of 0.05 with a dt of 0.1 steps 0.1.
    if (m_delay > 0) return;
    m_flags &= ~kDelayPending;
  }
  CAnimationEffector::Update(dt);
  ApplyLifeWindow();
}

void CAnimationEffectorEx::PlayAt(float delay) {
  m_flags |= kDelayPending;
  m_delay = delay;
  Play();
}

void CAnimationEffectorEx::SetLifeTime(float start, float end) {
  m_flags |= kLifeWindowSet;
  m_lifeStart = start;
  m_lifeEnd = end;
  // Lengthens the animation so the window's end can be reached; an earlier end leaves the time
  // unchanged.
  if (end > GetAnimationTime()) SetAnimationTime(end);
}

void CAnimationEffectorEx::SetToStart() {
  CAnimationEffector::SetToStart();
  ApplyLifeWindow();
}

void CAnimationEffectorEx::SetToFinish() {
  CAnimationEffector::SetToFinish();
  ApplyLifeWindow();
}

void CAnimationEffectorEx::ApplyLifeWindow() {
  if (!(m_flags & kLifeWindowSet)) return;
  CEntity* target = GetParent();
  if (!target) return;
  const float time = GetTime();
  // Both ends are inclusive: with a window of 1 to 2, times 1 and 2 show the target.
  const bool inside = m_lifeStart <= time && time <= m_lifeEnd;
  // Inside a composition the element's own visibility is what counts. A
  // script may attach an element's effector to any entity, so the target's
  // type is checked rather than assumed.
  if (CCompositionElement::IsUpdatingEffector()) {
    if (auto* element = dynamic_cast<CCompositionElement*>(target)) {
      element->SetVisible(inside);
      return;
    }
  }
  if (inside != target->IsVisible()) target->SetVisible(inside);
}

CAutoRegisterAnimationEffector::CAutoRegisterAnimationEffector() {
  if (CEntityManager* manager = CEntityManager::GetCurrent()) manager->AddEntity(this);
}

void CAutoRegisterAnimationEffector::AttachToName(const std::string& fullName) {
  CEntityManager* manager = CEntityManager::GetCurrent();
  CEntity* target = manager ? manager->FindEntity(fullName) : nullptr;
  if (!target) {
    ROZOFramework::CLog::GetInstance()->Warning(kNoSuchTarget);
    return;
  }
  AttachTo(target);
}
