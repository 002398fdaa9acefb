// The render device: creation with its presentation sets, the resources it
// loses on every reset, device loss and reset, release at shutdown, and the
// hooks the rest of the engine calls (mode switches, frame rate, texture
// states, snapshots).
#include <algorithm>
#include <cstddef>

#include "engine/kite_impl.h"
#include "platform/image.h"

namespace {

using platform::PixelFormat;

constexpr int kRequiredTextureStages = 2;
// Texels with alpha 0 are discarded rather than blended as nothing.
constexpr std::uint8_t kAlphaReference = 1;

// Full-screen formats ranked by preference; the rank also names the format
// in the start-up log.
int FormatRank(PixelFormat format) {
  switch (format) {
    case PixelFormat::A8R8G8B8:
      return 5;
    case PixelFormat::X8R8G8B8:
      return 4;
    case PixelFormat::A1R5G5B5:
      return 3;
    case PixelFormat::X1R5G5B5:
      return 2;
    case PixelFormat::R5G6B5:
      return 1;
    default:
      return 0;
  }
}
constexpr int kFirst32BitRank = 4;

const char* FormatName(PixelFormat format) {
  static const char* const kNames[] = {"UNKNOWN",  "R5G6B5",   "X1R5G5B5",
                                       "A1R5G5B5", "X8R8G8B8", "A8R8G8B8"};
  return kNames[FormatRank(format)];
}

int BitsPerPixelState(PixelFormat format) {
  return FormatRank(format) >= kFirst32BitRank ? 32 : 16;
}

// The back-buffer format a display of this depth shows directly.
PixelFormat DisplayFormat(int bitsPerPixel) {
  switch (bitsPerPixel) {
    case 32:
      return PixelFormat::X8R8G8B8;
    case 16:
      return PixelFormat::R5G6B5;
    case 15:
      return PixelFormat::X1R5G5B5;
    default:
      return PixelFormat::Unknown;
  }
}

PixelFormat DesktopFormat() {
  platform::DisplayMode desktop = platform::DesktopMode();
  if (desktop.width <= 0 || desktop.height <= 0) return PixelFormat::Unknown;
  return DisplayFormat(desktop.bitsPerPixel);
}

// Full screen is a desktop-size window showing the picture scaled, so every
// mode offered can show the screen whatever its size; what a mode decides
// is the format. A 32-bit display also shows 16-bit pictures, as the
// adapters' mode lists offer both depths.
PixelFormat FullScreenFormat(int screenBpp) {
  PixelFormat best = PixelFormat::Unknown;
  for (const platform::DisplayMode& mode : platform::DisplayModes()) {
    PixelFormat offered[] = {DisplayFormat(mode.bitsPerPixel), PixelFormat::Unknown};
    if (mode.bitsPerPixel == 32) offered[1] = PixelFormat::R5G6B5;
    for (PixelFormat format : offered) {
      if (screenBpp == 16 && FormatRank(format) >= kFirst32BitRank) continue;
      if (FormatRank(format) > FormatRank(best)) best = format;
    }
  }
  return best;
}

// Quad i is drawn as the triangles (n, n+1, n+2) and (n+2, n+3, n), n = 4i.
void FillQuadIndices(std::uint16_t* indices) {
  for (int quad = 0; quad < GraphicsState::kMaxQuads; ++quad) {
    auto n = static_cast<std::uint16_t>(quad * 4);
    const std::uint16_t triangles[6] = {n,
                                        static_cast<std::uint16_t>(n + 1),
                                        static_cast<std::uint16_t>(n + 2),
                                        static_cast<std::uint16_t>(n + 2),
                                        static_cast<std::uint16_t>(n + 3),
                                        n};
    std::copy(triangles, triangles + 6, indices + static_cast<std::ptrdiff_t>(quad) * 6);
  }
}

}  // namespace

// ---- creation ----

