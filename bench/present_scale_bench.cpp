// What scaling the 1024 x 768 picture into a full-screen framebuffer costs:
// our scaler with each width of vector instructions against pixman's
// bilinear scaled composite (its SIMD fast paths), both writing the bars and
// the picture into one desktop-size buffer, with a copy of a buffer of the
// output's size as the floor. Also prints how far pixman's pixels are from
// ours, and what ours costs on an output that keeps the last frame: for a
// repeated picture ("same") and for one whose every row changed in its last
// pixel, the most the search for changed rows can add ("all new"). Last,
// two ways of finding the changed rows of a frame whose every fifth row
// changed, with the caches emptied before each as a frame's rendering
// leaves them: comparing with a kept copy of the last picture (copying the
// changed rows into it), as the scaler does, against a 64-bit hash of each
// row kept from the last picture, which reads only the new picture but can
// miss a change. Measure a Release build pinned to one core (taskset -c 2
// ...).
//
//   present_scale_bench [--frames N] [WxH ...]
#include <pixman.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <functional>
#include <string>
#include <vector>

#include "platform/picture_scale.h"
#include "platform/pixel_loops.h"

namespace {

constexpr int kPictureWidth = 1024, kPictureHeight = 768;

double CpuMs() {
  timespec t;
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

double MedianMs(int frames, const std::function<void()>& run) {
  run();  // tables made, caches warm
  std::vector<double> times;
  for (int i = 0; i < frames; ++i) {
    const double start = CpuMs();
    run();
    times.push_back(CpuMs() - start);
  }
  std::sort(times.begin(), times.end());
  return times[times.size() / 2];
}

// A picture with both smooth areas and sharp detail, like the game's.
std::vector<std::uint32_t> MakePicture() {
  std::vector<std::uint32_t> p(static_cast<std::size_t>(kPictureWidth) * kPictureHeight);
  std::uint32_t noise = 12345;
  for (int y = 0; y < kPictureHeight; ++y) {
    for (int x = 0; x < kPictureWidth; ++x) {
      noise = noise * 1664525u + 1013904223u;
      const std::uint32_t r = static_cast<std::uint32_t>(x * 255 / kPictureWidth);
      const std::uint32_t g = static_cast<std::uint32_t>(y * 255 / kPictureHeight);
      const std::uint32_t b = ((x / 8 + y / 8) % 2) ? (noise >> 24) : 128u;
      p[static_cast<std::size_t>(y) * kPictureWidth + x] = 0xFF000000u | r << 16 | g << 8 | b;
    }
  }
  return p;
}

// pixman's way: the bars as a solid fill, the picture as one SRC composite
// through a scaling transform with the bilinear filter.
struct PixmanScaler {
  pixman_image_t* source = nullptr;
  pixman_image_t* target = nullptr;
  platform::PictureArea v;
  int width = 0, height = 0;

  PixmanScaler(std::vector<std::uint32_t>& picture, std::vector<std::uint32_t>& output, int w, int h,
               const platform::PictureArea& viewport)
      : v(viewport), width(w), height(h) {
    source = pixman_image_create_bits(PIXMAN_x8r8g8b8, kPictureWidth, kPictureHeight, picture.data(),
                                      kPictureWidth * 4);
    target = pixman_image_create_bits(PIXMAN_x8r8g8b8, w, h, output.data(), w * 4);
    pixman_transform_t t;
    pixman_transform_init_scale(&t, pixman_double_to_fixed(double(kPictureWidth) / v.w),
                                pixman_double_to_fixed(double(kPictureHeight) / v.h));
    pixman_image_set_transform(source, &t);
    pixman_image_set_filter(source, PIXMAN_FILTER_BILINEAR, nullptr, 0);
    pixman_image_set_repeat(source, PIXMAN_REPEAT_PAD);
  }
  ~PixmanScaler() {
    pixman_image_unref(source);
    pixman_image_unref(target);
  }
  void Run() {
    const pixman_box32_t bars[] = {{0, 0, width, v.y},
                                   {0, v.y + v.h, width, height},
                                   {0, v.y, v.x, v.y + v.h},
                                   {v.x + v.w, v.y, width, v.y + v.h}};
    const pixman_color_t black = {0, 0, 0, 0xFFFF};
    for (const auto& bar : bars) {
      if (bar.x2 > bar.x1 && bar.y2 > bar.y1) pixman_image_fill_boxes(PIXMAN_OP_SRC, target, &black, 1, &bar);
    }
    pixman_image_composite32(PIXMAN_OP_SRC, source, nullptr, target, 0, 0, 0, 0, v.x, v.y, v.w, v.h);
  }
};

// A 64-bit hash of a row: four independent multiply-and-xor lanes, so that
// it runs at the speed of reading the row rather than of one multiply chain.
std::uint64_t RowHash(const std::uint32_t* row, int width) {
  const auto* at = reinterpret_cast<const unsigned char*>(row);
  const unsigned char* end = at + static_cast<std::size_t>(width / 2) * 8;
  std::uint64_t lane[4] = {1, 2, 3, 4};
  auto mix = [](std::uint64_t& h, const unsigned char* bytes) {
    std::uint64_t w;
    std::memcpy(&w, bytes, 8);
    h = (h ^ w) * 0x9E3779B97F4A7C15ull;
    h ^= h >> 29;
  };
  for (; end - at >= 32; at += 32)
    for (int k = 0; k < 4; ++k) mix(lane[k], at + 8 * k);
  for (; at < end; at += 8) mix(lane[0], at);
  return lane[0] ^ (lane[1] * 31) ^ (lane[2] * 961) ^ (lane[3] * 29791);
}

// Median CPU time of run, each time after prepare and after the caches were
// filled with other memory.
double ColdMedianMs(int frames, const std::function<void()>& prepare, const std::function<void()>& run) {
  static std::vector<std::uint32_t> other(static_cast<std::size_t>(16) << 20);
  std::vector<double> times;
  for (int i = 0; i < frames; ++i) {
    prepare();
    for (std::size_t k = 0; k < other.size(); k += 16) other[k] += 1;
    const double start = CpuMs();
    run();
    times.push_back(CpuMs() - start);
  }
  std::sort(times.begin(), times.end());
  return times[times.size() / 2];
}

void MeasureFindingChangedRows(const std::vector<std::uint32_t>& picture, int frames) {
  constexpr int kW = kPictureWidth, kH = kPictureHeight;
  const auto rowBytes = static_cast<std::size_t>(kW) * 4;
  std::vector<std::uint32_t> next = picture, kept = picture;
  std::vector<std::uint64_t> hashes(kH);
  std::vector<std::uint8_t> changed(kH);
  int frame = 0;
  // Every fifth row changes, in one pixel, in each new frame.
  auto newFrame = [&] {
    ++frame;
    for (int y = frame % 5; y < kH; y += 5) next[static_cast<std::size_t>(y) * kW + (y * 13) % kW] += 0x010101u;
  };
  const double compareMs = ColdMedianMs(frames, newFrame, [&] {
    for (int y = 0; y < kH; ++y) {
      const std::uint32_t* row = next.data() + static_cast<std::size_t>(y) * kW;
      std::uint32_t* last = kept.data() + static_cast<std::size_t>(y) * kW;
      changed[static_cast<std::size_t>(y)] = std::memcmp(last, row, rowBytes) != 0;
      if (changed[static_cast<std::size_t>(y)]) std::memcpy(last, row, rowBytes);
    }
  });
  int found = 0;
  const double hashMs = ColdMedianMs(frames, newFrame, [&] {
    for (int y = 0; y < kH; ++y) {
      const std::uint64_t h = RowHash(next.data() + static_cast<std::size_t>(y) * kW, kW);
      changed[static_cast<std::size_t>(y)] = h != hashes[static_cast<std::size_t>(y)];
      hashes[static_cast<std::size_t>(y)] = h;
    }
  });
  for (std::uint8_t c : changed) found += c;
  std::printf("\nfinding the changed rows of a %dx%d frame (%d of them changed), caches cold, CPU ms (median of %d)\n",
              kW, kH, found, frames);
  std::printf("  compare with a kept copy %8.3f\n  row hashes               %8.3f\n", compareMs, hashMs);
}

int Difference(const std::vector<std::uint32_t>& a, const std::vector<std::uint32_t>& b) {
  int worst = 0;
  for (std::size_t i = 0; i < a.size(); ++i)
    for (int shift = 0; shift < 24; shift += 8)
      worst = std::max(worst, std::abs(int(a[i] >> shift & 0xFF) - int(b[i] >> shift & 0xFF)));
  return worst;
}

}  // namespace

int main(int argc, char** argv) {
  int frames = 200;
  std::vector<std::pair<int, int>> sizes;
  for (int i = 1; i < argc; ++i) {
    int w = 0, h = 0;
    if (std::strcmp(argv[i], "--frames") == 0 && i + 1 < argc) {
      frames = std::max(1, std::atoi(argv[++i]));
    } else if (std::sscanf(argv[i], "%dx%d", &w, &h) == 2 && w > 0 && h > 0) {
      sizes.emplace_back(w, h);
    } else {
      std::fprintf(stderr, "usage: %s [--frames N] [WxH ...]\n", argv[0]);
      return 2;
    }
  }
  if (sizes.empty()) sizes = {{1280, 1024}, {1920, 1080}, {1366, 768}, {800, 600}};

  std::vector<std::uint32_t> picture = MakePicture();
  std::printf("scaling a %dx%d picture into the desktop, CPU ms per frame (median of %d)\n", kPictureWidth,
              kPictureHeight, frames);
  std::printf("%-10s %-10s %8s %8s %8s %8s %8s %8s %8s %8s\n", "desktop", "picture", "ours", "sse2", "scalar",
              "pixman", "copy", "differ", "same", "all new");
  for (const auto& [w, h] : sizes) {
    const platform::PictureArea v = platform::FitPicture(kPictureWidth, kPictureHeight, w, h);
    std::vector<std::uint32_t> output(static_cast<std::size_t>(w) * h), other(output.size());
    const platform::PixelRect rect{output.data(), w, h, w};
    platform::PictureScaler scaler;
    auto ours = [&] { scaler.Scale(picture.data(), kPictureWidth, kPictureHeight, kPictureWidth, rect, v, 0); };
    const platform::PixelVectors widest = platform::WidestPixelVectors();
    const double oursMs = MedianMs(frames, ours);
    platform::UsePixelVectors(platform::PixelVectors::Sse2);
    const double sse2Ms = MedianMs(frames, ours);
    platform::UsePixelVectors(platform::PixelVectors::Scalar);
    const double scalarMs = MedianMs(std::max(1, frames / 10), ours);
    platform::UsePixelVectors(widest);
    ours();

    PixmanScaler pixman(picture, other, w, h, v);
    const double pixmanMs = MedianMs(frames, [&] { pixman.Run(); });
    const int differ = Difference(output, other);
    std::vector<std::uint32_t> copy(output.size());
    const double copyMs = MedianMs(frames, [&] { std::memcpy(copy.data(), output.data(), output.size() * 4); });
    using Output = platform::PictureScaler::Output;
    const double sameMs = MedianMs(frames, [&] {
      scaler.Scale(picture.data(), kPictureWidth, kPictureHeight, kPictureWidth, rect, v, 0, Output::kLastScaled);
    });
    std::vector<std::uint32_t> changed = picture;
    for (int y = 0; y < kPictureHeight; ++y) changed[static_cast<std::size_t>(y + 1) * kPictureWidth - 1] ^= 1;
    bool flip = false;
    const double allNewMs = MedianMs(frames, [&] {
      flip = !flip;
      scaler.Scale((flip ? changed : picture).data(), kPictureWidth, kPictureHeight, kPictureWidth, rect, v, 0,
                   Output::kLastScaled);
    });
    char desk[32], shown[32];
    std::snprintf(desk, sizeof desk, "%dx%d", w, h);
    std::snprintf(shown, sizeof shown, "%dx%d", v.w, v.h);
    std::printf("%-10s %-10s %8.3f %8.3f %8.3f %8.3f %8.3f %8d %8.3f %8.3f\n", desk, shown, oursMs, sse2Ms,
                scalarMs, pixmanMs, copyMs, differ, sameMs, allNewMs);
  }
  MeasureFindingChangedRows(picture, frames);
  return 0;
}
