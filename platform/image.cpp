// The texture loader: recognises the file format, decodes it, and fills a
// texture of the device: power-of-two sizes with the image at the top left
// and transparent padding, and a mip chain on request.
#include <algorithm>
#include <cstring>

#include "platform/image.h"
#include "platform/image_internal.h"
#include "platform/render_dxt.h"

namespace platform {
namespace {

// False whenever the data is shorter than the signature, so the comparison never reads past the
// buffer.
bool StartsWith(const std::uint8_t* data, std::size_t size, const char* magic) {
  std::size_t length = std::strlen(magic);
  return size >= length && std::memcmp(data, magic, length) == 0;
}

// The decoder is chosen by the leading bytes. Data that matches none of the four signatures goes
// to the TGA decoder, so any unrecognised buffer ends up there.
bool Decode(const std::uint8_t* data, std::size_t size, DecodedImage& out) {
  if (StartsWith(data, size, "\x89PNG")) return DecodePng(data, size, out);
  if (StartsWith(data, size, "\xFF\xD8")) return DecodeJpeg(data, size, out);
  if (StartsWith(data, size, "BM")) return DecodeBmp(data, size, out);
  if (StartsWith(data, size, "DDS ")) return DecodeDds(data, size, out);
  return DecodeTga(data, size, out);  // the one format without a signature
}

// The image with at least one level, or false.
bool DecodeImage(const void* data, std::size_t size, DecodedImage& image) {
  // Success also needs at least one level, so code past this point can index levels[0] without
  // checking.
  return data && size != 0 && Decode(static_cast<const std::uint8_t*>(data), size, image) &&
         !image.levels.empty();
}

// Gives the smallest power of two not below size: 300 gives 512, 256 stays 256, and anything below
// 2 gives 1.
int PowerOfTwoAtLeast(int size) {
  int p = 1;
  while (p < size) p *= 2;
  return p;
}

// The image in the top-left corner of a width x height level, the rest
// transparent black.
std::vector<std::uint32_t> Pad(const std::vector<std::uint32_t>& image, int imageWidth,
                               int imageHeight, int width, int height) {
  // Starts all zero, which is transparent black in ARGB. The min bounds clip the copy, so a source
  // larger than the level is cut rather than overrun.
  std::vector<std::uint32_t> out(static_cast<std::size_t>(width) * height, 0u);
  for (int y = 0; y < std::min(imageHeight, height); ++y) {
    const std::uint32_t* from = image.data() + static_cast<std::size_t>(y) * imageWidth;
    std::copy(from, from + std::min(imageWidth, width), out.begin() + static_cast<std::ptrdiff_t>(y) * width);
  }
  return out;
}

// The next level down: each pixel the rounded average of a 2x2 box (of two
// pixels where one side is already 1).
std::vector<std::uint32_t> BoxFilter(const std::vector<std::uint32_t>& level, int width, int height) {
  // Each side halves but never goes below 1. On a side that is already 1, a step of 0 makes the
  // box reuse the same row or column: a 2x1 level averages {p0, p1, p0, p1}, which is its two
  // pixels.
  int w = std::max(1, width / 2), h = std::max(1, height / 2);
  int stepX = width > 1 ? 1 : 0, stepY = height > 1 ? 1 : 0;
  std::vector<std::uint32_t> out(static_cast<std::size_t>(w) * h);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      std::size_t top = static_cast<std::size_t>(2 * y) * width + 2 * x;
      std::size_t bottom = top + static_cast<std::size_t>(stepY) * width;
      std::uint32_t box[4] = {level[top], level[top + stepX], level[bottom], level[bottom + stepX]};
      std::uint32_t pixel = 0;
      for (int shift = 0; shift < 32; shift += 8) {
        // Starting at 2 rounds the quarter to nearest: channel values 1, 2, 2, 2 sum to 9, and 9 /
        // 4 gives 2 instead of the truncated 1.
        std::uint32_t sum = 2;
        for (std::uint32_t p : box) sum += (p >> shift) & 0xFFu;
        pixel |= (sum / 4) << shift;
      }
      out[static_cast<std::size_t>(y) * w + x] = pixel;
    }
  }
  return out;
}

// The blocks of one level of the file placed into the texture's (larger or
// equal) level, the rest transparent blocks.
std::vector<std::uint8_t> PadBlocks(PixelFormat format, const DecodedLevel& level, int width,
                                    int height) {
  int blockBytes = DxtBlockBytes(format);
  // This is the source for every block outside the file's level; it is all zero apart from the
  // DXT1 change below.
  std::uint8_t clear[16] = {};
  if (format == PixelFormat::Dxt1) std::memset(clear + 4, 0xFF, 4);  // every texel the transparent entry
  int across = DxtBlocksAcross(width), down = DxtBlocksAcross(height);
  int fileAcross = DxtBlocksAcross(level.width), fileDown = DxtBlocksAcross(level.height);
  std::vector<std::uint8_t> out(DxtLevelBytes(format, width, height));
  for (int by = 0; by < down; ++by) {
    for (int bx = 0; bx < across; ++bx) {
      std::uint8_t* to = out.data() + (static_cast<std::size_t>(by) * across + bx) * blockBytes;
      // File blocks are indexed on the file's own grid (fileAcross wide), because the texture
      // level may have more blocks per row.
      const std::uint8_t* from =
          bx < fileAcross && by < fileDown
              ? level.blocks.data() + (static_cast<std::size_t>(by) * fileAcross + bx) * blockBytes
              : clear;
      std::memcpy(to, from, static_cast<std::size_t>(blockBytes));
    }
  }
  return out;
}

