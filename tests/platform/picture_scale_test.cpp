// The full-screen scaler against an exact bilinear reference computed in
// doubles: every output size, odd ones included, bars and row padding
// checked pixel by pixel; every width of vector instructions gives the
// scalar code's pixels.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/picture_scale.h"
#include "platform/pixel_loops.h"

namespace platform {
namespace {

constexpr std::uint32_t kBar = 0xFF000000u;       // black as the framebuffer maps it
constexpr std::uint32_t kUntouched = 0x5A5A5A5Au;  // what the output held before
// The most a channel may differ from the exact bilinear mix: weights in
// 1/128 steps and a rounding in each of the two passes.
constexpr int kTolerance = 3;

struct Picture {
  int width, height;
  std::vector<std::uint32_t> pixels;
  std::uint32_t At(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
};

// Sharp edges, smooth ramps and noise in every channel, alpha included.
Picture MakePicture(int width, int height, std::uint32_t seed) {
  Picture p{width, height, std::vector<std::uint32_t>(static_cast<std::size_t>(width) * height)};
  std::uint32_t noise = seed;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      noise = noise * 1664525u + 1013904223u;
      const std::uint32_t a = (x + y) % 3 ? 0xFFu : noise >> 24;
      const std::uint32_t r = static_cast<std::uint32_t>(x * 255 / std::max(width - 1, 1));
      const std::uint32_t g = ((x / 3 + y / 2) % 2) ? 255u : 0u;
      const std::uint32_t b = (noise >> 8) & 0xFFu;
      p.pixels[static_cast<std::size_t>(y) * width + x] = a << 24 | r << 16 | g << 8 | b;
    }
  }
  return p;
}

// Where output pixel o of size d samples a picture side of size s: its
// centre's place less half a pixel, kept on the picture.
double SamplePlace(int o, int s, int d) {
  const double place = (o + 0.5) * s / d - 0.5;
  return std::min(std::max(place, 0.0), s - 1.0);
}

// The exact bilinear mix of one channel at an output pixel.
double Reference(const Picture& p, int ox, int oy, int w, int h, int shift) {
  const double sx = SamplePlace(ox, p.width, w), sy = SamplePlace(oy, p.height, h);
  const int x0 = static_cast<int>(sx), y0 = static_cast<int>(sy);
  const int x1 = std::min(x0 + 1, p.width - 1), y1 = std::min(y0 + 1, p.height - 1);
  const double fx = sx - x0, fy = sy - y0;
  auto c = [&](int x, int y) { return static_cast<double>((p.At(x, y) >> shift) & 0xFFu); };
  const double top = c(x0, y0) + (c(x1, y0) - c(x0, y0)) * fx;
  const double bottom = c(x0, y1) + (c(x1, y1) - c(x0, y1)) * fx;
  return top + (bottom - top) * fy;
}

struct WidestVectorsAfterwards {
  ~WidestVectorsAfterwards() { UsePixelVectors(WidestPixelVectors()); }
};

struct ScaleCase {
  const char* name;
  int pictureWidth, pictureHeight, outputWidth, outputHeight;
};

// Checks one scaled output: the bars, the row padding, and the picture
// against the reference (or, along a whole-ratio side, exact copies).
void ExpectScaled(const Picture& p, const std::vector<std::uint32_t>& out, const ScaleCase& c, int pitch,
                  const std::string& where) {
  const PictureArea v = FitPicture(p.width, p.height, c.outputWidth, c.outputHeight);
  const bool wholeAcross = v.w % p.width == 0, wholeDown = v.h % p.height == 0;
  int worst = 0, bars = 0, padding = 0, sharp = 0;
  for (int y = 0; y < c.outputHeight; ++y) {
    for (int x = 0; x < pitch; ++x) {
      const std::uint32_t got = out[static_cast<std::size_t>(y) * pitch + x];
      if (x >= c.outputWidth) {
        padding += got != kUntouched;
      } else if (x < v.x || x >= v.x + v.w || y < v.y || y >= v.y + v.h) {
        bars += got != kBar;
      } else if (wholeAcross && wholeDown) {
        sharp += got != p.At((x - v.x) / (v.w / p.width), (y - v.y) / (v.h / p.height));
      } else {
        for (int shift = 0; shift < 32; shift += 8) {
          const double want = Reference(p, x - v.x, y - v.y, v.w, v.h, shift);
          worst = std::max(worst, static_cast<int>(std::ceil(std::fabs(((got >> shift) & 0xFFu) - want) - 0.5)));
        }
      }
    }
  }
  EXPECT_LE(worst, kTolerance) << where;
  EXPECT_EQ(bars, 0) << where << ": bar pixels not black";
  EXPECT_EQ(padding, 0) << where << ": pixels written past the row";
  EXPECT_EQ(sharp, 0) << where << ": a whole-ratio pixel is not its picture pixel";
}

TEST(PictureScalerTest, MatchesBilinearReferenceWithBlackBarsAtEverySize) {
  WidestVectorsAfterwards restore;
  const ScaleCase cases[] = {
      {"letterbox 1280x1024", 1024, 768, 1280, 1024},
      {"pillarbox 1920x1080", 1024, 768, 1920, 1080},
      {"odd both ways", 64, 48, 101, 77},
      {"odd, narrower than tall", 64, 48, 83, 97},
      {"smaller desktop", 64, 48, 50, 37},
      {"smaller, odd picture", 37, 29, 23, 31},
      {"one to one with bars", 64, 48, 71, 48},
      {"twice, whole ratio", 64, 48, 128, 96},
      {"three times with bars", 16, 12, 53, 36},
      {"picture narrower than a vector", 5, 3, 17, 11},
      {"one pixel", 1, 1, 7, 5},
  };
  PixelVectors all[] = {PixelVectors::Scalar, PixelVectors::Sse2, PixelVectors::Avx2};
  // One scaler for every case, as the window keeps one: its tables follow
  // each change of size, and its rows each new picture.
  PictureScaler scaler;
  for (const ScaleCase& c : cases) {
    const Picture first = MakePicture(c.pictureWidth, c.pictureHeight, 1);
    const Picture second = MakePicture(c.pictureWidth, c.pictureHeight, 2);
    const int pitch = c.outputWidth + 3;  // a framebuffer's rows may be padded
    const PictureArea v = FitPicture(c.pictureWidth, c.pictureHeight, c.outputWidth, c.outputHeight);
    std::vector<std::uint32_t> scalar;
    for (PixelVectors vectors : all) {
      if (vectors > WidestPixelVectors()) continue;
      UsePixelVectors(vectors);
      std::vector<std::uint32_t> out(static_cast<std::size_t>(pitch) * c.outputHeight, kUntouched);
      const PixelRect rect{out.data(), c.outputWidth, c.outputHeight, pitch};
      scaler.Scale(first.pixels.data(), first.width, first.height, first.width, rect, v, kBar);
      scaler.Scale(second.pixels.data(), second.width, second.height, second.width, rect, v, kBar);
      const std::string where = std::string(c.name) + ", vectors " + std::to_string(static_cast<int>(vectors));
      if (vectors == PixelVectors::Scalar) {
        ExpectScaled(second, out, c, pitch, where);
        scalar = out;
      } else {
        EXPECT_TRUE(out == scalar) << where << ": differs from the scalar pixels";
      }
    }
  }
}

TEST(PictureScalerTest, AreaOutsideTheOutputLeavesOnlyBars) {
  const Picture p = MakePicture(8, 6, 3);
  const PictureArea cases[] = {{-1, 0, 8, 6}, {0, 0, 11, 6}, {3, 2, 8, 6}, {0, 0, 0, 0}};
  PictureScaler scaler;
  for (const PictureArea& v : cases) {
    std::vector<std::uint32_t> out(10 * 7, kUntouched);
    scaler.Scale(p.pixels.data(), p.width, p.height, p.width, PixelRect{out.data(), 10, 7, 10}, v, kBar);
    EXPECT_EQ(std::count(out.begin(), out.end(), kBar), 70) << v.x << "," << v.y << " " << v.w << "x" << v.h;
  }
}

// An output that keeps the last frame gets only the rows of changed picture
// rows written again, and ends as a full scale of the new picture would
// leave it; whatever else changed since (the area, the output, the bar, or
// an output the caller no longer vouches for) writes it all.
TEST(PictureScalerTest, AKeptOutputGetsTheChangedRowsAndEndsAsAFullScale) {
  WidestVectorsAfterwards restore;
  constexpr int kW = 40, kH = 30, kOutW = 57, kOutH = 53, kPitch = kOutW + 2;
  const Picture before = MakePicture(kW, kH, 4);
  const PictureArea area = FitPicture(kW, kH, kOutW, kOutH);
  struct Case {
    const char* name;
    std::vector<int> changedRows;  // picture rows given a new pixel
    int areaShift = 0;             // the area moved right by this much
    std::uint32_t bar = kBar;
    PictureScaler::Output holds = PictureScaler::Output::kLastScaled;
  };
  const Case cases[] = {
      {"nothing changed", {}},
      {"first row", {0}},
      {"last row", {kH - 1}},
      {"two rows apart", {7, 19}},
      {"every row", [] { std::vector<int> all(kH); for (int y = 0; y < kH; ++y) all[y] = y; return all; }()},
      {"area moved", {}, 1},
      {"bar colour changed", {}, 0, 0xFF102030u},
      {"output not vouched for", {}, 0, kBar, PictureScaler::Output::kAnything},
  };
  for (PixelVectors vectors : {PixelVectors::Scalar, PixelVectors::Sse2, PixelVectors::Avx2}) {
    if (vectors > WidestPixelVectors()) continue;
    UsePixelVectors(vectors);
    for (const Case& c : cases) {
      const std::string where = std::string(c.name) + ", vectors " + std::to_string(static_cast<int>(vectors));
      Picture after = before;
      for (int y : c.changedRows) after.pixels[static_cast<std::size_t>(y) * kW + (y * 7) % kW] ^= 0x00804020u;
      PictureArea next = area;
      next.x += c.areaShift;

      std::vector<std::uint32_t> out(static_cast<std::size_t>(kPitch) * kOutH, kUntouched);
      const PixelRect rect{out.data(), kOutW, kOutH, kPitch};
      PictureScaler scaler;
      scaler.Scale(before.pixels.data(), kW, kH, kW, rect, area, kBar);
      // A mark in the output row of an unchanged picture row: kept unless
      // the output is written anew.
      const std::size_t mark = static_cast<std::size_t>(area.y + area.h / 2) * kPitch + area.x + 1;
      const bool markRowChanges = !c.changedRows.empty() && c.changedRows.size() == static_cast<std::size_t>(kH);
      const bool writtenAnew = c.areaShift || c.bar != kBar || c.holds == PictureScaler::Output::kAnything;
      if (c.holds == PictureScaler::Output::kAnything) std::fill(out.begin(), out.end(), kUntouched);
      out[mark] = kUntouched;
      scaler.Scale(after.pixels.data(), kW, kH, kW, rect, next, c.bar, c.holds);

      std::vector<std::uint32_t> want(out.size(), kUntouched);
      PictureScaler fresh;
      fresh.Scale(after.pixels.data(), kW, kH, kW, PixelRect{want.data(), kOutW, kOutH, kPitch}, next, c.bar);
      if (!writtenAnew && !markRowChanges) {
        EXPECT_EQ(out[mark], kUntouched) << where << ": an unchanged row was written again";
        out[mark] = want[mark];
      }
      EXPECT_TRUE(out == want) << where;
    }
  }
}

// A display's copy of the framebuffer, given only what the scaler says it
// wrote: after every frame, whatever changed and however the output moved,
// it must show what a full scale of that frame shows.
TEST(PictureScalerTest, TheRowsWrittenKeepTheDisplaysCopyEqualToTheFrame) {
  constexpr int kW = 40, kH = 30;
  struct Output {
    int width, height, pitch;
  };
  const Output window{kW, kH, kW + 1}, fullScreen{57, 53, 60};
  enum class Change { kNothing, kOneRow, kBand, kEverything };
  struct Step {
    const char* name;
    Output output;
    Change change;
    bool displayLost;  // the display's copy gone (an expose): the caller vouches for nothing
    int rowsPut;       // rows the display is given, -1 when not checked
  };
  const Step steps[] = {
      {"first frame", window, Change::kEverything, true, kH},
      {"one row", window, Change::kOneRow, false, 1},
      {"a band", window, Change::kBand, false, 10},
      {"nothing", window, Change::kNothing, false, 0},
      {"everything", window, Change::kEverything, false, kH},
      {"to full screen", fullScreen, Change::kOneRow, false, fullScreen.height},
      {"one row scaled", fullScreen, Change::kOneRow, false, -1},
      {"nothing scaled", fullScreen, Change::kNothing, false, 0},
      {"a band scaled", fullScreen, Change::kBand, false, -1},
      {"exposed", fullScreen, Change::kNothing, true, fullScreen.height},
      {"everything scaled", fullScreen, Change::kEverything, false, -1},
      {"back to the window", window, Change::kBand, false, kH},
      {"one row again", window, Change::kOneRow, false, 1},
  };
  Picture frame = MakePicture(kW, kH, 5);
  std::vector<std::uint32_t> framebuffer(static_cast<std::size_t>(fullScreen.pitch) * fullScreen.height, kUntouched);
  std::vector<std::uint32_t> display;
  Output shownOutput{0, 0, 0};
  PictureScaler scaler;
  std::uint32_t stamp = 0x00010203u;
  for (const Step& step : steps) {
    auto changeRow = [&](int y) {
      frame.pixels[static_cast<std::size_t>(y) * kW + (y * 7) % kW] ^= stamp;
    };
    stamp += 0x00020406u;
    switch (step.change) {
      case Change::kNothing:
        break;
      case Change::kOneRow:
        changeRow(kH / 3);
        break;
      case Change::kBand:
        for (int y = 12; y < 22; ++y) changeRow(y);
        break;
      case Change::kEverything:
        for (int y = 0; y < kH; ++y) changeRow(y);
        break;
    }
    const Output& o = step.output;
    if (step.displayLost || o.width != shownOutput.width || o.height != shownOutput.height) {
      display.assign(static_cast<std::size_t>(o.width) * o.height, kUntouched);
      shownOutput = o;
    }
    // The same memory in both modes, as a framebuffer SDL makes anew may be.
    const PixelRect rect{framebuffer.data(), o.width, o.height, o.pitch};
    const PictureArea v = FitPicture(kW, kH, o.width, o.height);
    scaler.Scale(frame.pixels.data(), kW, kH, kW, rect, v, kBar,
                 step.displayLost ? PictureScaler::Output::kAnything : PictureScaler::Output::kLastScaled);

    int rowsPut = 0;
    auto put = [&](int top, int count, int left, int width) {
      rowsPut += count;
      for (int y = top; y < top + count; ++y)
        std::copy_n(&framebuffer[static_cast<std::size_t>(y) * o.pitch + left], width,
                    &display[static_cast<std::size_t>(y) * o.width + left]);
    };
    if (scaler.WroteWholeOutput()) {
      put(0, o.height, 0, o.width);
    } else {
      for (const PictureScaler::RowBand& band : scaler.WrittenRows()) put(band.top, band.count, v.x, v.w);
    }

    std::vector<std::uint32_t> want(static_cast<std::size_t>(o.width) * o.height, kUntouched);
    PictureScaler fresh;
    fresh.Scale(frame.pixels.data(), kW, kH, kW, PixelRect{want.data(), o.width, o.height, o.width}, v, kBar);
    EXPECT_TRUE(display == want) << step.name << ": the display shows a stale row";
    if (step.rowsPut >= 0) {
      EXPECT_EQ(rowsPut, step.rowsPut) << step.name;
    }
  }
}

}  // namespace
}  // namespace platform
