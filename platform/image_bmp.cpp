// BMP and DIB files: reading 8-bit palette, 24-bit and 32-bit images stored
// bottom-up or top-down, and writing surfaces as 24-bit or 32-bit files.
// 32-bit pixels carry alpha only when the file gives an alpha mask.
#include <cstdio>
#include <memory>

#include "platform/image.h"
#include "platform/image_internal.h"
#include "platform/system.h"

namespace platform {
namespace {

// These are the sizes of the file header and of the info header kinds read below. The 12-byte core
// header uses 16-bit sizes and 3-byte palette entries.
constexpr std::uint32_t kFileHeaderSize = 14;
constexpr std::uint32_t kCoreHeaderSize = 12;
constexpr std::uint32_t kInfoHeaderSize = 40;
constexpr std::uint32_t kV4HeaderSize = 108;
constexpr std::uint32_t kUncompressed = 0;
constexpr std::uint32_t kBitFields = 3;
constexpr int kMaxPaletteEntries = 256;

struct BmpHeader {
  std::int64_t width = 0, height = 0;
  bool topDown = false;
  std::uint32_t bitsPerPixel = 0, compression = kUncompressed, coloursUsed = 0;
  // These defaults serve uncompressed 32-bit pixels: blue in the low byte and no alpha mask, so
  // such pixels load opaque.
  std::uint32_t masks[4] = {0x00FF0000u, 0x0000FF00u, 0x000000FFu, 0};  // r, g, b, a
  bool hasMasks = false;
  std::size_t paletteOffset = 0, paletteEntryBytes = 4, pixelOffset = 0;
};

bool ReadHeader(ByteReader& r, BmpHeader& h) {
  // Skips the signature, file size and reserved fields to reach the pixel offset at byte 10; the
  // info header size follows at byte 14.
  r.Skip(10);
  h.pixelOffset = r.U32();
  std::uint32_t headerSize = r.U32();
  if (headerSize == kCoreHeaderSize) {
    h.width = r.U16();
    h.height = r.U16();
    r.Skip(2);
    h.bitsPerPixel = r.U16();
    h.paletteEntryBytes = 3;
  } else if (headerSize >= kInfoHeaderSize) {
    // Sizes are signed here. The 64-bit fields let the negation below turn even the most negative
    // height positive without overflow.
    h.width = static_cast<std::int32_t>(r.U32());
    h.height = static_cast<std::int32_t>(r.U32());
    r.Skip(2);
    h.bitsPerPixel = r.U16();
    h.compression = r.U32();
    r.Skip(12);
    h.coloursUsed = r.U32();
    r.Skip(4);
    // Masks sit inside the longer headers, or follow the 40-byte one.
    h.hasMasks = h.compression == kBitFields;
    int maskCount = headerSize >= 56 ? 4 : 3;
    for (int i = 0; h.hasMasks && i < maskCount; ++i) h.masks[i] = r.U32();
  } else {
    return false;
  }
  // The palette follows the header, and comes after the three masks when they trail a 40-byte
  // header: 14 + 40 + 12 = 66.
  h.paletteOffset = kFileHeaderSize + headerSize +
                    (h.hasMasks && headerSize == kInfoHeaderSize ? 12 : 0);
  h.topDown = h.height < 0;
  if (h.topDown) h.height = -h.height;
  // A short header leaves zeros and clears ok(), so this one check after all the reads covers
  // every field.
  return r.ok() && UsableImageSize(h.width, h.height);
}

bool ReadPalette(const std::uint8_t* data, std::size_t size, const BmpHeader& h,
                 std::uint32_t palette[kMaxPaletteEntries]) {
  // A colour count of 0 means a full 256-entry table, and more than 256 is refused. Entries past
  // the count stay opaque black, so every 8-bit index reads a defined colour.
  std::uint32_t count = h.coloursUsed == 0 ? kMaxPaletteEntries : h.coloursUsed;
  if (count > kMaxPaletteEntries) return false;
  ByteReader r(data, size);
  r.Seek(h.paletteOffset);
  for (std::uint32_t i = 0; i < kMaxPaletteEntries; ++i) palette[i] = 0xFF000000u;
  for (std::uint32_t i = 0; i < count; ++i) {
    const std::uint8_t* e = r.Bytes(h.paletteEntryBytes);
    if (!e) return false;
    // Entries are stored blue, green, red; the fourth byte of a 4-byte entry is skipped, and every
    // palette colour is opaque.
    palette[i] = Argb(255, e[2], e[1], e[0]);
  }
  return true;
}

bool DecodePixels(const std::uint8_t* data, std::size_t size, const BmpHeader& h,
                  DecodedImage& out) {
  std::uint32_t palette[kMaxPaletteEntries];
  if (h.bitsPerPixel == 8 && !ReadPalette(data, size, h, palette)) return false;
  ChannelMask r(h.masks[0]), g(h.masks[1]), b(h.masks[2]), a(h.masks[3]);
  // Rows are padded to a multiple of 4 bytes: width 3 at 24 bits gives (72 + 31) / 32 * 4 = 12
  // bytes, 9 of them pixels.
  std::int64_t stride = (h.width * h.bitsPerPixel + 31) / 32 * 4;
  // The whole pixel area is checked against the buffer before the level is allocated, so the loop
  // below reads only inside it.
  if (static_cast<std::int64_t>(h.pixelOffset) + stride * h.height > static_cast<std::int64_t>(size)) {
    return false;
  }
  out.width = static_cast<int>(h.width);
  out.height = static_cast<int>(h.height);
  out.hasAlpha = h.bitsPerPixel == 32 && h.hasMasks && a.present();
  DecodedLevel& level = out.levels.emplace_back();
  level.width = out.width;
  level.height = out.height;
  level.argb.resize(static_cast<std::size_t>(out.width) * out.height);
  for (int y = 0; y < out.height; ++y) {
    // Bottom-up files store the last image row first, while levels are always top-down.
    int fileRow = h.topDown ? y : out.height - 1 - y;
    const std::uint8_t* row = data + h.pixelOffset + static_cast<std::size_t>(fileRow) * stride;
    std::uint32_t* to = level.argb.data() + static_cast<std::size_t>(y) * out.width;
    for (int x = 0; x < out.width; ++x) {
      if (h.bitsPerPixel == 8) {
        to[x] = palette[row[x]];
      } else if (h.bitsPerPixel == 24) {
        const std::uint8_t* p = row + 3 * x;
        to[x] = Argb(255, p[2], p[1], p[0]);
      } else {
        const std::uint8_t* p = row + 4 * x;
        // Each pixel is a little-endian word whose channels the masks pick out; without a file
        // alpha mask, alpha is forced to 255.
        std::uint32_t v = p[0] | p[1] << 8 | p[2] << 16 | static_cast<std::uint32_t>(p[3]) << 24;
        to[x] = Argb(out.hasAlpha ? a.Of(v) : 255, r.Of(v), g.Of(v), b.Of(v));
      }
    }
  }
  return true;
}

// ---- Writing -----------------------------------------------------------------------------

void Put16(std::vector<std::uint8_t>& out, std::uint32_t v) {
  out.push_back(static_cast<std::uint8_t>(v));
  out.push_back(static_cast<std::uint8_t>(v >> 8));
}

void Put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  Put16(out, v & 0xFFFFu);
  Put16(out, v >> 16);
}

std::vector<std::uint8_t> EncodeBmp(const SurfacePixels& s) {
  constexpr std::uint32_t kPixelsPerMetre = 2835;  // 72 dots per inch
  constexpr std::uint32_t kSrgbSpace = 0x73524742u;  // 'sRGB'
  bool alpha = s.hasAlpha;
  std::uint32_t bytesPerPixel = alpha ? 4 : 3;
  // Rows are padded to 4 bytes: width 5 at 3 bytes per pixel gives (15 + 3) / 4 * 4 = 16 bytes.
  std::uint32_t stride = (s.width * bytesPerPixel + 3) / 4 * 4;
  // Alpha needs the 108-byte header so the masks and colour space can be stored: 40 bytes of info
  // header, 16 of masks, 4 of colour space and 48 of end points and gamma.
  std::uint32_t headerSize = alpha ? kV4HeaderSize : kInfoHeaderSize;
  std::uint32_t pixelOffset = kFileHeaderSize + headerSize;
  std::uint32_t imageSize = stride * static_cast<std::uint32_t>(s.height);
  std::vector<std::uint8_t> out;
  out.reserve(pixelOffset + imageSize);
  out.push_back('B');
  out.push_back('M');
  Put32(out, pixelOffset + imageSize);
  Put32(out, 0);
  Put32(out, pixelOffset);
  Put32(out, headerSize);
  Put32(out, static_cast<std::uint32_t>(s.width));
  Put32(out, static_cast<std::uint32_t>(s.height));  // positive: bottom-up rows
  Put16(out, 1);
  Put16(out, bytesPerPixel * 8);
  Put32(out, alpha ? kBitFields : kUncompressed);
  Put32(out, imageSize);
  Put32(out, kPixelsPerMetre);
  Put32(out, kPixelsPerMetre);
  Put32(out, 0);
  Put32(out, 0);
  if (alpha) {
    for (std::uint32_t mask : {0x00FF0000u, 0x0000FF00u, 0x000000FFu, 0xFF000000u}) Put32(out, mask);
    Put32(out, kSrgbSpace);
    out.resize(out.size() + 48, 0);  // colour end points and gamma: unused with sRGB
  }
  for (int y = s.height - 1; y >= 0; --y) {
    // pitch counts 32-bit pixels, not bytes.
    const std::uint32_t* row = s.pixels + static_cast<std::size_t>(y) * s.pitch;
    std::size_t start = out.size();
    for (int x = 0; x < s.width; ++x) {
      std::uint32_t p = row[x];
      // Low byte first, so each ARGB word is written as blue, green, red and then alpha.
      out.push_back(static_cast<std::uint8_t>(p));
      out.push_back(static_cast<std::uint8_t>(p >> 8));
      out.push_back(static_cast<std::uint8_t>(p >> 16));
      if (alpha) out.push_back(static_cast<std::uint8_t>(p >> 24));
    }
    // Zero-fills each row up to its padded stride.
    out.resize(start + stride, 0);
  }
  return out;
}

}  // namespace

