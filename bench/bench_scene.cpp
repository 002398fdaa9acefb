/*
 * Builds the benchmark's scenes as plain data: BuildScene picks a frame by name and fills its
 * images and quads through the frame builders. Images come from MakeImage, a shaded sine pattern
 * times an alpha function, and placements come from Random, whose fixed seed makes every build of
 * a scene the same. AddImage must run before AddWhole for an image, since AddWhole reads its size.
 * Corners is shared by every renderer, so all of them place a turned quad at the same points.
 */
#include "bench/bench_scene.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>

namespace bench {
namespace {

constexpr std::uint32_t kWhite = 0xFFFFFFFFu;

// A 32-bit linear congruential generator, wrapping modulo 2^32; each frame builder makes its own,
// so frames do not depend on one another.
struct Random {
  std::uint32_t state = 20091030u;
  std::uint32_t Next() { return state = state * 1664525u + 1013904223u; }
  // Both ends are included and the top 24 bits are used: Between(30, 250) takes them modulo 221
  // and adds 30.
  int Between(int low, int high) { return low + static_cast<int>(Next() >> 8) % (high - low + 1); }
  // 24 bits over 2^24, so the result lies in [0, 1).
  float Unit() { return (Next() >> 8) / 16777216.0f; }
};

std::uint32_t Pack(int a, int r, int g, int b) {
  // Out-of-range channels are clamped, so Pack(300, -5, 0, 0) gives alpha 255 and red 0.
  auto c = [](int v) { return static_cast<std::uint32_t>(std::clamp(v, 0, 255)); };
  return c(a) << 24 | c(r) << 16 | c(g) << 8 | c(b);
}

// alphaAt gives 0..1 coverage for a point in 0..1 x 0..1.
Image MakeImage(int width, int height, std::uint32_t tint, const std::function<float(float, float)>& alphaAt) {
  // opaque starts true and is cleared by the first pixel with alpha below 255.
  Image image{width, height, std::vector<std::uint32_t>(static_cast<std::size_t>(width) * height), true};
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      // Sampled at pixel centres; the shade runs from 64 to 192 and scales each tint channel, so a
      // channel of 255 ends between 64 and 192.
      float u = (x + 0.5f) / width, v = (y + 0.5f) / height;
      int shade = static_cast<int>(64 + 128 * (0.5f + 0.5f * std::sin(u * 17 + v * 11)));
      int alpha = static_cast<int>(255 * std::clamp(alphaAt(u, v), 0.0f, 1.0f));
      image.opaque = image.opaque && alpha == 255;
      image.pixels[static_cast<std::size_t>(y) * width + x] =
          Pack(alpha, (tint >> 16 & 0xFF) * shade / 255, (tint >> 8 & 0xFF) * shade / 255, (tint & 0xFF) * shade / 255);
    }
  }
  return image;
}

float SoftDisc(float u, float v, float edge) {
  // d is 0 at the centre and 1 at the middle of each edge; dividing by edge makes the rim fade
  // over the last edge of d, so with 0.08, d = 0.96 gives 0.5, and the corners, past 1, go below 0
  // and are clamped to clear.
  float d = std::sqrt((u - 0.5f) * (u - 0.5f) + (v - 0.5f) * (v - 0.5f)) * 2;
  return (1.0f - d) / edge;
}

Image Background(int width, int height) {
  return MakeImage(width, height, 0xFF90C0A0u, [](float, float) { return 1.0f; });
}

int AddImage(Scene& s, Image image) {
  s.images.push_back(std::move(image));
  return static_cast<int>(s.images.size()) - 1;
}

// The quad shows the whole image at its top-left position, scaled; the returned reference holds
// only until the next quad is added.
Quad& AddWhole(Scene& s, int image, float x, float y, float scale = 1, float angle = 0,
               std::uint32_t colour = kWhite, bool additive = false) {
  const Image& i = s.images[static_cast<std::size_t>(image)];
  s.quads.push_back({image, x, y, i.width * scale, i.height * scale, angle, colour, colour, 0, 0, float(i.width),
                     float(i.height), additive, false});
  return s.quads.back();
}

