/*
 * Draws an animation stretched and faded for this one call. Its previous colour is put back
 * afterwards, so later draws are unaffected.
 */
#include "Entities/owned_image.h"

#include "framework/entity_drawing.h"

void RenderStretchedFaded(kiteAnimation& image, float x, float y, float w, float h, float opacity) {
  const std::uint32_t color = image.GetColor();
  image.SetColor(ROZOFramework::FadedColor(color, opacity));
  image.RenderStretch(x, y, x + w, y + h);
  image.SetColor(color);
}
