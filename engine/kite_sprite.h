// The engine's drawable: one textured quad cut from a texture rectangle,
// with a hot spot, per-corner colour and depth, flips and a blend word.
#pragma once

#include "engine/kite.h"
#include "engine/kite_live_id.h"

// liveId_ is not copied by the copy constructor or operator=, so a copy keeps the id it was built
// with.
class kiteSprite {
 public:
  kiteSprite(kiteTexture texture, float x, float y, float w, float h);
  kiteSprite(const kiteSprite& other);
  kiteSprite& operator=(const kiteSprite& other);
  ~kiteSprite();

  void Render(float x, float y);
  // rot is in radians, as it goes to std::cos and std::sin. vscale 0 means the same as hscale.
  void RenderEx(float x, float y, float rot, float hscale = 1.0f, float vscale = 0.0f);
  void RenderStretch(float x1, float y1, float x2, float y2);
  void Render4V(float x0, float y0, float x1, float y1, float x2, float y2, float x3, float y3);

  void SetTexture(kiteTexture texture);
  // x, y, w and h are in texels of the current texture.
  void SetTextureRect(float x, float y, float w, float h, bool adjustSize = true);
  void SetColor(std::uint32_t color, int corner = -1);
  void SetZ(float z, int corner = -1);
  void SetBlendMode(int blend) { quad_.blend = blend; }
  // In sprite pixels from the cut's top left: the point that Render places at (x, y) and that
  // RenderEx turns about.
  void SetHotSpot(float x, float y) {
    hotX_ = x;
    hotY_ = y;
  }
  void SetFlip(bool flipX, bool flipY, bool flipHotSpot = false);
  // A second texture drawn through stage 1, cut from the rectangle (x, y, w, h).
  void SetTexture2(kiteTexture texture, float x, float y, float w, float h);
  // Used from the next render on. SetTexture2 resets it to 0.
  void SetTexture2Offset(float x, float y) {
    tex2OffsetX_ = x;
    tex2OffsetY_ = y;
  }

  kiteTexture GetTexture() const { return quad_.tex; }
  void GetTextureRect(float* x, float* y, float* w, float* h) const {
    *x = tx_;
    *y = ty_;
    *w = width_;
    *h = height_;
  }
  // Unlike SetColor and SetZ, corner must be 0 to 3 here, and -1 is not a choice.
  std::uint32_t GetColor(int corner = 0) const { return quad_.v[corner].col; }
  float GetZ(int corner = 0) const { return quad_.v[corner].z; }
  int GetBlendMode() const { return quad_.blend; }
  void GetHotSpot(float* x, float* y) const {
    *x = hotX_;
    *y = hotY_;
  }
  void GetFlip(bool* flipX, bool* flipY) const {
    *flipX = xFlip_;
    *flipY = yFlip_;
  }
  void GetTexture2Offset(float* x, float* y) const {
    *x = tex2OffsetX_;
    *y = tex2OffsetY_;
  }
  float GetWidth() const { return width_; }
  float GetHeight() const { return height_; }
  const kiteQuad& GetQuad() const { return quad_; }
  std::uint64_t GetLiveId() const { return liveId_.Get(); }

 protected:
  static Kite* kite_;

  kiteQuad quad_;
  // tx_ and ty_ are the texel origin of the cut. width_ and height_ are the drawn size, which
  // differs from the cut after SetTextureRect with adjustSize false.
  float tx_, ty_, width_, height_;
  // Never 0 or less, because a size that cannot be read is stored as 1.
  float texWidth_, texHeight_;
  float hotX_, hotY_;
  // The swaps already applied to quad_, which SetFlip compares against.
  bool xFlip_, yFlip_, hsFlip_;
  float tex2OriginX_ = 0, tex2OriginY_ = 0, tex2OffsetX_ = 0, tex2OffsetY_ = 0;
  float tex2FactorX_ = 1, tex2FactorY_ = 1;

 private:
  void ApplyTexture2Offset();

  kiteLiveId liveId_;
};
