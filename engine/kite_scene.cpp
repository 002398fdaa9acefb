// Scenes and the batch: every line, triangle and quad is queued in the one
// locked vertex buffer and drawn when the kind of primitive, a texture or the
// blend word changes, when the buffer is full, and at the end of the scene.
// Also clearing, the clip rectangle and the global transform.
#include <algorithm>
#include <cstddef>

#include "engine/kite_impl.h"

namespace {

using platform::BlendFactor;
using platform::Matrix4;

static_assert(sizeof(kiteVertex) == sizeof(platform::Vertex) &&
                  offsetof(kiteVertex, col) == offsetof(platform::Vertex, colour) &&
                  offsetof(kiteVertex, tx2) == offsetof(platform::Vertex, tu2),
              "the engine's vertex is the device's vertex");

// Lines are always drawn untextured, multiplied and alpha blended, without
// depth writes.
constexpr int kLineBlend = BLEND_ALPHABLEND;

// Explicit blend words name their factors by bits; the first set bit wins
// and none set gives the ordinary factor.
struct FactorBit {
  int bit;
  BlendFactor factor;
};
constexpr FactorBit kSourceFactors[] = {
    {0x10, BlendFactor::Zero},
    {0x20, BlendFactor::One},
    {0x40, BlendFactor::SourceColour},
    {0x80, BlendFactor::InverseSourceColour},
    {0x200, BlendFactor::InverseSourceAlpha},
    {0x400, BlendFactor::DestinationAlpha},
    {0x800, BlendFactor::InverseDestinationAlpha},
    {0x1000, BlendFactor::DestinationColour},
    {0x2000, BlendFactor::InverseDestinationColour},
};
constexpr FactorBit kDestinationFactors[] = {
    {0x4000, BlendFactor::Zero},
    {0x8000, BlendFactor::One},
    {0x10000, BlendFactor::SourceColour},
    {0x20000, BlendFactor::InverseSourceColour},
    {0x40000, BlendFactor::SourceAlpha},
    {0x100000, BlendFactor::DestinationAlpha},
    {0x200000, BlendFactor::InverseDestinationAlpha},
    {0x400000, BlendFactor::DestinationColour},
    {0x800000, BlendFactor::InverseDestinationColour},
};

template <std::size_t N>
BlendFactor DecodeFactor(int blend, const FactorBit (&table)[N], BlendFactor fallback) {
  for (const FactorBit& entry : table)
    if (blend & entry.bit) return entry.factor;
  return fallback;
}

bool IsPrimitiveKind(int kind) {
  return kind == KITEPRIM_LINES || kind == KITEPRIM_TRIPLES || kind == KITEPRIM_QUADS;
}

// Maps the box [left, right] x [top, bottom] (y down) 1:1 onto the pixels of
// a viewport of the same size, whole coordinates on pixel corners.
Matrix4 PixelProjection(float left, float top, float right, float bottom) {
  Matrix4 flipAndShift = platform::MatrixMultiply(platform::MatrixScaling(1, -1, 1),
                                                  platform::MatrixTranslation(-0.5f, 0.5f, 0));
  return platform::MatrixMultiply(
      flipAndShift, platform::MatrixOrthoOffCenterLH(left, right, -bottom, -top, 0, 1));
}

// The clip rectangle inside a target of the given size: the part that lies
// on the target, the whole target for width 0, and an empty viewport when
// nothing of it does.
platform::Viewport ClipViewport(int x, int y, int w, int h, int targetWidth, int targetHeight) {
  if (w == 0) return platform::Viewport{0, 0, targetWidth, targetHeight, 0.0f, 1.0f};
  long long left = x, top = y, width = w, height = h;
  if (left < 0) width += left, left = 0;
  if (top < 0) height += top, top = 0;
  width = std::min(width, targetWidth - left);
  height = std::min(height, targetHeight - top);
  if (width <= 0 || height <= 0) return platform::Viewport{0, 0, 0, 0, 0.0f, 1.0f};
  return platform::Viewport{static_cast<int>(left),
                            static_cast<int>(top),
                            static_cast<int>(width),
                            static_cast<int>(height),
                            0.0f,
                            1.0f};
}

}  // namespace

// ---- the batch ----

bool GraphicsState::Accepts(int kind, const platform::Texture* tex, const platform::Texture* tex2,
                            int blendWord) const {
  return primKind == kind && primCount < MaxPrimitives(kind) && texture == tex &&
         texture2 == tex2 && blend == blendWord;
}

void GraphicsState::StartBatch(int kind, platform::Texture* tex, platform::Texture* tex2,
                               int blendWord) {
  Flush(false);
  primKind = kind;
  if (blend != blendWord) ApplyBlend(blendWord);
  BindTextures(tex, tex2);
}

