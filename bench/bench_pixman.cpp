// pixman drawing the same quads into an a8r8g8b8 image: each quad one
// composite (OVER, or ADD for additive ones) of its premultiplied image
// through an affine transform, bilinear or nearest; a tint is a solid
// component-alpha mask, a vertical colour gradient a linear-gradient one.
// Unturned quads drawn at their size take no transform, and images without
// alpha are x8r8g8b8, so that pixman copies them.
#include <SDL.h>
#include <pixman.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "bench/bench_renderers.h"

namespace bench {
namespace {

// Scales each colour channel by alpha with rounding, (c * a + 127) / 255: 0x80FF0000 becomes
// 0x80800000, since 255 * 128 + 127 = 32767 and 32767 / 255 = 128.
std::uint32_t Premultiply(std::uint32_t argb) {
  std::uint32_t a = argb >> 24, out = a << 24;
  for (int shift = 0; shift < 24; shift += 8) out |= (((argb >> shift & 0xFFu) * a + 127) / 255) << shift;
  return out;
}

// Widens each 8-bit channel to pixman's 16 bits by multiplying by 257, so 0xFF becomes 0xFFFF and
// 0x80 becomes 0x8080. Solid fills get premultiplied colours; gradient stops get them as they are.
pixman_color_t ColourOf(std::uint32_t argb, bool premultiply) {
  std::uint32_t c = premultiply ? Premultiply(argb) : argb;
  auto wide = [](std::uint32_t v) { return static_cast<std::uint16_t>((v & 0xFFu) * 257); };
  return {wide(c >> 16), wide(c >> 8), wide(c), wide(c >> 24)};
}

pixman_image_t* Gradient(const Quad& q) {
  // The line runs from the quad's top to its bottom in destination space, since the mask is
  // sampled at destination coordinates; only y varies, so the gradient is vertical.
  pixman_point_fixed_t from = {0, pixman_double_to_fixed(q.y)};
  pixman_point_fixed_t to = {0, pixman_double_to_fixed(q.y + q.height)};
  pixman_gradient_stop_t stops[2] = {{0, ColourOf(q.topColour, false)},
                                     {pixman_int_to_fixed(1), ColourOf(q.bottomColour, false)}};
  return pixman_image_create_linear_gradient(&from, &to, stops, 2);
}

// What one quad composites: the bounding box on the destination and the
// transform from it to the source, or a plain offset.
struct Placement {
  int x = 0, y = 0, width = 0, height = 0;
  bool transformed = false;
  pixman_transform_t transform;
  int sourceX = 0, sourceY = 0;
};

// Returns the corners' bounding box clipped to the destination, left and top to 0 and right and
// bottom to the clip size; a box wholly off one side gets a width or height of 0 or less, which
// DrawQuads skips.
Placement Place(const Quad& q, int clipWidth, int clipHeight) {
  float corners[4][2];
  Corners(q, corners);
  float left = corners[0][0], right = left, top = corners[0][1], bottom = top;
  for (const auto& c : corners) {
    left = std::min(left, c[0]);
    right = std::max(right, c[0]);
    top = std::min(top, c[1]);
    bottom = std::max(bottom, c[1]);
  }
  Placement p;
  p.x = std::max(0, int(std::floor(left)));
  p.y = std::max(0, int(std::floor(top)));
  p.width = std::min(clipWidth, int(std::ceil(right))) - p.x;
  p.height = std::min(clipHeight, int(std::ceil(bottom))) - p.y;
  bool whole = q.x == std::floor(q.x) && q.y == std::floor(q.y);
  // An unturned quad at whole coordinates whose size equals its source span needs only an offset:
  // one at x = -30 with u0 = 0 is clipped to p.x = 0 and reads from source x = 30.
  if (q.angle == 0 && q.width == q.u1 - q.u0 && q.height == q.v1 - q.v0 && whole) {
    p.sourceX = int(q.u0) + p.x - int(q.x);
    p.sourceY = int(q.v0) + p.y - int(q.y);
    return p;
  }
  // Destination point d = c0 + a * (c1 - c0) + b * (c3 - c0) samples source
  // (u0 + a * (u1 - u0), v0 + b * (v1 - v0)); invert for d -> (a, b).
  double ex = corners[1][0] - corners[0][0], ey = corners[1][1] - corners[0][1];
  double fx = corners[3][0] - corners[0][0], fy = corners[3][1] - corners[0][1];
  double det = ex * fy - fx * ey;
  // Solving d - c0 = a * e + b * f gives a = (fy * dx - fx * dy) / det and b = (ex * dy - ey * dx)
  // / det, scaled here by the source span. For an unturned 16 px quad over a 32 px source, det =
  // 256 and m[0][0] = 16 * 32 / 256 = 2: two source pixels per destination pixel.
  double su = (q.u1 - q.u0) / det, sv = (q.v1 - q.v0) / det;
  pixman_f_transform_t f;
  f.m[0][0] = fy * su;
  f.m[0][1] = -fx * su;
  f.m[0][2] = q.u0 - (fy * corners[0][0] - fx * corners[0][1]) * su;
  f.m[1][0] = -ey * sv;
  f.m[1][1] = ex * sv;
  f.m[1][2] = q.v0 - (-ey * corners[0][0] + ex * corners[0][1]) * sv;
  f.m[2][0] = f.m[2][1] = 0;
  f.m[2][2] = 1;
  pixman_transform_from_pixman_f_transform(&p.transform, &f);
  p.transformed = true;
  // The transform takes destination coordinates, so the source offset equals the destination
  // position.
  p.sourceX = p.x;
  p.sourceY = p.y;
  return p;
}

class Pixman : public Renderer {
 public:
  // Everything per quad is prepared once here, so DrawFrame only composites.
  Pixman(const Scene& scene, SDL_Window* window) : scene_(scene), window_(window) {
    screen_ = pixman_image_create_bits(PIXMAN_a8r8g8b8, scene.width, scene.height, nullptr, 0);
    if (scene.targetSize) {
      target_ = pixman_image_create_bits(PIXMAN_a8r8g8b8, scene.targetSize, scene.targetSize, nullptr, 0);
    }
    pixman_filter_t filter = scene.linear ? PIXMAN_FILTER_BILINEAR : PIXMAN_FILTER_NEAREST;
    for (const Image& image : scene.images) {
      // Each image gets its own premultiplied copy, which the destroy function frees when pixman
      // drops the image; an opaque image is x8r8g8b8, whose alpha channel is ignored.
      auto* bits = static_cast<std::uint32_t*>(std::malloc(image.pixels.size() * 4));
      for (std::size_t i = 0; i < image.pixels.size(); ++i) bits[i] = Premultiply(image.pixels[i]);
      pixman_image_t* p = pixman_image_create_bits(image.opaque ? PIXMAN_x8r8g8b8 : PIXMAN_a8r8g8b8, image.width,
                                                   image.height, bits, image.width * 4);
      pixman_image_set_destroy_function(p, [](pixman_image_t*, void* data) { std::free(data); }, bits);
      pixman_image_set_filter(p, filter, nullptr, 0);
      images_.push_back(p);
    }
    if (target_) pixman_image_set_filter(target_, filter, nullptr, 0);
    for (const Quad& q : scene.quads) {
      Prepared p;
      // Target quads are clipped to the target square, the others to the screen.
      int width = q.intoTarget ? scene.targetSize : scene.width, height = q.intoTarget ? scene.targetSize : scene.height;
      p.place = Place(q, width, height);
      // Untextured quads composite their colour or gradient as the source with no mask; textured
      // ones use their image as the source and get a mask only when graded or tinted, none for
      // plain white.
      if (q.image == kNoImage) {
        pixman_color_t c = ColourOf(q.topColour, true);
        p.source = q.Gradient() ? Gradient(q) : pixman_image_create_solid_fill(&c);
      } else if (q.Gradient()) {
        p.mask = Gradient(q);
      } else if (q.topColour != 0xFFFFFFFFu) {
        pixman_color_t c = ColourOf(q.topColour, true);
        p.mask = pixman_image_create_solid_fill(&c);
      }
      // Component alpha makes each mask channel scale the matching source channel, so the mask
      // tints by colour and not by alpha alone.
      if (p.mask) pixman_image_set_component_alpha(p.mask, 1);
      prepared_.push_back(p);
    }
    if (scene.presentOnly) DrawFrame();
  }
  ~Pixman() override {
    for (const Prepared& p : prepared_) {
      if (p.source) pixman_image_unref(p.source);
      if (p.mask) pixman_image_unref(p.mask);
    }
    for (pixman_image_t* image : images_) pixman_image_unref(image);
    if (shown_) pixman_image_unref(shown_);
    if (target_) pixman_image_unref(target_);
    if (screen_) pixman_image_unref(screen_);
  }

