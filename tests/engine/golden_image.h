// Golden-image checks of what the engine drew. A golden is a PNG under
// tests/engine/data, made once from the engine's own output and checked by
// eye. A missing or different image leaves the drawn one as a BMP in
// golden-actual/ under the working folder for inspection.
#pragma once

#include <string>

#include "engine/kite.h"

namespace enginetest {

// Per channel, out of 255: the software device's rounding may move a pixel
// by a step or two when the arithmetic changes slightly.
constexpr int kGoldenTolerance = 3;

// Empty when the two image files hold the same pixels (r, g, b) within the
// tolerance; otherwise what differs.
std::string CompareImageFiles(Kite* engine, const std::string& actualPath,
                              const std::string& goldenPath, int tolerance = kGoldenTolerance);

// Takes a snapshot of the back buffer into the folder and fails the test
// when it differs from QB_ENGINE_TEST_DATA/<golden>.png (golden may name a
// subfolder, as in "particles/burst"). Pictures of plain blocks may ask for a
// tighter tolerance.
void ExpectBackBufferMatchesGolden(Kite* engine, const std::string& folder,
                                   const std::string& golden, int tolerance = kGoldenTolerance);

}  // namespace enginetest
