// The image loader: every file format decoded into device textures from
// fixtures built here, the texture rules (powers of two, transparent
// padding, mip chains, the format choice), BMP writing, and damaged files
// failing without reading past their end.
#include "platform/image.h"

#include <gtest/gtest.h>
#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>
// jpeglib.h needs FILE and size_t declared first.
#include <jpeglib.h>
#include <zlib.h>

#include "platform/system.h"

namespace platform {
namespace {

using Bytes = std::vector<std::uint8_t>;

// ---- Fixture encoders ---------------------------------------------------------------------

void Put16(Bytes& b, std::uint32_t v) {
  // Little-endian: the low byte goes first, so 0x1234 is written as 0x34, 0x12.
  b.push_back(std::uint8_t(v));
  b.push_back(std::uint8_t(v >> 8));
}
// Writes the two 16-bit halves low half first, giving a little-endian 32-bit value.
void Put32(Bytes& b, std::uint32_t v) {
  Put16(b, v & 0xFFFF);
  Put16(b, v >> 16);
}
// Each int is cut to its low byte, so the callers pass byte values as plain ints.
void PutBytes(Bytes& b, std::initializer_list<int> values) {
  for (int v : values) b.push_back(std::uint8_t(v));
}

// The fields mirror PNG's IHDR; the palette and the transparency table are written only when
// non-empty.
struct PngFixture {
  int width, height, colourType, bitDepth;
  Bytes pixels;  // rows of packed samples as PNG stores them
  std::vector<png_color> palette;
  Bytes transparency;
};

// The libpng write callback: it appends each block to the Bytes passed as the io pointer.
void AppendToBytes(png_structp png, png_bytep data, png_size_t size) {
  auto* out = static_cast<Bytes*>(png_get_io_ptr(png));
  out->insert(out->end(), data, data + size);
}

bool WritePngRows(png_structp png, png_infop info, const PngFixture& fixture, Bytes* out, png_bytep* rows) {
  // libpng reports write errors by jumping back to this setjmp, which then returns false.
  if (setjmp(png_jmpbuf(png))) return false;
  png_set_write_fn(png, out, AppendToBytes, nullptr);
  png_set_IHDR(png, info, fixture.width, fixture.height, fixture.bitDepth, fixture.colourType, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  // With a palette, the tRNS data gives one alpha per palette entry, starting at entry 0.
  if (!fixture.palette.empty()) png_set_PLTE(png, info, fixture.palette.data(), int(fixture.palette.size()));
  if (!fixture.transparency.empty()) {
    png_set_tRNS(png, info, fixture.transparency.data(), int(fixture.transparency.size()), nullptr);
  }
  png_write_info(png, info);
  png_write_image(png, rows);
  png_write_end(png, info);
  return true;
}

Bytes EncodePng(const PngFixture& fixture) {
  Bytes out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  // The stride is taken as pixels / height, so pixels must hold whole rows of equal size; a
  // 2-pixel 4-bit grey row is one byte.
  std::size_t stride = fixture.pixels.size() / fixture.height;
  std::vector<png_bytep> rows;
  // libpng takes non-const row pointers, hence the const_cast on the fixture's rows.
  for (int y = 0; y < fixture.height; ++y) rows.push_back(const_cast<png_bytep>(fixture.pixels.data() + y * stride));
  EXPECT_TRUE(WritePngRows(png, info, fixture, &out, rows.data()));
  // Both structs are destroyed whether or not the write succeeded.
  png_destroy_write_struct(&png, &info);
  return out;
}

// Encodes a solid colour at quality 95, so the decoded colour lands close to the input, not
// exactly on it.
Bytes EncodeJpeg(int width, int height, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
  jpeg_compress_struct c;
  jpeg_error_mgr errors;
  c.err = jpeg_std_error(&errors);
  jpeg_create_compress(&c);
  // jpeg_mem_dest allocates the output buffer; it is copied out and then freed with std::free.
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&c, &buffer, &size);
  c.image_width = width;
  c.image_height = height;
  c.input_components = 3;
  c.in_color_space = JCS_RGB;
  jpeg_set_defaults(&c);
  jpeg_set_quality(&c, 95, TRUE);
  jpeg_start_compress(&c, TRUE);
  Bytes row;
  // One row of the solid colour is reused for every scanline.
  for (int x = 0; x < width; ++x) PutBytes(row, {r, g, b});
  while (c.next_scanline < c.image_height) {
    JSAMPROW p = row.data();
    jpeg_write_scanlines(&c, &p, 1);
  }
  jpeg_finish_compress(&c);
  Bytes out(buffer, buffer + size);
  jpeg_destroy_compress(&c);
  std::free(buffer);
  return out;
}

// BMP with a 40-byte header; rows given top to bottom, stored as the sign of
// height says.
Bytes EncodeBmp(int width, int height, int bits, const std::vector<std::uint32_t>& argb, bool topDown,
                const std::vector<std::uint32_t>& palette = {}, const Bytes& indices = {}) {
  // Rows are rounded up to whole 32-bit words: 3 pixels at 24 bits are 72 bits, rounded to 96
  // bits, or 12 bytes.
  int stride = (width * bits + 31) / 32 * 4;
  // Pixel data starts after the 14-byte file header, the 40-byte info header and 4 bytes per
  // palette entry.
  std::uint32_t offset = 14 + 40 + std::uint32_t(palette.size()) * 4;
  Bytes b;
  PutBytes(b, {'B', 'M'});
  Put32(b, offset + stride * height);
  Put32(b, 0);
  Put32(b, offset);
  Put32(b, 40);
  Put32(b, width);
  // A negative height marks rows stored top to bottom.
  Put32(b, std::uint32_t(topDown ? -height : height));
  Put16(b, 1);
  Put16(b, bits);
  // No compression, then the image size, the resolution in both directions, the number of palette
  // entries and zero important colours.
  Put32(b, 0);
  Put32(b, stride * height);
  Put32(b, 2835);
  Put32(b, 2835);
  Put32(b, std::uint32_t(palette.size()));
  Put32(b, 0);
  for (std::uint32_t c : palette) Put32(b, c);
  for (int i = 0; i < height; ++i) {
    // i counts rows in file order and y is the image row written there, so bottom-up files start
    // from the last row.
    int y = topDown ? i : height - 1 - i;
    std::size_t start = b.size();
    for (int x = 0; x < width; ++x) {
      // 8-bit files store one index byte per pixel; 24-bit ones store blue, green, red; 32-bit
      // ones add the top byte after those.
      std::uint32_t p = bits == 8 ? indices[y * width + x] : argb[y * width + x];
      if (bits == 8) PutBytes(b, {int(p)});
      if (bits >= 24) PutBytes(b, {int(p & 0xFF), int(p >> 8 & 0xFF), int(p >> 16 & 0xFF)});
      if (bits == 32) PutBytes(b, {int(p >> 24)});
    }
    // Pads each row with zeros up to the stride.
    b.resize(start + stride, 0);
  }
  return b;
}

// Builds the 18-byte TGA header: id length 0, colour-map type (1 only when a map is given), image
// type, map start and length, map entry bits, a zero origin, width, height, bits per pixel and
// descriptor.
Bytes TgaHeader(int type, int width, int height, int bits, int descriptor, int mapLength = 0,
                int mapBits = 0) {
  Bytes b;
  PutBytes(b, {0, mapLength ? 1 : 0, type});
  Put16(b, 0);
  Put16(b, mapLength);
  PutBytes(b, {mapBits});
  Put32(b, 0);
  Put16(b, width);
  Put16(b, height);
  PutBytes(b, {bits, descriptor});
  return b;
}

// Pixel-format flags for DdsHeader's pixelFlags argument.
constexpr std::uint32_t kDdsRgb = 0x40, kDdsAlpha = 0x1, kDdsFourCc = 0x4;

// Builds the 128-byte DDS header: the magic, then a 124-byte header whose embedded 32-byte pixel
// format carries either a FourCC or bit counts and masks.
Bytes DdsHeader(int width, int height, int mipCount, std::uint32_t pixelFlags, const char* fourCc,
                int bits = 0, std::uint32_t r = 0, std::uint32_t g = 0, std::uint32_t bl = 0,
                std::uint32_t a = 0) {
  Bytes b;
  PutBytes(b, {'D', 'D', 'S', ' '});
  Put32(b, 124);
  // An extra flag is set only when the file holds more than one level.
  Put32(b, 0x1007 | (mipCount > 1 ? 0x20000 : 0));
  Put32(b, height);
  Put32(b, width);
  Put32(b, 0);
  Put32(b, 0);
  Put32(b, mipCount);
  // Eleven reserved words.
  for (int i = 0; i < 11; ++i) Put32(b, 0);
  // The size of the embedded pixel format.
  Put32(b, 32);
  Put32(b, pixelFlags);
  // Uncompressed formats leave the FourCC as zero.
  if (fourCc) PutBytes(b, {fourCc[0], fourCc[1], fourCc[2], fourCc[3]});
  else Put32(b, 0);
  Put32(b, bits);
  Put32(b, r);
  Put32(b, g);
  Put32(b, bl);
  Put32(b, a);
  // The remaining five words are zero.
  for (int i = 0; i < 5; ++i) Put32(b, 0);
  return b;
}

// ---- Fixture -----------------------------------------------------------------------------

class ImageTest : public ::testing::Test {
 protected:
  // Each test gets a fresh 8 x 8 device created without a window.
  void SetUp() override {
    PresentParams params;
    params.width = params.height = 8;
    device = RenderDevice::Create(nullptr, params);
    ASSERT_TRUE(device);
  }

