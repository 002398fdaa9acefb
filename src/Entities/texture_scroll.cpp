#include "Entities/texture_scroll.h"

#include <cmath>

#include "engine/kite_engine_ref.h"
#include "engine/kite_sprite.h"

namespace {

// position modulo size for positions at or past the edge; the remainder
// gives what repeated subtraction gives for ordinary values, without a loop
// that a zero size or a huge step would never finish.
float Wrapped(float position, float size, float current) {
  if (!std::isfinite(position)) return current;
  if (size > 0 && position >= size) return std::fmod(position, size);
  return position;
}

}  // namespace

void ChangeTextureRect(kiteSprite& sprite, float dx, float dy) {
  const kiteTexture texture = sprite.GetTexture();
  if (!texture) return;
  KiteEngineRef kite;
  const auto width = static_cast<float>(kite->Texture_GetWidth(texture, true));
  const auto height = static_cast<float>(kite->Texture_GetHeight(texture, true));
  float left = 0, top = 0, w = 0, h = 0;
  sprite.GetTextureRect(&left, &top, &w, &h);
  sprite.SetTextureRect(Wrapped(left + dx, width, left), Wrapped(top + dy, height, top), width, height);
}
