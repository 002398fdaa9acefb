/*
 * Builds and draws one kiteQuad per sprite. The constructor, SetTextureRect and SetTexture keep
 * the corner UVs as texel positions divided by the texture size, while the Render calls write only
 * corner positions before passing the quad to Gfx_RenderQuad. Flips are stored as swaps of those
 * UVs, so SetTextureRect, which rewrites them, replays the flip state afterwards. The second
 * texture's UVs come from SetTexture2, and its offset is turned into the quad's tex2OffsetU and
 * tex2OffsetV on every render. All sprites draw through the one static engine pointer.
 */
#include "engine/kite_sprite.h"

#include <cmath>
#include <utility>

// One pointer for every sprite, assigned again by each constructor and by operator=.
Kite* kiteSprite::kite_ = nullptr;

namespace {

// Texture coordinates of the four corners, clockwise from the top left.
void SetCornerUVs(kiteQuad& quad, float u0, float v0, float u1, float v1) {
  // SetFlip swaps pairs of these corners (0 with 1 and 3 with 2 for x, 0 with 3 and 1 with 2 for
  // y), so it depends on this order.
  quad.v[0].tx = u0, quad.v[0].ty = v0;
  quad.v[1].tx = u1, quad.v[1].ty = v0;
  quad.v[2].tx = u1, quad.v[2].ty = v1;
  quad.v[3].tx = u0, quad.v[3].ty = v1;
}

// Screen positions of an axis-aligned quad.
void SetCornerPositions(kiteQuad& quad, float x1, float y1, float x2, float y2) {
  quad.v[0].x = x1, quad.v[0].y = y1;
  quad.v[1].x = x2, quad.v[1].y = y1;
  quad.v[2].x = x2, quad.v[2].y = y2;
  quad.v[3].x = x1, quad.v[3].y = y2;
}

}  // namespace

kiteSprite::kiteSprite(kiteTexture texture, float x, float y, float w, float h) {
  kite_ = kiteCreate(KITE_VERSION);
  tx_ = x;
  ty_ = y;
  width_ = w;
  height_ = h;
  // Without a texture or an engine the size counts as 1, so the rectangle is used as UVs directly:
  // x = 0.25 and w = 0.5 give u from 0.25 to 0.75.
  if (texture && kite_) {
    texWidth_ = static_cast<float>(kite_->Texture_GetWidth(texture));
    texHeight_ = static_cast<float>(kite_->Texture_GetHeight(texture));
  } else {
    texWidth_ = 1.0f;
    texHeight_ = 1.0f;
  }
  // A texture whose size cannot be read would divide by zero below.
  if (texWidth_ <= 0) texWidth_ = 1.0f;
  if (texHeight_ <= 0) texHeight_ = 1.0f;
  hotX_ = hotY_ = 0;
  xFlip_ = yFlip_ = hsFlip_ = false;

  quad_.tex = texture;
  // Example: on a 256-wide texture, x = 64 and w = 32 give u from 0.25 to 0.375.
  SetCornerUVs(quad_, x / texWidth_, y / texHeight_, (x + w) / texWidth_, (y + h) / texHeight_);
  for (kiteVertex& v : quad_.v) {
    v.z = 0.5f;
    v.col = 0xFFFFFFFF;
  }
  quad_.blend = BLEND_DEFAULT;
}

kiteSprite::kiteSprite(const kiteSprite& other) {
  *this = other;
}

kiteSprite& kiteSprite::operator=(const kiteSprite& other) {
  if (this == &other) return *this;
  // Every sprite holds its own engine reference, whatever it was copied from.
  Kite* fresh = kiteCreate(KITE_VERSION);
  // The whole quad is copied, including blend, colours, depths and both textures' UVs, so the copy
  // draws the same.
  quad_ = other.quad_;
  tx_ = other.tx_;
  ty_ = other.ty_;
  width_ = other.width_;
  height_ = other.height_;
  texWidth_ = other.texWidth_;
  texHeight_ = other.texHeight_;
  hotX_ = other.hotX_;
  hotY_ = other.hotY_;
  xFlip_ = other.xFlip_;
  yFlip_ = other.yFlip_;
  hsFlip_ = other.hsFlip_;
  tex2OriginX_ = other.tex2OriginX_;
  tex2OriginY_ = other.tex2OriginY_;
  tex2OffsetX_ = other.tex2OffsetX_;
  tex2OffsetY_ = other.tex2OffsetY_;
  tex2FactorX_ = other.tex2FactorX_;
  tex2FactorY_ = other.tex2FactorY_;
  kite_ = fresh;
  return *this;
}

kiteSprite::~kiteSprite() {
  if (kite_) kite_->Release();
}