bool DecodeBmp(const std::uint8_t* data, std::size_t size, DecodedImage& out) {
  ByteReader reader(data, size);
  BmpHeader header;
  if (!ReadHeader(reader, header)) return false;
  // Only uncompressed 8, 24 and 32 bits, or 32 bits with BitFields masks, are decoded. Any other
  // mode is refused after the header has been read.
  bool supported = (header.compression == kUncompressed &&
                    (header.bitsPerPixel == 8 || header.bitsPerPixel == 24 ||
                     header.bitsPerPixel == 32)) ||
                   (header.compression == kBitFields && header.bitsPerPixel == 32);
  if (!supported || !DecodePixels(data, size, header, out)) {
    // Resets the output so a failure never leaves a half-built level behind.
    out = DecodedImage{};
    return false;
  }
  return true;
}

bool SaveBmp(const std::string& path, const SurfacePixels& surface) {
  if (!surface.pixels || surface.width <= 0 || surface.height <= 0 || surface.pitch < surface.width) {
    return false;
  }
  std::vector<std::uint8_t> bytes = EncodeBmp(surface);
  // The unique_ptr closes the file on the early return. The explicit fclose after release makes
  // its result count, so an error reported at close also fails the save.
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(OpenFile(path, "wb"), &std::fclose);
  if (!file) return false;
  bool written = std::fwrite(bytes.data(), 1, bytes.size(), file.get()) == bytes.size();
  return std::fclose(file.release()) == 0 && written;
}

}  // namespace platform
