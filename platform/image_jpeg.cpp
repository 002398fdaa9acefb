// JPEG through libjpeg-turbo, decoded straight to BGRA in memory (ARGB as a
// 32-bit value, alpha 255). libjpeg's errors come back here as a failed
// decode; data that ends before the image does fails too, rather than being
// padded out with grey.
#include <cstddef>
#include <cstdio>
// jpeglib.h needs size_t and FILE declared first.
#include <jerror.h>
#include <jpeglib.h>

#include <csetjmp>

#include "platform/image_internal.h"

namespace platform {
namespace {

struct JpegErrors {
  jpeg_error_mgr manager;
  std::jmp_buf jump;
  bool truncated;
};

void FailDecode(j_common_ptr common) {
  std::longjmp(reinterpret_cast<JpegErrors*>(common->err)->jump, 1);
}

void NoteMessage(j_common_ptr common, int level) {
  auto* errors = reinterpret_cast<JpegErrors*>(common->err);
  if (level < 0 && errors->manager.msg_code == JWRN_JPEG_EOF) errors->truncated = true;
}

// libjpeg reports errors by longjmp back to these two functions, which hold
// no objects that need destroying.
bool ReadJpegHeader(jpeg_decompress_struct& jpeg, JpegErrors& errors, const std::uint8_t* data,
                    std::size_t size, DecodedImage& out) {
  if (setjmp(errors.jump)) return false;
  jpeg_mem_src(&jpeg, data, static_cast<unsigned long>(size));
  jpeg_read_header(&jpeg, TRUE);
  if (!UsableImageSize(jpeg.image_width, jpeg.image_height)) return false;
  jpeg.out_color_space = JCS_EXT_BGRA;
  jpeg_start_decompress(&jpeg);
  if (jpeg.output_components != 4) return false;
  out.width = static_cast<int>(jpeg.output_width);
  out.height = static_cast<int>(jpeg.output_height);
  return true;
}

bool ReadJpegRows(jpeg_decompress_struct& jpeg, JpegErrors& errors, std::uint32_t* pixels) {
  if (setjmp(errors.jump)) return false;
  while (jpeg.output_scanline < jpeg.output_height && !errors.truncated) {
    JSAMPROW row = reinterpret_cast<JSAMPROW>(pixels + static_cast<std::size_t>(jpeg.output_scanline) *
                                                           jpeg.output_width);
    jpeg_read_scanlines(&jpeg, &row, 1);
  }
  if (!errors.truncated) jpeg_finish_decompress(&jpeg);
  return !errors.truncated;
}

}  // namespace

bool DecodeJpeg(const std::uint8_t* data, std::size_t size, DecodedImage& out) {
  jpeg_decompress_struct jpeg;
  JpegErrors errors;
  jpeg.err = jpeg_std_error(&errors.manager);
  errors.manager.error_exit = FailDecode;
  errors.manager.emit_message = NoteMessage;
  errors.truncated = false;
  jpeg_create_decompress(&jpeg);
  bool ok = ReadJpegHeader(jpeg, errors, data, size, out);
  if (ok) {
    DecodedLevel& level = out.levels.emplace_back();
    level.width = out.width;
    level.height = out.height;
    level.argb.assign(static_cast<std::size_t>(out.width) * out.height, 0u);
    ok = ReadJpegRows(jpeg, errors, level.argb.data());
  }
  jpeg_destroy_decompress(&jpeg);
  if (!ok) out = DecodedImage{};
  return ok;
}

}  // namespace platform
