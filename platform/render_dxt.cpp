// DXT block decoding. Colours are two RGB565 end points with two in-between
// colours (or one and transparent black for DXT1 blocks whose first end point
// is not the larger); DXT3 adds 4-bit explicit alpha, DXT5 two alpha end
// points with 3-bit indices between them.
#include "platform/render_dxt.h"

#include <algorithm>

namespace platform {
namespace {

// Little-endian reads, so the decoded values do not depend on the host's byte order.
std::uint32_t ReadLittle16(const std::uint8_t* p) { return p[0] | (p[1] << 8); }

std::uint32_t ReadLittle32(const std::uint8_t* p) {
  return ReadLittle16(p) | (ReadLittle16(p + 2) << 16);
}

struct Rgb {
  std::uint32_t r, g, b;
};

Rgb Expand565(std::uint32_t c) {
  std::uint32_t r = (c >> 11) & 31, g = (c >> 5) & 63, b = c & 31;
  // Copies the high bits into the low bits so that full scale maps to 255. For example r = 31
  // gives 248 | 7 = 255, and 0 stays 0.
  return {(r << 3) | (r >> 2), (g << 2) | (g >> 4), (b << 3) | (b >> 2)};
}

Rgb Mix(const Rgb& a, const Rgb& b, std::uint32_t wa, std::uint32_t wb) {
  std::uint32_t sum = wa + wb;
  // A weighted average, truncated. For example end points 255 and 0 at weights 2:1 give 510 / 3 =
  // 170.
  return {(a.r * wa + b.r * wb) / sum, (a.g * wa + b.g * wb) / sum, (a.b * wa + b.b * wb) / sum};
}

std::uint32_t Pack(const Rgb& c, std::uint32_t alpha) {
  return alpha << 24 | c.r << 16 | c.g << 8 | c.b;
}

// The 16 colours of a colour block; alpha 255, or 0 for DXT1's transparent entry.
void DecodeColourBlock(const std::uint8_t* block, bool allowTransparent, std::uint32_t out[16]) {
  std::uint32_t c0 = ReadLittle16(block), c1 = ReadLittle16(block + 2);
  Rgb e0 = Expand565(c0), e1 = Expand565(c1);
  std::uint32_t palette[4];
  palette[0] = Pack(e0, 255);
  palette[1] = Pack(e1, 255);
  // The end points are compared as raw 16-bit values. DXT3 and DXT5 always use the four-colour
  // palette.
  if (c0 > c1 || !allowTransparent) {
    palette[2] = Pack(Mix(e0, e1, 2, 1), 255);
    palette[3] = Pack(Mix(e0, e1, 1, 2), 255);
  } else {
    palette[2] = Pack(Mix(e0, e1, 1, 1), 255);
    palette[3] = 0;
  }
  std::uint32_t indices = ReadLittle32(block + 4);
  for (int i = 0; i < 16; ++i) out[i] = palette[(indices >> (2 * i)) & 3];
}

void ApplyExplicitAlpha(const std::uint8_t* block, std::uint32_t pixels[16]) {
  for (int i = 0; i < 16; ++i) {
    // Two 4-bit alphas per byte, low nibble first. Multiplying by 17 maps 15 to 255.
    std::uint32_t a = (block[i / 2] >> (4 * (i % 2))) & 15;
    pixels[i] = (pixels[i] & 0x00FFFFFF) | (a * 17) << 24;
  }
}

void ApplyInterpolatedAlpha(const std::uint8_t* block, std::uint32_t pixels[16]) {
  std::uint32_t a0 = block[0], a1 = block[1];
  std::uint32_t palette[8] = {a0, a1};
  if (a0 > a1) {
    // With a0 > a1 there are six steps between the end points. For example 255 and 0 give
    // palette[2] = 6 * 255 / 7 = 218.
    for (std::uint32_t i = 1; i < 7; ++i) palette[i + 1] = ((7 - i) * a0 + i * a1) / 7;
  } else {
    for (std::uint32_t i = 1; i < 5; ++i) palette[i + 1] = ((5 - i) * a0 + i * a1) / 5;
    palette[6] = 0;
    palette[7] = 255;
  }
  std::uint64_t bits = 0;
  // Gathers the six bytes of 3-bit indices into one 48-bit little-endian value.
  for (int i = 0; i < 6; ++i) bits |= static_cast<std::uint64_t>(block[2 + i]) << (8 * i);
  for (int i = 0; i < 16; ++i) {
    std::uint32_t a = palette[(bits >> (3 * i)) & 7];
    pixels[i] = (pixels[i] & 0x00FFFFFF) | a << 24;
  }
}

void DecodeBlock(PixelFormat format, const std::uint8_t* block, std::uint32_t out[16]) {
  switch (format) {
    case PixelFormat::Dxt1:
      DecodeColourBlock(block, true, out);
      break;
    case PixelFormat::Dxt3:
      DecodeColourBlock(block + 8, false, out);
      ApplyExplicitAlpha(block, out);
      break;
    // Every format other than Dxt1 and Dxt3 is decoded as DXT5.
    default:
      DecodeColourBlock(block + 8, false, out);
      ApplyInterpolatedAlpha(block, out);
      break;
  }
}

}  // namespace

int DxtBlockBytes(PixelFormat format) { return format == PixelFormat::Dxt1 ? 8 : 16; }

// Rounds up, with at least one block. For example 5 pixels need 2 blocks, and 1 or 0 pixels need
// 1.
int DxtBlocksAcross(int size) { return std::max(1, (size + 3) / 4); }

std::size_t DxtLevelBytes(PixelFormat format, int width, int height) {
  // For example a 5x5 DXT1 level takes 2 * 2 * 8 = 32 bytes.
  return static_cast<std::size_t>(DxtBlocksAcross(width)) *
         static_cast<std::size_t>(DxtBlocksAcross(height)) *
         static_cast<std::size_t>(DxtBlockBytes(format));
}

void DecodeDxtLevel(PixelFormat format, const std::uint8_t* blocks, int width, int height,
                    std::uint32_t* out) {
  // The output row pitch equals width. Blocks are read row by row from the top left.
  int blockBytes = DxtBlockBytes(format);
  int across = DxtBlocksAcross(width), down = DxtBlocksAcross(height);
  std::uint32_t texels[16];
  for (int by = 0; by < down; ++by) {
    for (int bx = 0; bx < across; ++bx) {
      DecodeBlock(format, blocks + (static_cast<std::size_t>(by) * across + bx) * blockBytes,
                  texels);
      // Edge blocks are copied only where they cover real pixels, so out needs just width * height
      // entries.
      for (int y = 0; y < 4 && by * 4 + y < height; ++y) {
        for (int x = 0; x < 4 && bx * 4 + x < width; ++x) {
          out[static_cast<std::size_t>(by * 4 + y) * width + bx * 4 + x] = texels[y * 4 + x];
        }
      }
    }
  }
}

}  // namespace platform
