// The software render device: the engine draws through it as it would through
// a fixed-function 3D device. It has exactly what the engine's 2D renderer
// needs: a back buffer presented to the window, textures and render targets,
// a 16-bit depth buffer, one vertex format, a vertex and an index buffer,
// view and projection matrices, the render states and two texture stages.
//
// Conventions, as the engine expects of such a device:
// - Row vectors: a vertex p is transformed as p * View * Projection; the
//   clip-space result is mapped by the viewport (x right, y down).
// - Pixel (i, j) has its centre at screen position (i, j) (the engine's
//   projection shifts by half a pixel so that its whole numbers are pixel
//   corners). Triangles cover the pixels whose centres lie inside them, with
//   the top-left rule for centres on an edge, so triangles sharing an edge
//   leave no gap and touch no pixel twice. Nothing is culled.
// - Triangles are clipped to 0 <= z <= w in clip space; the viewport is the
//   clip rectangle on the target.
// - Texel (i, j) of a W x H level has its centre at texture coordinates
//   ((i + 0.5) / W, (j + 0.5) / H).
// - Colours are 32-bit ARGB (alpha in the top byte). Surfaces whose format
//   has no alpha read and store alpha 255.
// - All texture sizes are powers of two; a request is rounded up, so read the
//   real size back from the texture.
// - Results depend only on the calls made: no threads, no uninitialised
//   memory, integer arithmetic in the pixel loops (vector and scalar forms
//   give the same bits).
//
// A frame, the way the engine drives it:
//   device->BeginScene();
//   device->SetRenderTarget(nullptr, device->AutoDepthSurface());  // when it changes
//   device->Clear(ClearTarget | ClearDepth, 0xFF000000, 1.0f);
//   void* v = vertices->Lock(); ...fill 32-byte vertices...; vertices->Unlock();
//   device->SetTexture(0, texture); device->SetBlendFactors(...);   // at flush points
//   device->DrawIndexedPrimitive(PrimitiveType::TriangleList, 0, 4 * quads, 0, 2 * quads);
//   device->EndScene();
//   device->Present();
// Quads given as index pairs (n, n+1, n+2), (n+2, n+3, n) are recognised:
// axis-aligned ones with one colour take a fast span path, with the same
// pixels the two triangles would give.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/window.h"