  Texture* Load(const Bytes& file, ImageFormatChoice choice = ImageFormatChoice::Argb32,
                bool mipmaps = false) {
    // info is reset on each load, so fields from an earlier file never survive a failed one.
    info = ImageInfo{};
    return CreateTextureFromImage(*device, file.data(), file.size(), mipmaps, choice, &info);
  }

  // Level 0 of a texture made from the file, as ARGB rows of the image.
  std::vector<std::uint32_t> Decoded(const Bytes& file) {
    // Only the image's own width and height are read, stepping rows by the pitch, so padding added
    // to reach powers of two is left out.
    Texture* t = Load(file);
    EXPECT_TRUE(t);
    if (!t) return {};
    SurfacePixels p = t->LevelPixels(0);
    std::vector<std::uint32_t> out;
    for (int y = 0; y < info.height; ++y) {
      for (int x = 0; x < info.width; ++x) out.push_back(p.pixels[y * p.pitch + x]);
    }
    return out;
  }

  std::unique_ptr<RenderDevice> device;
  ImageInfo info;
};

using Pixels = std::vector<std::uint32_t>;

// ---- PNG ---------------------------------------------------------------------------------

TEST_F(ImageTest, PngOfEveryColourTypeDecodesToArgb) {
  struct Case {
    const char* name;
    PngFixture fixture;
    Pixels expected;
  };
  // Expected values are ARGB: RGBA (255, 0, 0, 128) is 0x80FF0000, grey 90 with alpha 33 is
  // 0x215A5A5A, tRNS {0, 100} makes the first two palette entries alpha 0 and 0x64 while the third
  // stays opaque, and the 4-bit nibbles F and 3 scale by 17 to 0xFF and 0x33.
  const Case cases[] = {
      {"rgba", {2, 1, PNG_COLOR_TYPE_RGB_ALPHA, 8, {255, 0, 0, 128, 1, 2, 3, 255}, {}, {}},
       {0x80FF0000u, 0xFF010203u}},
      {"rgb", {2, 1, PNG_COLOR_TYPE_RGB, 8, {10, 20, 30, 40, 50, 60}, {}, {}},
       {0xFF0A141Eu, 0xFF28323Cu}},
      {"grey", {2, 1, PNG_COLOR_TYPE_GRAY, 8, {0, 200}, {}, {}}, {0xFF000000u, 0xFFC8C8C8u}},
      {"grey with alpha", {1, 1, PNG_COLOR_TYPE_GRAY_ALPHA, 8, {90, 33}, {}, {}}, {0x215A5A5Au}},
      {"palette with transparency",
       {3, 1, PNG_COLOR_TYPE_PALETTE, 8, {0, 1, 2}, {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}}, {0, 100}},
       {0x00FF0000u, 0x6400FF00u, 0xFF0000FFu}},
      {"16-bit keeps the high byte", {1, 1, PNG_COLOR_TYPE_RGB, 16, {0x80, 0xFF, 0x12, 0x34, 0xFF, 0x00}, {}, {}},
       {0xFF8012FFu}},
      {"4-bit grey", {2, 1, PNG_COLOR_TYPE_GRAY, 4, {0xF3}, {}, {}}, {0xFFFFFFFFu, 0xFF333333u}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Decoded(EncodePng(c.fixture)), c.expected) << c.name;
  }
}

// A chunk as PNG stores it: length, type, data and the CRC of type and data.
Bytes PngChunk(const char* type, const Bytes& data, std::uint32_t declaredLength) {
  // Length is big-endian and taken from declaredLength, not from the data size, so a chunk can
  // claim more bytes than it holds.
  Bytes chunk(8 + data.size());
  for (int i = 0; i < 4; ++i) {
    chunk[i] = std::uint8_t(declaredLength >> (24 - 8 * i));
    chunk[4 + i] = std::uint8_t(type[i]);
  }
  std::copy(data.begin(), data.end(), chunk.begin() + 8);
  // The CRC covers the type and data, not the length, so a false length still passes the CRC
  // check.
  uLong crc = crc32(crc32(0, nullptr, 0), chunk.data() + 4, uInt(chunk.size() - 4));
  PutBytes(chunk, {std::uint8_t(crc >> 24), std::uint8_t(crc >> 16), std::uint8_t(crc >> 8), std::uint8_t(crc)});
  return chunk;
}

// Text and other ancillary chunks are skipped: a real one changes nothing,
// and a damaged file declaring a 1 GiB one is refused as truncated instead of
// having that much allocated for it (the fuzz build's memory limit shows the
// allocation; here the decode must simply fail).
TEST_F(ImageTest, PngTextChunksAreSkippedWhateverSizeTheyDeclare) {
  Bytes plain = EncodePng({2, 1, PNG_COLOR_TYPE_RGB, 8, {1, 2, 3, 4, 5, 6}, {}, {}});
  // The IHDR chunk is 12 bytes of framing plus 13 of data.
  const std::size_t afterHeader = 8 + 25;  // signature, IHDR chunk
  Bytes text(2000, 'x');
  text[3] = 0;  // keyword "xxx"
  Bytes withText = plain;
  Bytes chunk = PngChunk("tEXt", text, std::uint32_t(text.size()));
  withText.insert(withText.begin() + afterHeader, chunk.begin(), chunk.end());
  // The 2000-byte tEXt chunk must decode to the same pixels as the file without it.
  EXPECT_EQ(Decoded(withText), Decoded(plain));

  // This file keeps only the signature and IHDR, followed by a chunk claiming 1 GiB but holding
  // 2000 bytes, and no image data.
  Bytes declaredHuge(plain.begin(), plain.begin() + afterHeader);
  Bytes huge = PngChunk("tEXt", text, 1u << 30);
  declaredHuge.insert(declaredHuge.end(), huge.begin(), huge.end());
  EXPECT_FALSE(Load(declaredHuge));
}

TEST_F(ImageTest, OwnFormatOfAnImageWithoutAlphaIsOpaqueThirtyTwoBit) {
  Bytes rgb = EncodePng({1, 1, PNG_COLOR_TYPE_RGB, 8, {1, 2, 3}, {}, {}});
  Bytes rgba = EncodePng({1, 1, PNG_COLOR_TYPE_RGB_ALPHA, 8, {1, 2, 3, 4}, {}, {}});
  // FileFormat keeps the file's alpha distinction and gives X8R8G8B8 for an opaque source, while
  // Argb32 gives A8R8G8B8 whatever the source.
  EXPECT_EQ(Load(rgb, ImageFormatChoice::FileFormat)->Format(), PixelFormat::X8R8G8B8);
  EXPECT_EQ(Load(rgba, ImageFormatChoice::FileFormat)->Format(), PixelFormat::A8R8G8B8);
  EXPECT_EQ(Load(rgb, ImageFormatChoice::Argb32)->Format(), PixelFormat::A8R8G8B8);
}

// ---- Sizes and levels ----------------------------------------------------------------------

TEST_F(ImageTest, TextureIsEnlargedToPowersOfTwoWithTransparentPadding) {
  // A 3 x 5 image is rounded up to a 4 x 8 texture.
  Bytes file = EncodePng({3, 5, PNG_COLOR_TYPE_RGB, 8, Bytes(3 * 5 * 3, 0x7F), {}, {}});
  Texture* t = Load(file);
  ASSERT_TRUE(t);
  EXPECT_EQ(info.width, 3);
  EXPECT_EQ(info.height, 5);
  EXPECT_EQ(t->Width(), 4);
  EXPECT_EQ(t->Height(), 8);
  EXPECT_EQ(t->LevelCount(), 1);
  SurfacePixels p = t->LevelPixels(0);
  // Row 4, column 2 is inside the image; column 3 of that row and all of row 5 are padding and
  // must be 0, fully transparent black.
  EXPECT_EQ(p.pixels[4 * 4 + 2], 0xFF7F7F7Fu);
  EXPECT_EQ(p.pixels[4 * 4 + 3], 0u);
  EXPECT_EQ(p.pixels[5 * 4 + 0], 0u);
}

TEST_F(ImageTest, MipmapsBuildTheFullChainByAveragingBoxes) {
  Bytes file = EncodePng({2, 2, PNG_COLOR_TYPE_RGB_ALPHA, 8,
                          {255, 0, 0, 255, 0, 0, 255, 255, 0, 255, 0, 0, 1, 1, 1, 1}, {}, {}});
  // The full chain of a 2 x 2 texture is two levels, 2 x 2 and 1 x 1.
  Texture* t = Load(file, ImageFormatChoice::Argb32, true);
  ASSERT_TRUE(t);
  ASSERT_EQ(t->LevelCount(), 2);
  // (255+0+0+1)/4, (0+0+255+1)/4, (0+255+0+1)/4, alpha (255+255+0+1)/4, each rounded.
  EXPECT_EQ(t->LevelPixels(1).pixels[0], 0x80404040u);
}

// ---- JPEG, BMP, TGA -------------------------------------------------------------------------

TEST_F(ImageTest, JpegDecodesOpaqueColours) {
  // 16 x 8 gives 128 pixels; index 37 is row 2, column 5, well inside the image, checked within 3
  // of each channel because JPEG is lossy.
  Pixels p = Decoded(EncodeJpeg(16, 8, 200, 100, 50));
  ASSERT_EQ(p.size(), 128u);
  EXPECT_EQ(info.width, 16);
  const int expected[3] = {200, 100, 50};
  for (int c = 0; c < 3; ++c) {
    // The shifts 16, 8 and 0 take the red, green and blue bytes.
    EXPECT_NEAR(int(p[37] >> (16 - 8 * c) & 0xFF), expected[c], 3);
  }
  EXPECT_EQ(p[37] >> 24, 0xFFu);
}

TEST_F(ImageTest, BmpRowsComeOutTopDownWhateverTheFileOrder) {
  const Pixels image = {0xFF102030u, 0xFF405060u, 0xFF708090u, 0xFFA0B0C0u, 0xFFD0E0F0u, 0xFF010203u};
  // 24-bit rows of 3 pixels are 9 bytes, padded to 12 in the file.
  EXPECT_EQ(Decoded(EncodeBmp(3, 2, 24, image, false)), image) << "24-bit bottom-up, padded rows";
  EXPECT_EQ(Decoded(EncodeBmp(3, 2, 24, image, true)), image) << "24-bit top-down";
  // 32-bit without an alpha mask: the fourth byte is not alpha.
  Pixels translucent = image;
  // The top byte 0x12 must be ignored, so the decode comes out opaque and equal to image.
  translucent[0] = 0x12102030u;
  EXPECT_EQ(Decoded(EncodeBmp(3, 2, 32, translucent, false)), image);
  // Palette entries are B, G, R words with a zero top byte yet decode opaque; index 9 lies past
  // the three entries and comes out opaque black.
  Bytes paletted = EncodeBmp(2, 2, 8, {}, false, {0x00FF0000u, 0x0000FF00u, 0x000000FFu}, {2, 1, 0, 9});
  EXPECT_EQ(Decoded(paletted), (Pixels{0xFF0000FFu, 0xFF00FF00u, 0xFFFF0000u, 0xFF000000u}));
}

TEST_F(ImageTest, TgaTrueColourPaletteAndRunLengthFiles) {
  // 24-bit, origin bottom left.
  Bytes plain = TgaHeader(2, 2, 2, 24, 0);
  // Bytes are B, G, R and the origin is bottom left, so the first stored row (0x010203, 0x040506)
  // ends up as the bottom row of the output.
  PutBytes(plain, {3, 2, 1, 6, 5, 4, 9, 8, 7, 12, 11, 10});
  EXPECT_EQ(Decoded(plain), (Pixels{0xFF070809u, 0xFF0A0B0Cu, 0xFF010203u, 0xFF040506u}));
  // 32-bit run-length, origin top left: a run of three, then one raw pixel.
  Bytes rle = TgaHeader(10, 2, 2, 32, 0x28);
  // 0x82 is a run packet of 2 + 1 = 3 copies of B, G, R, A (1, 2, 3, 128), giving 0x80030201; 0x00
  // is one raw pixel, giving 0xFF060504. Descriptor 0x28 is a top-left origin with 8 alpha bits.
  PutBytes(rle, {0x82, 1, 2, 3, 128, 0x00, 4, 5, 6, 255});
  EXPECT_EQ(Decoded(rle), (Pixels{0x80030201u, 0x80030201u, 0x80030201u, 0xFF060504u}));
  // An alpha TGA loaded in its own format becomes A8R8G8B8.
  EXPECT_TRUE(Load(rle, ImageFormatChoice::FileFormat)->Format() == PixelFormat::A8R8G8B8);
  // 8-bit indices into a 24-bit map, top left.
  Bytes mapped = TgaHeader(1, 2, 1, 8, 0x20, 2, 24);
  // Two B, G, R map entries: index 1 (255, 0, 0) is blue, 0xFF0000FF, and index 0 (0, 0, 255) is
  // red.
  PutBytes(mapped, {0, 0, 255, 255, 0, 0, 1, 0});
  EXPECT_EQ(Decoded(mapped), (Pixels{0xFF0000FFu, 0xFFFF0000u}));
}

// ---- DDS ----------------------------------------------------------------------------------------

Bytes Dxt1Block(std::uint16_t c0, std::uint16_t c1, std::uint8_t firstRow) {
  // A DXT1 block is two RGB565 endpoints followed by four index bytes, one per row; only the first
  // row's byte is set.
  Bytes b;
  Put16(b, c0);
  Put16(b, c1);
  PutBytes(b, {firstRow, 0, 0, 0});
  return b;
}

TEST_F(ImageTest, DdsCompressedKeepsItsFormatAndDrawsFromDecodedBlocks) {
  // Row 0 uses indices 0, 1, 2, 3.
  struct Case {
    const char* name;
    Bytes file;
    PixelFormat format;
    Pixels firstRow;
  };
  // c0 red above c1 blue selects four-colour mode; 0xE4 packs the indices 0, 1, 2, 3 from the low
  // bits up, and index 2 is two thirds red plus one third blue, 0xAA0055.
  Bytes fourColour = DdsHeader(4, 4, 1, kDdsFourCc, "DXT1");
  Bytes block = Dxt1Block(0xF800, 0x001F, 0xE4);
  fourColour.insert(fourColour.end(), block.begin(), block.end());
  // With c0 below c1 the block has three colours: index 2 is the midpoint 0x7F007F and index 3 is
  // transparent black.
  Bytes threeColour = DdsHeader(4, 4, 1, kDdsFourCc, "DXT1");
  block = Dxt1Block(0x001F, 0xF800, 0xE4);
  threeColour.insert(threeColour.end(), block.begin(), block.end());
  Bytes dxt5 = DdsHeader(4, 4, 1, kDdsFourCc, "DXT5");
  // The alpha endpoints are 255 and 0; index 2 is (6 * 255 + 0) / 7, or 0xDA, and index 7 is (255
  // + 6 * 0) / 7, or 0x24.
  PutBytes(dxt5, {255, 0, 0x02 | 0x01 << 3 | 0x07 << 6, 0x07 >> 2, 0, 0, 0, 0});  // alpha indices 2,1,7,0
  block = Dxt1Block(0xFFFF, 0xFFFF, 0);
  dxt5.insert(dxt5.end(), block.begin(), block.end());
  const Case cases[] = {
      {"DXT1 four colours", fourColour, PixelFormat::Dxt1, {0xFFFF0000u, 0xFF0000FFu, 0xFFAA0055u, 0xFF5500AAu}},
      {"DXT1 with transparency", threeColour, PixelFormat::Dxt1, {0xFF0000FFu, 0xFFFF0000u, 0xFF7F007Fu, 0u}},
      {"DXT5", dxt5, PixelFormat::Dxt5, {0xDAFFFFFFu, 0x00FFFFFFu, 0x24FFFFFFu, 0xFFFFFFFFu}},
  };
  for (const Case& c : cases) {
    // Each of these DDS files prefers to load in its own format.
    EXPECT_EQ(PreferredFormatChoice(c.file.data(), c.file.size()), ImageFormatChoice::FileFormat);
    Texture* t = Load(c.file, ImageFormatChoice::FileFormat);
    ASSERT_TRUE(t) << c.name;
    EXPECT_EQ(t->Format(), c.format) << c.name;
    // A compressed level cannot be locked for writing.
    EXPECT_FALSE(t->LockRect(0, nullptr, true));
    // LevelPixels of a compressed texture yields its decoded ARGB pixels.
    Pixels row(t->LevelPixels(0).pixels, t->LevelPixels(0).pixels + 4);
    EXPECT_EQ(row, c.firstRow) << c.name;
    Pixels converted = Decoded(c.file);
    EXPECT_EQ(Pixels(converted.begin(), converted.begin() + 4), c.firstRow) << c.name << " converted";
  }
}

TEST_F(ImageTest, DdsUncompressedUsesItsLevelsAndItsFormatWhenTheDeviceHasIt) {
  // Five 32-bit words: four for the 2 x 2 level 0 and one for the 1 x 1 level 1.
  Bytes argb = DdsHeader(2, 2, 2, kDdsRgb | kDdsAlpha, nullptr, 32, 0xFF0000, 0xFF00, 0xFF, 0xFF000000u);
  for (std::uint32_t p : {0x11223344u, 0x55667788u, 0x99AABBCCu, 0xDDEEFF00u, 0xCAFEBABEu}) Put32(argb, p);
  Texture* t = Load(argb, ImageFormatChoice::FileFormat, true);
  ASSERT_TRUE(t);
  EXPECT_EQ(t->Format(), PixelFormat::A8R8G8B8);
  EXPECT_EQ(t->LevelPixels(0).pixels[3], 0xDDEEFF00u);
  EXPECT_EQ(t->LevelPixels(1).pixels[0], 0xCAFEBABEu) << "the file's own level, not an average";

  Bytes rgb565 = DdsHeader(1, 1, 1, kDdsRgb, nullptr, 16, 0xF800, 0x07E0, 0x001F);
  // 0xF81F has full red and blue and no green, which expands to 0xFFFF00FF.
  Put16(rgb565, 0xF81F);
  t = Load(rgb565, ImageFormatChoice::FileFormat);
  ASSERT_TRUE(t);
  EXPECT_EQ(t->Format(), PixelFormat::R5G6B5);
  EXPECT_EQ(t->LevelPixels(0).pixels[0], 0xFFFF00FFu);
}

TEST_F(ImageTest, DdsTheDeviceCannotHoldInItsFormatLoadsOnlyConverted) {
  Bytes rgb24 = DdsHeader(1, 1, 1, kDdsRgb, nullptr, 24, 0xFF0000, 0xFF00, 0xFF);
  // The 24-bit pixel has no device format, so FileFormat fails; the other choice converts it, and
  // the B, G, R bytes give 0xFF102030.
  PutBytes(rgb24, {0x30, 0x20, 0x10});
  EXPECT_FALSE(Load(rgb24, ImageFormatChoice::FileFormat));
  Texture* t = Load(rgb24, OtherFormatChoice(ImageFormatChoice::FileFormat));
  ASSERT_TRUE(t);
  EXPECT_EQ(t->LevelPixels(0).pixels[0], 0xFF102030u);
  // Compressed levels cannot be averaged: a chain missing from the file
  // needs the converted form.
  Bytes dxt1 = DdsHeader(4, 4, 1, kDdsFourCc, "DXT1");
  // A solid red 4 x 4 block whose three averaged levels (4, 2, 1) all stay red.
  Bytes block = Dxt1Block(0xF800, 0xF800, 0);
  dxt1.insert(dxt1.end(), block.begin(), block.end());
  EXPECT_FALSE(Load(dxt1, ImageFormatChoice::FileFormat, true));
  t = Load(dxt1, ImageFormatChoice::Argb32, true);
  ASSERT_TRUE(t);
  EXPECT_EQ(t->LevelCount(), 3);
  EXPECT_EQ(t->LevelPixels(2).pixels[0], 0xFFFF0000u);

  // The engine's loader takes the converted form by itself, from the one
  // decode, and keeps the file's own format where the device has it.
  ImageInfo loaded;
  // LoadTexture falls back to the converted form for the 24-bit file and still fills the
  // ImageInfo.
  t = LoadTexture(*device, rgb24.data(), rgb24.size(), false, &loaded);
  ASSERT_TRUE(t);
  EXPECT_EQ(t->LevelPixels(0).pixels[0], 0xFF102030u);
  EXPECT_EQ(loaded.width, 1);
  // With mipmaps requested the DXT1 chain cannot be built in its own format, so it comes out
  // A8R8G8B8; without mipmaps it stays Dxt1.
  t = LoadTexture(*device, dxt1.data(), dxt1.size(), true, nullptr);
  ASSERT_TRUE(t);
  EXPECT_EQ(t->Format(), PixelFormat::A8R8G8B8);
  t = LoadTexture(*device, dxt1.data(), dxt1.size(), false, nullptr);
  ASSERT_TRUE(t);
  EXPECT_EQ(t->Format(), PixelFormat::Dxt1);
}

TEST_F(ImageTest, OnlyDdsDataPrefersItsOwnFormat) {
  Bytes png = EncodePng({1, 1, PNG_COLOR_TYPE_GRAY, 8, {1}, {}, {}});
  // A PNG prefers Argb32, as do three bytes "DDS" that are too short for a DDS header.
  EXPECT_EQ(PreferredFormatChoice(png.data(), png.size()), ImageFormatChoice::Argb32);
  EXPECT_EQ(PreferredFormatChoice("DDS", 3), ImageFormatChoice::Argb32);
  // OtherFormatChoice swaps the two choices.
  EXPECT_EQ(OtherFormatChoice(ImageFormatChoice::Argb32), ImageFormatChoice::FileFormat);
}

// ---- Damaged files -----------------------------------------------------------------------------

struct Sample {
  const char* name;
  Bytes file;
  std::size_t optionalTail;  // bytes after the image data that a decoder need not read
};

std::vector<Sample> Samples() {
  // Run of 2, raw packet of 3, run of 1: six pixels for the 3 x 2 image.
  Bytes tga = TgaHeader(10, 3, 2, 24, 0);
  PutBytes(tga, {0x81, 1, 2, 3, 0x02, 4, 5, 6, 7, 8, 9, 1, 2, 3, 0x80, 4, 4, 4});
  // A 2 x 2 image indexing a two-entry map of 32-bit colours.
  Bytes mapped = TgaHeader(1, 2, 2, 8, 0, 2, 32);
  PutBytes(mapped, {1, 2, 3, 4, 5, 6, 7, 8, 0, 1, 1, 0});
  Bytes dds = DdsHeader(8, 4, 2, kDdsFourCc, "DXT5");
  // An 8 x 4 DXT5 level 0 needs two 16-byte blocks and its 4 x 2 level 1 one more, 48 bytes in
  // all.
  dds.resize(dds.size() + 2 * 16 + 16, 0x5A);
  Bytes dds32 = DdsHeader(2, 2, 1, kDdsRgb, nullptr, 32, 0xFF0000, 0xFF00, 0xFF);
  dds32.resize(dds32.size() + 16, 0x33);
  Bytes png = EncodePng({4, 3, PNG_COLOR_TYPE_PALETTE, 8, Bytes(12, 1), {{1, 2, 3}, {4, 5, 6}}, {7}});
  // The IEND chunk is 12 bytes (length, type, CRC) carrying no data, so a PNG cut inside it may
  // still decode.
  const std::size_t kPngEndChunk = 12;
  return {
      {"png", png, kPngEndChunk},
      {"png 16-bit", EncodePng({3, 2, PNG_COLOR_TYPE_RGB_ALPHA, 16, Bytes(48, 0x44), {}, {}}), kPngEndChunk},
      {"jpeg", EncodeJpeg(24, 17, 10, 200, 30), 0},
      {"bmp 24", EncodeBmp(3, 3, 24, Pixels(9, 0xFF123456u), false), 0},
      {"bmp 8", EncodeBmp(3, 2, 8, {}, true, {1, 2, 3}, {0, 1, 2, 2, 1, 0}), 0},
      {"tga rle", tga, 0},
      {"tga mapped", mapped, 0},
      {"dds dxt5", dds, 0},
      {"dds 32", dds32, 0},
  };
}

TEST_F(ImageTest, TruncatedFilesFailWithoutReadingPastTheirEnd) {
  for (const Sample& s : Samples()) {
    ASSERT_TRUE(Load(s.file)) << s.name;
    // Every prefix shorter than the whole file is tried, starting from zero bytes.
    for (std::size_t length = 0; length < s.file.size(); ++length) {
      // A copy of exactly that length, so that any read past it is caught.
      std::unique_ptr<std::uint8_t[]> cut(new std::uint8_t[length]);
      std::memcpy(cut.get(), s.file.data(), length);
      Texture* t = CreateTextureFromImage(*device, cut.get(), length, false, ImageFormatChoice::Argb32, nullptr);
      // Only cuts that reach into the required data must fail; those within the optional tail may
      // go either way.
      if (length + s.optionalTail < s.file.size()) {
        EXPECT_FALSE(t) << s.name << " cut to " << length;
      }
      // Any texture that was made is released, so the device does not accumulate them over every
      // length.
      if (t) device->Release(t);
    }
  }
}

TEST_F(ImageTest, CorruptedFilesNeverCrash) {
  // A fixed seed for a linear congruential generator makes the damage the same on every run.
  std::uint32_t seed = 12345;
  auto next = [&seed] { return seed = seed * 1664525u + 1013904223u; };
  for (const Sample& s : Samples()) {
    for (int round = 0; round < 300; ++round) {
      Bytes damaged = s.file;
      // One to four bytes are damaged per round; the XOR value always has its low bit set, so each
      // hit changes its byte.
      for (int hits = 0; hits < 1 + round % 4; ++hits) damaged[next() % damaged.size()] ^= std::uint8_t(next() >> 24 | 1);
      // Rounds alternate mipmaps and mix in the FileFormat choice, so damage reaches the chain
      // building and the own-format paths too.
      Texture* t = CreateTextureFromImage(*device, damaged.data(), damaged.size(), round % 2 == 0,
                                          round % 3 == 0 ? ImageFormatChoice::FileFormat : ImageFormatChoice::Argb32,
                                          nullptr);
      if (t) device->Release(t);
    }
  }
}

// ---- Writing ------------------------------------------------------------------------------------

class BmpFileTest : public ImageTest {
 protected:
  // One file per test: ctest runs the tests of this fixture side by side.
  std::string path = ::testing::TempDir() + "quillbury_snapshot_" +
                     ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".bmp";
  // Removes the snapshot after each test.
  void TearDown() override { std::remove(path.c_str()); }
  Bytes ReadBack() {
    Bytes out;
    EXPECT_TRUE(ReadWholeFile(path, out));
    return out;
  }
};

TEST_F(BmpFileTest, SurfaceWithoutAlphaIsSavedAsTwentyFourBitBmp) {
  const Pixels pixels = {0xFF010203u, 0xFF040506u, 0xFF070809u, 0x000A0B0Cu, 0xFF0D0E0Fu, 0xFF101112u};
  ASSERT_TRUE(SaveBmp(path, SurfacePixels{pixels.data(), 3, 2, 3, false}));
  Bytes file = ReadBack();
  ASSERT_EQ(file.size(), 54u + 2 * 12);  // rows of 9 bytes padded to 12
  // Byte 28 is the bits-per-pixel field: the 14-byte file header plus 14 bytes into the info
  // header.
  EXPECT_EQ(file[28], 24);
  Pixels opaque = pixels;
  // Without alpha the saved file drops the fourth pixel's zero alpha, so it reads back opaque.
  opaque[3] |= 0xFF000000u;
  EXPECT_EQ(Decoded(file), opaque);
}

TEST_F(BmpFileTest, SurfaceWithAlphaKeepsItInThirtyTwoBits) {
  const Pixels pixels = {0x80FF0000u, 0x00000000u, 0xFF00FF00u, 0x200000FFu};
  ASSERT_TRUE(SaveBmp(path, SurfacePixels{pixels.data(), 2, 2, 2, true}));
  Bytes file = ReadBack();
  EXPECT_EQ(file[28], 32);
  EXPECT_EQ(Decoded(file), pixels);
}

TEST_F(BmpFileTest, BackBufferSnapshotHasThePicture) {
  device->Clear(ClearTarget, 0xFF336699u, 1.0f);
  ASSERT_TRUE(SaveBmp(path, device->BackBuffer()));
  Pixels p = Decoded(ReadBack());
  // The 8 x 8 back buffer gives 64 pixels, all the clear colour.
  EXPECT_EQ(p, Pixels(64, 0xFF336699u));
  // Saving into a folder that does not exist must fail.
  EXPECT_FALSE(SaveBmp(::testing::TempDir() + "no/such/folder/shot.bmp", device->BackBuffer()));
}

}  // namespace
}  // namespace platform
