// Our software render device, driven the way the engine drives it: quads
// batched into one draw per run of the same texture and blend, alpha
// blending with an alpha test of 1, clamped texture addressing.
#include <algorithm>
#include <ctime>

#include "bench/bench_renderers.h"
#include "platform/render.h"

namespace bench {

// Indexed by Phase, so the first name is the one kPhaseOther's time is reported under: clearing,
// switching targets, ending the scene and presenting.
const char* const kPhaseNames[kPhaseCount] = {"clear_present", "aligned", "rotated", "particles"};

// Reads this thread's CPU clock and folds seconds and nanoseconds into milliseconds; 2 s and
// 500000 ns, for example, give 2000.5. Only differences between two readings are used.
double ThreadMilliseconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

namespace {

using platform::BlendFactor;
using platform::PixelFormat;
using platform::Vertex;

// Quads per fill of the vertex buffer: 4000 vertices and 6000 indices, so the largest index, 3999,
// still fits the 16-bit index buffer.
constexpr int kBatchQuads = 1000;

// Additive is tested first, so a spinning particle is charged to particles, not to rotated.
Phase PhaseOf(const Quad& q) {
  if (q.additive) return kPhaseParticles;
  return q.angle != 0 ? kPhaseRotated : kPhaseAligned;
}

// The engine's projection: whole numbers are pixel corners, y down.
platform::Matrix4 ScreenProjection(int width, int height) {
  // Flipping y and adding height turns y = 0 into the top of the orthographic range and y = height
  // into its bottom; the extra half pixel on each axis is what lands whole numbers on pixel
  // corners.
  platform::Matrix4 flip = platform::MatrixScaling(1, -1, 1);
  platform::Matrix4 shift = platform::MatrixTranslation(-0.5f, height + 0.5f, 0);
  return platform::MatrixMultiply(platform::MatrixMultiply(flip, shift),
                                  platform::MatrixOrthoOffCenterLH(0, float(width), 0, float(height), 0, 1));
}

class Ours : public OursRenderer {
 public:
  // A window is made only for a present scene; any failure returns early and leaves device_ null,
  // which Ready reports.
  explicit Ours(const Scene& scene) : scene_(scene) {
    if (scene.presentOnly) {
      platform::WindowParams params;
      params.title = "render_bench";
      params.clientWidth = scene.width;
      params.clientHeight = scene.height;
      window_ = platform::Window::Create(params, [](const platform::Message&) -> std::intptr_t { return 0; });
      if (!window_) return;
    }
    platform::PresentParams params;
    params.width = scene.width;
    params.height = scene.height;
    params.depthBuffer = scene.depth;
    device_ = platform::RenderDevice::Create(window_.get(), params);
    if (!device_) return;
    for (const Image& image : scene.images) {
      platform::Texture* t = device_->CreateTexture(image.width, image.height, 1, PixelFormat::A8R8G8B8);
      // The texture can be wider or taller than the image, so rows are copied at the texture's
      // width and the extra texels stay zero, fully transparent.
      std::vector<std::uint32_t> level(static_cast<std::size_t>(t->Width()) * t->Height(), 0u);
      for (int y = 0; y < image.height; ++y) {
        std::copy_n(image.pixels.begin() + static_cast<std::ptrdiff_t>(y) * image.width, image.width,
                    level.begin() + static_cast<std::ptrdiff_t>(y) * t->Width());
      }
      t->WritePixels(0, level.data(), t->Width());
      textures_.push_back(t);
    }
    if (scene.targetSize) {
      target_ = device_->CreateTexture(scene.targetSize, scene.targetSize, 1, PixelFormat::A8R8G8B8,
                                       platform::TextureUsage::RenderTarget);
    }
    vertices_ = device_->CreateVertexBuffer(4 * kBatchQuads);
    platform::IndexBuffer* indices = device_->CreateIndexBuffer(6 * kBatchQuads);
    std::uint16_t* index = indices->Lock();
    // Each quad's four vertices, clockwise from the top left, form the triangles 0-1-2 and 2-3-0;
    // quad 2, for example, uses indices 8 9 10 10 11 8.
    for (int q = 0; q < kBatchQuads; ++q) {
      std::uint16_t n = static_cast<std::uint16_t>(4 * q);
      const std::uint16_t pattern[6] = {n, std::uint16_t(n + 1), std::uint16_t(n + 2), std::uint16_t(n + 2),
                                        std::uint16_t(n + 3), n};
      std::copy(pattern, pattern + 6, index + 6 * q);
    }
    indices->Unlock();
    device_->SetStreamSource(vertices_);
    device_->SetIndices(indices);
    device_->SetAlphaBlendEnable(true);
    device_->SetAlphaTest(true, 1);
    device_->SetTextureFilter(scene.linear ? platform::TextureFilter::Linear : platform::TextureFilter::Point);
    device_->SetTextureAddress(platform::TextureAddress::Clamp);
    // A present scene draws its one frame here, so that Draw only presents it again.
    if (scene.presentOnly) DrawFrame(nullptr);
  }

  const char* Name() const override { return "ours"; }
  bool Ready() const override { return device_ != nullptr; }

  void Draw() override {
    if (scene_.presentOnly) device_->Present();
    else DrawFrame(nullptr);
  }
  void DrawTimed(double* phases) override { DrawFrame(phases); }

