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
inline bool operator==(const PixelRect& a, const PixelRect& b) {
  return a.pixels == b.pixels && a.width == b.width && a.height == b.height && a.pitch == b.pitch;
}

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
// one size costs only the pixels. When the output still holds what the last
// call wrote there (a framebuffer the display keeps), only the output rows
// that take a changed picture row are written again, and the bars not at
// all: a game's frame mostly repeats the one before it, and the display
// then needs to be given only those rows. A picture shown at its own size
// is compared with the output itself; a scaled one with a kept copy of the
// last picture.
class PictureScaler {
 public:
  // What the output holds when Scale is called.
  enum class Output { kAnything, kLastScaled };

  // Output rows top to top + count - 1.
  struct RowBand {
    int top = 0, count = 0;
  };

  void Scale(const std::uint32_t* picture, int width, int height, int pitch, const PixelRect& output,
             const PictureArea& v, std::uint32_t bar, Output holds = Output::kAnything);

  // What the last Scale call wrote: the whole output, or else only the
  // picture area's columns of these rows, top to bottom, touching rows
  // joined into one band (none when the picture did not change).
  bool WroteWholeOutput() const { return wroteWhole_; }
  const std::vector<RowBand>& WrittenRows() const { return written_; }

  // Where an output pixel along one side takes the picture: a mix of picture
  // pixels first and second, weight 0 to 127 toward second.
  struct Taps {
    int source = 0, output = 0;
    std::vector<std::int32_t> first, second;
    std::vector<std::uint8_t> weight;
    // The same for the AVX2 loop, by runs of eight output pixels. A run's
    // base is the picture pixel its taps are counted from when all sixteen
    // lie within eight pixels of it, else -1 (the loop then reads first and
    // second); runTaps holds its eight first taps, then its eight second
    // ones, from the base. runWeights holds its eight weights as the bytes
    // (128 - w, w, 128 - w, w), in the order the loop's byte interleave
    // leaves the pixels: 0, 0, 1, 1, 4, 4, 5, 5, then 2, 2, 3, 3, 6, 6, 7, 7.
    // Each run's sixteen words are ready to load as they are.
    std::vector<std::int32_t> runBase;
    std::vector<std::int32_t> runTaps;
    std::vector<std::uint32_t> runWeights;
  };
  static void MakeTaps(int source, int output, Taps& taps);

 private:
  const std::uint32_t* ScaledRow(const std::uint32_t* picture, int pitch, int row, int keep);
  void NoteWritten(int row);

  // Marks the picture rows that differ from the last picture (all of them
  // unless same), and keeps a copy of the new one.
  void FindChangedRows(const std::uint32_t* picture, int width, int height, int pitch, bool same);

  Taps columns_, rows_;
  std::vector<std::uint32_t> scaled_[2];  // picture rows scaled across
  int scaledRow_[2] = {-1, -1};

  // The last picture (a copy when it was scaled) and where it went.
  bool shownLast_ = false;
  std::vector<std::uint32_t> last_;
  std::vector<std::uint8_t> changed_;  // by picture row, for the present call
  PixelRect lastOutput_;
  PictureArea lastArea_;
  std::uint32_t lastBar_ = 0;

  bool wroteWhole_ = false;
  std::vector<RowBand> written_;
};

}  // namespace platform