bool Kite_Impl::GfxInit() {
  platform::AdapterInfo adapter = platform::QueryAdapter();
  System_Log("D3D Driver: %s", adapter.driver.c_str());
  System_Log("Description: %s", adapter.description.c_str());
  System_Log("Version: %d.%d.%d.%d", adapter.version[0], adapter.version[1], adapter.version[2],
             adapter.version[3]);
  System_Log("MaxSimultaneousTextures: %d", adapter.maxSimultaneousTextures);
  if (adapter.maxSimultaneousTextures < kRequiredTextureStages) {
    PostError("Single pass multitexturing not supported");
    return false;
  }

  if (!GfxBuildPresentations()) return false;
  GfxSelectPresentation(windowed);
  gfx.device = platform::RenderDevice::Create(window.get(), *gfx.presentation);
  if (!gfx.device) {
    PostError("Can't create D3D device");
    return false;
  }
  if (window) window->SetMode(!windowed, windowedRect);
  System_Log("Mode: %d x %d x %s\n", screenWidth, screenHeight,
             FormatName(gfx.fullScreenParams.format));

  gfx.vertices = nullptr;
  gfx.loadedTextures.clear();
  gfx.view = platform::MatrixIdentity();
  if (!GfxCreateResources()) return false;
  Gfx_Clear(0);
  return true;
}

bool Kite_Impl::GfxBuildPresentations() {
  platform::PresentParams common;
  common.width = screenWidth;
  common.height = screenHeight;
  common.vsync = frameRate == -1;
  common.depthBuffer = zBuffer;

  gfx.windowedParams = common;
  gfx.windowedParams.windowed = true;
  gfx.windowedParams.format = DesktopFormat();
  if (gfx.windowedParams.format == PixelFormat::Unknown) {
    PostError("Can't determine desktop video mode");
    if (windowed) return false;
  }

  gfx.fullScreenParams = common;
  gfx.fullScreenParams.windowed = false;
  gfx.fullScreenParams.format = FullScreenFormat(screenBpp);
  if (gfx.fullScreenParams.format == PixelFormat::Unknown) {
    PostError("Can't find appropriate full screen video mode");
    if (!windowed) return false;
  }
  return true;
}

// ---- the resources a reset takes away ----

bool Kite_Impl::GfxCreateResources() {
  platform::RenderDevice& device = *gfx.device;
  gfx.screenDepth = device.AutoDepthSurface();

  for (RenderTargetRecord& target : gfx.targets) {
    target.texture = device.CreateTexture(target.width, target.height, 1, device.Params().format,
                                          platform::TextureUsage::RenderTarget);
    if (target.hasDepth) target.depth = device.CreateDepthSurface(target.width, target.height);
  }

  gfx.vertexBuffer = device.CreateVertexBuffer(GraphicsState::kVertexCount);
  if (!gfx.vertexBuffer) {
    PostError("Can't create D3D vertex buffer");
    return false;
  }
  device.SetStreamSource(gfx.vertexBuffer);

  gfx.indexBuffer = device.CreateIndexBuffer(GraphicsState::kIndexCount);
  if (!gfx.indexBuffer) {
    PostError("Can't create D3D index buffer");
    return false;
  }
  std::uint16_t* indices = gfx.indexBuffer->Lock();
  if (!indices) {
    PostError("Can't lock D3D index buffer");
    return false;
  }
  FillQuadIndices(indices);
  gfx.indexBuffer->Unlock();
  device.SetIndices(gfx.indexBuffer);

  device.SetAlphaBlendEnable(true);
  device.SetBlendFactors(platform::BlendFactor::SourceAlpha,
                         platform::BlendFactor::InverseSourceAlpha);
  device.SetAlphaTest(true, kAlphaReference);
  device.SetColourOperation(platform::ColourOperation::Modulate);
  GfxApplyTextureStates();

  gfx.primCount = 0;
  gfx.primKind = KITEPRIM_QUADS;
  gfx.blend = GraphicsState::kNoBlend;
  gfx.texture = gfx.texture2 = nullptr;
  // A reset hands the back buffer back as the target, so the screen is
  // current again whatever was drawn into before.
  GfxUseTarget(nullptr);
  gfx.SetView(gfx.view);
  return true;
}