void GraphicsState::Flush(bool endScene) {
  if (!vertices) return;
  vertexBuffer->Unlock();
  if (primCount) {
    switch (primKind) {
      case KITEPRIM_LINES:
        device->DrawPrimitive(platform::PrimitiveType::LineList, 0, primCount);
        break;
      case KITEPRIM_TRIPLES:
        device->DrawPrimitive(platform::PrimitiveType::TriangleList, 0, primCount);
        break;
      case KITEPRIM_QUADS:
        device->DrawIndexedPrimitive(platform::PrimitiveType::TriangleList, 0, primCount * 4, 0,
                                     primCount * 2);
        break;
    }
    ++drawCalls;
  }
  primCount = 0;
  vertices = endScene ? nullptr : static_cast<kiteVertex*>(vertexBuffer->Lock());
}

void GraphicsState::ApplyBlend(int blendWord) {
  if (blendWord & BLEND_EXPLICIT) {
    device->SetBlendFactors(
        DecodeFactor(blendWord, kSourceFactors, BlendFactor::SourceAlpha),
        DecodeFactor(blendWord, kDestinationFactors, BlendFactor::InverseSourceAlpha));
  } else {
    // Every state of an ordinary word is set: comparing bits with the word
    // before would trust the starting word -1, whose colour-add bit does not
    // match the device, and words in explicit mode, which leave these states
    // as they found them.
    device->SetBlendFactors(BlendFactor::SourceAlpha, (blendWord & BLEND_ALPHABLEND)
                                                          ? BlendFactor::InverseSourceAlpha
                                                          : BlendFactor::One);
    device->SetDepthWriteEnable((blendWord & BLEND_ZWRITE) != 0);
    device->SetColourOperation((blendWord & BLEND_COLORADD) ? platform::ColourOperation::Add
                                                            : platform::ColourOperation::Modulate);
  }
  blend = blendWord;
}

void GraphicsState::BindTextures(platform::Texture* tex, platform::Texture* tex2) {
  if (texture != tex) device->SetTexture(0, texture = tex);
  if (texture2 != tex2) device->SetTexture(1, texture2 = tex2);
}

void GraphicsState::SetProjection(const Matrix4& matrix) {
  projection = matrix;
  device->SetProjectionTransform(matrix);
}

void GraphicsState::SetView(const Matrix4& matrix) {
  view = matrix;
  device->SetViewTransform(matrix);
}

// ---- scenes ----

bool Kite_Impl::GfxUseTarget(RenderTargetRecord* target) {
  platform::RenderDevice& device = *gfx.device;
  if (target ? !target->texture || !device.SetRenderTarget(target->texture, target->depth)
             : !device.SetRenderTarget(nullptr, gfx.screenDepth)) {
    return false;
  }
  device.SetDepthTestEnable(target ? target->depth != nullptr : zBuffer);
  int width = target ? target->width : screenWidth;
  int height = target ? target->height : screenHeight;
  gfx.SetProjection(PixelProjection(0, 0, static_cast<float>(width), static_cast<float>(height)));
  gfx.currentTarget = target;
  return true;
}

bool Kite_Impl::Gfx_BeginScene(kiteTarget target) {
  if (!gfx.device) return false;
  switch (gfx.device->TestCooperativeLevel()) {
    case platform::CooperativeLevel::Lost:
      return false;  // the caller skips the frame
    case platform::CooperativeLevel::NotReset:
      if (!GfxRecoverLostDevice()) return false;
      break;
    case platform::CooperativeLevel::Ok:
      break;
  }
  if (gfx.SceneOpen()) {
    PostError("Gfx_BeginScene: Scene is already being rendered");
    return false;
  }
  RenderTargetRecord* record = TargetRecord(target);
  if (record != gfx.currentTarget) {
    if (!GfxUseTarget(record)) {
      PostError("Gfx_BeginScene: Can't set render target");
      return false;
    }
    gfx.SetView(platform::MatrixIdentity());
  }
  gfx.device->BeginScene();
  gfx.vertices = static_cast<kiteVertex*>(gfx.vertexBuffer->Lock());
  return true;
}

void Kite_Impl::Gfx_EndScene() {
  if (!gfx.SceneOpen()) return;
  gfx.Flush(true);
  gfx.device->EndScene();
  if (!gfx.currentTarget) gfx.device->Present();
}

void Kite_Impl::Gfx_Clear(std::uint32_t color) {
  if (!gfx.device) return;
  // What was queued before the clear belongs under it.
  gfx.Flush(false);
  bool depth = gfx.currentTarget ? gfx.currentTarget->depth != nullptr : zBuffer;
  gfx.device->Clear(platform::ClearTarget | (depth ? platform::ClearDepth : 0u), color, 1.0f);
}

// ---- primitives ----

void Kite_Impl::Gfx_RenderLine(float x1, float y1, float x2, float y2, std::uint32_t color,
                               float z) {
  if (!gfx.SceneOpen()) return;
  if (!gfx.Accepts(KITEPRIM_LINES, nullptr, nullptr, kLineBlend))
    gfx.StartBatch(KITEPRIM_LINES, nullptr, nullptr, kLineBlend);
  kiteVertex* v = gfx.vertices + gfx.primCount * KITEPRIM_LINES;
  v[0] = kiteVertex{x1, y1, z, color, 0, 0, 0, 0};
  v[1] = kiteVertex{x2, y2, z, color, 0, 0, 0, 0};
  ++gfx.primCount;
}

