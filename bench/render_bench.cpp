// Replays one representative 1024 x 768 level frame through the software
// render device, the same frame through SDL2's software renderer, and a plain
// copy of the frame as the floor; prints the median time of each.
//
// The frame: clear; a full-screen opaque background; 50 scene objects of
// 30-250 px, each its own texture, some rotated and scaled; 8 foreground
// overlays up to 1024 x 300; a task panel of 20 quads; 400 glyphs of 8-25 px;
// 500 spinning additive particles of 8-32 px; a 64 x 64 cursor. Quads are
// batched the way the engine batches them: one draw per run of quads with the
// same texture and blend.
#include <SDL.h>

#include <algorithm>
#include <ctime>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <vector>

#include "platform/render.h"
#include "platform/render_pixel.h"  // --vectors: the device's choice of vector instructions

namespace {

using platform::BlendFactor;
using platform::PixelFormat;
using platform::Vertex;

constexpr int kWidth = 1024, kHeight = 768;
int gFrames = 200;  // --frames=N (a few for callgrind)
constexpr int kBatchQuads = 1000;

// ---- Deterministic content ----------------------------------------------------------------

struct Random {
  std::uint32_t state = 20091030u;
  std::uint32_t Next() { return state = state * 1664525u + 1013904223u; }
  int Between(int low, int high) { return low + static_cast<int>(Next() >> 8) % (high - low + 1); }
  float Unit() { return (Next() >> 8) / 16777216.0f; }
};

struct Image {
  int width = 0, height = 0;
  std::vector<std::uint32_t> pixels;
};

std::uint32_t Pack(int a, int r, int g, int b) {
  auto c = [](int v) { return static_cast<std::uint32_t>(std::clamp(v, 0, 255)); };
  return c(a) << 24 | c(r) << 16 | c(g) << 8 | c(b);
}

// alphaAt gives 0..1 coverage for a point in 0..1 x 0..1.
Image MakeImage(int width, int height, std::uint32_t tint, const std::function<float(float, float)>& alphaAt) {
  Image image{width, height, std::vector<std::uint32_t>(static_cast<std::size_t>(width) * height)};
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      float u = (x + 0.5f) / width, v = (y + 0.5f) / height;
      int shade = static_cast<int>(64 + 128 * (0.5f + 0.5f * std::sin(u * 17 + v * 11)));
      int alpha = static_cast<int>(255 * std::clamp(alphaAt(u, v), 0.0f, 1.0f));
      image.pixels[static_cast<std::size_t>(y) * width + x] =
          Pack(alpha, (tint >> 16 & 0xFF) * shade / 255, (tint >> 8 & 0xFF) * shade / 255, (tint & 0xFF) * shade / 255);
    }
  }
  return image;
}

float SoftDisc(float u, float v, float edge) {
  float d = std::sqrt((u - 0.5f) * (u - 0.5f) + (v - 0.5f) * (v - 0.5f)) * 2;
  return (1.0f - d) / edge;
}

// ---- The frame, as quads ----------------------------------------------------------------------

struct QuadDraw {
  int image;  // index into the image list
  float x, y, width, height, angle;
  std::uint32_t colour;
  float u0, v0, u1, v1;  // in image pixels
  bool additive;
};

struct Scene {
  std::vector<Image> images;
  std::vector<QuadDraw> quads;
};

int AddImage(Scene& s, Image image) {
  s.images.push_back(std::move(image));
  return static_cast<int>(s.images.size()) - 1;
}

void AddWhole(Scene& s, int image, float x, float y, float scale = 1, float angle = 0,
              std::uint32_t colour = 0xFFFFFFFFu, bool additive = false) {
  const Image& i = s.images[static_cast<std::size_t>(image)];
  s.quads.push_back({image, x, y, i.width * scale, i.height * scale, angle, colour, 0, 0,
                     float(i.width), float(i.height), additive});
}

