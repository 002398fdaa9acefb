// An entity that plays and draws one animation at its screen transform. The
// animation is either shared or owned (a copy), and an owned one is deleted
// with the entity.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "framework/entity.h"
#include "framework/texture_source.h"

class kiteAnimation;

namespace ROZOFramework {

class CAnimEntity : public CEntity {
 public:
  CAnimEntity() = default;
  ~CAnimEntity() override;

  // Advances the animation; nothing while there is none.
  void Update(float dt) override;
  // Draws nothing while there is no animation. The faded colour stays on
  // the animation.
  void Render() override;

  // Uses the animation without owning it; the colour is taken from its
  // first corner. A null animation leaves the entity without one.
  void SetAnimation(kiteAnimation* animation);
  // Owns a copy of the animation; the colour is taken from the copy.
  void SetAnimationCopy(const kiteAnimation* animation);
  // Owns a new animation of frames (w, h) from (x, y) of the named texture,
  // hot spot at (w / 2, h / 2), opaque white; the texture stays loaded
  // while the entity holds it.
  void SetAnimationFromTexture(const std::string& textureName, int frames, float fps, float x, float y, float w,
                               float h);

  kiteAnimation* GetAnimation() const { return m_animation; }
  std::uint32_t GetColor() const { return m_color; }

 protected:
  kiteAnimation* m_animation = nullptr;
  bool m_ownsAnimation = false;
  std::uint32_t m_color = 0xFFFFFFFF;

 private:
  // Holds the animation and takes its colour.
  void TakeAnimation(kiteAnimation* animation, bool own);

  // Keeps the texture of an owned animation made by name.
  std::shared_ptr<void> m_textureLease;
};

}  // namespace ROZOFramework