void Kite_Impl::Gfx_RenderTriple(const kiteTriple* triple) {
  if (!gfx.SceneOpen()) return;
  platform::Texture* tex = DeviceTexture(triple->tex);
  if (!gfx.Accepts(KITEPRIM_TRIPLES, tex, nullptr, triple->blend))
    gfx.StartBatch(KITEPRIM_TRIPLES, tex, nullptr, triple->blend);
  std::copy(triple->v, triple->v + KITEPRIM_TRIPLES,
            gfx.vertices + gfx.primCount * KITEPRIM_TRIPLES);
  ++gfx.primCount;
}

namespace {

// Stage 1 addresses the second texture through the second coordinate set,
// scaled so that its texels keep their size relative to the first texture's.
Matrix4 SecondTextureTransform(const kiteQuad& quad, Kite& kite) {
  auto size = [&kite](kiteTexture tex, bool wide) {
    return static_cast<float>(wide ? kite.Texture_GetWidth(tex) : kite.Texture_GetHeight(tex));
  };
  const kiteVertex* v = quad.v;
  float scaleU = size(quad.tex, true) * (v[1].tx - v[0].tx) /
                 (size(quad.tex2, true) * (v[1].tx2 - v[0].tx2)) / quad.tex2ScaleU;
  float scaleV = size(quad.tex, false) * (v[2].ty - v[1].ty) /
                 (size(quad.tex2, false) * (v[2].ty2 - v[1].ty2)) / quad.tex2ScaleV;
  Matrix4 transform = platform::MatrixScaling(scaleU, scaleV, 1);
  if (quad.tex2OffsetU != 0 || quad.tex2OffsetV != 0) {
    transform.m[2][0] = -quad.tex2OffsetU;
    transform.m[2][1] = -quad.tex2OffsetV;
  }
  return transform;
}

}  // namespace

void Kite_Impl::Gfx_RenderQuad(const kiteQuad* quad) {
  if (!gfx.SceneOpen()) return;
  platform::Texture* tex = DeviceTexture(quad->tex);
  platform::Texture* tex2 = DeviceTexture(quad->tex2);
  if (!gfx.Accepts(KITEPRIM_QUADS, tex, tex2, quad->blend))
    gfx.StartBatch(KITEPRIM_QUADS, tex, tex2, quad->blend);
  if (tex2) gfx.device->SetSecondTextureTransform(SecondTextureTransform(*quad, *this));
  std::copy(quad->v, quad->v + KITEPRIM_QUADS, gfx.vertices + gfx.primCount * KITEPRIM_QUADS);
  ++gfx.primCount;
}

kiteVertex* Kite_Impl::Gfx_StartBatch(int primType, kiteTexture tex, kiteTexture tex2, int blend,
                                      int* maxPrim) {
  if (!gfx.SceneOpen()) return nullptr;
  if (!IsPrimitiveKind(primType)) {
    PostError("Gfx_StartBatch: Unknown primitive type %d", primType);
    return nullptr;
  }
  gfx.StartBatch(primType, DeviceTexture(tex), DeviceTexture(tex2), blend);
  *maxPrim = GraphicsState::MaxPrimitives(primType);
  return gfx.vertices;
}

void Kite_Impl::Gfx_FinishBatch(int primCount) {
  if (!gfx.SceneOpen()) return;
  int most = GraphicsState::MaxPrimitives(gfx.primKind);
  if (primCount < 0 || primCount > most) {
    PostError("Gfx_FinishBatch: %d primitives do not fit into a batch of %d", primCount, most);
    return;
  }
  gfx.primCount = primCount;
}

// ---- clipping and the global transform ----

void Kite_Impl::Gfx_SetClipping(int x, int y, int w, int h) {
  if (!gfx.device) return;
  RenderTargetRecord* target = gfx.currentTarget;
  platform::Viewport viewport = ClipViewport(x, y, w, h, target ? target->width : screenWidth,
                                             target ? target->height : screenHeight);
  gfx.Flush(false);
  gfx.device->SetViewport(viewport);
  // An empty viewport draws nothing whatever the projection; it would have
  // no extent to map.
  if (viewport.width == 0) return;
  gfx.SetProjection(PixelProjection(static_cast<float>(viewport.x), static_cast<float>(viewport.y),
                                    static_cast<float>(viewport.x + viewport.width),
                                    static_cast<float>(viewport.y + viewport.height)));
}

void Kite_Impl::Gfx_SetTransform(float x, float y, float dx, float dy, float rot, float hscale,
                                 float vscale) {
  if (!gfx.device) return;
  Matrix4 view = platform::MatrixIdentity();
  // A vertical scale of exactly 0 is the call without arguments: no transform.
  if (vscale != 0) {
    view = platform::MatrixMultiply(platform::MatrixTranslation(-x, -y, 0),
                                    platform::MatrixScaling(hscale, vscale, 1));
    view = platform::MatrixMultiply(view, platform::MatrixRotationZ(-rot));
    view = platform::MatrixMultiply(view, platform::MatrixTranslation(x + dx, y + dy, 0));
  }
  gfx.Flush(false);
  gfx.SetView(view);
}