Scene BuildScene() {
  Scene s;
  Random random;
  int background = AddImage(s, MakeImage(kWidth, kHeight, 0xFF90C0A0u, [](float, float) { return 1.0f; }));
  AddWhole(s, background, 0, 0);
  for (int i = 0; i < 50; ++i) {
    int w = random.Between(30, 250), h = random.Between(30, 250);
    std::uint32_t tint = Pack(255, random.Between(80, 255), random.Between(80, 255), random.Between(80, 255));
    int image = AddImage(s, MakeImage(w, h, tint, [](float u, float v) { return SoftDisc(u, v, 0.08f); }));
    bool turned = i % 4 == 0;
    AddWhole(s, image, float(random.Between(0, kWidth - w)), float(random.Between(0, kHeight - h)),
             turned ? 0.8f + 0.5f * random.Unit() : 1.0f, turned ? random.Unit() * 6.28f : 0.0f);
  }
  for (int i = 0; i < 8; ++i) {
    int w = random.Between(400, 1024), h = random.Between(150, 300);
    int image = AddImage(s, MakeImage(w, h, 0xFF406030u, [](float u, float v) {
      return 0.5f + 3.0f * (std::sin(u * 23) * std::sin(v * 7) - 0.3f);  // leaves: opaque, clear, soft
    }));
    AddWhole(s, image, float(random.Between(0, kWidth - w)), i % 2 ? 0.0f : float(kHeight - h));
  }
  int panel = AddImage(s, MakeImage(1024, 128, 0xFF705030u, [](float, float v) { return v < 0.1f ? v * 10 : 0.9f; }));
  AddWhole(s, panel, 0, kHeight - 128);
  for (int i = 0; i < 19; ++i) {
    int icon = AddImage(s, MakeImage(64, 64, 0xFFE0D0A0u, [](float u, float v) { return SoftDisc(u, v, 0.1f); }));
    AddWhole(s, icon, 20.0f + i * 52, kHeight - 100, 0.75f);
  }
  // A glyph atlas of 16 x 16 cells of 16 px; glyphs drawn 8-25 px from it.
  int atlas = AddImage(s, MakeImage(256, 256, 0xFFFFFFFFu, [](float u, float v) {
    float cu = std::fmod(u * 16, 1.0f), cv = std::fmod(v * 16, 1.0f);
    return (std::abs(cu - 0.5f) < 0.15f || std::abs(cv - 0.3f) < 0.12f) && cu > 0.1f && cu < 0.9f ? 1.0f : 0.0f;
  }));
  for (int i = 0; i < 400; ++i) {
    int size = random.Between(8, 25), cell = random.Between(0, 255);
    float x = 40.0f + (i % 50) * 19, y = 40.0f + (i / 50) * 30;
    s.quads.push_back({atlas, x, y, float(size), float(size), 0, i % 2 ? 0xFFFFFFFFu : 0xFFFFE0A0u,
                       float(cell % 16 * 16), float(cell / 16 * 16), float(cell % 16 * 16 + size),
                       float(cell / 16 * 16 + size), false});
  }
  int spark = AddImage(s, MakeImage(32, 32, 0xFFFFD080u, [](float u, float v) { return SoftDisc(u, v, 1.0f); }));
  for (int i = 0; i < 500; ++i) {
    float size = float(random.Between(8, 32));
    std::uint32_t colour = Pack(random.Between(64, 255), 255, random.Between(128, 255), random.Between(64, 200));
    s.quads.push_back({spark, float(random.Between(0, kWidth - 32)), float(random.Between(0, kHeight - 32)), size,
                       size, i * 0.37f, colour, 0, 0, 32, 32, true});
  }
  int cursor = AddImage(s, MakeImage(64, 64, 0xFFFFFFFFu, [](float u, float v) { return u + v < 1.0f ? 1.0f : 0.0f; }));
  AddWhole(s, cursor, 500, 400);
  return s;
}

// Corners clockwise from the top left, rotated about the quad's centre.
void Corners(const QuadDraw& q, float out[4][2]) {
  const float local[4][2] = {{0, 0}, {q.width, 0}, {q.width, q.height}, {0, q.height}};
  float c = std::cos(q.angle), s = std::sin(q.angle), cx = q.width / 2, cy = q.height / 2;
  for (int i = 0; i < 4; ++i) {
    float dx = local[i][0] - cx, dy = local[i][1] - cy;
    out[i][0] = q.angle == 0 ? q.x + local[i][0] : q.x + cx + dx * c - dy * s;
    out[i][1] = q.angle == 0 ? q.y + local[i][1] : q.y + cy + dx * s + dy * c;
  }
}

// ---- Timing --------------------------------------------------------------------------------------

// CPU time of this thread, so that other work on a shared machine does not
// count against a frame.
double ThreadMilliseconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