namespace platform {

// ---- Pixel formats -------------------------------------------------------------
enum class PixelFormat {
  Unknown,
  A8R8G8B8,
  X8R8G8B8,  // alpha reads as 255
  A1R5G5B5,
  X1R5G5B5,  // alpha reads as 255
  R5G6B5,    // alpha reads as 255
  Dxt1,      // compressed 4x4 blocks, kept as loaded; drawn from a decoded copy
  Dxt3,
  Dxt5,
  Depth16,   // depth surfaces only
};

bool IsCompressed(PixelFormat format);
bool HasAlphaChannel(PixelFormat format);
// Formats a back buffer or render target can have.
bool IsColourTargetFormat(PixelFormat format);
// Bits per pixel of a colour format (4 or 8 for the compressed ones).
int BitsPerPixel(PixelFormat format);

// ---- 4x4 matrices (row-vector convention) -------------------------------------
// m[row][column]; a point p maps to p * M, so the translation is in row 3 and
// A * B means "A, then B".
struct Matrix4 {
  float m[4][4];
};

Matrix4 MatrixIdentity();
Matrix4 MatrixMultiply(const Matrix4& first, const Matrix4& then);
Matrix4 MatrixTranslation(float x, float y, float z);
Matrix4 MatrixScaling(float x, float y, float z);
// Rotation about z by angle radians: x axis towards y axis.
Matrix4 MatrixRotationZ(float angle);
// Left-handed orthographic projection of the box [left, right] x [bottom, top]
// x [zNear, zFar] onto x, y in [-1, 1] and z in [0, 1].
Matrix4 MatrixOrthoOffCenterLH(float left, float right, float bottom, float top, float zNear,
                               float zFar);

// ---- Vertices ------------------------------------------------------------------
// The one vertex layout: 32 bytes, the same as the engine's vertex record.
struct Vertex {
  float x, y, z;
  std::uint32_t colour;  // ARGB
  float tu, tv;          // stage 0 texture coordinates
  float tu2, tv2;        // stage 1 texture coordinates
};
static_assert(sizeof(Vertex) == 32, "the vertex layout is fixed at 32 bytes");

enum class PrimitiveType { LineList, TriangleList };

// ---- Presentation ----------------------------------------------------------------
struct PresentParams {
  int width = 0, height = 0;                    // back buffer size
  PixelFormat format = PixelFormat::X8R8G8B8;   // a colour target format
  bool windowed = true;
  bool vsync = false;        // present waits for the display refresh
  bool depthBuffer = false;  // an automatic 16-bit depth surface of the back buffer's size
};

// What TestCooperativeLevel reports: usable, lost (nothing can be done until
// the system gives it back) or lost but ready to be reset.
enum class CooperativeLevel { Ok, Lost, NotReset };

// Identity and limits of the device, for the start-up log.
struct AdapterInfo {
  std::string driver;
  std::string description;
  int version[4] = {0, 0, 0, 0};   // product, version, sub-version, build
  int maxSimultaneousTextures = 0;
  int maxTextureSize = 0;
};
AdapterInfo QueryAdapter();

// A read-only view of 32-bit ARGB pixels; pitch is in pixels.
struct SurfacePixels {
  const std::uint32_t* pixels = nullptr;
  int width = 0, height = 0, pitch = 0;
  bool hasAlpha = false;  // false: the top byte means nothing (X formats)
};

// ---- Resources --------------------------------------------------------------------
class RenderDevice;
struct DrawState;     // the draw path's own (render_raster.h)
struct ScreenVertex;

enum class TextureUsage { Normal, RenderTarget };

// A texture with a chain of levels. Uncompressed levels are kept as 32-bit
// ARGB (16-bit formats hold values quantised to their precision); compressed
// levels keep their blocks and are decoded into a cached copy for drawing.
class Texture {
 public:
  PixelFormat Format() const { return format_; }
  TextureUsage Usage() const { return usage_; }
  int LevelCount() const { return static_cast<int>(levels_.size()); }
  int Width(int level = 0) const;   // 0 for a level that does not exist
  int Height(int level = 0) const;

  // Locks a rectangle of a level for the CPU (null area: the whole level) and
  // returns its first pixel; rows are Width(level) pixels apart. Only
  // A8R8G8B8 and X8R8G8B8 textures can be locked; other formats, a rectangle
  // outside the level or a level already locked give null.
  std::uint32_t* LockRect(int level, const Rect* area, bool readOnly);
  bool UnlockRect(int level);  // false when the level was not locked
  bool IsLocked(int level) const;

  // Fills a whole uncompressed level from ARGB pixels (pitch in pixels);
  // 16-bit formats keep only the bits their format has.
  bool WritePixels(int level, const std::uint32_t* argb, int pitch);
  // Fills a whole compressed level with its blocks, row by row of blocks.
  bool WriteBlocks(int level, const std::uint8_t* blocks, std::size_t size);
  // Bytes WriteBlocks expects for a level.
  std::size_t BlockBytes(int level) const;

  // The whole level as 32-bit pixels, rows Width(level) apart; compressed
  // levels are decoded once and kept until they change.
  SurfacePixels LevelPixels(int level);
  // What the level holds in memory: its top-left width x height texels, rows
  // pitch apart; every texel outside that rectangle is 0. An uncompressed
  // level written whole keeps only the rectangle around its non-zero texels
  // (an image padded out to a power of two is stored without its padding, so
  // reading its rows skips nothing) until something needs the whole level:
  // LockRect and LevelPixels lay it out whole, for good.
  SurfacePixels StoredPixels(int level);
  // True when every texel of the rectangle (right and bottom exclusive) of
  // a level is known to read alpha 255: always for formats without alpha;
  // for the others, inside the non-zero texels last written whole, as long
  // as no lock for writing has handed the level out since. Render targets
  // with alpha are drawn into, so nothing is known of them.
  bool TexelsOpaque(int level, int left, int top, int right, int bottom) const;

  ~Texture();
  Texture(const Texture&) = delete;
  Texture& operator=(const Texture&) = delete;

