// Small images for fixtures: an uncompressed top-left-origin 32-bit TGA whose
// pixel(x, y) gives each ARGB value.
#pragma once

#include <cstdint>
#include <string>

namespace entitytest {

template <class PixelFunction>
std::string TgaImage(int width, int height, PixelFunction pixel) {
  std::string tga(18, '\0');
  tga[2] = 2;  // uncompressed true colour
  tga[12] = static_cast<char>(width & 0xFF);
  tga[13] = static_cast<char>(width >> 8);
  tga[14] = static_cast<char>(height & 0xFF);
  tga[15] = static_cast<char>(height >> 8);
  tga[16] = 32;
  tga[17] = 0x28;  // top-left origin, 8 alpha bits
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const std::uint32_t argb = pixel(x, y);
      for (int shift : {0, 8, 16, 24}) tga.push_back(static_cast<char>((argb >> shift) & 0xFF));
    }
  }
  return tga;
}

// The button sprites of the GUI tests: 40 x 20 each with a transparent
// 10 x 10 top-left corner, up red, over green, down blue, side by side in
// one 120 x 20 texture.
inline std::uint32_t ButtonPixel(int x, int y) {
  if (x % 40 < 10 && y < 10) return 0x00000000;
  static const std::uint32_t kColors[] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF};
  return kColors[x / 40];
}

constexpr char kButtonResources[] =
    "Texture buttons { filename = \"buttons.tga\" }\n"
    "Sprite BtnUp { texture = buttons rect = 0,0,40,20 hotspot = 20,10 }\n"
    "Sprite BtnOver { texture = buttons rect = 40,0,40,20 hotspot = 20,10 }\n"
    "Sprite BtnDown { texture = buttons rect = 80,0,40,20 hotspot = 20,10 }\n";

}  // namespace entitytest
