// Text that screens draw themselves with a font of the cache, in a colour of
// their own. The font is shared through the cache, so its own colour is put
// back after the drawing.
#pragma once

#include <cstdint>
#include <string>

#include "App/resource_manager.h"
#include "engine/kite_font.h"

// The colour's alpha is the opacity scaled to 0..255, truncated.
inline std::uint32_t WithOpacity(std::uint32_t rgb, float opacity) {
  return (static_cast<std::uint32_t>(opacity * 255) << 24) | (rgb & 0x00FFFFFFu);
}

// Calls draw with the font of the file set to the colour; nothing when the
// font cannot be had.
template <class Draw>
void DrawInFontColor(const std::string& fontFile, std::uint32_t color, Draw draw) {
  const CResourceManager::FontHandle font = CResourceManager::GetInstance()->GetFont(fontFile, true);
  if (font.IsEmpty() || !font.GetValue()) return;
  kiteFont& drawing = *font.GetValue();
  const std::uint32_t previous = drawing.GetColor();
  drawing.SetColor(color);
  draw(drawing);
  drawing.SetColor(previous);
}
