// An image a control owns: a one-frame animation over a whole texture,
// deleted when replaced or when the control goes. The deleter is the one of
// the animation's own class, which may hold more than the engine's
// animation does (the texture it keeps cached, for example).
#pragma once

#include <memory>

#include "engine/kite_animation.h"

using OwnedImage = std::unique_ptr<kiteAnimation, void (*)(kiteAnimation*)>;

template <class Image>
OwnedImage OwnImage(Image* image) {
  return OwnedImage(image, [](kiteAnimation* held) { delete static_cast<Image*>(held); });
}

inline OwnedImage NoImage() { return OwnImage<kiteAnimation>(nullptr); }

// Draws the image stretched over (x, y, w, h), its alpha multiplied by the
// opacity for this draw only.
void RenderStretchedFaded(kiteAnimation& image, float x, float y, float w, float h, float opacity);