std::vector<std::uint32_t> ArgbOfLevel(const DecodedImage& image, int index) {
  const DecodedLevel& level = image.levels[static_cast<std::size_t>(index)];
  // Uncompressed levels are returned as stored. Compressed ones are expanded to ARGB here, which
  // lets a DXT file still load as A8R8G8B8.
  if (!IsCompressed(image.fileFormat)) return level.argb;
  std::vector<std::uint32_t> argb(static_cast<std::size_t>(level.width) * level.height);
  DecodeDxtLevel(image.fileFormat, level.blocks.data(), level.width, level.height, argb.data());
  return argb;
}

// Uncompressed levels: the file's own where it has them (DDS), otherwise
// each made from the one above.
bool FillPixelLevels(Texture& texture, const DecodedImage& image, bool useFileLevels) {
  // Carries the previous level from one iteration to the next. BoxFilter reads it at the texture's
  // size for level i - 1, so it must be the padded level.
  std::vector<std::uint32_t> pixels;
  for (int i = 0; i < texture.LevelCount(); ++i) {
    int w = texture.Width(i), h = texture.Height(i);
    // Level 0 always comes from the file. Deeper levels come from the file only for DDS input and
    // only while the file has them: a 3-level file in a 9-level texture supplies levels 0 to 2,
    // and levels 3 to 8 are averaged.
    if (i == 0 || (useFileLevels && i < static_cast<int>(image.levels.size()))) {
      const DecodedLevel& level = image.levels[static_cast<std::size_t>(i)];
      pixels = Pad(ArgbOfLevel(image, i), level.width, level.height, w, h);
    } else {
      pixels = BoxFilter(pixels, texture.Width(i - 1), texture.Height(i - 1));
    }
    if (!texture.WritePixels(i, pixels.data(), w)) return false;
  }
  return true;
}

Texture* MakeTexture(RenderDevice& device, const DecodedImage& image, bool mipmaps,
                     ImageFormatChoice choice) {
  // Each side is rounded up on its own: a 300 x 100 image gets a 512 x 128 texture.
  int width = PowerOfTwoAtLeast(image.width), height = PowerOfTwoAtLeast(image.height);
  PixelFormat format = PixelFormat::A8R8G8B8;
  bool keepFile = choice == ImageFormatChoice::FileFormat;
  // A DDS keeps its fileFormat, which is Unknown when its masks match no device format; that case
  // returns null below, so LoadTexture can retry with Argb32. Other files keep 32 bits and drop
  // alpha when they have none.
  if (keepFile && image.isDds) format = image.fileFormat;
  else if (keepFile && !image.hasAlpha) format = PixelFormat::X8R8G8B8;
  if (format == PixelFormat::Unknown) return nullptr;
  // The level count actually made is read back through LevelCount, so everything below follows the
  // device rather than the request.
  Texture* texture = device.CreateTexture(width, height, mipmaps ? 0 : 1, format);
  if (!texture) return nullptr;
  bool filled = false;
  if (IsCompressed(format)) {
    // Compressed levels cannot be averaged: the file must carry them all.
    filled = static_cast<int>(image.levels.size()) >= texture->LevelCount();
    for (int i = 0; filled && i < texture->LevelCount(); ++i) {
      std::vector<std::uint8_t> blocks =
          PadBlocks(format, image.levels[static_cast<std::size_t>(i)], texture->Width(i), texture->Height(i));
      filled = texture->WriteBlocks(i, blocks.data(), blocks.size());
    }
  } else {
    filled = FillPixelLevels(*texture, image, image.isDds);
  }
  if (!filled) {
    device.Release(texture);
    return nullptr;
  }
  return texture;
}

}  // namespace

bool UsableImageSize(std::int64_t width, std::int64_t height) {
  return width > 0 && height > 0 && width <= kMaxImageSize && height <= kMaxImageSize;
}

ImageFormatChoice PreferredFormatChoice(const void* data, std::size_t size) {
  return data && StartsWith(static_cast<const std::uint8_t*>(data), size, "DDS ")
             ? ImageFormatChoice::FileFormat
             : ImageFormatChoice::Argb32;
}

ImageFormatChoice OtherFormatChoice(ImageFormatChoice choice) {
  return choice == ImageFormatChoice::FileFormat ? ImageFormatChoice::Argb32
                                                 : ImageFormatChoice::FileFormat;
}

Texture* CreateTextureFromImage(RenderDevice& device, const void* data, std::size_t size,
                                bool mipmaps, ImageFormatChoice choice, ImageInfo* info) {
  DecodedImage image;
  if (!DecodeImage(data, size, image)) return nullptr;
  Texture* texture = MakeTexture(device, image, mipmaps, choice);
  if (texture && info) *info = ImageInfo{image.width, image.height};
  return texture;
}

Texture* LoadTexture(RenderDevice& device, const void* data, std::size_t size, bool mipmaps,
                     ImageInfo* info) {
  DecodedImage image;
  if (!DecodeImage(data, size, image)) return nullptr;
  ImageFormatChoice choice = PreferredFormatChoice(data, size);
  Texture* texture = MakeTexture(device, image, mipmaps, choice);
  // The retry reuses the decoded image, so the data is decoded only once whichever choice
  // succeeds.
  if (!texture) texture = MakeTexture(device, image, mipmaps, OtherFormatChoice(choice));
  if (texture && info) *info = ImageInfo{image.width, image.height};
  return texture;
}

}  // namespace platform