 private:
  struct Level {
    int width = 0, height = 0;
    // The stored rectangle from the top left; the whole level, rows width
    // apart, unless the level is kept tight.
    int storedWidth = 0, storedHeight = 0, pitch = 0;
    std::vector<std::uint32_t> pixels;  // ARGB; for compressed levels the decoded copy
    std::vector<std::uint8_t> blocks;   // compressed levels only
    bool pixelsCurrent = true;          // the decoded copy matches the blocks
    bool locked = false;
    // The top-left rectangle whose texels all read alpha 255 (see TexelsOpaque).
    int opaqueWidth = 0, opaqueHeight = 0;
  };

  friend class RenderDevice;
  Texture(int width, int height, int levels, PixelFormat format, TextureUsage usage);
  Level* FindLevel(int level);
  const Level* FindLevel(int level) const;
  static void StoreWhole(Level& level);

  PixelFormat format_;
  TextureUsage usage_;
  std::vector<Level> levels_;
};

// A 16-bit depth buffer; values run from 0 (near) to 0xFFFF (far).
class DepthSurface {
 public:
  int Width() const { return width_; }
  int Height() const { return height_; }
  std::uint16_t ValueAt(int x, int y) const;  // 0xFFFF outside the surface

 private:
  friend class RenderDevice;
  DepthSurface(int width, int height);
  int width_, height_;
  std::vector<std::uint16_t> values_;
};

// Vertices for drawing. Lock hands out the whole buffer as raw memory for
// the caller to fill with 32-byte vertices.
class VertexBuffer {
 public:
  int VertexCount() const { return count_; }
  void* Lock();
  bool Unlock();  // false when not locked
  bool IsLocked() const { return locked_; }

 private:
  friend class RenderDevice;
  explicit VertexBuffer(int count);
  int count_;
  bool locked_ = false;
  std::unique_ptr<unsigned char[]> bytes_;
};

// 16-bit indices into the vertex buffer.
class IndexBuffer {
 public:
  int IndexCount() const { return static_cast<int>(indices_.size()); }
  std::uint16_t* Lock();
  bool Unlock();  // false when not locked
  bool IsLocked() const { return locked_; }

 private:
  friend class RenderDevice;
  explicit IndexBuffer(int count);
  bool locked_ = false;
  std::vector<std::uint16_t> indices_;
};

// ---- States -------------------------------------------------------------------------
// Blend: result = source * sourceFactor + destination * destinationFactor,
// per channel, alpha included, saturated.
enum class BlendFactor {
  Zero,
  One,
  SourceColour,
  InverseSourceColour,
  SourceAlpha,
  InverseSourceAlpha,
  DestinationAlpha,
  InverseDestinationAlpha,
  DestinationColour,
  InverseDestinationColour,
};

// Stage 0 colour: texel * vertex colour, or texel + vertex colour saturated.
// Alpha is always texel alpha * vertex alpha. Without a texture the vertex
// colour is used alone.
enum class ColourOperation { Modulate, Add };
enum class TextureFilter { Point, Linear };
enum class TextureAddress { Wrap, Clamp };

struct Viewport {
  int x = 0, y = 0, width = 0, height = 0;
  float minZ = 0.0f, maxZ = 1.0f;
};

enum ClearFlags : unsigned { ClearTarget = 1u, ClearDepth = 2u };

// ---- The device ---------------------------------------------------------------------
class RenderDevice {
 public:
  // A device drawing into a back buffer of the given size and format, shown
  // in the window by Present (window may be null: frames are only kept).
  // Null when the parameters are unusable.
  static std::unique_ptr<RenderDevice> Create(Window* window, const PresentParams& params);
  ~RenderDevice();
  RenderDevice(const RenderDevice&) = delete;
  RenderDevice& operator=(const RenderDevice&) = delete;

  const PresentParams& Params() const { return params_; }

  // --- loss and reset ---
  CooperativeLevel TestCooperativeLevel() const { return cooperativeLevel_; }
  // Test hook: what the system would do to the device (take it away, or
  // hand it back ready for a reset).
  void ForceCooperativeLevel(CooperativeLevel level) { cooperativeLevel_ = level; }
  // New back buffer (and automatic depth surface) for params; every state
  // and binding returns to its default; resources stay valid. Fails, leaving
  // everything as it was, while the device is lost (not yet resettable) or
  // the parameters are unusable.
  bool Reset(const PresentParams& params);

