// The software render device: presentation, loss and reset, resources and
// their lifetime, targets, states, scenes, clearing and presenting. Drawing
// is in render_draw.cpp.
#include <algorithm>

#include "platform/render.h"
#include "platform/render_raster.h"

namespace platform {
namespace {

// Caps each side of the back buffer and of any depth surface, so the largest accepted surface is
// 8192 x 8192 pixels.
constexpr int kMaxBackBufferSize = 8192;
constexpr std::uint32_t kOpaqueAlpha = 0xFF000000u;

// Sets a rectangle of pixels (right and bottom exclusive) to one value.
void FillPixels(std::uint32_t* pixels, int pitch, std::uint32_t value, int left, int top, int right, int bottom) {
  // Pitch counts pixels, not bytes. No bounds are checked, so every caller passes a rectangle
  // already inside the surface.
  for (int y = top; y < bottom; ++y) {
    std::uint32_t* row = pixels + static_cast<std::size_t>(y) * pitch;
    std::fill(row + left, row + right, value);
  }
}

// Both Create and Reset pass through this check, so a device never holds an empty, oversized or
// non-colour-target back buffer.
bool UsableParams(const PresentParams& params) {
  return params.width > 0 && params.height > 0 && params.width <= kMaxBackBufferSize &&
         params.height <= kMaxBackBufferSize && IsColourTargetFormat(params.format);
}

// Doubles from 1 until it reaches size, for example 100 gives 128 and 64 stays 64. Sizes of 1 or
// less give 1.
int RoundUpToPowerOfTwo(int size) {
  int p = 1;
  while (p < size) p *= 2;
  return p;
}

// Counts levels by halving each side, with neither side going below 1, down to 1x1. For example
// 128x32 passes through 64x16, 32x8, 16x4, 8x2, 4x1, 2x1 and 1x1, which gives 8 levels.
int FullChainLength(int width, int height) {
  int levels = 1;
  while (width > 1 || height > 1) {
    width = std::max(1, width / 2);
    height = std::max(1, height / 2);
    ++levels;
  }
  return levels;
}

template <typename T>
bool Owns(const std::vector<std::unique_ptr<T>>& list, const void* resource) {
  // Matches by address alone, so ReleaseOwned can ignore a pointer that this list never created.
  return std::any_of(list.begin(), list.end(),
                     [resource](const std::unique_ptr<T>& p) { return p.get() == resource; });
}

template <typename T>
void EraseOwned(std::vector<std::unique_ptr<T>>& list, const void* resource) {
  // Destroying the unique_ptr frees the object. A resource that is absent leaves the list
  // unchanged, so ReleaseUnbound can try every list with the same address.
  list.erase(std::remove_if(list.begin(), list.end(),
                            [resource](const std::unique_ptr<T>& p) { return p.get() == resource; }),
             list.end());
}

}  // namespace

AdapterInfo QueryAdapter() {
  AdapterInfo info;
  info.driver = "quillbury-software";
  info.description = "Quillbury software rasterizer";
  info.version[0] = 1;
  // Two stages, matching the two entries of stageTexture_ that SetTexture accepts.
  info.maxSimultaneousTextures = 2;
  info.maxTextureSize = kMaxTextureSize;
  return info;
}

// ---- Creation, loss and reset ----------------------------------------------------------

std::unique_ptr<RenderDevice> RenderDevice::Create(Window* window, const PresentParams& params) {
  // Unusable parameters yield null rather than a device with an invalid back buffer.
  if (!UsableParams(params)) return nullptr;
  return std::unique_ptr<RenderDevice>(new RenderDevice(window, params));
}

RenderDevice::RenderDevice(Window* window, const PresentParams& params)
    : window_(window), rasterizer_(std::make_unique<Rasterizer>()) {
  // ApplyParams must come first, because the defaults read params_ for the viewport and autoDepth_
  // for the depth target.
  ApplyParams(params);
  RestoreDefaultStates();
}

RenderDevice::~RenderDevice() = default;

void RenderDevice::ApplyParams(const PresentParams& params) {
  params_ = params;
  // A format without alpha starts opaque black, and a format with alpha starts fully transparent.
  backBuffer_.assign(static_cast<std::size_t>(params.width) * params.height,
                     HasAlphaChannel(params.format) ? 0u : kOpaqueAlpha);
  waitingClear_.waiting = false;  // it would have cleared the old buffer
  // Replacing autoDepth_ frees the old automatic surface. The caller's RestoreDefaultStates then
  // points depthTarget_ at the new one, so it never keeps the freed address.
  autoDepth_.reset(params.depthBuffer ? new DepthSurface(params.width, params.height) : nullptr);
}

// Unbinds every slot and resets each state. The closing ReleaseUnbound then frees each released
// resource that was waiting only on one of these bindings.
void RenderDevice::RestoreDefaultStates() {
  target_ = nullptr;
  depthTarget_ = autoDepth_.get();
  viewport_ = Viewport{0, 0, params_.width, params_.height, 0.0f, 1.0f};
  view_ = projection_ = secondTextureTransform_ = MatrixIdentity();
  alphaBlend_ = false;
  sourceBlend_ = BlendFactor::One;
  destinationBlend_ = BlendFactor::Zero;
  alphaTest_ = false;
  alphaReference_ = 0;
  // Depth testing starts on only when an automatic depth buffer was requested.
  depthTest_ = params_.depthBuffer;
  depthWrite_ = true;
  stageTexture_[0] = stageTexture_[1] = nullptr;
  colourOperation_ = ColourOperation::Modulate;
  filter_ = TextureFilter::Point;
  address_ = TextureAddress::Wrap;
  stream_ = nullptr;
  indices_ = nullptr;
  baseVertex_ = 0;
  inScene_ = false;
  ReleaseUnbound();
}

bool RenderDevice::Reset(const PresentParams& params) {
  // A Lost device refuses the reset and keeps its old parameters. A successful reset returns the
  // device to Ok.
  if (cooperativeLevel_ == CooperativeLevel::Lost || !UsableParams(params)) return false;
  ApplyParams(params);
  RestoreDefaultStates();
  cooperativeLevel_ = CooperativeLevel::Ok;
  return true;
}

// ---- Resources ---------------------------------------------------------------------------

Texture* RenderDevice::CreateTexture(int width, int height, int levels, PixelFormat format,
                                     TextureUsage usage) {
  // Levels of 0 ask for the full chain, and any other negative count is rejected.
  if (width <= 0 || height <= 0 || width > kMaxTextureSize || height > kMaxTextureSize ||
      levels < 0) {
    return nullptr;
  }
  // Render targets need a colour-target format, while other textures may also use a compressed
  // format.
  bool usable = usage == TextureUsage::RenderTarget ? IsColourTargetFormat(format)
                                                    : IsColourTargetFormat(format) || IsCompressed(format);
  if (!usable) return nullptr;
  // For example 100x60 with levels 0 becomes 128x64 with a chain of 8. Asking for 20 levels is cut
  // to 8, and asking for 3 keeps 3.
  int w = RoundUpToPowerOfTwo(width), h = RoundUpToPowerOfTwo(height);
  int chain = FullChainLength(w, h);
  int count = levels == 0 ? chain : std::min(levels, chain);
  // The device keeps ownership. The returned pointer stays valid until Release frees it, which can
  // be later than the Release call if the texture is still bound.
  textures_.push_back(std::unique_ptr<Texture>(new Texture(w, h, count, format, usage)));
  return textures_.back().get();
}

DepthSurface* RenderDevice::CreateDepthSurface(int width, int height) {
  // Depth surfaces follow the back-buffer cap rather than the texture cap.
  if (width <= 0 || height <= 0 || width > kMaxBackBufferSize || height > kMaxBackBufferSize) {
    return nullptr;
  }
  depthSurfaces_.push_back(std::unique_ptr<DepthSurface>(new DepthSurface(width, height)));
  return depthSurfaces_.back().get();
}

VertexBuffer* RenderDevice::CreateVertexBuffer(int vertexCount) {
  if (vertexCount <= 0) return nullptr;
  vertexBuffers_.push_back(std::unique_ptr<VertexBuffer>(new VertexBuffer(vertexCount)));
  return vertexBuffers_.back().get();
}

IndexBuffer* RenderDevice::CreateIndexBuffer(int indexCount) {
  if (indexCount <= 0) return nullptr;
  indexBuffers_.push_back(std::unique_ptr<IndexBuffer>(new IndexBuffer(indexCount)));
  return indexBuffers_.back().get();
}

// Compares the address against every binding slot, so one test covers any kind of resource.
bool RenderDevice::IsBound(const void* resource) const {
  return resource == target_ || resource == depthTarget_ || resource == stageTexture_[0] ||
         resource == stageTexture_[1] || resource == stream_ || resource == indices_;
}

void RenderDevice::ReleaseUnbound() {
  // Every listed resource is still owned, so no new resource can have its
  // address; it leaves the list in the same step that frees it.
  auto freeIfUnbound = [this](const void* resource) {
    if (IsBound(resource)) return false;
    EraseOwned(textures_, resource);
    EraseOwned(depthSurfaces_, resource);
    EraseOwned(vertexBuffers_, resource);
    EraseOwned(indexBuffers_, resource);
    return true;
  };
  // Keeps only the entries that are still bound. Each unbound entry is freed from whichever list
  // holds it and then leaves the queue.
  releasePending_.erase(
      std::remove_if(releasePending_.begin(), releasePending_.end(), freeIfUnbound),
      releasePending_.end());
}

template <typename T>
void RenderDevice::ReleaseOwned(std::vector<std::unique_ptr<T>>& list, const T* resource) {
  // Null and foreign pointers are ignored. A second Release of the same resource is not queued
  // twice. An unbound resource is freed at once, and a bound one is freed when its last binding
  // changes.
  if (!resource || !Owns(list, resource)) return;
  if (std::find(releasePending_.begin(), releasePending_.end(), resource) ==
      releasePending_.end()) {
    releasePending_.push_back(resource);
  }
  ReleaseUnbound();
}

std::size_t RenderDevice::ResourceCount() const {
  // Counts queued resources that are still bound, because they stay owned until they are freed.
  return textures_.size() + depthSurfaces_.size() + vertexBuffers_.size() + indexBuffers_.size();
}

void RenderDevice::Release(Texture* texture) { ReleaseOwned(textures_, texture); }
void RenderDevice::Release(DepthSurface* surface) { ReleaseOwned(depthSurfaces_, surface); }
void RenderDevice::Release(VertexBuffer* buffer) { ReleaseOwned(vertexBuffers_, buffer); }
void RenderDevice::Release(IndexBuffer* buffer) { ReleaseOwned(indexBuffers_, buffer); }

// ---- Targets, transforms and states ------------------------------------------------------

bool RenderDevice::SetRenderTarget(Texture* colour, DepthSurface* depth) {
  // Only textures created with RenderTarget usage can be drawn into. Null colour selects the back
  // buffer.
  if (colour && colour->Usage() != TextureUsage::RenderTarget) return false;
  int width = colour ? colour->Width() : params_.width;
  int height = colour ? colour->Height() : params_.height;
  // A depth surface may be larger than the colour target but not smaller.
  if (depth && (depth->Width() < width || depth->Height() < height)) return false;
  target_ = colour;
  depthTarget_ = depth;
  // Any earlier viewport is replaced with one covering the whole new target.
  viewport_ = Viewport{0, 0, width, height, 0.0f, 1.0f};
  // Changing bindings may free a previously released target or depth surface.
  ReleaseUnbound();
  return true;
}

SurfacePixels RenderDevice::ColourTargetPixels() const {
  if (target_) {
    // Drawing always goes to level 0, and its pitch equals its width.
    const Texture::Level& level = target_->levels_[0];
    return {level.pixels.data(), level.width, level.height, level.width,
            HasAlphaChannel(target_->Format())};
  }
  return {backBuffer_.data(), params_.width, params_.height, params_.width,
          HasAlphaChannel(params_.format)};
}

bool RenderDevice::SetViewport(const Viewport& viewport) {
  SurfacePixels target = ColourTargetPixels();
  // The viewport must lie inside the current colour target. Zero width or height is accepted, and
  // BuildDrawContext then draws nothing.
  if (viewport.x < 0 || viewport.y < 0 || viewport.width < 0 || viewport.height < 0 ||
      viewport.x + viewport.width > target.width || viewport.y + viewport.height > target.height) {
    return false;
  }
  viewport_ = viewport;
  return true;
}

void RenderDevice::SetViewTransform(const Matrix4& view) { view_ = view; }
void RenderDevice::SetProjectionTransform(const Matrix4& projection) { projection_ = projection; }
void RenderDevice::SetAlphaBlendEnable(bool enable) { alphaBlend_ = enable; }

void RenderDevice::SetBlendFactors(BlendFactor source, BlendFactor destination) {
  sourceBlend_ = source;
  destinationBlend_ = destination;
}

void RenderDevice::SetAlphaTest(bool enable, std::uint8_t reference) {
  alphaTest_ = enable;
  alphaReference_ = reference;
}

void RenderDevice::SetDepthTestEnable(bool enable) { depthTest_ = enable; }
void RenderDevice::SetDepthWriteEnable(bool enable) { depthWrite_ = enable; }

void RenderDevice::SetTexture(int stage, Texture* texture) {
  // Stages other than 0 and 1 are ignored.
  if (stage < 0 || stage > 1) return;
  stageTexture_[stage] = texture;
  ReleaseUnbound();
}

Texture* RenderDevice::GetTexture(int stage) const {
  return stage == 0 || stage == 1 ? stageTexture_[stage] : nullptr;
}

void RenderDevice::SetColourOperation(ColourOperation operation) { colourOperation_ = operation; }
void RenderDevice::SetTextureFilter(TextureFilter filter) { filter_ = filter; }
void RenderDevice::SetTextureAddress(TextureAddress address) { address_ = address; }
void RenderDevice::SetSecondTextureTransform(const Matrix4& transform) {
  secondTextureTransform_ = transform;
}

void RenderDevice::SetStreamSource(VertexBuffer* buffer) {
  stream_ = buffer;
  ReleaseUnbound();
}

void RenderDevice::SetIndices(IndexBuffer* buffer, int baseVertex) {
  indices_ = buffer;
  // DrawVertices adds this value to each index, and the sum is then bounded by the vertex count.
  baseVertex_ = baseVertex;
  ReleaseUnbound();
}

// ---- Scenes, clearing, presenting ---------------------------------------------------------

bool RenderDevice::BeginScene() {
  // Scenes only toggle a flag, and nesting is refused. CanDraw requires the flag to be set, while
  // Clear and Present do not.
  if (inScene_) return false;
  inScene_ = true;
  return true;
}

bool RenderDevice::EndScene() {
  if (!inScene_) return false;
  inScene_ = false;
  return true;
}

void RenderDevice::Clear(unsigned flags, std::uint32_t colour, float z) {
  // Clearing does nothing unless the device is Ok.
  if (cooperativeLevel_ != CooperativeLevel::Ok) return;
  const Viewport& vp = viewport_;
  if (flags & ClearTarget) {
    SurfacePixels target = ColourTargetPixels();
    // A target without alpha always receives opaque pixels, whatever alpha the caller passed.
    std::uint32_t value = colour | (target.hasAlpha ? 0u : kOpaqueAlpha);
    // Texture targets are filled at once, while a back-buffer clear is only recorded until
    // something reads or draws into the buffer.
    if (target_) {
      FillPixels(target_->levels_[0].pixels.data(), target.pitch, value, vp.x, vp.y, vp.x + vp.width,
                 vp.y + vp.height);
    } else {
      const WaitingClear& w = waitingClear_;
      // An earlier clear that this one does not wholly cover still shows.
      if (w.waiting && (vp.x > w.left || vp.y > w.top || vp.x + vp.width < w.right || vp.y + vp.height < w.bottom))
        SettledBackBuffer();
      // This replaces any earlier record. That is correct only because an uncovered earlier clear
      // was just written out. For example, a 640x480 clear followed by a 200x200 one writes the
      // first before recording the second.
      waitingClear_ = WaitingClear{true, value, vp.x, vp.y, vp.x + vp.width, vp.y + vp.height};
    }
  }
  if ((flags & ClearDepth) && depthTarget_) {
    float clamped = z >= 0.0f ? std::min(z, 1.0f) : 0.0f;  // NaN clears to 0 as well
    // For example z = 0.5 gives 32768, and 1 gives 65535.
    auto value = static_cast<std::uint16_t>(clamped * 65535.0f + 0.5f);
    DepthSurface& d = *depthTarget_;
    // Rows and columns are clamped to the depth surface as well as the viewport.
    int right = std::min(vp.x + vp.width, d.width_), bottom = std::min(vp.y + vp.height, d.height_);
    for (int y = vp.y; y < bottom; ++y) {
      auto row = d.values_.begin() + static_cast<std::ptrdiff_t>(y) * d.width_;
      // The max keeps the range empty rather than reversed when the viewport starts beyond the
      // surface's right edge.
      std::fill(row + vp.x, row + std::max(vp.x, right), value);
    }
  }
}

// The waiting fill is skipped only when the rasterizer reports that the given quad hides the whole
// cleared rectangle. Either way no clear waits afterwards, so later calls just return the buffer.
std::uint32_t* RenderDevice::SettledBackBuffer(const DrawState* state, const ScreenVertex* cover) {
  WaitingClear& w = waitingClear_;
  if (w.waiting) {
    w.waiting = false;
    if (!state || !cover || !rasterizer_->QuadHides(*state, cover, w.left, w.top, w.right, w.bottom))
      FillPixels(backBuffer_.data(), params_.width, w.value, w.left, w.top, w.right, w.bottom);
  }
  return backBuffer_.data();
}

bool RenderDevice::Present() {
  if (cooperativeLevel_ != CooperativeLevel::Ok) return false;
  // The waiting clear is settled first so that the window never shows a buffer missing its last
  // clear.
  const std::uint32_t* pixels = SettledBackBuffer();
  if (window_) window_->Present(pixels, params_.width, params_.height, params_.width, params_.vsync);
  ++presentCount_;
  return true;
}

SurfacePixels RenderDevice::BackBuffer() {
  // The waiting clear is settled as well, so the caller reads the pixels as they would be
  // presented.
  return {SettledBackBuffer(), params_.width, params_.height, params_.width, HasAlphaChannel(params_.format)};
}

}  // namespace platform
