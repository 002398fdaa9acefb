/*
 * Fades a colour's alpha by an opacity, and draws a sprite in that faded colour at an entity's
 * screen position, angle and scales.
 */
#include "framework/entity_drawing.h"

#include "engine/kite_sprite.h"
#include "framework/entity.h"

namespace ROZOFramework {
namespace {

constexpr int kAlphaShift = 24;
constexpr std::uint32_t kRgbMask = 0x00FFFFFF;

}  // namespace

std::uint32_t FadedColor(std::uint32_t color, float opacity) {
  // Only the top byte is scaled: alpha 0x80 (128) at opacity 0.5 gives 64, so 0x80FF0000 becomes
  // 0x40FF0000.
  const auto alpha = static_cast<std::uint32_t>(static_cast<float>(color >> kAlphaShift) * opacity);
  return (color & kRgbMask) | (alpha << kAlphaShift);
}

void RenderAtScreenTransform(const CEntity& entity, kiteSprite& sprite, std::uint32_t color) {
  sprite.SetColor(FadedColor(color, entity.GetScrOpacity()));
  const CEntity::ScreenTransform screen = entity.GetScrTransform();
  sprite.RenderEx(screen.x, screen.y, screen.angle, screen.scaleX, screen.scaleY);
}

}  // namespace ROZOFramework
