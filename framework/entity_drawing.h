// How the framework's drawing entities hold their drawable (shared, or an
// owned copy) and put it on the screen: at the entity's screen position,
// angle and scales, with the entity's colour faded by its screen opacity.
#pragma once

#include <cstdint>

class kiteSprite;

namespace ROZOFramework {

class CEntity;

// The colour with its alpha multiplied by the opacity (truncated).
std::uint32_t FadedColor(std::uint32_t color, float opacity);

// Sets all four corners of the sprite to color with its alpha multiplied by
// the entity's screen opacity (truncated), then draws it. The colour stays
// on the sprite afterwards.
void RenderAtScreenTransform(const CEntity& entity, kiteSprite& sprite, std::uint32_t color);

// Replaces the held drawable, deleting it first when it was owned.
template <class Drawable>
void HoldDrawable(Drawable*& held, bool& owned, Drawable* next, bool ownNext) {
  if (owned) delete held;
  held = next;
  owned = ownNext;
}

// A copy of the drawable, or null for null. Callers make the copy before
// they let go of the held one, so an entity may be handed its own drawable.
template <class Drawable>
Drawable* CopyOf(const Drawable* drawable) {
  return drawable ? new Drawable(*drawable) : nullptr;
}

}  // namespace ROZOFramework
