// Pixel formats and the device's resources: textures with their levels,
// depth surfaces, vertex and index buffers.
#include <algorithm>
#include <cstring>

#include "platform/render.h"
#include "platform/render_dxt.h"

namespace platform {

// Only these three formats keep their levels as blocks that are decoded into pixels on demand;
// every other format is stored as 32-bit texels.
bool IsCompressed(PixelFormat format) {
  return format == PixelFormat::Dxt1 || format == PixelFormat::Dxt3 || format == PixelFormat::Dxt5;
}

// Dxt1 counts as having alpha here. TexelsOpaque treats any format left out of this list as opaque
// everywhere.
bool HasAlphaChannel(PixelFormat format) {
  switch (format) {
    case PixelFormat::A8R8G8B8:
    case PixelFormat::A1R5G5B5:
    case PixelFormat::Dxt1:
    case PixelFormat::Dxt3:
    case PixelFormat::Dxt5:
      return true;
    default:
      return false;
  }
}

bool IsColourTargetFormat(PixelFormat format) {
  switch (format) {
    case PixelFormat::A8R8G8B8:
    case PixelFormat::X8R8G8B8:
    case PixelFormat::A1R5G5B5:
    case PixelFormat::X1R5G5B5:
    case PixelFormat::R5G6B5:
      return true;
    default:
      return false;
  }
}

// Formats not listed give 0. The Dxt values are the average per texel: Dxt1 uses 4 bits and
// Dxt3/Dxt5 use 8.
int BitsPerPixel(PixelFormat format) {
  switch (format) {
    case PixelFormat::A8R8G8B8:
    case PixelFormat::X8R8G8B8:
      return 32;
    case PixelFormat::A1R5G5B5:
    case PixelFormat::X1R5G5B5:
    case PixelFormat::R5G6B5:
    case PixelFormat::Depth16:
      return 16;
    case PixelFormat::Dxt1:
      return 4;
    case PixelFormat::Dxt3:
    case PixelFormat::Dxt5:
      return 8;
    default:
      return 0;
  }
}

namespace {

// Moves a bits-wide value to the top of a byte and repeats its high bits below it, so the full
// range maps onto 0..255. For example, 5-bit 31 gives 248 | 7 = 255, 6-bit 63 gives 252 | 3 = 255,
// and 0 stays 0.
std::uint32_t ExpandBits(std::uint32_t value, int bits) {
  std::uint32_t v = value << (8 - bits);
  return v | (v >> bits);
}

// Keeps only what a 16-bit format can hold, expanded back to 8 bits.
std::uint32_t Quantise(std::uint32_t argb, PixelFormat format) {
  // For example, R5G6B5 with 0x80123456 gives alpha 255, red 0x12 to 0x10, green 0x34 to 0x34 and
  // blue 0x56 to 0x52, so the result is 0xFF103452.
  std::uint32_t a = argb >> 24, r = (argb >> 16) & 0xFF, g = (argb >> 8) & 0xFF, b = argb & 0xFF;
  int greenBits = 5;
  switch (format) {
    case PixelFormat::A1R5G5B5:
      a = a >= 128 ? 255 : 0;
      break;
    case PixelFormat::X1R5G5B5:
      a = 255;
      break;
    case PixelFormat::R5G6B5:
      a = 255;
      greenBits = 6;
      break;
    default:
      // Every other format, the 32-bit ones included, passes through unchanged.
      return argb;
  }
  r = ExpandBits(r >> 3, 5);
  g = ExpandBits(g >> (8 - greenBits), greenBits);
  b = ExpandBits(b >> 3, 5);
  return a << 24 | r << 16 | g << 8 | b;
}

// Alpha is the top byte, so a texel compares at or above this value exactly when its alpha is 255.
constexpr std::uint32_t kOpaqueTexel = 0xFF000000u;

// A tight level stores its columns in steps of a 64-byte cache line, so that
// its rows begin at the same place in a line.
constexpr int kStoredColumnStep = 16;

}  // namespace

// ---- Texture ---------------------------------------------------------------------------

Texture::Texture(int width, int height, int levels, PixelFormat format, TextureUsage usage)
    : format_(format), usage_(usage) {
  // Each level halves the one above it, clamped at 1. For example, 100x30 with four levels gives
  // 100x30, 50x15, 25x7 and 12x3.
  levels_.resize(static_cast<std::size_t>(levels));
  for (int i = 0; i < levels; ++i) {
    Level& level = levels_[static_cast<std::size_t>(i)];
    level.width = std::max(1, width >> i);
    level.height = std::max(1, height >> i);
    // A new level is all zeros, so one that can be kept tight stores nothing
    // until it is written. Render targets are drawn into, and compressed
    // levels decoded, whole.
    if (usage == TextureUsage::RenderTarget || IsCompressed(format)) StoreWhole(level);
    if (IsCompressed(format)) {
      // Block storage is sized by BlockBytes. The stale flag makes the first LevelPixels call
      // decode these zero blocks.
      level.blocks.assign(BlockBytes(i), 0u);
      level.pixelsCurrent = false;
    }
  }
}

Texture::~Texture() = default;

// Grows a tight level to the full width×height with pitch equal to width. The stored rows are
// copied to the top left and the rest is zero-filled. For example, 3 stored rows of 16 in a 40x10
// level become 400 texels with those rows kept.
void Texture::StoreWhole(Level& level) {
  if (level.storedWidth == level.width && level.storedHeight == level.height) return;
  std::vector<std::uint32_t> whole(static_cast<std::size_t>(level.width) * level.height, 0u);
  for (int y = 0; y < level.storedHeight; ++y) {
    std::copy_n(level.pixels.data() + static_cast<std::size_t>(y) * level.pitch, level.storedWidth,
                whole.data() + static_cast<std::size_t>(y) * level.width);
  }
  level.pixels.swap(whole);
  level.storedWidth = level.pitch = level.width;
  level.storedHeight = level.height;
}

// Out-of-range levels give null, which callers turn into failure, 0 or an empty result.
Texture::Level* Texture::FindLevel(int level) {
  if (level < 0 || level >= LevelCount()) return nullptr;
  return &levels_[static_cast<std::size_t>(level)];
}

const Texture::Level* Texture::FindLevel(int level) const {
  if (level < 0 || level >= LevelCount()) return nullptr;
  return &levels_[static_cast<std::size_t>(level)];
}

int Texture::Width(int level) const {
  const Level* l = FindLevel(level);
  return l ? l->width : 0;
}

int Texture::Height(int level) const {
  const Level* l = FindLevel(level);
  return l ? l->height : 0;
}

// Only 32-bit formats can be locked, and a level takes one lock at a time until UnlockRect. The
// area is half-open (right and bottom excluded) and must be non-empty and inside the level. The
// pointer addresses the area's top-left texel in the whole level.
std::uint32_t* Texture::LockRect(int level, const Rect* area, bool readOnly) {
  Level* l = FindLevel(level);
  if (!l || l->locked) return nullptr;
  if (format_ != PixelFormat::A8R8G8B8 && format_ != PixelFormat::X8R8G8B8) return nullptr;
  Rect whole{0, 0, l->width, l->height};
  const Rect& r = area ? *area : whole;
  if (r.left < 0 || r.top < 0 || r.right > l->width || r.bottom > l->height ||
      r.left >= r.right || r.top >= r.bottom) {
    return nullptr;
  }
  StoreWhole(*l);  // callers step through rows Width(level) apart
  l->locked = true;
  // A writable lock may change any texel, so the opaque rectangle is forgotten until the next
  // WritePixels.
  if (!readOnly) l->opaqueWidth = l->opaqueHeight = 0;
  return l->pixels.data() + static_cast<std::size_t>(r.top) * l->width + r.left;
}

bool Texture::UnlockRect(int level) {
  Level* l = FindLevel(level);
  if (!l || !l->locked) return false;
  l->locked = false;
  return true;
}

bool Texture::IsLocked(int level) const {
  const Level* l = FindLevel(level);
  return l && l->locked;
}

// The pitch is counted in texels and must cover the level's width. The source is read for the
// whole level.
bool Texture::WritePixels(int level, const std::uint32_t* argb, int pitch) {
  Level* l = FindLevel(level);
  if (!l || !argb || IsCompressed(format_) || pitch < l->width) return false;
  auto row = [&](int y) { return argb + static_cast<std::size_t>(y) * pitch; };
  // The rectangle from the top left that holds every non-zero texel. Render
  // targets, and a level locked (its pixels handed out), stay whole.
  int usedWidth = l->width, usedHeight = l->height;
  if (usage_ != TextureUsage::RenderTarget && !l->locked) {
    usedWidth = usedHeight = 0;
    // For each row, the last column that stays non-zero after quantising decides the width. The
    // lowest such row decides the height.
    for (int y = 0; y < l->height; ++y) {
      const std::uint32_t* from = row(y);
      int last = l->width;
      while (last > 0 && Quantise(from[last - 1], format_) == 0) --last;
      if (last == 0) continue;
      usedWidth = std::max(usedWidth, last);
      usedHeight = y + 1;
    }
  }
  // The width is rounded up to a multiple of 16 and capped at the level width. For example, with
  // width 100, a used width of 37 stores 48, while 90 would round to 96 and 100 would round to 112
  // but is capped to 100.
  int storedWidth = std::min(l->width, (usedWidth + kStoredColumnStep - 1) / kStoredColumnStep * kStoredColumnStep);
  // The buffer is reallocated only when its shape changes; otherwise its texels are simply
  // overwritten.
  if (storedWidth != l->storedWidth || usedHeight != l->storedHeight) {
    std::vector<std::uint32_t>(static_cast<std::size_t>(storedWidth) * usedHeight).swap(l->pixels);
    l->storedWidth = l->pitch = storedWidth;
    l->storedHeight = usedHeight;
  }
  // Whether the written texels hide what lies under them is worked out
  // once here, for the draws that may then leave out a clear.
  bool opaque = !l->locked;
  for (int y = 0; y < usedHeight; ++y) {
    const std::uint32_t* from = row(y);
    std::uint32_t* to = l->pixels.data() + static_cast<std::size_t>(y) * storedWidth;
    for (int x = 0; x < storedWidth; ++x) to[x] = Quantise(from[x], format_);
    for (int x = 0; x < usedWidth && opaque; ++x) opaque = to[x] >= kOpaqueTexel;
  }
  // The opaque extent is either the whole used rectangle or nothing. Input that is all zero leaves
  // it at 0x0.
  l->opaqueWidth = opaque ? usedWidth : 0;
  l->opaqueHeight = opaque ? usedHeight : 0;
  return true;
}

// Bounds are checked against the level. For an alpha format outside render targets, the area's
// right and bottom edges must fall inside the opaque extent, which is measured from the top left.
bool Texture::TexelsOpaque(int level, int left, int top, int right, int bottom) const {
  const Level* l = FindLevel(level);
  if (!l || left < 0 || top < 0 || right > l->width || bottom > l->height) return false;
  if (!HasAlphaChannel(format_)) return true;
  if (usage_ == TextureUsage::RenderTarget) return false;
  return right <= l->opaqueWidth && bottom <= l->opaqueHeight;
}

// Returns 0 for uncompressed formats and bad levels, so WriteBlocks rejects those.
std::size_t Texture::BlockBytes(int level) const {
  const Level* l = FindLevel(level);
  if (!l || !IsCompressed(format_)) return 0;
  return DxtLevelBytes(format_, l->width, l->height);
}

// The size must match exactly. Marking the pixels stale defers decoding to the next LevelPixels
// call.
bool Texture::WriteBlocks(int level, const std::uint8_t* blocks, std::size_t size) {
  Level* l = FindLevel(level);
  if (!l || !blocks || !IsCompressed(format_) || size != BlockBytes(level)) return false;
  std::memcpy(l->blocks.data(), blocks, size);
  l->pixelsCurrent = false;
  return true;
}

// Decoding happens only when the blocks changed. Every result is the whole level with pitch equal
// to width, growing a tight level first.
SurfacePixels Texture::LevelPixels(int level) {
  Level* l = FindLevel(level);
  if (!l) return {};
  if (!l->pixelsCurrent) {
    DecodeDxtLevel(format_, l->blocks.data(), l->width, l->height, l->pixels.data());
    l->pixelsCurrent = true;
  }
  StoreWhole(*l);
  return {l->pixels.data(), l->width, l->height, l->width, HasAlphaChannel(format_)};
}

// Gives the tight storage, which may be smaller than the level, down to 0x0. Texels outside it are
// zero.
SurfacePixels Texture::StoredPixels(int level) {
  Level* l = FindLevel(level);
  if (!l) return {};
  if (IsCompressed(format_)) return LevelPixels(level);
  return {l->pixels.data(), l->storedWidth, l->storedHeight, l->pitch, HasAlphaChannel(format_)};
}

// ---- DepthSurface -------------------------------------------------------------------------

constexpr std::uint16_t kFarthestDepth = 0xFFFF;

// Every value starts at the farthest depth.
DepthSurface::DepthSurface(int width, int height)
    : width_(width), height_(height),
      values_(static_cast<std::size_t>(width) * height, kFarthestDepth) {}

// Reads outside the surface give the farthest depth rather than failing.
std::uint16_t DepthSurface::ValueAt(int x, int y) const {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return kFarthestDepth;
  return values_[static_cast<std::size_t>(y) * width_ + x];
}

// ---- Buffers -------------------------------------------------------------------------------

VertexBuffer::VertexBuffer(int count)
    : count_(count), bytes_(new unsigned char[static_cast<std::size_t>(count) * sizeof(Vertex)]()) {}

// Locking does not check for an existing lock.
void* VertexBuffer::Lock() {
  locked_ = true;
  return bytes_.get();
}

// Reports whether the buffer was locked, so a second Unlock returns false.
bool VertexBuffer::Unlock() {
  bool was = locked_;
  locked_ = false;
  return was;
}

// Indices start at zero.
IndexBuffer::IndexBuffer(int count) : indices_(static_cast<std::size_t>(count), 0) {}

std::uint16_t* IndexBuffer::Lock() {
  locked_ = true;
  return indices_.data();
}

// Like VertexBuffer::Unlock, this returns false when nothing was locked.
bool IndexBuffer::Unlock() {
  bool was = locked_;
  locked_ = false;
  return was;
}

}  // namespace platform