  const char* Name() const override { return "pixman"; }
  bool Ready() const override {
    // Needs the screen, a target when the scene asks for one, and a window for a present scene.
    return screen_ && (!scene_.targetSize || target_) && (!scene_.presentOnly || window_);
  }

  void Draw() override {
    if (!scene_.presentOnly) {
      DrawFrame();
      return;
    }
    SDL_Surface* surface = SDL_GetWindowSurface(window_);
    if (!surface || surface->format->BytesPerPixel != 4) return;
    // The window surface is wrapped in place, not copied, and wrapped again whenever its pixel
    // pointer changes; only 32-bit surfaces are drawn to.
    if (!shown_ || pixman_image_get_data(shown_) != surface->pixels) {
      if (shown_) pixman_image_unref(shown_);
      shown_ = pixman_image_create_bits(PIXMAN_x8r8g8b8, surface->w, surface->h,
                                        static_cast<std::uint32_t*>(surface->pixels), surface->pitch);
    }
    pixman_image_composite32(PIXMAN_OP_SRC, screen_, nullptr, shown_, 0, 0, 0, 0, 0, 0, scene_.width, scene_.height);
    SDL_UpdateWindowSurface(window_);
  }

  FramePixels Frame() const override {
    // The stride is in bytes; dividing by 4 gives the pitch in pixels that FramePixels holds.
    return {pixman_image_get_data(screen_), scene_.width, scene_.height, pixman_image_get_stride(screen_) / 4};
  }

