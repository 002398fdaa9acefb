// PNG through libpng: every colour type and bit depth is expanded to 8-bit
// BGRA in memory (which is ARGB as a 32-bit value); 16-bit channels keep
// their high byte. Reads go through a callback that stops at the end of the
// buffer, and libpng's errors come back here as a failed decode.
#include <png.h>

#include <csetjmp>
#include <cstring>

#include "platform/image_internal.h"

namespace platform {
namespace {

struct PngSource {
  const std::uint8_t* data;
  std::size_t size;
  std::size_t position;
};

void ReadFromMemory(png_structp png, png_bytep out, png_size_t count) {
  auto* source = static_cast<PngSource*>(png_get_io_ptr(png));
  if (count > source->size - source->position) png_error(png, "truncated");
  std::memcpy(out, source->data + source->position, count);
  source->position += count;
}

void FailDecode(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void IgnoreWarning(png_structp, png_const_charp) {}

// libpng reports errors by longjmp back to these two functions, which hold
// no objects that need destroying.
bool ReadPngHeader(png_structp png, png_infop info, PngSource& source, DecodedImage& out) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_set_read_fn(png, &source, ReadFromMemory);
  // Ancillary chunks other than transparency (text, colour profiles and the
  // like) change nothing in a texture. Skipped unread, they cannot make
  // libpng allocate the size a damaged file declares for them.
  png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, nullptr, -1);
  png_read_info(png, info);
  png_uint_32 width = png_get_image_width(png, info), height = png_get_image_height(png, info);
  if (!UsableImageSize(width, height)) return false;
  int colourType = png_get_color_type(png, info);
  out.hasAlpha = (colourType & PNG_COLOR_MASK_ALPHA) || png_get_valid(png, info, PNG_INFO_tRNS);
  png_set_expand(png);
  png_set_strip_16(png);
  png_set_gray_to_rgb(png);
  png_set_bgr(png);
  if (!out.hasAlpha) png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
  png_set_interlace_handling(png);
  png_read_update_info(png, info);
  if (png_get_rowbytes(png, info) != width * 4) return false;
  out.width = static_cast<int>(width);
  out.height = static_cast<int>(height);
  return true;
}

bool ReadPngRows(png_structp png, png_bytep* rows) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_read_image(png, rows);
  return true;
}

bool ReadPng(png_structp png, png_infop info, PngSource& source, DecodedImage& out) {
  if (!ReadPngHeader(png, info, source, out)) return false;
  DecodedLevel& level = out.levels.emplace_back();
  level.width = out.width;
  level.height = out.height;
  level.argb.assign(static_cast<std::size_t>(out.width) * out.height, 0u);
  std::vector<png_bytep> rows(static_cast<std::size_t>(out.height));
  for (int y = 0; y < out.height; ++y) {
    rows[static_cast<std::size_t>(y)] =
        reinterpret_cast<png_bytep>(level.argb.data() + static_cast<std::size_t>(y) * out.width);
  }
  return ReadPngRows(png, rows.data());
}

}  // namespace

bool DecodePng(const std::uint8_t* data, std::size_t size, DecodedImage& out) {
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, FailDecode, IgnoreWarning);
  if (!png) return false;
  png_infop info = png_create_info_struct(png);
  PngSource source{data, size, 0};
  bool ok = info && ReadPng(png, info, source, out);
  png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
  if (!ok) out = DecodedImage{};
  return ok;
}

}  // namespace platform
