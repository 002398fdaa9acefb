// Scaling the finished picture into an output of another size in one pass:
// what full screen shows, written straight into the display's framebuffer.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/picture_fit.h"

namespace platform {

// 32-bit pixels with rows pitch pixels apart.
struct PixelRect {
  std::uint32_t* pixels = nullptr;
  int width = 0, height = 0, pitch = 0;
};

// Scales a picture into an area of an output and sets every output
// pixel outside the area to the bar colour. Each output pixel takes the
// picture at its centre's place, filtered bilinearly with weights in
// 1/128 steps (within 3 of an exact bilinear mix on every channel); along a
// side whose size is a whole multiple of the picture's, each picture pixel
// becomes a run of equal output pixels instead, which keeps it sharp. All
// four channels are scaled alike. Every choice of PixelVectors gives the
// same pixels.
//
// The tables for a pair of sizes are kept, so scaling frame after frame of
// one size costs only the pixels.
class PictureScaler {
 public:
  void Scale(const std::uint32_t* picture, int width, int height, int pitch, const PixelRect& output,
             const PictureArea& v, std::uint32_t bar);

  // Where an output pixel along one side takes the picture: a mix of picture
  // pixels first and second, weight 0 to 127 toward second.
  struct Taps {
    int source = 0, output = 0;
    std::vector<std::int32_t> first, second;
    std::vector<std::uint8_t> weight;
    // The same for the AVX2 loop, by runs of eight output pixels. A run's
    // base is the picture pixel its taps are counted from when all sixteen
    // lie within eight pixels of it, else -1 (the loop then reads first and
    // second); its offsets are its eight first taps, then its eight second
    // ones, from the base. weightPairs holds each pixel's weight as the
    // bytes (128 - w, w, 128 - w, w).
    std::vector<std::int32_t> runBase;
    std::vector<std::uint8_t> runOffsets;
    std::vector<std::uint32_t> weightPairs;
  };
  static void MakeTaps(int source, int output, Taps& taps);

 private:
  const std::uint32_t* ScaledRow(const std::uint32_t* picture, int pitch, int row, int keep);

  Taps columns_, rows_;
  std::vector<std::uint32_t> scaled_[2];  // picture rows scaled across
  int scaledRow_[2] = {-1, -1};
};

}  // namespace platform
