// Times our software render device against two peers, SDL2's software
// renderer and pixman, drawing the same frames, and a plain memory copy of
// a frame as the floor.
//
// Each scene is timed in rounds: every round draws one frame with each
// renderer (the order turning from round to round), so that a change of
// load on a shared machine falls on all of them alike. The median of the
// rounds and the middle half of them (25th to 75th percentile) are printed.
// Times are the CPU time of the drawing thread.
//
// The last line sums up the level frame:
//   ours_ms=... sdl_ms=... pixman_ms=... memcpy_ms=... ratio_sdl_over_ours=... ratio_pixman_over_ours=...
#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <unistd.h>
#include <vector>

#include "bench/bench_renderers.h"
#include "platform/render_pixel.h"  // --vectors: the device's choice of vector instructions

namespace {

using namespace bench;

// ---- The floor: copying a frame between buffers larger than the cache -----------------------

std::size_t LastLevelCacheBytes() {
  long size = sysconf(_SC_LEVEL3_CACHE_SIZE);
  if (size <= 0) size = sysconf(_SC_LEVEL2_CACHE_SIZE);
  return size > 0 ? static_cast<std::size_t>(size) : std::size_t{32} << 20;
}

// Each copy takes the next frame-sized slot of two rings each larger than
// the last-level cache, so what it reads and writes was last touched a full
// ring ago: the copy measures memory, not cache.
class FrameCopy : public Renderer {
 public:
  FrameCopy(std::size_t ringBytes) : ringBytes_(ringBytes) {
    from_.reset(new unsigned char[ringBytes]);
    to_.reset(new unsigned char[ringBytes]);
    std::memset(from_.get(), 0x5A, ringBytes);  // fault every page in now, not while timing
    std::memset(to_.get(), 0, ringBytes);
  }
  void SetFrameBytes(std::size_t bytes) {
    frameBytes_ = bytes;
    slot_ = 0;
  }
  const char* Name() const override { return "memcpy"; }
  bool Ready() const override { return true; }
  void Draw() override {
    if ((slot_ + 1) * frameBytes_ > ringBytes_) slot_ = 0;
    std::memcpy(to_.get() + slot_ * frameBytes_, from_.get() + slot_ * frameBytes_, frameBytes_);
    ++slot_;
  }
  FramePixels Frame() const override { return {}; }

