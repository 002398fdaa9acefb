// Inside the image loader: the decoded form every file format is read into,
// a bounds-checked byte reader, and one decoder per format.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/render.h"

namespace platform {

// Images larger than the device's textures are refused before anything is
// allocated for them.
constexpr int kMaxImageSize = 4096;

struct DecodedLevel {
  int width = 0, height = 0;
  std::vector<std::uint32_t> argb;   // uncompressed levels, rows top-down
  std::vector<std::uint8_t> blocks;  // compressed levels
};

struct DecodedImage {
  int width = 0, height = 0;
  bool hasAlpha = false;
  bool isDds = false;
  // DDS: the device format of the file's pixels, Unknown when the device has
  // none (the image can then only be converted). Other files: Unknown.
  PixelFormat fileFormat = PixelFormat::Unknown;
  std::vector<DecodedLevel> levels;  // other files: level 0 only
};

// Reads little-endian values without ever passing the end; a read past it
// gives 0 and clears ok.
class ByteReader {
 public:
  ByteReader(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  bool ok() const { return ok_; }
  std::size_t position() const { return position_; }
  std::size_t remaining() const { return position_ <= size_ ? size_ - position_ : 0; }
  void Seek(std::size_t position) {
    ok_ = ok_ && position <= size_;
    position_ = position;
  }
  void Skip(std::size_t count) { Seek(position_ + count); }
  bool Has(std::size_t count) const { return ok_ && count <= remaining(); }
  const std::uint8_t* Bytes(std::size_t count) {
    if (!Has(count)) {
      ok_ = false;
      return nullptr;
    }
    const std::uint8_t* p = data_ + position_;
    position_ += count;
    return p;
  }
  std::uint32_t U8() { const std::uint8_t* p = Bytes(1); return p ? p[0] : 0; }
  std::uint32_t U16() { const std::uint8_t* p = Bytes(2); return p ? p[0] | p[1] << 8 : 0; }
  std::uint32_t U32() {
    const std::uint8_t* p = Bytes(4);
    return p ? p[0] | p[1] << 8 | p[2] << 16 | static_cast<std::uint32_t>(p[3]) << 24 : 0;
  }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t position_ = 0;
  bool ok_ = true;
};

inline std::uint32_t Argb(std::uint32_t a, std::uint32_t r, std::uint32_t g, std::uint32_t b) {
  return a << 24 | r << 16 | g << 8 | b;
}

// One channel of a packed pixel given by its bit mask, scaled to 8 bits.
class ChannelMask {
 public:
  explicit ChannelMask(std::uint32_t mask) : mask_(mask) {
    while (mask_ != 0 && !((mask_ >> shift_) & 1u)) ++shift_;
    max_ = mask_ >> shift_;
  }
  bool present() const { return mask_ != 0; }
  std::uint32_t Of(std::uint32_t pixel) const {
    if (max_ == 0) return 0;
    std::uint64_t value = (pixel & mask_) >> shift_;
    return static_cast<std::uint32_t>((value * 255 + max_ / 2) / max_);
  }

 private:
  std::uint32_t mask_;
  int shift_ = 0;
  std::uint32_t max_ = 0;
};

bool UsableImageSize(std::int64_t width, std::int64_t height);

bool DecodePng(const std::uint8_t* data, std::size_t size, DecodedImage& out);
bool DecodeJpeg(const std::uint8_t* data, std::size_t size, DecodedImage& out);
bool DecodeBmp(const std::uint8_t* data, std::size_t size, DecodedImage& out);
bool DecodeTga(const std::uint8_t* data, std::size_t size, DecodedImage& out);
bool DecodeDds(const std::uint8_t* data, std::size_t size, DecodedImage& out);

}  // namespace platform
