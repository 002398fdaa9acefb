// The pixel test that picking uses: is a sprite opaque at a point?
#pragma once

class kiteSprite;

namespace ROZOFramework {

// (x, y) is relative to the sprite's hot spot. False outside the sprite's
// rectangle, where the texture cannot be read, and where the pixel's alpha
// is 0.
bool IsSpritePixelOpaque(const kiteSprite* sprite, float x, float y);

}  // namespace ROZOFramework
