// Decoding of the block-compressed texture formats (DXT1, DXT3, DXT5) into
// 32-bit ARGB, shared by the device (drawing compressed textures) and the
// image loader (converting them).
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/render.h"

namespace platform {

// Bytes of one 4x4 block: 8 for DXT1, 16 for DXT3 and DXT5.
int DxtBlockBytes(PixelFormat format);

// Blocks covering size pixels along one side: partial blocks count, and even
// the 1- and 2-pixel levels of a mip chain take one whole block.
int DxtBlocksAcross(int size);

// Bytes of a width x height level stored as rows of blocks.
std::size_t DxtLevelBytes(PixelFormat format, int width, int height);

// Decodes a width x height level stored as rows of blocks (partial blocks at
// the right and bottom edges hold the edge pixels) into width * height
// pixels.
void DecodeDxtLevel(PixelFormat format, const std::uint8_t* blocks, int width, int height,
                    std::uint32_t* out);

}  // namespace platform