void Kite_Impl::GfxReleaseResources() {
  platform::RenderDevice& device = *gfx.device;
  gfx.screenDepth = nullptr;
  for (RenderTargetRecord& target : gfx.targets) gfx.ReleaseTargetSurfaces(target);
  if (gfx.indexBuffer) {
    device.SetIndices(nullptr);
    device.Release(gfx.indexBuffer);
    gfx.indexBuffer = nullptr;
  }
  if (gfx.vertexBuffer) {
    if (gfx.vertexBuffer->IsLocked()) gfx.vertexBuffer->Unlock();
    gfx.vertices = nullptr;
    device.SetStreamSource(nullptr);
    device.Release(gfx.vertexBuffer);
    gfx.vertexBuffer = nullptr;
  }
}

void Kite_Impl::GfxApplyTextureStates() {
  gfx.device->SetTextureFilter(textureFilter ? platform::TextureFilter::Linear
                                             : platform::TextureFilter::Point);
  gfx.device->SetTextureAddress(textureClamp ? platform::TextureAddress::Clamp
                                             : platform::TextureAddress::Wrap);
}

// ---- loss, reset and release ----

bool Kite_Impl::GfxRestore() {
  if (!gfx.device) return false;
  // A child window's back buffer follows its size, which arrives as the screen size.
  for (platform::PresentParams* params : {&gfx.windowedParams, &gfx.fullScreenParams}) {
    params->width = screenWidth;
    params->height = screenHeight;
  }
  GfxReleaseResources();
  // A reset that fails shows as resources that cannot be made; a device
  // still lost is tried again by the next scene.
  gfx.device->Reset(*gfx.presentation);
  if (!GfxCreateResources()) return false;
  return gfxRestoreFunc ? gfxRestoreFunc() : true;
}

bool Kite_Impl::GfxRecoverLostDevice() {
  if (windowed) {
    // The desktop may have changed its depth while the device was away.
    PixelFormat format = DesktopFormat();
    if (format == PixelFormat::Unknown) {
      PostError("Can't determine desktop video mode");
      return false;
    }
    gfx.windowedParams.format = format;
    screenBpp = BitsPerPixelState(format);
  }
  return GfxRestore();
}

void Kite_Impl::GfxDone() {
  if (gfx.device) {
    while (!gfx.loadedTextures.empty())
      Texture_Free(TextureHandle(gfx.loadedTextures.begin()->first));
    GfxReleaseResources();
    gfx.targets.clear();
    gfx.device.reset();
  }
  gfx = GraphicsState{};
}

// ---- hooks of the window and the states ----

bool Kite_Impl::GfxHasDevice() const { return gfx.device != nullptr; }
bool Kite_Impl::GfxSceneOpen() const { return gfx.SceneOpen(); }

bool Kite_Impl::GfxModesUsable() const {
  return gfx.windowedParams.format != PixelFormat::Unknown &&
         gfx.fullScreenParams.format != PixelFormat::Unknown;
}

void Kite_Impl::GfxSelectPresentation(bool useWindowed) {
  gfx.presentation = useWindowed ? &gfx.windowedParams : &gfx.fullScreenParams;
  screenBpp = BitsPerPixelState(gfx.presentation->format);
}

void Kite_Impl::GfxFrameRateChanged(int, int newRate) {
  gfx.windowedParams.vsync = gfx.fullScreenParams.vsync = newRate == -1;
  GfxRestore();
}

void Kite_Impl::GfxFilterChanged() {
  gfx.Flush(false);
  GfxApplyTextureStates();
}

bool Kite_Impl::GfxSaveBackBuffer(const std::string& path) {
  if (!gfx.device) return false;
  if (platform::SaveBmp(path, gfx.device->BackBuffer())) return true;
  PostError("System_Snapshot: Can't write %s", path.c_str());
  return false;
}
