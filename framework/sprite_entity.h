// An entity that draws one sprite at its screen transform. The sprite is
// either shared with other users or owned (a copy), and an owned one is
// deleted with the entity. It is drawn, never updated.
#pragma once

#include <cstdint>

#include "framework/entity.h"

class kiteSprite;

namespace ROZOFramework {

class CSpriteEntity : public CEntity {
 public:
  CSpriteEntity();
  ~CSpriteEntity() override;

  // Draws nothing while there is no sprite. A shared sprite is set back to
  // opaque white afterwards, since its other users draw it too.
  void Render() override;

  // Uses the sprite without owning it; the colour is taken from its first
  // corner. A null sprite leaves the entity without one.
  void SetSpriteShared(kiteSprite* sprite);
  // Owns a copy of the sprite; the colour is taken from the copy.
  void SetSpriteCopy(const kiteSprite* sprite);

  kiteSprite* GetSprite() const { return m_sprite; }
  std::uint32_t GetColor() const { return m_color; }

 protected:
  kiteSprite* m_sprite = nullptr;
  std::uint32_t m_color = 0xFFFFFFFF;
  bool m_ownsSprite = false;

 private:
  // Holds the sprite and takes its colour.
  void TakeSprite(kiteSprite* sprite, bool own);
};

}  // namespace ROZOFramework
