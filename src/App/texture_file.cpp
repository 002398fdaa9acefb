#include "App/texture_file.h"

#include <cstdint>
#include <stdexcept>

#include "App/file_name.h"
#include "engine/kite_engine_ref.h"
#include "platform/system.h"

namespace TextureFile {

const char* const kWrongNameMessage = "Specified wrong texture file name";

namespace {

// Later entries win when several files exist for one base name.
const char* const kSuffixes[] = {"png", "jpg", "rgb.jpg", "dds", "bmp", "dib", "jpeg", "tga"};
const char* const kColourOfAlphaPair = "rgb.jpg";
const char* const kAlphaOfPair = ".alpha.jpg";

// Loads the pair's alpha file, when there is one, into the texture. A
// missing or unreadable alpha file leaves the texture opaque as loaded.
void ApplyAlphaFile(Kite& kite, kiteTexture texture, const std::string& alphaFile) {
  if (!platform::FileExists(alphaFile)) return;
  const kiteTexture alpha = kite.Texture_Load(alphaFile.c_str(), 0, false);
  if (!alpha) return;
  MergeAlpha(kite, texture, alpha);
  kite.Texture_Free(alpha);
}

}  // namespace

Resolved Resolve(const std::string& name) {
  const std::string base = GetFileBaseName(name);
  const std::string dir = GetFileDirectory(name);
  Resolved result;
  result.file = name;
  std::string kind = GetFileExtension(name);
  if (!platform::FileExists(name)) {
    if (base.empty() || dir.empty() || !FindWithSuffix(result.file, kind, base, dir))
      throw std::runtime_error(kWrongNameMessage);
  }

  KiteEngineRef kite;
  if (!kite.get()) return result;
  result.texture = kite->Texture_Load(result.file.c_str(), 0, false);
  // Only the suffix search can choose the pair's colour file: a name that
  // ends in "rgb.jpg" itself has the extension "jpg".
  if (result.texture && kind == kColourOfAlphaPair)
    ApplyAlphaFile(*kite.get(), result.texture, dir + "/" + base + kAlphaOfPair);
  return result;
}

bool FindWithSuffix(std::string& file, std::string& kind, const std::string& base, const std::string& dir) {
  bool found = false;
  for (const char* suffix : kSuffixes) {
    const std::string candidate = dir + "/" + base + "." + suffix;
    if (!platform::FileExists(candidate)) continue;
    file = candidate;
    kind = suffix;
    found = true;
  }
  return found;
}

void MergeAlpha(Kite& kite, kiteTexture texture, kiteTexture alpha) {
  const int width = kite.Texture_GetWidth(texture), height = kite.Texture_GetHeight(texture);
  const int alphaWidth = kite.Texture_GetWidth(alpha), alphaHeight = kite.Texture_GetHeight(alpha);
  // A texture that failed to load, or whose pixels are not 32-bit words,
  // cannot be locked; it stays as it is.
  std::uint32_t* pixels = kite.Texture_Lock(texture, false);
  if (!pixels) return;
  const std::uint32_t* alphaPixels = kite.Texture_Lock(alpha, true);
  if (!alphaPixels) {
    kite.Texture_Unlock(texture);
    return;
  }
  // Texture sizes are powers of two, so the steps 1/width and 1/height add
  // up exactly and the sampled row and column stay below the alpha size.
  float v = 0;
  for (int y = 0; y < height; ++y) {
    const std::uint32_t* alphaRow = alphaPixels + static_cast<std::size_t>(v * alphaHeight) * alphaWidth;
    std::uint32_t* row = pixels + static_cast<std::size_t>(y) * width;
    float u = 0;
    for (int x = 0; x < width; ++x) {
      const std::uint32_t red = (alphaRow[static_cast<std::size_t>(u * alphaWidth)] >> 16) & 0xFFu;
      row[x] = (row[x] & 0x00FFFFFFu) | red << 24;
      u += 1.0f / width;
    }
    v += 1.0f / height;
  }
  kite.Texture_Unlock(alpha);
  kite.Texture_Unlock(texture);
}

}  // namespace TextureFile