// The kinds of draw that --breakdown times apart; a batch counts as the kind
// of its first quad.
enum Phase { kPhaseOther, kPhaseAligned, kPhaseRotated, kPhaseParticles, kPhaseCount };
const char* const kPhaseNames[kPhaseCount] = {"clear_present", "aligned", "rotated", "particles"};

Phase PhaseOf(const QuadDraw& q) {
  if (q.additive) return kPhaseParticles;
  return q.angle != 0 ? kPhaseRotated : kPhaseAligned;
}

// ---- Our device --------------------------------------------------------------------------------

class OursRenderer {
 public:
  explicit OursRenderer(const Scene& scene) : scene_(scene) {
    platform::PresentParams params;
    params.width = kWidth;
    params.height = kHeight;
    device_ = platform::RenderDevice::Create(nullptr, params);
    for (const Image& image : scene.images) {
      platform::Texture* t = device_->CreateTexture(image.width, image.height, 1, PixelFormat::A8R8G8B8);
      std::vector<std::uint32_t> level(static_cast<std::size_t>(t->Width()) * t->Height(), 0u);
      for (int y = 0; y < image.height; ++y) {
        std::copy_n(image.pixels.begin() + static_cast<std::ptrdiff_t>(y) * image.width, image.width,
                    level.begin() + static_cast<std::ptrdiff_t>(y) * t->Width());
      }
      t->WritePixels(0, level.data(), t->Width());
      textures_.push_back(t);
    }
    vertices_ = device_->CreateVertexBuffer(4 * kBatchQuads);
    platform::IndexBuffer* indices = device_->CreateIndexBuffer(6 * kBatchQuads);
    std::uint16_t* index = indices->Lock();
    for (int q = 0; q < kBatchQuads; ++q) {
      std::uint16_t n = static_cast<std::uint16_t>(4 * q);
      const std::uint16_t pattern[6] = {n, std::uint16_t(n + 1), std::uint16_t(n + 2), std::uint16_t(n + 2),
                                        std::uint16_t(n + 3), n};
      std::copy(pattern, pattern + 6, index + 6 * q);
    }
    indices->Unlock();
    device_->SetStreamSource(vertices_);
    device_->SetIndices(indices);
    platform::Matrix4 flip = platform::MatrixScaling(1, -1, 1);
    platform::Matrix4 shift = platform::MatrixTranslation(-0.5f, kHeight + 0.5f, 0);
    device_->SetProjectionTransform(platform::MatrixMultiply(
        platform::MatrixMultiply(flip, shift), platform::MatrixOrthoOffCenterLH(0, kWidth, 0, kHeight, 0, 1)));
    device_->SetAlphaBlendEnable(true);
    device_->SetAlphaTest(true, 1);
    device_->SetTextureFilter(platform::TextureFilter::Linear);
    device_->SetTextureAddress(platform::TextureAddress::Clamp);
  }

  // phases, when given, gets each kind of draw's time added (see Phase).
  void DrawFrame(double* phases = nullptr) {
    double start = phases ? ThreadMilliseconds() : 0;
    device_->BeginScene();
    device_->Clear(platform::ClearTarget, 0xFF000000u, 1.0f);
    if (phases) phases[kPhaseOther] += ThreadMilliseconds() - start;
    auto* out = static_cast<Vertex*>(vertices_->Lock());
    int count = 0, texture = -1;
    bool additive = false;
    Phase phase = kPhaseOther;
    auto flush = [&] {
      vertices_->Unlock();
      double drawStart = phases ? ThreadMilliseconds() : 0;
      if (count) device_->DrawIndexedPrimitive(platform::PrimitiveType::TriangleList, 0, 4 * count, 0, 2 * count);
      if (phases) phases[phase] += ThreadMilliseconds() - drawStart;
      count = 0;
      out = static_cast<Vertex*>(vertices_->Lock());
    };
    for (const QuadDraw& q : scene_.quads) {
      if (q.image != texture || q.additive != additive || count == kBatchQuads) {
        flush();
        texture = q.image;
        additive = q.additive;
        phase = PhaseOf(q);
        device_->SetTexture(0, textures_[static_cast<std::size_t>(texture)]);
        device_->SetBlendFactors(BlendFactor::SourceAlpha, additive ? BlendFactor::One : BlendFactor::InverseSourceAlpha);
      }
      const platform::Texture* t = textures_[static_cast<std::size_t>(q.image)];
      float corners[4][2];
      Corners(q, corners);
      const float uv[4][2] = {{q.u0, q.v0}, {q.u1, q.v0}, {q.u1, q.v1}, {q.u0, q.v1}};
      for (int i = 0; i < 4; ++i) {
        out[4 * count + i] = Vertex{corners[i][0], corners[i][1], 0.5f, q.colour,
                                    uv[i][0] / t->Width(), uv[i][1] / t->Height(), 0, 0};
      }
      ++count;
    }
    flush();
    vertices_->Unlock();
    start = phases ? ThreadMilliseconds() : 0;
    device_->EndScene();
    device_->Present();
    if (phases) phases[kPhaseOther] += ThreadMilliseconds() - start;
  }