  // --- resources (owned by the device; give each back with Release) ---
  // levels 0: the full chain down to 1 x 1. Sizes round up to powers of two.
  // Null for an unusable size or format (render targets need a colour target
  // format; compressed textures cannot be render targets).
  Texture* CreateTexture(int width, int height, int levels, PixelFormat format,
                         TextureUsage usage = TextureUsage::Normal);
  DepthSurface* CreateDepthSurface(int width, int height);
  VertexBuffer* CreateVertexBuffer(int vertexCount);
  IndexBuffer* CreateIndexBuffer(int indexCount);
  // A resource still bound (as a texture, render target, depth surface,
  // stream or index buffer) lives on until it is unbound, so a later
  // resource never takes its place behind a caller's back. Unknown pointers
  // are ignored.
  void Release(Texture* texture);
  void Release(DepthSurface* surface);
  void Release(VertexBuffer* buffer);
  void Release(IndexBuffer* buffer);
  // Resources the device holds: created and not yet freed, counting those
  // released but still bound.
  std::size_t ResourceCount() const;

  // --- targets ---
  // colour null: the back buffer. depth null: no depth buffer; otherwise it
  // must be at least as large as the colour target. The viewport becomes the
  // whole target. False (nothing changed) for a texture that is not a render
  // target or a depth surface that is too small.
  bool SetRenderTarget(Texture* colour, DepthSurface* depth);
  Texture* RenderTarget() const { return target_; }        // null: back buffer
  DepthSurface* DepthTarget() const { return depthTarget_; }
  DepthSurface* AutoDepthSurface() const { return autoDepth_.get(); }  // null without one
  // False for a rectangle that leaves the current target.
  bool SetViewport(const Viewport& viewport);
  const Viewport& GetViewport() const { return viewport_; }

  // --- transforms ---
  void SetViewTransform(const Matrix4& view);
  void SetProjectionTransform(const Matrix4& projection);
  const Matrix4& ViewTransform() const { return view_; }
  const Matrix4& ProjectionTransform() const { return projection_; }

  // --- render states (defaults in brackets) ---
  void SetAlphaBlendEnable(bool enable);                            // [off]
  void SetBlendFactors(BlendFactor source, BlendFactor destination);  // [one, zero]
  // Pixels whose alpha is below reference are discarded.
  void SetAlphaTest(bool enable, std::uint8_t reference);           // [off, 0]
  // Depth test: a pixel passes when its depth <= the stored depth. Without a
  // depth surface bound there is neither test nor write.
  void SetDepthTestEnable(bool enable);  // [on when the back buffer has a depth surface]
  void SetDepthWriteEnable(bool enable);                            // [on]

  // --- texture stages ---
  // Stage 0 draws texture * vertex colour; stage 1 multiplies the result by
  // a second texture (point filtered, clamped) addressed by the second
  // coordinate set through SetSecondTextureTransform. Mip levels are picked
  // nearest to the texel footprint (point mip filter).
  void SetTexture(int stage, Texture* texture);                   // [none]
  Texture* GetTexture(int stage) const;
  void SetColourOperation(ColourOperation operation);             // stage 0 [modulate]
  void SetTextureFilter(TextureFilter filter);                    // stage 0 [point]
  void SetTextureAddress(TextureAddress address);                 // stage 0 [wrap]
  // (u2, v2) becomes (u2 * m00 + v2 * m10 + m20, u2 * m01 + v2 * m11 + m21).
  void SetSecondTextureTransform(const Matrix4& transform);        // [identity]

  // --- drawing ---
  void SetStreamSource(VertexBuffer* buffer);
  // Index i draws vertex baseVertex + i.
  void SetIndices(IndexBuffer* buffer, int baseVertex = 0);
  bool BeginScene();  // false when a scene is already open
  bool EndScene();    // false when none is open
  bool InScene() const { return inScene_; }
  // Draw calls need an open scene, a device that is not lost, a bound stream
  // and (indexed) indices, and ranges inside the buffers; otherwise they draw
  // nothing and give false. Primitives naming a vertex outside the buffer,
  // or with a position that is not finite, are skipped. minIndex and
  // vertexCount are accepted as hints only: every index is checked against
  // the vertex buffer.
  bool DrawPrimitive(PrimitiveType type, int startVertex, int primitiveCount);
  bool DrawIndexedPrimitive(PrimitiveType type, int minIndex, int vertexCount, int startIndex,
                            int primitiveCount);
  // Clears the viewport of the current target: colour and/or depth (z from 0
  // to 1; depth only when a depth surface is bound). Works inside and outside
  // a scene; does nothing while the device is lost.
  void Clear(unsigned flags, std::uint32_t colour, float z);

