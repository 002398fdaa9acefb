// Decoding of the block-compressed texture formats (DXT1, DXT3, DXT5) into
// 32-bit ARGB, shared by the device (drawing compressed textures) and the
// image loader (converting them).
#pragma once

#include <cstdint>

#include "platform/render.h"

namespace platform {

// Bytes of one 4x4 block: 8 for DXT1, 16 for DXT3 and DXT5.
int DxtBlockBytes(PixelFormat format);

// Decodes a width x height level stored as rows of blocks (partial blocks at
// the right and bottom edges hold the edge pixels) into width * height
// pixels.
void DecodeDxtLevel(PixelFormat format, const std::uint8_t* blocks, int width, int height,
                    std::uint32_t* out);

}  // namespace platform