// The representative level frame: a full-screen opaque background; 50
// scene objects of 30-250 px, each its own texture, some rotated and
// scaled; 8 foreground overlays up to 1024 x 300; a task panel of 20 quads;
// 400 glyphs of 8-25 px from one atlas; 500 spinning additive particles of
// 8-32 px; a 64 x 64 cursor.
void AddLevelFrame(Scene& s) {
  Random random;
  const int width = s.width, height = s.height;
  AddWhole(s, AddImage(s, Background(width, height)), 0, 0);
  for (int i = 0; i < 50; ++i) {
    int w = random.Between(30, 250), h = random.Between(30, 250);
    std::uint32_t tint = Pack(255, random.Between(80, 255), random.Between(80, 255), random.Between(80, 255));
    int image = AddImage(s, MakeImage(w, h, tint, [](float u, float v) { return SoftDisc(u, v, 0.08f); }));
    // Every fourth object is turned by 0 to 6.28 radians and scaled by 0.8 to 1.3; positions keep
    // the unscaled image on screen.
    bool turned = i % 4 == 0;
    AddWhole(s, image, float(random.Between(0, width - w)), float(random.Between(0, height - h)),
             turned ? 0.8f + 0.5f * random.Unit() : 1.0f, turned ? random.Unit() * 6.28f : 0.0f);
  }
  for (int i = 0; i < 8; ++i) {
    int w = random.Between(400, 1024), h = random.Between(150, 300);
    int image = AddImage(s, MakeImage(w, h, 0xFF406030u, [](float u, float v) {
      return 0.5f + 3.0f * (std::sin(u * 23) * std::sin(v * 7) - 0.3f);  // leaves: opaque, clear, soft
    }));
    // Odd overlays hang from the top edge, even ones stand on the bottom.
    AddWhole(s, image, float(random.Between(0, width - w)), i % 2 ? 0.0f : float(height - h));
  }
  // Alpha ramps up from 0 over the top tenth, then stays at 0.9.
  int panel = AddImage(s, MakeImage(1024, 128, 0xFF705030u, [](float, float v) { return v < 0.1f ? v * 10 : 0.9f; }));
  AddWhole(s, panel, 0, float(height - 128));
  for (int i = 0; i < 19; ++i) {
    int icon = AddImage(s, MakeImage(64, 64, 0xFFE0D0A0u, [](float u, float v) { return SoftDisc(u, v, 0.1f); }));
    // At 0.75 the 64 px icons are 48 px wide, placed 52 px apart.
    AddWhole(s, icon, 20.0f + i * 52, float(height - 100), 0.75f);
  }
  // A glyph atlas of 16 x 16 cells of 16 px; glyphs drawn 8-25 px from it.
  int atlas = AddImage(s, MakeImage(256, 256, kWhite, [](float u, float v) {
    float cu = std::fmod(u * 16, 1.0f), cv = std::fmod(v * 16, 1.0f);
    return (std::abs(cu - 0.5f) < 0.15f || std::abs(cv - 0.3f) < 0.12f) && cu > 0.1f && cu < 0.9f ? 1.0f : 0.0f;
  }));
  for (int i = 0; i < 400; ++i) {
    int size = random.Between(8, 25), cell = random.Between(0, 255);
    float x = 40.0f + (i % 50) * 19, y = 40.0f + (i / 50) * 30;
    std::uint32_t colour = i % 2 ? kWhite : 0xFFFFE0A0u;
    // The source rectangle starts at the cell's corner, cell 37 at (80, 32) for example, and spans
    // the drawn size, so glyphs are drawn one texel per pixel.
    s.quads.push_back({atlas, x, y, float(size), float(size), 0, colour, colour, float(cell % 16 * 16),
                       float(cell / 16 * 16), float(cell % 16 * 16 + size), float(cell / 16 * 16 + size), false,
                       false});
  }
  int spark = AddImage(s, MakeImage(32, 32, 0xFFFFD080u, [](float u, float v) { return SoftDisc(u, v, 1.0f); }));
  for (int i = 0; i < 500; ++i) {
    float size = float(random.Between(8, 32));
    std::uint32_t colour = Pack(random.Between(64, 255), 255, random.Between(128, 255), random.Between(64, 200));
    // Each particle turns a further 0.37 radians and is added with its colour, whose alpha runs
    // from 64 to 255.
    s.quads.push_back({spark, float(random.Between(0, width - 32)), float(random.Between(0, height - 32)), size, size,
                       i * 0.37f, colour, colour, 0, 0, 32, 32, true, false});
  }
  int cursor = AddImage(s, MakeImage(64, 64, kWhite, [](float u, float v) { return u + v < 1.0f ? 1.0f : 0.0f; }));
  AddWhole(s, cursor, 500, 400);
}