 private:
  std::size_t ringBytes_, frameBytes_ = 0, slot_ = 0;
  std::unique_ptr<unsigned char[]> from_, to_;
};

// ---- Statistics -----------------------------------------------------------------------------------

struct Summary {
  double median = 0, low = 0, high = 0;  // low, high: 25th and 75th percentiles
};

Summary Summarise(std::vector<double> samples) {
  std::sort(samples.begin(), samples.end());
  auto at = [&](double fraction) { return samples[static_cast<std::size_t>(fraction * (samples.size() - 1) + 0.5)]; };
  return {at(0.5), at(0.25), at(0.75)};
}

// ---- Which peer paths filter ------------------------------------------------------------------------

// Distinct colours inside a stretched 2 x 2 checker: two when sampled nearest.
const char* Sampling(Renderer& renderer) {
  renderer.Draw();
  FramePixels frame = renderer.Frame();
  std::set<std::uint32_t> colours;
  for (int y = 40; y < 88; ++y) {
    for (int x = 40; x < 88; ++x) colours.insert(frame.pixels[static_cast<std::size_t>(y) * frame.pitch + x] & 0xFFFFFFu);
  }
  return colours.size() > 2 ? "bilinear" : "nearest";
}

void PrintSampling() {
  std::printf("sampling with bilinear asked for (a stretched checker, looked at):\n");
  Scene aligned = ProbeScene(0, true), turned = ProbeScene(0.5f, true);
  auto report = [&](const char* name, std::unique_ptr<Renderer> a, std::unique_ptr<Renderer> t) {
    std::printf("  %-7s aligned quads %s, rotated quads %s\n", name, Sampling(*a), Sampling(*t));
  };
  report("ours", MakeOurs(aligned), MakeOurs(turned));
  report("sdl", MakeSdl(aligned, nullptr), MakeSdl(turned, nullptr));
  report("pixman", MakePixman(aligned, nullptr), MakePixman(turned, nullptr));
}

// ---- Options -------------------------------------------------------------------------------------

struct Options {
  int rounds = 100;
  std::vector<std::string> scenes = SceneNames();
  bool oursOnly = false, breakdown = false, hashOnly = false;
};

std::vector<std::string> SplitCommas(const char* text) {
  std::vector<std::string> parts;
  std::string part;
  for (const char* p = text;; ++p) {
    if (*p == ',' || *p == '\0') {
      if (!part.empty()) parts.push_back(part);
      part.clear();
      if (*p == '\0') break;
    } else {
      part += *p;
    }
  }
  return parts;
}

bool ParseOptions(int argc, char** argv, Options& options) {
  for (int i = 1; i < argc; ++i) {
    const char* a = argv[i];
    if (std::strncmp(a, "--rounds=", 9) == 0) {
      options.rounds = std::max(1, std::atoi(a + 9));
    } else if (std::strncmp(a, "--scenes=", 9) == 0) {
      options.scenes = SplitCommas(a + 9);
    } else if (std::strcmp(a, "--ours-only") == 0) {
      options.oursOnly = true;
    } else if (std::strcmp(a, "--breakdown") == 0) {
      options.breakdown = true;
    } else if (std::strcmp(a, "--hash") == 0) {
      options.hashOnly = true;
    } else if (std::strcmp(a, "--vectors=scalar") == 0) {
      platform::UsePixelVectors(platform::PixelVectors::Scalar);
    } else if (std::strcmp(a, "--vectors=sse2") == 0) {
      platform::UsePixelVectors(platform::PixelVectors::Sse2);
    } else if (std::strcmp(a, "--vectors=avx2") == 0) {
      platform::UsePixelVectors(platform::PixelVectors::Avx2);
    } else {
      return false;
    }
  }
  for (const std::string& name : options.scenes) {
    if (BuildScene(name).name.empty()) {
      std::fprintf(stderr, "unknown scene: %s\n", name.c_str());
      return false;
    }
  }
  return true;
}

// FNV-1a of ours' level frame: the same on every machine and with every
// choice of vector instructions.
std::uint32_t FrameHash(const FramePixels& frame) {
  std::uint32_t hash = 2166136261u;
  for (int y = 0; y < frame.height; ++y) {
    for (int x = 0; x < frame.width; ++x) {
      std::uint32_t p = frame.pixels[static_cast<std::size_t>(y) * frame.pitch + x];
      for (int shift = 0; shift < 32; shift += 8) hash = (hash ^ (p >> shift & 0xFFu)) * 16777619u;
    }
  }
  return hash;
}

void PrintBreakdown(OursRenderer& ours, int rounds) {
  // Each kind of draw on its own, medians over the frames; the timers
  // themselves add a little to the sum.
  std::vector<double> samples[kPhaseCount];
  for (int i = 0; i < rounds; ++i) {
    double phases[kPhaseCount] = {};
    ours.DrawTimed(phases);
    for (int p = 0; p < kPhaseCount; ++p) samples[p].push_back(phases[p]);
  }
  std::printf("  ours by kind of draw:");
  for (int p = 0; p < kPhaseCount; ++p) std::printf(" %s_ms=%.3f", kPhaseNames[p], Summarise(samples[p]).median);
  std::printf("\n");
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  if (!ParseOptions(argc, argv, options)) {
    std::fprintf(stderr,
                 "usage: %s [--rounds=N] [--scenes=NAME,...] [--ours-only] [--breakdown] [--hash]\n"
                 "          [--vectors=scalar|sse2|avx2]\nscenes:",
                 argv[0]);
    for (const std::string& name : SceneNames()) std::fprintf(stderr, " %s", name.c_str());
    std::fprintf(stderr, " (or any background-WxH)\n");
    return 2;
  }
  // Without a display the present goes to SDL's headless driver.
  if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) setenv("SDL_VIDEODRIVER", "dummy", 0);
  const char* const kVectorNames[] = {"scalar", "sse2", "avx2"};
  std::printf("pixel vectors: %s\n", kVectorNames[static_cast<int>(platform::CurrentPixelVectors())]);
  if (options.hashOnly) {
    Scene level = BuildScene("level");
    auto ours = MakeOurs(level);
    ours->Draw();
    std::printf("frame_hash=%08x\n", FrameHash(ours->Frame()));
    return 0;
  }
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    std::fprintf(stderr, "SDL video unavailable: %s\n", SDL_GetError());
    return 1;
  }
  std::printf("video driver: %s\n", SDL_GetCurrentVideoDriver());
  if (!options.oursOnly) PrintSampling();

  std::unique_ptr<FrameCopy> copy;
  if (!options.oursOnly) {
    std::size_t cache = LastLevelCacheBytes();
    copy = std::make_unique<FrameCopy>(cache + cache / 4 + (std::size_t{32} << 20));
    std::printf("memcpy: frame-sized copies walking two rings of %zu MiB (last-level cache %zu MiB)\n",
                (cache + cache / 4 + (std::size_t{32} << 20)) >> 20, cache >> 20);
  }
  std::printf("rounds per scene: %d; times: median ms [25th-75th percentile]\n", options.rounds);

  Summary level[4];
  bool levelTimed = false;
  for (const std::string& name : options.scenes) {
    Scene scene = BuildScene(name);
    SDL_Window* peerWindow = nullptr;
    if (scene.presentOnly && !options.oursOnly) {
      peerWindow = SDL_CreateWindow("render_bench peers", 0, 0, scene.width, scene.height, SDL_WINDOW_HIDDEN);
    }
    std::unique_ptr<OursRenderer> ours = MakeOurs(scene);
    std::vector<Renderer*> timed = {ours.get()};
    std::unique_ptr<Renderer> sdl, pixman;
    if (!options.oursOnly) {
      sdl = MakeSdl(scene, peerWindow);
      pixman = MakePixman(scene, peerWindow);
      copy->SetFrameBytes(static_cast<std::size_t>(scene.width) * scene.height * 4);
      timed.insert(timed.end(), {sdl.get(), pixman.get(), copy.get()});
    }
    bool ready = true;
    for (Renderer* r : timed) {
      if (!r->Ready()) {
        std::printf("%s: %s could not be set up (%s); skipped\n", name.c_str(), r->Name(), SDL_GetError());
        ready = false;
      }
    }
    if (!ready) continue;
    for (Renderer* r : timed) r->Draw();  // warm caches and lazily built state
    std::vector<std::vector<double>> samples(timed.size());
    for (int round = 0; round < options.rounds; ++round) {
      for (std::size_t k = 0; k < timed.size(); ++k) {
        std::size_t which = (k + static_cast<std::size_t>(round)) % timed.size();
        double start = ThreadMilliseconds();
        timed[which]->Draw();
        samples[which].push_back(ThreadMilliseconds() - start);
      }
    }
    std::printf("%s (%dx%d, %zu quads)%s%s\n", name.c_str(), scene.width, scene.height, scene.quads.size(),
                scene.note.empty() ? "" : ": ", scene.note.c_str());
    std::vector<Summary> summaries;
    for (std::size_t k = 0; k < timed.size(); ++k) {
      summaries.push_back(Summarise(samples[k]));
      std::printf("  %-7s %8.3f [%.3f-%.3f]\n", timed[k]->Name(), summaries[k].median, summaries[k].low,
                  summaries[k].high);
    }
    if (summaries.size() == 4) {
      std::printf("  sdl/ours %.2f, pixman/ours %.2f\n", summaries[1].median / summaries[0].median,
                  summaries[2].median / summaries[0].median);
      if (name == "level") {
        std::copy(summaries.begin(), summaries.end(), level);
        levelTimed = true;
      }
    }
    if (options.breakdown && name == "level") PrintBreakdown(*ours, options.rounds);
    ours.reset();
    sdl.reset();
    pixman.reset();
    if (peerWindow) SDL_DestroyWindow(peerWindow);
  }
  if (levelTimed) {
    std::printf("ours_ms=%.3f sdl_ms=%.3f pixman_ms=%.3f memcpy_ms=%.3f ratio_sdl_over_ours=%.2f "
                "ratio_pixman_over_ours=%.2f\n",
                level[0].median, level[1].median, level[2].median, level[3].median, level[1].median / level[0].median,
                level[2].median / level[0].median);
  }
  return 0;
}
