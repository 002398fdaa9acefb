// An entity that draws one sprite at its screen transform. The sprite is
// either shared with other users or owned (a copy), and an owned one is
// deleted with the entity. It is drawn, never updated.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "framework/entity.h"
#include "framework/texture_source.h"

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
  // Owns a new sprite over the region (x, y, w, h) of the named texture
  // (none for the empty name), hot spot at (w / 2, h / 2), opaque white.
  void SetSprite(const std::string& textureName, float x, float y, float w, float h);
  // Owns a new sprite over the whole named texture (the image's own size),
  // hot spot at its centre; the empty name gives an untextured 1 x 1 sprite
  // with its hot spot at (0, 0). Opaque white.
  void SetTexture(const std::string& textureName);

  kiteSprite* GetSprite() const { return m_sprite; }
  std::uint32_t GetColor() const { return m_color; }

 protected:
  kiteSprite* m_sprite = nullptr;
  std::uint32_t m_color = 0xFFFFFFFF;
  bool m_ownsSprite = false;

 private:
  // Holds the sprite and takes its colour.
  void TakeSprite(kiteSprite* sprite, bool own);
  // Owns a new sprite on the leased texture, which stays loaded with it.
  void OwnNewSprite(const STextureLease& lease, float x, float y, float w, float h, float hotX, float hotY);

  // Keeps the texture of an owned sprite made by name.
  std::shared_ptr<void> m_textureLease;
};

}  // namespace ROZOFramework
