/*
 * Checks drawn images against stored ones through the engine's own texture loader.
 * ExpectBackBufferMatchesGolden snapshots the back buffer to a BMP, CompareImageFiles loads that
 * file and the golden PNG as textures and frees them again, and ComparePixels locks both and scans
 * them row by row until the first pixel whose largest colour-channel difference exceeds the
 * tolerance. An empty string means a match; any other text names the first problem found. On a
 * mismatch the snapshot is copied aside and the test is marked failed without being stopped.
 */
#include "golden_image.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>

namespace enginetest {
namespace {

// Only the three low bytes are compared, so alpha never counts: 0xFF102030 against 0x00112233
// gives max(1, 2, 3) = 3.
int ChannelDistance(std::uint32_t a, std::uint32_t b) {
  int most = 0;
  for (int shift : {0, 8, 16}) {
    const int d = static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF);
    most = std::max(most, d < 0 ? -d : d);
  }
  return most;
}

std::string ComparePixels(Kite* engine, kiteTexture actual, kiteTexture golden, int tolerance) {
  // Image sizes, not the texture's padded sizes, decide whether the two pictures match.
  const int width = engine->Texture_GetWidth(actual, true);
  const int height = engine->Texture_GetHeight(actual, true);
  if (width != engine->Texture_GetWidth(golden, true) ||
      height != engine->Texture_GetHeight(golden, true))
    return "the sizes differ";
  const std::uint32_t* a = engine->Texture_Lock(actual);
  const std::uint32_t* g = engine->Texture_Lock(golden);
  std::string why = (a && g) ? "" : "cannot lock the images";
  // Rows are the texture's width apart, e.g. 128 for a 100-pixel image, which can differ between
  // the two images.
  const int pitchA = engine->Texture_GetWidth(actual), pitchG = engine->Texture_GetWidth(golden);
  // A failed lock or the first differing pixel leaves why non-empty and ends both loops.
  for (int y = 0; y < height && why.empty(); ++y)
    for (int x = 0; x < width && why.empty(); ++x)
      if (ChannelDistance(a[y * pitchA + x], g[y * pitchG + x]) > tolerance)
        why = "pixel (" + std::to_string(x) + ", " + std::to_string(y) + ") differs";
  if (a) engine->Texture_Unlock(actual);
  if (g) engine->Texture_Unlock(golden);
  return why;
}

}  // namespace

std::string CompareImageFiles(Kite* engine, const std::string& actualPath,
                              const std::string& goldenPath, int tolerance) {
  const kiteTexture actual = engine->Texture_Load(actualPath.c_str());
  const kiteTexture golden = engine->Texture_Load(goldenPath.c_str());
  // When only the golden fails to load it is named; otherwise the actual path is.
  const std::string why = (!actual || !golden)
                              ? "cannot read " + (actual ? goldenPath : actualPath)
                              : ComparePixels(engine, actual, golden, tolerance);
  if (actual) engine->Texture_Free(actual);
  if (golden) engine->Texture_Free(golden);
  return why;
}

void ExpectBackBufferMatchesGolden(Kite* engine, const std::string& folder,
                                   const std::string& golden, int tolerance) {
  // Only the file name is used for the snapshot, so "particles/burst" is shot as folder/burst.bmp.
  const std::string stem = std::filesystem::path(golden).filename().string();
  const std::string shot = folder + "/" + stem + ".bmp";
  engine->System_Snapshot(shot.c_str());
  const std::string why =
      CompareImageFiles(engine, shot, std::string(QB_ENGINE_TEST_DATA "/") + golden + ".png", tolerance);
  if (why.empty()) return;
  // An absolute path, so the failure message shows where to look; an earlier run's copy is
  // overwritten.
  const std::filesystem::path kept = std::filesystem::absolute("golden-actual/" + stem + ".bmp");
  std::filesystem::create_directories(kept.parent_path());
  std::filesystem::copy_file(shot, kept, std::filesystem::copy_options::overwrite_existing);
  ADD_FAILURE() << golden << ": " << why << "; the drawn image is in " << kept;
}

}  // namespace enginetest
