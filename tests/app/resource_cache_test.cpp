// The texture and font cache: which file a texture name resolves to, one
// load per name however many handles share it, the alpha of "rgb.jpg"
// images, damaged image files, and unresolvable names requested natively
// and from scripts.
//
// Textures are loaded by a headless engine with its software device. Its
// loader tells image formats by their contents, not by the file's suffix,
// so the resolution cases store a PNG of a distinct colour under each
// suffix's name: the colour of the loaded texture says which file was
// taken. The alpha cases use real JPEG files.
#include <gtest/gtest.h>

#include <jpeglib.h>
#include <luabind/luabind.hpp>
#include <png.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "App/file_name.h"
#include "App/resource_manager.h"
#include "App/script_manager.h"
#include "engine/kite_font.h"
#include "engine/kite_impl.h"
#include "script_error_capture.h"

namespace {

using TextureHandle = CResourceManager::TextureHandle;
using FontHandle = CResourceManager::FontHandle;

constexpr int kImageSize = 16;

// ---- image files ----

using PixelFunction = std::function<std::uint32_t(int x, int y)>;  // ARGB

PixelFunction Solid(std::uint32_t argb) {
  return [argb](int, int) { return argb; };
}

void WritePng(const std::string& path, const PixelFunction& pixel, int size = kImageSize) {
  std::vector<std::uint32_t> pixels(static_cast<std::size_t>(size) * size);
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) pixels[static_cast<std::size_t>(y) * size + x] = pixel(x, y);
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(size);
  image.height = static_cast<png_uint_32>(size);
  image.format = PNG_FORMAT_BGRA;  // ARGB words in little-endian memory
  ASSERT_TRUE(png_image_write_to_file(&image, path.c_str(), 0, pixels.data(), 0, nullptr)) << path;
}

// At full quality; blocks of one colour come back within a step or two.
void WriteJpeg(const std::string& path, const PixelFunction& pixel, int size = kImageSize) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  ASSERT_NE(file, nullptr) << path;
  jpeg_compress_struct jpeg;
  jpeg_error_mgr errors;
  jpeg.err = jpeg_std_error(&errors);
  jpeg_create_compress(&jpeg);
  jpeg_stdio_dest(&jpeg, file);
  jpeg.image_width = static_cast<JDIMENSION>(size);
  jpeg.image_height = static_cast<JDIMENSION>(size);
  jpeg.input_components = 3;
  jpeg.in_color_space = JCS_RGB;
  jpeg_set_defaults(&jpeg);
  jpeg_set_quality(&jpeg, 100, TRUE);
  jpeg_start_compress(&jpeg, TRUE);
  std::vector<JSAMPLE> row(static_cast<std::size_t>(size) * 3);
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      const std::uint32_t argb = pixel(x, y);
      row[x * 3 + 0] = static_cast<JSAMPLE>(argb >> 16);
      row[x * 3 + 1] = static_cast<JSAMPLE>(argb >> 8);
      row[x * 3 + 2] = static_cast<JSAMPLE>(argb);
    }
    JSAMPROW rows[] = {row.data()};
    jpeg_write_scanlines(&jpeg, rows, 1);
  }
  jpeg_finish_compress(&jpeg);
  jpeg_destroy_compress(&jpeg);
  std::fclose(file);
}

void PutU32(std::string& out, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) out += static_cast<char>((value >> (8 * i)) & 0xFFu);
}