// A 512 x 512 target filled with 120 sprites, shown twice: as it is and
// scaled up by a quarter (an inventory or a close-up drawn once, shown
// every frame).
void AddTargetFrame(Scene& s) {
  Random random;
  s.targetSize = 512;
  AddWhole(s, AddImage(s, Background(s.width, s.height)), 0, 0);
  for (int i = 0; i < 120; ++i) {
    int size = random.Between(20, 100);
    std::uint32_t tint = Pack(255, random.Between(80, 255), random.Between(80, 255), random.Between(80, 255));
    int image = AddImage(s, MakeImage(size, size, tint, [](float u, float v) { return SoftDisc(u, v, 0.1f); }));
    // Positions from -20 to 492 let sprites cross the target's edges; every third is turned.
    Quad& q = AddWhole(s, image, float(random.Between(-20, 492)), float(random.Between(-20, 492)), 1.0f,
                       i % 3 == 0 ? random.Unit() * 6.28f : 0.0f);
    q.intoTarget = true;
  }
  for (float scale : {1.0f, 1.25f}) {
    float side = s.targetSize * scale;
    // The plain copy sits at x = 40 and the 640 px one at width - 640 - 40, 344 on a 1024-wide
    // screen; both at y = 60.
    s.quads.push_back({kTargetImage, scale == 1.0f ? 40.0f : s.width - side - 40.0f, 60.0f, side, side, 0, kWhite,
                       kWhite, 0, 0, float(s.targetSize), float(s.targetSize), false, false});
  }
}

// 60 sprites of 150-500 px and 200 particles, each with at least a third of
// it past an edge of the screen.
void AddOffscreenFrame(Scene& s) {
  Random random;
  AddWhole(s, AddImage(s, Background(s.width, s.height)), 0, 0);
  // Both coordinates start random with up to half the sprite past an edge, then one edge's
  // coordinate is replaced: edge 0 puts 34% to 84% of the width past the left, edge 1 leaves 16%
  // to 66% on screen at the right, so 34% to 84% past it, and 2 and 3 do the same for top and
  // bottom.
  auto edgePosition = [&](float w, float h, float& x, float& y) {
    int edge = random.Between(0, 3);
    x = float(random.Between(-int(w) / 2, s.width - int(w) / 2));
    y = float(random.Between(-int(h) / 2, s.height - int(h) / 2));
    if (edge == 0) x = -w * (0.34f + 0.5f * random.Unit());
    if (edge == 1) x = s.width - w * (0.66f - 0.5f * random.Unit());
    if (edge == 2) y = -h * (0.34f + 0.5f * random.Unit());
    if (edge == 3) y = s.height - h * (0.66f - 0.5f * random.Unit());
  };
  for (int i = 0; i < 60; ++i) {
    int w = random.Between(150, 500), h = random.Between(150, 500);
    std::uint32_t tint = Pack(255, random.Between(80, 255), random.Between(80, 255), random.Between(80, 255));
    int image = AddImage(s, MakeImage(w, h, tint, [](float u, float v) { return SoftDisc(u, v, 0.08f); }));
    float x, y;
    edgePosition(float(w), float(h), x, y);
    AddWhole(s, image, x, y, 1.0f, i % 3 == 0 ? random.Unit() * 6.28f : 0.0f);
  }
  int spark = AddImage(s, MakeImage(32, 32, 0xFFFFD080u, [](float u, float v) { return SoftDisc(u, v, 1.0f); }));
  for (int i = 0; i < 200; ++i) {
    float size = float(random.Between(16, 48)), x, y;
    edgePosition(size, size, x, y);
    std::uint32_t colour = Pack(random.Between(64, 255), 255, random.Between(128, 255), random.Between(64, 200));
    s.quads.push_back({spark, x, y, size, size, i * 0.37f, colour, colour, 0, 0, 32, 32, true, false});
  }
}

