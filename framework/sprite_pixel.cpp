/*
 * Tests one pixel. It moves the point from hot-spot-relative to sprite coordinates (hot spot (16,
 * 16) with x -4, y 2 gives (12, 18)), checks it against the sprite's size, and offsets it into the
 * sprite's texture rectangle. It then reads that single pixel through a 1 x 1 lock.
 */
#include "framework/sprite_pixel.h"

#include <cstdint>

#include "engine/kite.h"
#include "engine/kite_engine_ref.h"
#include "engine/kite_sprite.h"

namespace ROZOFramework {

bool IsSpritePixelOpaque(const kiteSprite* sprite, float x, float y) {
  if (!sprite) return false;
  float hotX = 0, hotY = 0;
  sprite->GetHotSpot(&hotX, &hotY);
  const float px = hotX + x, py = hotY + y;
  if (px < 0 || py < 0 || px >= sprite->GetWidth() || py >= sprite->GetHeight()) return false;

  float texX = 0, texY = 0, width = 0, height = 0;
  sprite->GetTextureRect(&texX, &texY, &width, &height);
  KiteEngineRef kite;
  if (!kite.get()) return false;
  const kiteTexture texture = sprite->GetTexture();
  bool opaque = false;
  if (const std::uint32_t* pixel =
          kite->Texture_Lock(texture, true, static_cast<int>(texX + px), static_cast<int>(texY + py), 1, 1)) {
    constexpr std::uint32_t kFullyTransparentMax = 0x00FFFFFF;  // alpha 0, any colour
    // Any value above the mask counts as opaque: 0x01000000 does, 0x00FFFFFF does not.
    opaque = *pixel > kFullyTransparentMax;
    kite->Texture_Unlock(texture);
  }
  return opaque;
}

}  // namespace ROZOFramework