// Turns the pixel offset into second-texture UV units: it divides the offset by the quad's tex2
// scale, subtracts the origin, then divides by the second texture's size. Example: offset 32,
// scale 2, origin 0 and a 64-wide texture give 16 / 64 = 0.25. It returns early without a second
// texture, or when that texture's size reads as 0 or less, and the last offset stays.
void kiteSprite::ApplyTexture2Offset() {
  if (!quad_.tex2) return;
  float w2 = static_cast<float>(kite_->Texture_GetWidth(quad_.tex2));
  float h2 = static_cast<float>(kite_->Texture_GetHeight(quad_.tex2));
  if (w2 <= 0 || h2 <= 0) return;
  quad_.tex2OffsetU = ((tex2OffsetX_ / quad_.tex2ScaleU) - tex2OriginX_) / w2;
  quad_.tex2OffsetV = ((tex2OffsetY_ / quad_.tex2ScaleV) - tex2OriginY_) / h2;
}

void kiteSprite::Render(float x, float y) {
  // Subtracting the hot spot puts it at (x, y). The quad keeps its size of width_ by height_.
  float x1 = x - hotX_, y1 = y - hotY_;
  SetCornerPositions(quad_, x1, y1, x1 + width_, y1 + height_);
  ApplyTexture2Offset();
  kite_->Gfx_RenderQuad(&quad_);
}

void kiteSprite::RenderEx(float x, float y, float rot, float hscale, float vscale) {
  // A vscale of 0, the default, scales both axes by hscale.
  if (vscale == 0) vscale = hscale;
  // The corners are taken relative to the hot spot and scaled, so rotation turns about the hot
  // spot, which lands on (x, y). Example: width 64, hot spot 32 and hscale 2 give l = -64 and r =
  // 64.
  float l = -hotX_ * hscale, t = -hotY_ * vscale;
  float r = (width_ - hotX_) * hscale, b = (height_ - hotY_) * vscale;
  const float corners[4][2] = {{l, t}, {r, t}, {r, b}, {l, b}};
  ApplyTexture2Offset();
  if (rot != 0.0f) {
    float c = std::cos(rot), s = std::sin(rot);
    for (int i = 0; i < 4; ++i) {
      quad_.v[i].x = corners[i][0] * c - corners[i][1] * s + x;
      quad_.v[i].y = corners[i][0] * s + corners[i][1] * c + y;
    }
    // ApplyTexture2Offset has just recomputed this offset when a sized second texture is set, so
    // rotating it by the corners' angle does not pile up from one call to the next.
    float u = quad_.tex2OffsetU, v = quad_.tex2OffsetV;
    quad_.tex2OffsetU = u * c - v * s;
    quad_.tex2OffsetV = u * s + v * c;
  } else {
    for (int i = 0; i < 4; ++i) {
      quad_.v[i].x = corners[i][0] + x;
      quad_.v[i].y = corners[i][1] + y;
    }
  }
  kite_->Gfx_RenderQuad(&quad_);
}

void kiteSprite::RenderStretch(float x1, float y1, float x2, float y2) {
  SetCornerPositions(quad_, x1, y1, x2, y2);
  // The second-texture offset is computed here rather than in ApplyTexture2Offset. kx is the cut's
  // texel width per unit of stretched width: a 64-texel cut drawn 128 wide gives kx = 0.5. A
  // stretch of zero width or height keeps the earlier offset.
  if (quad_.tex2 && x2 != x1 && y2 != y1) {
    float w2 = static_cast<float>(kite_->Texture_GetWidth(quad_.tex2));
    float h2 = static_cast<float>(kite_->Texture_GetHeight(quad_.tex2));
    if (w2 > 0 && h2 > 0) {
      float kx = texWidth_ * (quad_.v[1].tx - quad_.v[0].tx) / (x2 - x1);
      float ky = texHeight_ * (quad_.v[2].ty - quad_.v[1].ty) / (y2 - y1);
      quad_.tex2OffsetU = (kx * tex2OffsetX_ - tex2OriginX_) / w2;
      quad_.tex2OffsetV = (ky * tex2OffsetY_ - tex2OriginY_) / h2;
    }
  }
  kite_->Gfx_RenderQuad(&quad_);
}

void kiteSprite::Render4V(float x0, float y0, float x1, float y1, float x2, float y2, float x3,
                          float y3) {
  // Any four points, in the corner order of SetCornerUVs. The hot spot is not used.
  quad_.v[0].x = x0, quad_.v[0].y = y0;
  quad_.v[1].x = x1, quad_.v[1].y = y1;
  quad_.v[2].x = x2, quad_.v[2].y = y2;
  quad_.v[3].x = x3, quad_.v[3].y = y3;
  ApplyTexture2Offset();
  kite_->Gfx_RenderQuad(&quad_);
}

