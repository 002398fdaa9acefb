// The sprite entity that scripts drive ("Sprite"): drawn with a draw colour
// faded by the opacity of its chain, at a uniform scale (the larger of the
// two screen scales), and the sprite's own colour put back afterwards.
#pragma once

#include <cstdint>

#include "framework/sprite_entity.h"

class CSpriteExEntity : public ROZOFramework::CSpriteEntity {
 public:
  CSpriteExEntity() = default;
  ~CSpriteExEntity() override;

  void Render() override;

  std::uint32_t GetDrawColor() const { return m_drawColor; }

 private:
  std::uint32_t m_drawColor = 0xFFFFFFFF;  // nothing changes it
};