 private:
  struct Prepared {
    Placement place;
    pixman_image_t* source = nullptr;  // untextured: the colour or gradient
    pixman_image_t* mask = nullptr;    // tint or gradient of a textured quad
  };

  void DrawFrame() {
    // The target is cleared to transparent and filled before the screen, since screen quads may
    // composite it as their source.
    if (target_) {
      pixman_color_t clear = {0, 0, 0, 0};
      pixman_rectangle16_t all = {0, 0, std::uint16_t(scene_.targetSize), std::uint16_t(scene_.targetSize)};
      pixman_image_fill_rectangles(PIXMAN_OP_SRC, target_, &clear, 1, &all);
      DrawQuads(true);
    }
    if (scene_.clear) {
      pixman_color_t black = {0, 0, 0, 0xFFFF};
      pixman_rectangle16_t all = {0, 0, std::uint16_t(scene_.width), std::uint16_t(scene_.height)};
      pixman_image_fill_rectangles(PIXMAN_OP_SRC, screen_, &black, 1, &all);
    }
    DrawQuads(false);
  }

  void DrawQuads(bool intoTarget) {
    pixman_image_t* destination = intoTarget ? target_ : screen_;
    for (std::size_t i = 0; i < scene_.quads.size(); ++i) {
      const Quad& q = scene_.quads[i];
      if (q.intoTarget != intoTarget) continue;
      const Prepared& p = prepared_[i];
      if (p.place.width <= 0 || p.place.height <= 0) continue;
      pixman_image_t* source = p.source;
      if (!source) {
        source = q.image == kTargetImage ? target_ : images_[static_cast<std::size_t>(q.image)];
        // Images are shared between quads, the glyph atlas and the target among them, so each
        // composite sets or clears the transform it needs.
        pixman_image_set_transform(source, p.place.transformed ? &p.place.transform : nullptr);
      }
      pixman_image_composite32(q.additive ? PIXMAN_OP_ADD : PIXMAN_OP_OVER, source, p.mask, destination,
                               p.place.sourceX, p.place.sourceY, p.place.x, p.place.y, p.place.x, p.place.y,
                               p.place.width, p.place.height);
    }
  }

  const Scene& scene_;
  SDL_Window* window_;
  pixman_image_t* screen_ = nullptr;
  pixman_image_t* target_ = nullptr;
  pixman_image_t* shown_ = nullptr;  // the window's surface
  std::vector<pixman_image_t*> images_;
  std::vector<Prepared> prepared_;
};

}  // namespace

std::unique_ptr<Renderer> MakePixman(const Scene& scene, SDL_Window* peerWindow) {
  return std::make_unique<Pixman>(scene, peerWindow);
}

}  // namespace bench
