// DDS files: DXT1, DXT3 and DXT5 blocks are kept as they are; uncompressed
// pixels of 16, 24 or 32 bits are read through their channel masks. The
// file's format is one of the device's when its masks match one; otherwise
// the image can only be converted. Every level the file declares must be
// present in full.
#include <algorithm>

#include "platform/image_internal.h"
#include "platform/render_dxt.h"

namespace platform {
namespace {

constexpr std::uint32_t kHeaderSize = 124;
// The header flag marks the mip count as valid. The pixel format flags mark an alpha mask, a
// FourCC code and RGB masks.
constexpr std::uint32_t kMipCountFlag = 0x20000;
constexpr std::uint32_t kAlphaPixels = 0x1, kFourCc = 0x4, kRgb = 0x40;
// Caps the levels read, however many the file claims.
constexpr int kMaxLevels = 16;

// Packs the four characters low byte first, matching the value U32 reads from the file.
constexpr std::uint32_t FourCc(char a, char b, char c, char d) {
  return static_cast<std::uint32_t>(a) | static_cast<std::uint32_t>(b) << 8 |
         static_cast<std::uint32_t>(c) << 16 | static_cast<std::uint32_t>(d) << 24;
}

struct DdsPixelFormat {
  std::uint32_t flags = 0, fourCc = 0, bits = 0;
  std::uint32_t masks[4] = {};  // r, g, b, a
};

struct FormatMasks {
  PixelFormat format;
  std::uint32_t bits, r, g, b, a;
};

// A file format counts as a device format only when its bit count and all four masks match an
// entry exactly; 24-bit files match none and can only be converted.
constexpr FormatMasks kDeviceFormats[] = {
    {PixelFormat::A8R8G8B8, 32, 0x00FF0000u, 0x0000FF00u, 0x000000FFu, 0xFF000000u},
    {PixelFormat::X8R8G8B8, 32, 0x00FF0000u, 0x0000FF00u, 0x000000FFu, 0},
    {PixelFormat::A1R5G5B5, 16, 0x7C00u, 0x03E0u, 0x001Fu, 0x8000u},
    {PixelFormat::X1R5G5B5, 16, 0x7C00u, 0x03E0u, 0x001Fu, 0},
    {PixelFormat::R5G6B5, 16, 0xF800u, 0x07E0u, 0x001Fu, 0},
};

PixelFormat CompressedFormat(std::uint32_t fourCc) {
  if (fourCc == FourCc('D', 'X', 'T', '1')) return PixelFormat::Dxt1;
  if (fourCc == FourCc('D', 'X', 'T', '3')) return PixelFormat::Dxt3;
  if (fourCc == FourCc('D', 'X', 'T', '5')) return PixelFormat::Dxt5;
  return PixelFormat::Unknown;
}

PixelFormat DeviceFormatOf(const DdsPixelFormat& p) {
  for (const FormatMasks& f : kDeviceFormats) {
    if (p.bits == f.bits && p.masks[0] == f.r && p.masks[1] == f.g && p.masks[2] == f.b &&
        p.masks[3] == f.a) {
      return f.format;
    }
  }
  return PixelFormat::Unknown;
}

bool ReadLevel(ByteReader& r, const DdsPixelFormat& p, PixelFormat compressed, DecodedLevel& level) {
  if (compressed != PixelFormat::Unknown) {
    const std::size_t size = DxtLevelBytes(compressed, level.width, level.height);
    const std::uint8_t* blocks = r.Bytes(size);
    if (!blocks) return false;
    level.blocks.assign(blocks, blocks + size);
    return true;
  }
  // Each pixel is bits / 8 bytes read as a little-endian value, so a 24-bit pixel fills the low
  // three bytes.
  std::size_t bytesPerPixel = p.bits / 8;
  const std::uint8_t* pixels = r.Bytes(static_cast<std::size_t>(level.width) * level.height * bytesPerPixel);
  if (!pixels) return false;
  ChannelMask red(p.masks[0]), green(p.masks[1]), blue(p.masks[2]), alpha(p.masks[3]);
  level.argb.resize(static_cast<std::size_t>(level.width) * level.height);
  for (std::size_t i = 0; i < level.argb.size(); ++i) {
    std::uint32_t v = 0;
    for (std::size_t b = 0; b < bytesPerPixel; ++b) v |= static_cast<std::uint32_t>(pixels[i * bytesPerPixel + b]) << (8 * b);
    // Without an alpha mask, every pixel is opaque; DecodeDds clears that mask unless the file
    // flags alpha.
    level.argb[i] = Argb(alpha.present() ? alpha.Of(v) : 255, red.Of(v), green.Of(v), blue.Of(v));
  }
  return true;
}

}  // namespace

bool DecodeDds(const std::uint8_t* data, std::size_t size, DecodedImage& out) {
  ByteReader r(data, size);
  // Decode has already matched the signature before calling here.
  r.Skip(4);  // "DDS "
  if (r.U32() != kHeaderSize) return false;
  std::uint32_t flags = r.U32();
  // The header stores height before width.
  std::int64_t height = r.U32(), width = r.U32();
  r.Skip(8);  // pitch, depth
  std::uint32_t mipCount = r.U32();
  r.Skip(44 + 4);  // reserved, pixel format size
  DdsPixelFormat p;
  p.flags = r.U32();
  p.fourCc = r.U32();
  p.bits = r.U32();
  for (std::uint32_t& mask : p.masks) mask = r.U32();
  // An alpha mask counts only when the file flags alpha pixels.
  if (!(p.flags & kAlphaPixels)) p.masks[3] = 0;
  // Jumps past the rest of the header to the first level at byte 128.
  r.Seek(4 + kHeaderSize);
  if (!r.ok() || !UsableImageSize(width, height)) return false;

  PixelFormat compressed = (p.flags & kFourCc) ? CompressedFormat(p.fourCc) : PixelFormat::Unknown;
  bool uncompressed = !(p.flags & kFourCc) && (p.flags & kRgb) &&
                      (p.bits == 16 || p.bits == 24 || p.bits == 32);
  if (compressed == PixelFormat::Unknown && !uncompressed) return false;
  out.isDds = true;
  out.width = static_cast<int>(width);
  out.height = static_cast<int>(height);
  out.fileFormat = uncompressed ? DeviceFormatOf(p) : compressed;
  // Compressed images are always counted as having alpha.
  out.hasAlpha = compressed != PixelFormat::Unknown || p.masks[3] != 0;
  // Levels are read only when the flag is set and the count exceeds 1, and never more than
  // kMaxLevels.
  int levels = (flags & kMipCountFlag) && mipCount > 1 ? static_cast<int>(std::min<std::uint32_t>(mipCount, kMaxLevels)) : 1;
  for (int i = 0; i < levels; ++i) {
    DecodedLevel& level = out.levels.emplace_back();
    // Each level halves down to 1: a 256 x 64 image has level 7 at 2 x 1.
    level.width = std::max(1, out.width >> i);
    level.height = std::max(1, out.height >> i);
    // Levels follow each other with no gaps, so a short file fails at its first missing level and
    // the output is reset.
    if (!ReadLevel(r, p, compressed, level)) {
      out = DecodedImage{};
      return false;
    }
  }
  return true;
}

}  // namespace platform