// A 4 x 4 DDS image of one DXT1 block: it loads, but its compressed pixels
// cannot be locked as 32-bit words.
std::string Dxt1DdsFile() {
  constexpr std::uint32_t kCapsHeightWidthPixelFormat = 0x1 | 0x2 | 0x4 | 0x1000;
  constexpr std::uint32_t kFourCcFlag = 0x4;
  constexpr std::uint32_t kTextureCaps = 0x1000;
  std::string out = "DDS ";
  PutU32(out, 124);
  PutU32(out, kCapsHeightWidthPixelFormat);
  PutU32(out, 4);  // height
  PutU32(out, 4);  // width
  PutU32(out, 8);  // bytes of the top level
  for (int i = 0; i < 13; ++i) PutU32(out, 0);  // depth, levels, reserved
  PutU32(out, 32);
  PutU32(out, kFourCcFlag);
  out += "DXT1";
  for (int i = 0; i < 5; ++i) PutU32(out, 0);  // bit count and masks
  PutU32(out, kTextureCaps);
  for (int i = 0; i < 4; ++i) PutU32(out, 0);
  // Black: were the alpha file merged after all, the texture would turn
  // transparent.
  out += std::string(8, '\0');
  return out;
}

// Begins like a JPEG file, then stops: the loader rejects it.
const std::string kDamagedJpeg("\xFF\xD8\xFF\xE0 not an image", 17);

// ---- the fixture ----

// Makes the folder the current directory while it lives.
class CurrentFolder {
 public:
  explicit CurrentFolder(const std::string& folder) : m_previous(std::filesystem::current_path()) {
    std::filesystem::current_path(folder);
  }
  ~CurrentFolder() { std::filesystem::current_path(m_previous); }
  CurrentFolder(const CurrentFolder&) = delete;
  CurrentFolder& operator=(const CurrentFolder&) = delete;

 private:
  std::filesystem::path m_previous;
};

void RequestTextureFromScript(const std::string& name) { CResourceManager::GetInstance()->GetTexture(name, false); }

class ResourceCacheTest : public ::testing::Test {
 protected:
  // Once per process: a second registration would add an equal overload,
  // which the binding library then refuses as ambiguous.
  static void SetUpTestSuite() {
    static const bool registered = [] {
      luabind::module(CScriptManager::GetInstance()->GetLuaState())[luabind::def(
          "RequestTextureFromScript", &RequestTextureFromScript)];
      return true;
    }();
    static_cast<void>(registered);
  }

  void SetUp() override {
    std::filesystem::create_directory(Path("tex"));
    engine = static_cast<Kite_Impl*>(kiteCreate(KITE_VERSION));
    ASSERT_NE(engine, nullptr);
    // Relative names load from the engine's folder: the test's folder.
    engine->SetAppFolder(Folder());
    engine->System_SetStateInt(ScreenWidth, 320);
    engine->System_SetStateInt(ScreenHeight, 240);
    engine->System_SetStateBool(Windowed, true);
    engine->System_SetStateBool(SoundEnabled, false);
    ASSERT_TRUE(engine->System_Initiate()) << engine->System_GetErrorMessage();
  }

  // Cached fonts and kept textures hold on to the engine; the cache is a
  // process-wide object, so each test leaves it empty for the next.
  void TearDown() override {
    Cache()->ReleaseAll();
    if (engine) engine->Release();
    EXPECT_EQ(Kite_Impl::Instance(), nullptr);
  }

  static CResourceManager* Cache() { return CResourceManager::GetInstance(); }
  const std::string& Folder() const { return capture.Folder().Path(); }
  std::string Path(const std::string& name) const { return Folder() + name; }

  // Textures loaded from files and not yet freed.
  std::size_t LiveTextures() const { return engine->LoadedTextureCount(); }

  std::uint32_t PixelAt(const TextureHandle& handle, int x, int y) {
    std::uint32_t* pixel = engine->Texture_Lock(handle.GetValue(), true, x, y, 1, 1);
    if (!pixel) {
      ADD_FAILURE() << "texture cannot be read";
      return 0;
    }
    const std::uint32_t value = *pixel;
    engine->Texture_Unlock(handle.GetValue());
    return value;
  }

