// Cursors and the window icon. The program's cursors and icon are pictures of
// this project's own making, drawn here in code from simple shapes (signed
// distance functions sampled 4 x 4 per pixel), so nothing is loaded from disk.
#include <algorithm>
#include <array>
#include <cmath>
#include <functional>

#include "platform/window_internal.h"

namespace platform {
namespace {

constexpr int kSize = 32;
constexpr float kPi = 3.14159265358979f;

struct Vec {
  float x, y;
};

float Length(float x, float y) { return std::sqrt(x * x + y * y); }

float SegmentDistance(Vec p, Vec a, Vec b) {
  const float dx = b.x - a.x, dy = b.y - a.y;
  float t = ((p.x - a.x) * dx + (p.y - a.y) * dy) / (dx * dx + dy * dy);
  t = std::clamp(t, 0.0f, 1.0f);
  return Length(p.x - (a.x + t * dx), p.y - (a.y + t * dy));
}

// Signed distance to a closed polygon: negative inside.
float PolygonDistance(Vec p, const std::vector<Vec>& poly) {
  float d = 1e9f;
  bool inside = false;
  for (std::size_t i = 0, j = poly.size() - 1; i < poly.size(); j = i++) {
    d = std::min(d, SegmentDistance(p, poly[j], poly[i]));
    const Vec a = poly[i], b = poly[j];
    if ((a.y > p.y) != (b.y > p.y) && p.x < (b.x - a.x) * (p.y - a.y) / (b.y - a.y) + a.x)
      inside = !inside;
  }
  return inside ? -d : d;
}

using Shape = std::function<float(float x, float y)>;

// Draws a shape over the image: fill where the distance is below 0, outline
// colour in a band of the given width around it.
void Draw(Image& img, const Shape& shape, std::uint32_t fill, std::uint32_t outline,
          float outlineWidth) {
  for (int y = 0; y < img.height; ++y) {
    for (int x = 0; x < img.width; ++x) {
      float a = 0, r = 0, g = 0, b = 0;  // premultiplied sum of the samples
      for (int sy = 0; sy < 4; ++sy) {
        for (int sx = 0; sx < 4; ++sx) {
          const float d = shape(x + (sx + 0.5f) / 4, y + (sy + 0.5f) / 4);
          std::uint32_t c;
          if (d < 0)
            c = fill;
          else if (d < outlineWidth)
            c = outline;
          else
            continue;
          const float ca = static_cast<float>(c >> 24) / 255;
          a += ca;
          r += ca * static_cast<float>((c >> 16) & 0xFF);
          g += ca * static_cast<float>((c >> 8) & 0xFF);
          b += ca * static_cast<float>(c & 0xFF);
        }
      }
      if (a <= 0) continue;
      a /= 16, r /= 16, g /= 16, b /= 16;
      // "Over" onto what is there (straight alpha in the image).
      std::uint32_t& dst = img.pixels[static_cast<std::size_t>(y) * img.width + x];
      const float da = static_cast<float>(dst >> 24) / 255;
      const float oa = a + da * (1 - a);
      auto channel = [&](float src, int shift) {
        const float dc = static_cast<float>((dst >> shift) & 0xFF) * da;
        const float v = (src + dc * (1 - a)) / oa;
        return static_cast<std::uint32_t>(std::clamp(v + 0.5f, 0.0f, 255.0f));
      };
      const std::uint32_t out = (static_cast<std::uint32_t>(oa * 255 + 0.5f) << 24) |
                                (channel(r, 16) << 16) | (channel(g, 8) << 8) | channel(b, 0);
      dst = out;
    }
  }
}

Image Blank(int hotX, int hotY) {
  Image img;
  img.width = img.height = kSize;
  img.hotX = hotX;
  img.hotY = hotY;
  img.pixels.assign(kSize * kSize, 0);
  return img;
}

// An arrow through the centre pointing along the angle (degrees, y down).
Image Arrow(float degrees) {
  Image img = Blank(kSize / 2, kSize / 2);
  const float c = std::cos(degrees * kPi / 180), s = std::sin(degrees * kPi / 180);
  const std::vector<Vec> poly = {{-11, -3.5f}, {1, -3.5f}, {1, -9.5f}, {12.5f, 0},
                                 {1, 9.5f},    {1, 3.5f},  {-11, 3.5f}};
  Draw(
      img,
      [&](float x, float y) {
        const float dx = x - 16, dy = y - 16;
        // Into the arrow's own frame (pointing along +x).
        return PolygonDistance({dx * c + dy * s, -dx * s + dy * c}, poly);
      },
      0xFFFFF4D6, 0xFF1A1208, 1.4f);
  return img;
}

Image Magnifier() {
  Image img = Blank(12, 12);
  const Vec centre{12, 12};
  const float radius = 8;
  // Glass, then the handle, then the rim over both.
  Draw(
      img, [&](float x, float y) { return Length(x - centre.x, y - centre.y) - radius; },
      0x70B8E0FF, 0, 0);
  Draw(
      img,
      [&](float x, float y) {
        return SegmentDistance({x, y}, {18.5f, 18.5f}, {27, 27}) - 2.6f;
      },
      0xFF6B3E1E, 0xFF140C04, 1.2f);
  Draw(
      img,
      [&](float x, float y) {
        return std::fabs(Length(x - centre.x, y - centre.y) - radius) - 1.4f;
      },
      0xFFE0B040, 0xFF140C04, 1.2f);
  // A glint on the glass.
  Draw(
      img,
      [&](float x, float y) {
        return SegmentDistance({x, y}, {8, 10.5f}, {10.5f, 8}) - 0.8f;
      },
      0xC0FFFFFF, 0, 0);
  return img;
}

// A ring with a dot: the "use this" cursor.
Image Target() {
  Image img = Blank(16, 16);
  Draw(
      img, [](float x, float y) { return std::fabs(Length(x - 16, y - 16) - 9) - 1.5f; },
      0xFFFFF4D6, 0xFF1A1208, 1.2f);
  Draw(
      img, [](float x, float y) { return Length(x - 16, y - 16) - 2.5f; }, 0xFFFFF4D6, 0xFF1A1208,
      1.2f);
  return img;
}

}  // namespace

Image ProgramCursorImage(int resourceId) {
  switch (resourceId) {
    case 102:
      return Arrow(90);  // down
    case 103:
      return Target();
    case 104:
      return Arrow(180);  // left
    case 105:
      return Arrow(135);  // left-down
    case 106:
      return Arrow(-135);  // left-up
    case 107:
      return Magnifier();
    case 108:
      return Arrow(0);  // right
    case 109:
      return Arrow(45);  // right-down
    case 110:
      return Arrow(-45);  // right-up
    case 111:
      return Arrow(-90);  // up
    default:
      return Image{};
  }
}

Image WindowIconImage() {
  Image img = Blank(0, 0);
  // A sheet of parchment with a quill across it.
  Draw(
      img,
      [](float x, float y) {
        const float qx = std::fabs(x - 16) - 11, qy = std::fabs(y - 16) - 12;
        const float outside = Length(std::max(qx, 0.0f), std::max(qy, 0.0f));
        return outside + std::min(std::max(qx, qy), 0.0f) - 2;
      },
      0xFFF3E3B5, 0xFF5A3A1A, 1.2f);
  // Lines of writing.
  for (int i = 0; i < 3; ++i) {
    const float ly = 19 + 4.0f * i;
    Draw(
        img,
        [=](float x, float y) {
          return SegmentDistance({x, y}, {8, ly}, {22, ly}) - 0.6f;
        },
        0xFF8A6A4A, 0, 0);
  }
  // The feather: an ellipse along the diagonal, then its shaft.
  const float c = std::cos(-kPi / 4), s = std::sin(-kPi / 4);
  Draw(
      img,
      [=](float x, float y) {
        const float dx = x - 19, dy = y - 11;
        const float u = dx * c + dy * s, v = -dx * s + dy * c;
        return (Length(u / 11, v / 4) - 1) * 4;
      },
      0xFF2C4A7A, 0xFF0E1828, 1.0f);
  Draw(
      img,
      [](float x, float y) {
        return SegmentDistance({x, y}, {6, 27}, {27, 5}) - 0.7f;
      },
      0xFFE8E0D0, 0xFF0E1828, 0.6f);
  return img;
}

Cursor::~Cursor() {
  if (sdl_) SDL_FreeCursor(sdl_);
}

SDL_Cursor* Cursor::Sdl() const {
  if (sdl_ || tried_ || SDL_WasInit(SDL_INIT_VIDEO) == 0) return sdl_;
  tried_ = true;
  if (system_) {
    sdl_ = SDL_CreateSystemCursor(id_ == static_cast<int>(SystemCursorId::Hand)
                                      ? SDL_SYSTEM_CURSOR_HAND
                                      : SDL_SYSTEM_CURSOR_ARROW);
  } else if (image_.width > 0) {
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(
        const_cast<std::uint32_t*>(image_.pixels.data()), image_.width, image_.height, 32,
        image_.width * 4, SDL_PIXELFORMAT_ARGB8888);
    if (surface) {
      sdl_ = SDL_CreateColorCursor(surface, image_.hotX, image_.hotY);
      SDL_FreeSurface(surface);
    }
  }
  return sdl_;
}

// Cursors live as long as the program: made once, never freed (as the
// system's shared cursors are).
const Cursor* SystemCursor(SystemCursorId id) {
  static Cursor* arrow = nullptr;
  static Cursor* hand = nullptr;
  Cursor*& slot = id == SystemCursorId::Hand ? hand : arrow;
  if (!slot) {
    const SystemCursorId which = id == SystemCursorId::Hand ? id : SystemCursorId::Arrow;
    slot = new Cursor(static_cast<int>(which), true, Image{});
  }
  return slot;
}

const Cursor* ProgramCursor(int resourceId) {
  if (resourceId < 102 || resourceId > 111) return nullptr;
  static std::array<Cursor*, 10> cursors{};
  Cursor*& slot = cursors[static_cast<std::size_t>(resourceId - 102)];
  if (!slot) slot = new Cursor(resourceId, false, ProgramCursorImage(resourceId));
  return slot;
}

const Cursor* BlankCursor() {
  static Cursor* blank = nullptr;
  if (!blank) {
    Image img;
    img.width = img.height = 1;
    img.pixels.assign(1, 0);
    blank = new Cursor(0, false, std::move(img));
  }
  return blank;
}

}  // namespace platform
