// Key-frame effectors for scripts and screens: CAnimationEffectorEx adds a
// start delay and a life window (the target is shown only between two times
// of the animation); CAutoRegisterAnimationEffector is one that the entity
// manager owns and updates from its construction on.
#pragma once

#include <cstdint>
#include <string>

#include "framework/animation_effector.h"

class CAnimationEffectorEx : public ROZOFramework::CAnimationEffector {
 public:
  // Registered nowhere: its creator updates it (a composition element does)
  // or hands it to the entity manager.
  CAnimationEffectorEx() = default;
  ~CAnimationEffectorEx() override = default;

  // Waits out a pending delay first; the update in which the delay reaches
  // 0 advances with its full step. The life window follows every update.
  void Update(float dt) override;

  // The start keys are applied at once and the effector runs, but its
  // updates wait until the delay has run out. Without a target only the
  // delay is stored.
  void PlayAt(float delay);
  // Shows the target only while start <= time <= end; an end past the
  // duration lengthens the animation. The window cannot be cleared again.
  void SetLifeTime(float start, float end);
  // The base jump (which pauses), then the life window.
  void SetToStart();
  void SetToFinish();
  // Shows or hides the target by whether the animation time lies inside the
  // life window; nothing without a window or a target.
  void ApplyLifeWindow();

  bool IsDelayPending() const { return (m_flags & kDelayPending) != 0; }
  float GetDelay() const { return m_delay; }
  bool HasLifeWindow() const { return (m_flags & kLifeWindowSet) != 0; }

 private:
  enum : std::uint32_t { kDelayPending = 0x01, kLifeWindowSet = 0x02 };

  std::uint32_t m_flags = 0;
  float m_delay = 0;
  float m_lifeStart = 0;
  float m_lifeEnd = 0;
};

class CAutoRegisterAnimationEffector : public CAnimationEffectorEx {
 public:
  // Handed to the current entity manager, which updates and finally deletes
  // it.
  CAutoRegisterAnimationEffector();
  ~CAutoRegisterAnimationEffector() override = default;

  // Attaches to the admitted entity of that dotted full name. When there is
  // none, a Warning row goes to the HTML log and the target stays as it was.
  void AttachToName(const std::string& fullName);
};