  int TextureNotFoundRows(const std::string& name) const {
    const std::string row = "Info:</FONT>\n\t\t</STRONG></FONT>Texture not found :" + name + "\t</FONT></TD>";
    const std::string document = frameworktest::ReadFile(Path("Log.html"));
    int count = 0;
    for (std::size_t at = document.find(row); at != std::string::npos; at = document.find(row, at + 1)) ++count;
    return count;
  }

  apptest::ScriptErrorCapture capture;
  Kite_Impl* engine = nullptr;
};

::testing::AssertionResult NearColour(std::uint32_t actual, std::uint32_t expected, int tolerance) {
  for (int shift = 0; shift < 32; shift += 8) {
    const int a = static_cast<int>((actual >> shift) & 0xFFu), e = static_cast<int>((expected >> shift) & 0xFFu);
    if (std::abs(a - e) > tolerance)
      return ::testing::AssertionFailure() << std::hex << "0x" << actual << " is not near 0x" << expected;
  }
  return ::testing::AssertionSuccess();
}

// ---- file names ----

TEST(FileNameTest, SplitsAtTheLastSeparatorAndTheLastDotAfterIt) {
  struct Case {
    const char* path;
    const char* directory;
    const char* base;
    const char* extension;
  };
  const Case cases[] = {
      {"data/Texture/board.png", "data/Texture", "board", "png"},
      {"data\\Texture\\board.png", "data\\Texture", "board", "png"},
      {"data/Texture\\board", "data/Texture", "board", ""},
      {"dir/board.rgb.jpg", "dir", "board.rgb", "jpg"},
      {"data.v2/board", "data.v2", "board", ""},
      {"board.tga", "", "board", "tga"},
      {"/board", "", "board", ""},
      {"dir/", "dir", "", ""},
      {"", "", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(GetFileDirectory(c.path), c.directory);
    EXPECT_EQ(GetFileBaseName(c.path), c.base);
    EXPECT_EQ(GetFileExtension(c.path), c.extension);
  }
}

// ---- resolving names ----

TEST_F(ResourceCacheTest, ANameResolvesToTheLastExistingSuffixUnlessItIsAFileItself) {
  const std::map<std::string, std::uint32_t> colourOf = {
      {"png", 0xFF000001}, {"jpg", 0xFF000002}, {"rgb.jpg", 0xFF000003}, {"dds", 0xFF000004},
      {"bmp", 0xFF000005}, {"dib", 0xFF000006}, {"jpeg", 0xFF000007}, {"tga", 0xFF000008},
      {"pcx", 0xFF000009}};
  struct Case {
    const char* what;
    std::vector<std::string> suffixes;  // files "board.<suffix>" in "tex"
    const char* request;
    const char* expectedSuffix;
  };
  const Case cases[] = {
      {"tga over png", {"png", "tga"}, "tex/board", "tga"},
      {"the only file", {"bmp"}, "tex/board", "bmp"},
      {"every suffix", {"png", "jpg", "rgb.jpg", "dds", "bmp", "dib", "jpeg", "tga"}, "tex/board", "tga"},
      {"list order, not name order", {"png", "jpg", "rgb.jpg", "dds"}, "tex/board", "dds"},
      {"jpeg over dib over bmp", {"bmp", "dib", "jpeg"}, "tex/board", "jpeg"},
      {"a suffix that names no file", {"jpg"}, "tex/board.png", "jpg"},
      {"an unknown suffix that names no file", {"png"}, "tex/board.pcx", "png"},
      {"an existing file as it stands", {"png", "tga"}, "tex/board.png", "png"},
      {"an existing file of an unknown suffix", {"pcx", "tga"}, "tex/board.pcx", "pcx"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove_all(Path("tex"));
    std::filesystem::create_directory(Path("tex"));
    for (const std::string& suffix : c.suffixes) WritePng(Path("tex/board." + suffix), Solid(colourOf.at(suffix)));

    const TextureHandle texture = Cache()->GetTexture(Path(c.request), false);

    ASSERT_FALSE(texture.IsEmpty());
    EXPECT_EQ(PixelAt(texture, 0, 0), colourOf.at(c.expectedSuffix));
    EXPECT_EQ(LiveTextures(), 1u);
  }
}

TEST_F(ResourceCacheTest, ANameWithoutAFolderMustBeAnExistingFileOfTheCurrentDirectory) {
  const CurrentFolder inFolder(Folder());
  WritePng(Path("plain.png"), Solid(0xFF123456));
  WritePng(Path("bare"), Solid(0xFF654321));

  const TextureHandle bare = Cache()->GetTexture("bare", false);
  ASSERT_FALSE(bare.IsEmpty());
  EXPECT_EQ(PixelAt(bare, 0, 0), 0xFF654321u);

  // No suffix search without a folder, though "plain.png" is right here.
  const TextureHandle plain = Cache()->GetTexture("plain", false);
  EXPECT_TRUE(plain.IsEmpty());
  EXPECT_EQ(TextureNotFoundRows("plain"), 1);
}

// ---- failures requested natively ----

TEST_F(ResourceCacheTest, ANativeRequestThatFindsNoTextureLogsItAndGetsAnEmptyHandle) {
  const CurrentFolder inFolder(Folder());
  frameworktest::WriteFile(Path("tex/notes.png"), "not an image");
  struct Case {
    const char* what;
    std::string name;
  };
  const Case cases[] = {
      {"no file for any suffix", Path("tex/missing")},
      {"a name without a folder that is no file", "missing"},
      {"a folder that does not exist", Path("nowhere/board.png")},
      {"a file the engine cannot load", Path("tex/notes.png")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TextureHandle texture;
    EXPECT_NO_THROW(texture = Cache()->GetTexture(c.name, false));
    EXPECT_TRUE(texture.IsEmpty());
    EXPECT_EQ(TextureNotFoundRows(c.name), 1);
  }
  EXPECT_EQ(LiveTextures(), 0u);
  EXPECT_TRUE(capture.ConsoleLines().empty());
}

TEST_F(ResourceCacheTest, AFailedNameIsTriedAgainOnTheNextRequest) {
  EXPECT_TRUE(Cache()->GetTexture(Path("tex/late"), false).IsEmpty());
  WritePng(Path("tex/late.tga"), Solid(0xFF00FF00));

  const TextureHandle texture = Cache()->GetTexture(Path("tex/late"), false);

  ASSERT_FALSE(texture.IsEmpty());
  EXPECT_EQ(PixelAt(texture, 0, 0), 0xFF00FF00u);
}

// ---- a missing texture requested from a script ----

TEST_F(ResourceCacheTest, AMissingTextureRequestedFromAScriptIsOneScriptErrorWithTheBareMessage) {
  const std::string name = Path("tex/missing");
  CScriptManager* host = CScriptManager::GetInstance();
  lua_State* L = host->GetLuaState();
  const int top = lua_gettop(L);

  EXPECT_FALSE(host->DoString("RequestTextureFromScript('" + name + "')"));

  EXPECT_EQ(capture.ConsoleLines(), std::vector<std::string>{"Specified wrong texture file name"});
  EXPECT_EQ(capture.LogErrorMessages(), std::vector<std::string>{"Specified wrong texture file name"});
  EXPECT_EQ(TextureNotFoundRows(name), 1);
  EXPECT_EQ(lua_gettop(L), top);
}

// ---- sharing and freeing ----

TEST_F(ResourceCacheTest, HandlesOfOneNameShareOneLoadThatIsFreedWithTheLastHandle) {
  WritePng(Path("tex/shared.png"), Solid(0xFF0000FF));
  const std::string name = Path("tex/shared");

  TextureHandle first = Cache()->GetTexture(name, false);
  TextureHandle second = Cache()->GetTexture(name, false);
  ASSERT_FALSE(first.IsEmpty());
  EXPECT_EQ(first.GetValue(), second.GetValue());
  EXPECT_EQ(LiveTextures(), 1u);

  first.Release();
  EXPECT_EQ(LiveTextures(), 1u);
  TextureHandle copy = second;
  second.Release();
  EXPECT_EQ(LiveTextures(), 1u);
  copy.Release();
  EXPECT_EQ(LiveTextures(), 0u);

  const TextureHandle third = Cache()->GetTexture(name, false);
  ASSERT_FALSE(third.IsEmpty());
  EXPECT_EQ(LiveTextures(), 1u);
  EXPECT_EQ(PixelAt(third, 0, 0), 0xFF0000FFu);
}

TEST_F(ResourceCacheTest, AKeptTextureOutlivesItsHandles) {
  WritePng(Path("tex/kept.png"), Solid(0xFF0000FF));
  const std::string name = Path("tex/kept.png");
  const kiteTexture kept = Cache()->GetTexture(name, true).GetValue();
  EXPECT_EQ(LiveTextures(), 1u);

  EXPECT_EQ(Cache()->GetTexture(name, false).GetValue(), kept);
  EXPECT_EQ(LiveTextures(), 1u);
}

TEST_F(ResourceCacheTest, NamesDifferingInCaseAreSeparateEntries) {
  WritePng(Path("tex/case.png"), Solid(0xFF0000FF));

  const TextureHandle lower = Cache()->GetTexture(Path("tex/case.png"), false);
  const TextureHandle upper = Cache()->GetTexture(Path("tex/CASE.PNG"), false);

  ASSERT_FALSE(lower.IsEmpty());
  ASSERT_FALSE(upper.IsEmpty());
  EXPECT_NE(lower.GetValue(), upper.GetValue());
  EXPECT_EQ(LiveTextures(), 2u);
}

// ---- "rgb.jpg" with its alpha file ----

constexpr std::uint32_t kJpegColour = 0xFFC8285A;
constexpr int kJpegTolerance = 3;

// Four quadrants of grey, each a whole number of JPEG blocks, twice the
// colour image's size: each quadrant must come out as one alpha value.
std::uint32_t AlphaQuadrants(int x, int y) {
  const int half = kImageSize;
  const std::uint32_t greys[2][2] = {{0x00, 0xFF}, {0x80, 0x40}};
  const std::uint32_t grey = greys[y < half ? 0 : 1][x < half ? 0 : 1];
  return 0xFF000000u | grey << 16 | grey << 8 | grey;
}

TEST_F(ResourceCacheTest, AnRgbJpgTakesItsAlphaFromTheRedOfItsAlphaJpgStretchedOverTheTexture) {
  WriteJpeg(Path("tex/pair.rgb.jpg"), Solid(kJpegColour));
  WriteJpeg(Path("tex/pair.alpha.jpg"), AlphaQuadrants, 2 * kImageSize);

  const TextureHandle merged = Cache()->GetTexture(Path("tex/pair"), false);
  // Named in full, the colour file is loaded as it is.
  const TextureHandle direct = Cache()->GetTexture(Path("tex/pair.rgb.jpg"), false);

  ASSERT_FALSE(merged.IsEmpty());
  ASSERT_FALSE(direct.IsEmpty());
  const int quarter = kImageSize / 4, threeQuarters = 3 * kImageSize / 4;
  const struct {
    int x, y;
    std::uint32_t alpha;
  } samples[] = {{quarter, quarter, 0x00}, {threeQuarters, quarter, 0xFF}, {quarter, threeQuarters, 0x80},
                 {threeQuarters, threeQuarters, 0x40}};
  for (const auto& s : samples) {
    SCOPED_TRACE(testing::Message() << "at " << s.x << ", " << s.y);
    const std::uint32_t colour = PixelAt(direct, s.x, s.y);
    EXPECT_EQ(colour >> 24, 0xFFu);
    EXPECT_TRUE(NearColour(colour, kJpegColour, kJpegTolerance));
    EXPECT_TRUE(NearColour(PixelAt(merged, s.x, s.y), (colour & 0x00FFFFFFu) | s.alpha << 24, 2));
  }
  EXPECT_EQ(LiveTextures(), 2u);  // the alpha texture went after merging
}

TEST_F(ResourceCacheTest, DamagedOrUnlockableFilesOfAnRgbJpgPairNeverBreakTheLoad) {
  struct Case {
    const char* what;
    std::function<void(const std::string& colourFile, const std::string& alphaFile)> write;
    bool loads;    // the handle holds a texture
    bool opaque;   // the texture kept the colour file's own alpha
  };
  const Case cases[] = {
      {"no alpha file",
       [](const std::string& colour, const std::string&) { WriteJpeg(colour, Solid(kJpegColour)); }, true, true},
      {"damaged colour file",
       [](const std::string& colour, const std::string& alpha) {
         frameworktest::WriteFile(colour, kDamagedJpeg);
         WriteJpeg(alpha, Solid(0xFF000000));
       },
       false, false},
      {"damaged alpha file",
       [](const std::string& colour, const std::string& alpha) {
         WriteJpeg(colour, Solid(kJpegColour));
         frameworktest::WriteFile(alpha, kDamagedJpeg);
       },
       true, true},
      {"alpha file that cannot be locked",
       [](const std::string& colour, const std::string& alpha) {
         WriteJpeg(colour, Solid(kJpegColour));
         frameworktest::WriteFile(alpha, Dxt1DdsFile());
       },
       true, true},
      {"colour file that cannot be locked",
       [](const std::string& colour, const std::string& alpha) {
         frameworktest::WriteFile(colour, Dxt1DdsFile());
         WriteJpeg(alpha, Solid(0xFF000000));
       },
       true, false},
  };
  int index = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string base = Path("tex/pair" + std::to_string(index++));
    c.write(base + ".rgb.jpg", base + ".alpha.jpg");

    TextureHandle texture;
    EXPECT_NO_THROW(texture = Cache()->GetTexture(base, false));

    EXPECT_EQ(!texture.IsEmpty(), c.loads);
    if (c.loads && c.opaque) {
      EXPECT_TRUE(NearColour(PixelAt(texture, 1, 1), kJpegColour, kJpegTolerance));
    }
    EXPECT_EQ(TextureNotFoundRows(base), c.loads ? 0 : 1);
    EXPECT_EQ(LiveTextures(), c.loads ? 1u : 0u);  // no alpha texture left behind
    texture.Release();
  }
}

// ---- fonts ----

TEST_F(ResourceCacheTest, FontsAreCachedByNameAndStayAfterTheirLastHandle) {
  frameworktest::WriteFile(Path("a.fnt"), "[KITEFONT]\r\nChar = \"A\",0,0,10,20,0,0\r\n");
  const std::string name = Path("a.fnt");

  kiteFont* font = nullptr;
  {
    const FontHandle first = Cache()->GetFont(name, false);
    const FontHandle second = Cache()->GetFont(name, false);
    ASSERT_FALSE(first.IsEmpty());
    font = first.GetValue();
    EXPECT_EQ(second.GetValue(), font);
    EXPECT_FLOAT_EQ(font->GetHeight(), 20);
  }
  EXPECT_EQ(Cache()->GetFont(name, false).GetValue(), font);

  // Another spelling is another font; a missing file still gives a font.
  const FontHandle other = Cache()->GetFont(Path("A.fnt"), true);
  const FontHandle missing = Cache()->GetFont(Path("missing.fnt"), false);
  ASSERT_FALSE(other.IsEmpty());
  ASSERT_FALSE(missing.IsEmpty());
  EXPECT_NE(other.GetValue(), font);
  EXPECT_EQ(missing.GetValue()->GetSprite('A'), nullptr);
}

}  // namespace