  // FNV-1a of the back buffer: the same on every machine and with every
  // choice of vector instructions.
  std::uint32_t FrameHash() const {
    platform::SurfacePixels frame = device_->BackBuffer();
    std::uint32_t hash = 2166136261u;
    for (int y = 0; y < frame.height; ++y) {
      for (int x = 0; x < frame.width; ++x) {
        std::uint32_t p = frame.pixels[static_cast<std::size_t>(y) * frame.pitch + x];
        for (int shift = 0; shift < 32; shift += 8) hash = (hash ^ (p >> shift & 0xFFu)) * 16777619u;
      }
    }
    return hash;
  }

 private:
  const Scene& scene_;
  std::unique_ptr<platform::RenderDevice> device_;
  std::vector<platform::Texture*> textures_;
  platform::VertexBuffer* vertices_ = nullptr;
};

// ---- SDL2's software renderer ------------------------------------------------------------------

class SdlRenderer {
 public:
  explicit SdlRenderer(const Scene& scene) : scene_(scene) {
    surface_ = SDL_CreateRGBSurfaceWithFormat(0, kWidth, kHeight, 32, SDL_PIXELFORMAT_ARGB8888);
    renderer_ = SDL_CreateSoftwareRenderer(surface_);
    for (const Image& image : scene.images) {
      SDL_Texture* t = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC,
                                         image.width, image.height);
      SDL_UpdateTexture(t, nullptr, image.pixels.data(), image.width * 4);
      SDL_SetTextureScaleMode(t, SDL_ScaleModeLinear);
      textures_.push_back(t);
    }
  }
  ~SdlRenderer() {
    for (SDL_Texture* t : textures_) SDL_DestroyTexture(t);
    SDL_DestroyRenderer(renderer_);
    SDL_FreeSurface(surface_);
  }
  bool Ready() const { return renderer_ != nullptr; }

  void DrawFrame() {
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    std::vector<SDL_Vertex> vertices;
    std::vector<int> indices;
    int texture = -1;
    bool additive = false;
    auto flush = [&] {
      if (!vertices.empty()) {
        SDL_SetTextureBlendMode(textures_[static_cast<std::size_t>(texture)],
                                additive ? SDL_BLENDMODE_ADD : SDL_BLENDMODE_BLEND);
        SDL_RenderGeometry(renderer_, textures_[static_cast<std::size_t>(texture)], vertices.data(),
                           static_cast<int>(vertices.size()), indices.data(), static_cast<int>(indices.size()));
      }
      vertices.clear();
      indices.clear();
    };
    for (const QuadDraw& q : scene_.quads) {
      if (q.image != texture || q.additive != additive) {
        flush();
        texture = q.image;
        additive = q.additive;
      }
      const Image& image = scene_.images[static_cast<std::size_t>(q.image)];
      float corners[4][2];
      Corners(q, corners);
      const float uv[4][2] = {{q.u0, q.v0}, {q.u1, q.v0}, {q.u1, q.v1}, {q.u0, q.v1}};
      int base = static_cast<int>(vertices.size());
      SDL_Color colour{std::uint8_t(q.colour >> 16), std::uint8_t(q.colour >> 8), std::uint8_t(q.colour),
                       std::uint8_t(q.colour >> 24)};
      for (int i = 0; i < 4; ++i) {
        vertices.push_back({{corners[i][0], corners[i][1]}, colour, {uv[i][0] / image.width, uv[i][1] / image.height}});
      }
      for (int k : {0, 1, 2, 2, 3, 0}) indices.push_back(base + k);
    }
    flush();
    SDL_RenderFlush(renderer_);
  }

 private:
  const Scene& scene_;
  SDL_Surface* surface_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  std::vector<SDL_Texture*> textures_;
};

// ---- Timing --------------------------------------------------------------------------------------