  // --- showing and reading the picture ---
  // Hands the back buffer to the window (waiting for the refresh with vsync).
  // False while the device is lost.
  bool Present();
  int PresentCount() const { return presentCount_; }
  // The back buffer as shown; a waiting clear is done first.
  SurfacePixels BackBuffer();

  struct DrawContext;

 private:
  RenderDevice(Window* window, const PresentParams& params);
  void ApplyParams(const PresentParams& params);
  void RestoreDefaultStates();
  // Queues a resource for release; it goes at once, or once nothing binds it.
  template <typename T>
  void ReleaseOwned(std::vector<std::unique_ptr<T>>& list, const T* resource);
  void ReleaseUnbound();
  bool IsBound(const void* resource) const;
  SurfacePixels ColourTargetPixels() const;  // to read: their size and format
  // The back buffer's pixels, for writing or for reading as they should be.
  // A clear of the back buffer waits for the first draw after it (a
  // deferred clear): a background that covers the screen opaquely makes it
  // needless. This is the one way to the back buffer's pixels for writing,
  // and it settles a waiting clear first, so that no writer can paint under
  // a clear still to come: the clear is done, or dropped when state and
  // cover (the quad about to be drawn) say that quad hides all it clears.
  std::uint32_t* SettledBackBuffer(const DrawState* state = nullptr, const ScreenVertex* cover = nullptr);
  bool BuildDrawContext(DrawContext& context);
  bool CanDraw(PrimitiveType type, int primitiveCount) const;
  void DrawVertices(PrimitiveType type, const std::uint16_t* indices, int firstVertex,
                    int primitiveCount);

  Window* window_;
  PresentParams params_;
  CooperativeLevel cooperativeLevel_ = CooperativeLevel::Ok;
  std::vector<std::uint32_t> backBuffer_;  // written only through SettledBackBuffer
  struct WaitingClear {
    bool waiting = false;
    std::uint32_t value = 0;
    int left = 0, top = 0, right = 0, bottom = 0;  // right and bottom exclusive
  };
  WaitingClear waitingClear_;
  std::unique_ptr<DepthSurface> autoDepth_;

  std::vector<std::unique_ptr<Texture>> textures_;
  std::vector<std::unique_ptr<DepthSurface>> depthSurfaces_;
  std::vector<std::unique_ptr<VertexBuffer>> vertexBuffers_;
  std::vector<std::unique_ptr<IndexBuffer>> indexBuffers_;
  // Released but still bound, and so still owned in the lists above; each
  // is freed once nothing binds it.
  std::vector<const void*> releasePending_;

  Texture* target_ = nullptr;
  DepthSurface* depthTarget_ = nullptr;
  Viewport viewport_;
  Matrix4 view_, projection_;
  bool alphaBlend_ = false;
  BlendFactor sourceBlend_ = BlendFactor::One;
  BlendFactor destinationBlend_ = BlendFactor::Zero;
  bool alphaTest_ = false;
  std::uint8_t alphaReference_ = 0;
  bool depthTest_ = false;
  bool depthWrite_ = true;
  Texture* stageTexture_[2] = {nullptr, nullptr};
  ColourOperation colourOperation_ = ColourOperation::Modulate;
  TextureFilter filter_ = TextureFilter::Point;
  TextureAddress address_ = TextureAddress::Wrap;
  Matrix4 secondTextureTransform_;
  VertexBuffer* stream_ = nullptr;
  IndexBuffer* indices_ = nullptr;
  int baseVertex_ = 0;
  bool inScene_ = false;
  int presentCount_ = 0;
  std::unique_ptr<class Rasterizer> rasterizer_;
};

}  // namespace platform
