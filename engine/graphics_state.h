// Renderer fields of the engine object: the device, its buffers and
// presentation sets, the render targets and loaded textures, and the batch
// being collected in the locked vertex buffer.
#pragma once

#include <list>
#include <memory>
#include <unordered_map>

#include "engine/kite.h"
#include "platform/render.h"

// A render target as handed out: the record's address is the target handle.
// Its texture and depth surface live in the device's default pool and are
// made anew on every reset, so callers fetch the texture each time they draw.
struct RenderTargetRecord {
  int width = 0, height = 0;  // level 0 of the texture, as the device made it
  platform::Texture* texture = nullptr;
  platform::DepthSurface* depth = nullptr;  // null while released or when none
  bool hasDepth = false;                    // a depth surface is made with the texture
};

// The size of a loaded image as stored in its file; level 0 of its texture
// may be larger.
struct ImageSize {
  int width = 0, height = 0;
};

struct GraphicsState {
  // One vertex buffer holds the batch; the index buffer is filled once with
  // the two triangles of every quad that fits into it.
  static constexpr int kVertexCount = 4000;
  static constexpr int kMaxQuads = kVertexCount / KITEPRIM_QUADS;
  static constexpr int kIndexCount = kMaxQuads * 6;
  // The current blend word before any was applied: every bit of the first
  // word is then set on the device.
  static constexpr int kNoBlend = -1;

  std::unique_ptr<platform::RenderDevice> device;
  platform::VertexBuffer* vertexBuffer = nullptr;
  platform::IndexBuffer* indexBuffer = nullptr;
  platform::DepthSurface* screenDepth = nullptr;  // the back buffer's, when it has one

  std::list<RenderTargetRecord> targets;        // newest first
  RenderTargetRecord* currentTarget = nullptr;  // null: the screen
  platform::Matrix4 view = platform::MatrixIdentity();
  platform::Matrix4 projection = platform::MatrixIdentity();
  std::unordered_map<const platform::Texture*, ImageSize> loadedTextures;

  // The batch. The vertex array is the locked vertex buffer: set exactly
  // while a scene is open (it is unlocked and locked again at every flush).
  kiteVertex* vertices = nullptr;
  int primCount = 0;
  int primKind = KITEPRIM_QUADS;
  int blend = kNoBlend;
  platform::Texture* texture = nullptr;   // bound to stage 0
  platform::Texture* texture2 = nullptr;  // bound to stage 1
  int drawCalls = 0;                      // issued since the device was made

  // Presentation: one set per display mode and the one in use.
  platform::PresentParams windowedParams, fullScreenParams;
  platform::PresentParams* presentation = nullptr;

  bool SceneOpen() const { return vertices != nullptr; }

  // ---- the batch (kite_scene.cpp) ----
  static int MaxPrimitives(int kind) { return kVertexCount / kind; }
  // The batch can take one more primitive of this kind with these states.
  bool Accepts(int kind, const platform::Texture* tex, const platform::Texture* tex2,
               int blendWord) const;
  // Draws what is queued and starts an empty batch with these states.
  void StartBatch(int kind, platform::Texture* tex, platform::Texture* tex2, int blendWord);
  // Draws what is queued. Within a scene the buffer is locked again for the
  // next batch; at the end of the scene the vertex array is forgotten.
  void Flush(bool endScene);
  void ApplyBlend(int blendWord);
  void BindTextures(platform::Texture* tex, platform::Texture* tex2);
  void SetProjection(const platform::Matrix4& matrix);
  void SetView(const platform::Matrix4& matrix);

  // ---- targets (kite_texture.cpp) ----
  void ReleaseTargetSurfaces(RenderTargetRecord& target);
};

// A texture handle is the device texture itself; a target handle is the
// address of its record.
inline platform::Texture* DeviceTexture(kiteTexture handle) {
  return reinterpret_cast<platform::Texture*>(handle);
}
inline kiteTexture TextureHandle(const platform::Texture* texture) {
  return reinterpret_cast<kiteTexture>(texture);
}
inline RenderTargetRecord* TargetRecord(kiteTarget handle) {
  return reinterpret_cast<RenderTargetRecord*>(handle);
}
