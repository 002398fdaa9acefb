// Images for the render device: decoding PNG, JPEG, BMP/DIB, TGA and DDS
// files held in memory into textures, and saving a surface as a BMP file.
//
// A texture made from an image has power-of-two sizes: the image sits at its
// top left and the rest is transparent black. The image's own size is
// reported beside it.
#pragma once

#include <cstddef>
#include <string>

#include "platform/render.h"

namespace platform {

struct ImageInfo {
  int width = 0, height = 0;  // the image as stored in the file
};

// FileFormat keeps the format the file's pixels are in (DDS: its own pixel
// format, compressed ones included; other files A8R8G8B8 with alpha or
// X8R8G8B8 without). Argb32 converts everything to A8R8G8B8.
enum class ImageFormatChoice { FileFormat, Argb32 };

// The loader's first choice: data that begins with "DDS " keeps its own
// format, anything else is converted. When the texture cannot be made that
// way, the caller may try the other choice once.
ImageFormatChoice PreferredFormatChoice(const void* data, std::size_t size);
ImageFormatChoice OtherFormatChoice(ImageFormatChoice choice);

// Decodes the image and makes a texture of the device from it: one level, or
// with mipmaps the full chain (a DDS file's own levels where it has them,
// otherwise each level the 2x2 average of the one above). Null for data that
// is not a readable image, for a choice the image cannot be given in (a
// file format the device does not have), or when the device refuses the
// texture. info (optional) receives the image's own size.
Texture* CreateTextureFromImage(RenderDevice& device, const void* data, std::size_t size,
                                bool mipmaps, ImageFormatChoice choice, ImageInfo* info);

// The loader the engine uses: decodes the image once and makes the texture
// in the preferred choice or, when that cannot be made, in the other one.
// Null when neither can be made (see CreateTextureFromImage).
Texture* LoadTexture(RenderDevice& device, const void* data, std::size_t size, bool mipmaps,
                     ImageInfo* info);

// Writes the pixels as an uncompressed BMP file (path resolved through
// OpenFile): 24-bit for surfaces without alpha, 32-bit with an alpha mask
// otherwise. False when the file cannot be written.
bool SaveBmp(const std::string& path, const SurfacePixels& surface);

}  // namespace platform