void kiteSprite::SetTexture(kiteTexture texture) {
  float w = 1.0f, h = 1.0f;
  if (texture) {
    w = static_cast<float>(kite_->Texture_GetWidth(texture));
    h = static_cast<float>(kite_->Texture_GetHeight(texture));
    if (w <= 0) w = 1.0f;
    if (h <= 0) h = 1.0f;
  }
  quad_.tex = texture;
  // The same texel rectangle is kept on a texture of another size by scaling the UVs by old size
  // over new size. Example: u = 0.5 on a 128-wide texture (texel 64) becomes 0.25 on a 256-wide
  // one.
  if (w != texWidth_ || h != texHeight_) {
    float sx = texWidth_ / w, sy = texHeight_ / h;
    for (kiteVertex& v : quad_.v) {
      v.tx *= sx;
      v.ty *= sy;
    }
    texWidth_ = w;
    texHeight_ = h;
  }
}

void kiteSprite::SetTextureRect(float x, float y, float w, float h, bool adjustSize) {
  tx_ = x;
  ty_ = y;
  // With adjustSize false the drawn size stays and the new cut is stretched over it.
  // GetTextureRect then gives the new x and y with the old width and height.
  if (adjustSize) {
    width_ = w;
    height_ = h;
  }
  SetCornerUVs(quad_, tx_ / texWidth_, ty_ / texHeight_, (tx_ + w) / texWidth_,
               (ty_ + h) / texHeight_);

  // The fresh UVs are unflipped, so the flags are cleared and SetFlip swaps the UVs again. The hot
  // spot is left as it is, because xFlip_ and yFlip_ are false while SetFlip handles it.
  bool fx = xFlip_, fy = yFlip_, fh = hsFlip_;
  xFlip_ = yFlip_ = hsFlip_ = false;
  SetFlip(fx, fy, fh);
}

void kiteSprite::SetColor(std::uint32_t color, int corner) {
  // A corner of -1 sets all four. Any other value outside 0 to 3 is ignored. SetZ follows the same
  // rule.
  if (corner == -1) {
    for (kiteVertex& v : quad_.v) v.col = color;
  } else if (corner >= 0 && corner < 4) {
    quad_.v[corner].col = color;
  }
}

void kiteSprite::SetZ(float z, int corner) {
  if (corner == -1) {
    for (kiteVertex& v : quad_.v) v.z = z;
  } else if (corner >= 0 && corner < 4) {
    quad_.v[corner].z = z;
  }
}

void kiteSprite::SetFlip(bool flipX, bool flipY, bool flipHotSpot) {
  // The hot spot follows the flips as they were before this call: undo its
  // mirroring, then mirror it again if asked.
  if (hsFlip_ && xFlip_) hotX_ = width_ - hotX_;
  if (hsFlip_ && yFlip_) hotY_ = height_ - hotY_;
  hsFlip_ = flipHotSpot;
  if (hsFlip_ && xFlip_) hotX_ = width_ - hotX_;
  if (hsFlip_ && yFlip_) hotY_ = height_ - hotY_;

  // Each axis swaps UVs between its mirrored corners, so passing the current state changes nothing
  // and flipping twice restores the UVs.
  if (flipX != xFlip_) {
    std::swap(quad_.v[0].tx, quad_.v[1].tx);
    std::swap(quad_.v[0].ty, quad_.v[1].ty);
    std::swap(quad_.v[3].tx, quad_.v[2].tx);
    std::swap(quad_.v[3].ty, quad_.v[2].ty);
    xFlip_ = !xFlip_;
  }
  if (flipY != yFlip_) {
    std::swap(quad_.v[0].tx, quad_.v[3].tx);
    std::swap(quad_.v[0].ty, quad_.v[3].ty);
    std::swap(quad_.v[1].tx, quad_.v[2].tx);
    std::swap(quad_.v[1].ty, quad_.v[2].ty);
    yFlip_ = !yFlip_;
  }
}

void kiteSprite::SetTexture2(kiteTexture texture, float x, float y, float w, float h) {
  quad_.tex2 = texture;
  quad_.tex2Param = 2;
  // Every origin, offset and factor is reset, so SetTexture2Offset must come after this call.
  tex2OriginX_ = tex2OriginY_ = tex2OffsetX_ = tex2OffsetY_ = 0;
  tex2FactorX_ = tex2FactorY_ = 1;
  float w2 = texture ? static_cast<float>(kite_->Texture_GetWidth(texture)) : 1.0f;
  float h2 = texture ? static_cast<float>(kite_->Texture_GetHeight(texture)) : 1.0f;
  if (w2 <= 0) w2 = 1.0f;
  if (h2 <= 0) h2 = 1.0f;
  float u0 = x / w2, v0 = y / h2, u1 = (x + w) / w2, v1 = (y + h) / h2;
  // These UVs use the same corner order as the first texture's, but SetFlip and SetTextureRect
  // never touch them.
  quad_.v[0].tx2 = u0, quad_.v[0].ty2 = v0;
  quad_.v[1].tx2 = u1, quad_.v[1].ty2 = v0;
  quad_.v[2].tx2 = u1, quad_.v[2].ty2 = v1;
  quad_.v[3].tx2 = u0, quad_.v[3].ty2 = v1;
}
