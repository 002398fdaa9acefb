// TGA files: true-colour (24 and 32 bits), grey (8 bits) and colour-mapped
// (8-bit indices into a 24- or 32-bit map), plain or run-length encoded,
// with the origin at the bottom or the top.
#include "platform/image_internal.h"

namespace platform {
namespace {

// Decodes a TGA image from memory into one ARGB level of a DecodedImage. The header is read and
// checked first, then any colour map is loaded into a PixelReader, which turns each 1-, 3- or
// 4-byte file pixel into a colour. ReadPixels fills a buffer in file order, expanding run-length
// packets, and DecodeTga then copies that buffer into top-row-first, left-to-right order. Every
// failure returns false before out is written.
constexpr std::uint32_t kColourMapped = 1, kTrueColour = 2, kGrey = 3, kRunLength = 8;
constexpr std::uint32_t kTopOrigin = 0x20, kRightOrigin = 0x10;

struct TgaHeader {
  std::uint32_t idLength, mapType, imageType, mapFirst, mapLength, mapEntryBits;
  std::int64_t width, height;
  std::uint32_t pixelBits, descriptor;
};

TgaHeader ReadHeader(ByteReader& r) {
  TgaHeader h;
  h.idLength = r.U8();
  h.mapType = r.U8();
  h.imageType = r.U8();
  h.mapFirst = r.U16();
  h.mapLength = r.U16();
  h.mapEntryBits = r.U8();
  r.Skip(4);  // origin
  h.width = r.U16();
  h.height = r.U16();
  h.pixelBits = r.U8();
  h.descriptor = r.U8();
  return h;
}

// Bit 8 of the image type marks run-length encoding and is masked off to get the kind; types above
// 11 or with bit 4 set are refused, so 10 is run-length true colour and 12 fails.
bool Supported(const TgaHeader& h) {
  std::uint32_t kind = h.imageType & ~kRunLength;
  if (h.imageType > (kGrey | kRunLength) || (h.imageType & 4)) return false;
  switch (kind) {
    case kColourMapped:
      return h.mapType == 1 && h.pixelBits == 8 && (h.mapEntryBits == 24 || h.mapEntryBits == 32);
    case kTrueColour:
      return h.pixelBits == 24 || h.pixelBits == 32;
    case kGrey:
      return h.pixelBits == 8;
    default:
      return false;
  }
}

// File pixels are stored blue, green, red, then alpha for 32 bits; 24-bit pixels get alpha 255.
std::uint32_t ColourOf(const std::uint8_t* p, std::uint32_t bits) {
  return Argb(bits == 32 ? p[3] : 255, p[2], p[1], p[0]);
}

// Turns the file's pixel values (1, 3 or 4 bytes) into colours.
struct PixelReader {
  const TgaHeader& header;
  std::vector<std::uint32_t> map;

  std::size_t Bytes() const { return header.pixelBits / 8; }
  std::uint32_t Colour(const std::uint8_t* p) const {
    switch (header.imageType & ~kRunLength) {
      case kColourMapped: {
        std::uint32_t index = p[0];
        // Indices are offset by mapFirst: with mapFirst 16, index 20 reads map[4], while index 10
        // or one past the map gives opaque black.
        return index >= header.mapFirst && index - header.mapFirst < map.size()
                   ? map[index - header.mapFirst]
                   : 0xFF000000u;
      }
      case kGrey: return Argb(255, p[0], p[0], p[0]);
      default: return ColourOf(p, header.pixelBits);
    }
  }
};

bool ReadMap(ByteReader& r, const TgaHeader& h, std::vector<std::uint32_t>& map) {
  std::size_t entryBytes = h.mapEntryBits / 8;
  for (std::uint32_t i = 0; i < h.mapLength; ++i) {
    const std::uint8_t* e = r.Bytes(entryBytes);
    if (!e) return false;
    map.push_back(ColourOf(e, h.mapEntryBits));
  }
  return true;
}

// Pixels in file order; a run or raw packet may go on into the next row.
bool ReadPixels(ByteReader& r, const PixelReader& reader, bool runLength,
                std::vector<std::uint32_t>& out) {
  std::size_t total = out.size(), done = 0, bytes = reader.Bytes();
  while (done < total) {
    std::size_t count = 1;
    bool repeat = false;
    if (runLength) {
      // The packet byte holds the count minus one in its low seven bits and the run flag in its
      // top bit: 0x83 repeats one pixel four times, 0x02 reads three raw pixels.
      std::uint32_t packet = r.U8();
      count = (packet & 0x7F) + 1;
      repeat = (packet & 0x80) != 0;
    }
    // A packet that runs past the last pixel is cut to the pixels left, so the buffer is never
    // overrun.
    if (count > total - done) count = total - done;
    // A run packet holds one pixel value for all its pixels, a raw packet one each.
    for (std::size_t i = 0; i < count; ++i, ++done) {
      if (repeat && i > 0) {
        out[done] = out[done - 1];
        continue;
      }
      const std::uint8_t* p = r.Bytes(bytes);
      if (!p) return false;
      out[done] = reader.Colour(p);
    }
  }
  // Packet bytes are not checked as they are read, so the reader's state decides the result.
  return r.ok();
}

}  // namespace

bool DecodeTga(const std::uint8_t* data, std::size_t size, DecodedImage& out) {
  ByteReader r(data, size);
  TgaHeader h = ReadHeader(r);
  if (!r.ok() || !Supported(h) || !UsableImageSize(h.width, h.height)) return false;
  r.Skip(h.idLength);
  PixelReader reader{h, {}};
  bool runLength = (h.imageType & kRunLength) != 0;
  if ((h.imageType & ~kRunLength) == kColourMapped) {
    if (!ReadMap(r, h, reader.map)) return false;
  } else if (h.mapType == 1) {
    // Entry size is rounded up to whole bytes, so 256 entries of 15 bits skip 512 bytes.
    r.Skip(static_cast<std::size_t>(h.mapLength) * ((h.mapEntryBits + 7) / 8));  // unused map
  }
  // Plain pixel data must all be there before anything is allocated for it.
  if (!runLength && !r.Has(static_cast<std::size_t>(h.width * h.height) * reader.Bytes())) return false;
  // Width and height come from 16-bit fields held as 64-bit values, so their product cannot
  // overflow.
  std::vector<std::uint32_t> file(static_cast<std::size_t>(h.width * h.height));
  if (!ReadPixels(r, reader, runLength, file)) return false;

  out.width = static_cast<int>(h.width);
  out.height = static_cast<int>(h.height);
  out.hasAlpha = h.pixelBits == 32 || (h.mapType == 1 && h.mapEntryBits == 32);
  DecodedLevel& level = out.levels.emplace_back();
  level.width = out.width;
  level.height = out.height;
  level.argb.resize(file.size());
  bool top = (h.descriptor & kTopOrigin) != 0, right = (h.descriptor & kRightOrigin) != 0;
  for (int y = 0; y < out.height; ++y) {
    // With the origin at the bottom, output row 0 comes from the last file row (for height 4, y 0
    // reads file row 3); a right origin mirrors columns the same way.
    int fileRow = top ? y : out.height - 1 - y;
    for (int x = 0; x < out.width; ++x) {
      int fileColumn = right ? out.width - 1 - x : x;
      level.argb[static_cast<std::size_t>(y) * out.width + x] =
          file[static_cast<std::size_t>(fileRow) * out.width + fileColumn];
    }
  }
  return true;
}

}  // namespace platform