  FramePixels Frame() const override {
    platform::SurfacePixels frame = device_->BackBuffer();
    return {frame.pixels, frame.width, frame.height, frame.pitch};
  }

 private:
  // Target quads are drawn first, with the target's own projection, because screen quads may
  // sample the target; time spent outside DrawQuads goes to kPhaseOther, and DrawQuads adds its
  // batches' time itself.
  void DrawFrame(double* phases) {
    double start = phases ? ThreadMilliseconds() : 0;
    device_->BeginScene();
    if (target_) {
      device_->SetRenderTarget(target_, nullptr);
      device_->SetProjectionTransform(ScreenProjection(scene_.targetSize, scene_.targetSize));
      device_->Clear(platform::ClearTarget, 0, 1.0f);
      DrawQuads(true, phases);
      // Drawing goes back to the screen with the device's own depth surface, as the target was set
      // with none.
      device_->SetRenderTarget(nullptr, device_->AutoDepthSurface());
    }
    device_->SetProjectionTransform(ScreenProjection(scene_.width, scene_.height));
    if (scene_.clear) device_->Clear(platform::ClearTarget | platform::ClearDepth, 0xFF000000u, 1.0f);
    if (phases) phases[kPhaseOther] += ThreadMilliseconds() - start;
    DrawQuads(false, phases);
    start = phases ? ThreadMilliseconds() : 0;
    device_->EndScene();
    device_->Present();
    if (phases) phases[kPhaseOther] += ThreadMilliseconds() - start;
  }

  platform::Texture* TextureOf(const Quad& q) const {
    if (q.image == kTargetImage) return target_;
    return q.image == kNoImage ? nullptr : textures_[static_cast<std::size_t>(q.image)];
  }

  // Later quads lie nearer, so with the depth test every one passes and the
  // picture is the one drawn without it.
  float DepthOf(std::size_t index) const {
    // With 1000 quads, index 0 gets 0.99 and index 999 gets 0.99 - 0.98 * 0.999, about 0.011;
    // without a depth buffer every quad sits at 0.5.
    return scene_.depth ? 0.99f - 0.98f * float(index) / float(scene_.quads.size()) : 0.5f;
  }

  // Quads are written into the locked vertex buffer and drawn as one batch per run of equal
  // texture and blend, or per kBatchQuads quads; flush draws the pending batch, charges its time
  // to that batch's phase and relocks the buffer for the next one.
  void DrawQuads(bool intoTarget, double* phases) {
    auto* out = static_cast<Vertex*>(vertices_->Lock());
    int count = 0;
    const platform::Texture* texture = nullptr;
    bool additive = false, started = false;
    Phase phase = kPhaseOther;
    auto flush = [&] {
      vertices_->Unlock();
      double drawStart = phases ? ThreadMilliseconds() : 0;
      if (count) device_->DrawIndexedPrimitive(platform::PrimitiveType::TriangleList, 0, 4 * count, 0, 2 * count);
      if (phases) phases[phase] += ThreadMilliseconds() - drawStart;
      count = 0;
      out = static_cast<Vertex*>(vertices_->Lock());
    };
    for (std::size_t index = 0; index < scene_.quads.size(); ++index) {
      const Quad& q = scene_.quads[index];
      if (q.intoTarget != intoTarget) continue;
      platform::Texture* t = TextureOf(q);
      // The first quad always starts a batch; the flush before it has a count of 0 and draws
      // nothing.
      if (!started || t != texture || q.additive != additive || count == kBatchQuads) {
        flush();
        started = true;
        texture = t;
        additive = q.additive;
        phase = PhaseOf(q);
        device_->SetTexture(0, t);
        device_->SetBlendFactors(BlendFactor::SourceAlpha, additive ? BlendFactor::One : BlendFactor::InverseSourceAlpha);
      }
      float corners[4][2];
      Corners(q, corners);
      const float uv[4][2] = {{q.u0, q.v0}, {q.u1, q.v0}, {q.u1, q.v1}, {q.u0, q.v1}};
      // Texture coordinates arrive in image pixels and are divided by the texture's size, an
      // untextured quad dividing by 1; with a 256-wide texture, u = 64 becomes 0.25.
      float texelWidth = t ? float(t->Width()) : 1.0f, texelHeight = t ? float(t->Height()) : 1.0f;
      for (int i = 0; i < 4; ++i) {
        // Corners 0 and 1 are the top ones and take topColour, 2 and 3 take bottomColour, which
        // gives the vertical gradient.
        out[4 * count + i] = Vertex{corners[i][0], corners[i][1], DepthOf(index), i < 2 ? q.topColour : q.bottomColour,
                                    uv[i][0] / texelWidth, uv[i][1] / texelHeight, 0, 0};
      }
      ++count;
    }
    flush();
    // The last flush relocks the buffer, so this unlock closes that final lock.
    vertices_->Unlock();
  }

  const Scene& scene_;
  std::unique_ptr<platform::Window> window_;
  std::unique_ptr<platform::RenderDevice> device_;
  std::vector<platform::Texture*> textures_;
  platform::Texture* target_ = nullptr;
  platform::VertexBuffer* vertices_ = nullptr;
};

}  // namespace

std::unique_ptr<OursRenderer> MakeOurs(const Scene& scene) { return std::make_unique<Ours>(scene); }

}  // namespace bench