double MedianMilliseconds(const std::function<void()>& frame) {
  frame();  // warm caches and lazily built state
  std::vector<double> times;
  for (int i = 0; i < gFrames; ++i) {
    double start = ThreadMilliseconds();
    frame();
    times.push_back(ThreadMilliseconds() - start);
  }
  std::sort(times.begin(), times.end());
  return times[times.size() / 2];
}

}  // namespace

// Options: --frames=N (frames timed, 200), --ours-only (skip SDL and the
// copy, e.g. under callgrind), --breakdown (time each kind of draw apart),
// --hash (draw one frame, print a hash of its pixels and stop),
// --vectors=scalar|sse2|avx2 (at most what the processor has; default: the
// widest it has).
int main(int argc, char** argv) {
  bool oursOnly = false, breakdown = false, hashOnly = false;
  for (int i = 1; i < argc; ++i) {
    if (std::strncmp(argv[i], "--frames=", 9) == 0) {
      gFrames = std::max(1, std::atoi(argv[i] + 9));
    } else if (std::strcmp(argv[i], "--ours-only") == 0) {
      oursOnly = true;
    } else if (std::strcmp(argv[i], "--breakdown") == 0) {
      breakdown = true;
    } else if (std::strcmp(argv[i], "--hash") == 0) {
      hashOnly = true;
    } else if (std::strcmp(argv[i], "--vectors=scalar") == 0) {
      platform::UsePixelVectors(platform::PixelVectors::Scalar);
    } else if (std::strcmp(argv[i], "--vectors=sse2") == 0) {
      platform::UsePixelVectors(platform::PixelVectors::Sse2);
    } else if (std::strcmp(argv[i], "--vectors=avx2") == 0) {
      platform::UsePixelVectors(platform::PixelVectors::Avx2);
    } else {
      std::fprintf(stderr, "usage: %s [--frames=N] [--ours-only] [--breakdown] [--hash] [--vectors=scalar|sse2|avx2]\n",
                   argv[0]);
      return 2;
    }
  }
  const char* const kVectorNames[] = {"scalar", "sse2", "avx2"};
  std::printf("pixel vectors: %s\n", kVectorNames[static_cast<int>(platform::CurrentPixelVectors())]);
  Scene scene = BuildScene();
  OursRenderer ours(scene);
  if (hashOnly) {
    ours.DrawFrame();
    std::printf("frame_hash=%08x\n", ours.FrameHash());
    return 0;
  }
  if (breakdown) {
    // Each kind of draw on its own, medians over the frames; the timers
    // themselves add a little to the sum.
    std::vector<double> samples[kPhaseCount];
    ours.DrawFrame();
    for (int i = 0; i < gFrames; ++i) {
      double phases[kPhaseCount] = {};
      ours.DrawFrame(phases);
      for (int p = 0; p < kPhaseCount; ++p) samples[p].push_back(phases[p]);
    }
    for (int p = 0; p < kPhaseCount; ++p) {
      std::sort(samples[p].begin(), samples[p].end());
      std::printf("%s_ms=%.3f ", kPhaseNames[p], samples[p][samples[p].size() / 2]);
    }
    std::printf("\n");
  }
  double oursMs = MedianMilliseconds([&] { ours.DrawFrame(); });
  if (oursOnly) {
    std::printf("ours_ms=%.3f frames=%d\n", oursMs, gFrames);
    return 0;
  }
  SdlRenderer sdl(scene);
  if (!sdl.Ready()) {
    std::fprintf(stderr, "SDL software renderer unavailable: %s\n", SDL_GetError());
    return 1;
  }
  double sdlMs = MedianMilliseconds([&] { sdl.DrawFrame(); });
  std::vector<std::uint32_t> from(static_cast<std::size_t>(kWidth) * kHeight, 0x12345678u), to(from.size());
  double copyMs = MedianMilliseconds([&] {
    std::memcpy(to.data(), from.data(), from.size() * sizeof(std::uint32_t));
    from[to[7] & 1023] ^= 1;  // keep the copy from being optimised away
  });
  std::printf("quads per frame: %zu, textures: %zu, frames timed: %d\n", scene.quads.size(), scene.images.size(),
              gFrames);
  std::printf("ours_ms=%.3f sdl_ms=%.3f memcpy_ms=%.3f ratio_sdl_over_ours=%.2f\n", oursMs, sdlMs, copyMs,
              sdlMs / oursMs);
  return 0;
}
