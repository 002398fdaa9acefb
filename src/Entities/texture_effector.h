// Scrolls the texture of its parent animation entity sideways at a set speed
// in pixels per second, for running water, clouds or conveyor belts. The
// picture repeats where the renderer's texture addressing wraps. Once
// playing it scrolls until it is destroyed: Stop does nothing.
#pragma once

#include <cstdint>

#include "framework/entity.h"

class CTextureEffector : public ROZOFramework::CEntity {
 public:
  static constexpr float kDefaultSpeed = 1.0f;

  // Handed to the current entity manager, which updates and finally deletes
  // it.
  CTextureEffector();
  ~CTextureEffector() override = default;

  // Moves the parent animation's texture rectangle by speed x dt; nothing
  // before Play, without a parent, under a parent that is no animation
  // entity, or while that entity has no animation.
  void Update(float dt) override;
  // Only destruction ends the scroll.
  void Stop() override {}

  void Play() { m_playing = true; }
  bool IsPlaying() const { return m_playing; }
  float GetSpeed() const { return m_speed; }
  // Negative speeds scroll the other way.
  void SetSpeed(float speed) { m_speed = speed; }

 private:
  bool m_playing = false;
  float m_speed = kDefaultSpeed;
};