// 40 sprites tinted by a vertical colour gradient and 6 untextured
// full-width bands fading from clear to dark (fades, shadows, highlights).
void AddGradientFrame(Scene& s) {
  Random random;
  AddWhole(s, AddImage(s, Background(s.width, s.height)), 0, 0);
  for (int i = 0; i < 40; ++i) {
    int w = random.Between(60, 300), h = random.Between(60, 300);
    int image = AddImage(s, MakeImage(w, h, kWhite, [](float u, float v) { return SoftDisc(u, v, 0.08f); }));
    Quad& q = AddWhole(s, image, float(random.Between(0, s.width - w)), float(random.Between(0, s.height - h)));
    // The images are white, so the vertical gradient from topColour to bottomColour gives all
    // their colour.
    q.topColour = Pack(255, 255, random.Between(160, 255), random.Between(64, 160));
    q.bottomColour = Pack(random.Between(96, 200), random.Between(64, 160), random.Between(64, 160), 255);
  }
  for (int i = 0; i < 6; ++i) {
    // Each band is 120 px high, one every 128 px, fading from fully clear at its top to alpha 0xC0
    // at its bottom.
    s.quads.push_back({kNoImage, 0, float(i * 128), float(s.width), 120, 0, 0x00000000u, 0xC0000030u, 0, 0, 0, 0,
                       false, false});
  }
}

}  // namespace

void Corners(const Quad& q, float out[4][2]) {
  const float local[4][2] = {{0, 0}, {q.width, 0}, {q.width, q.height}, {0, q.height}};
  float c = std::cos(q.angle), s = std::sin(q.angle), cx = q.width / 2, cy = q.height / 2;
  for (int i = 0; i < 4; ++i) {
    float dx = local[i][0] - cx, dy = local[i][1] - cy;
    // An unturned quad skips the trigonometry so its corners are exact; a turned one rotates about
    // its centre, so a 10 x 10 quad at the origin turned by pi / 2 moves corner 0 from (0, 0) to
    // (10, 0).
    out[i][0] = q.angle == 0 ? q.x + local[i][0] : q.x + cx + dx * c - dy * s;
    out[i][1] = q.angle == 0 ? q.y + local[i][1] : q.y + cy + dx * s + dy * c;
  }
}

std::vector<std::string> SceneNames() {
  return {"level",  "depth",   "point", "target", "offscreen", "gradient", "present", "background-800x600",
          "background-1024x768", "background-1920x1080"};
}

Scene BuildScene(const std::string& name) {
  Scene s;
  s.name = name;
  int width = 0, height = 0;
  // Only names that parse fully, with both sides from 1 to 4096, count as background scenes.
  if (std::sscanf(name.c_str(), "background-%dx%d", &width, &height) == 2 && width > 0 && height > 0 &&
      width <= 4096 && height <= 4096) {
    s.width = width;
    s.height = height;
    // The one opaque full-screen quad covers every pixel, so no clear is needed.
    s.clear = false;
    AddWhole(s, AddImage(s, Background(width, height)), 0, 0);
    s.note = "peers get the image as one without alpha, so theirs is a plain copy";
  } else if (name == "level" || name == "depth" || name == "point" || name == "present") {
    AddLevelFrame(s);
    s.depth = name == "depth";
    s.linear = name != "point";
    s.presentOnly = name == "present";
    if (s.depth) s.note = "peers have no depth buffer: they draw the same quads in order";
    if (s.presentOnly) {
      s.note = "the drawn frame handed to a window and shown (with a headless video driver only copied)";
    }
  } else if (name == "target") {
    AddTargetFrame(s);
  } else if (name == "offscreen") {
    AddOffscreenFrame(s);
  } else if (name == "gradient") {
    AddGradientFrame(s);
    s.note = "pixman: the gradient is a component-alpha mask";
  } else {
    // An unknown name leaves the scene without images or quads and clears its name.
    s.name.clear();  // unknown
  }
  return s;
}

Scene ProbeScene(float angle, bool linear) {
  Scene s;
  s.name = "probe";
  s.width = s.height = 128;
  s.linear = linear;
  // Each texel of the 2 x 2 checker covers 48 x 48 px of the 96 px quad, so point filtering leaves
  // hard edges where linear filtering leaves ramps.
  Image checker{2, 2, {0xFF000000u, kWhite, kWhite, 0xFF000000u}, true};
  int image = AddImage(s, std::move(checker));
  s.quads.push_back({image, 16, 16, 96, 96, angle, kWhite, kWhite, 0, 0, 2, 2, false, false});
  return s;
}

}  // namespace bench
