// The frames the render benchmark draws, as plain data that every renderer
// under test (ours and the peers) turns into its own calls.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace bench {

// Non-premultiplied ARGB, as the game's textures hold it.
struct Image {
  int width = 0, height = 0;
  std::vector<std::uint32_t> pixels;
  bool opaque = false;  // every alpha is 255 (a background)
};

// The render target's contents, used as a quad's image.
constexpr int kTargetImage = -2;
// No image: the vertex colours alone.
constexpr int kNoImage = -1;

struct Quad {
  int image;  // index into Scene::images, kTargetImage or kNoImage
  float x, y, width, height, angle;  // rotated about the centre
  // ARGB of the top and bottom corners: a vertical gradient when they differ.
  std::uint32_t topColour, bottomColour;
  float u0, v0, u1, v1;  // in image pixels
  bool additive;
  bool intoTarget;  // drawn into the render target (before any screen quad)

  bool Gradient() const { return topColour != bottomColour; }
};

struct Scene {
  std::string name;
  std::string note;  // what the peers do differently, if anything
  int width = 1024, height = 768;
  bool linear = true;          // bilinear filtering; false: point
  bool depth = false;          // ours with a depth buffer, tested and written
  bool clear = true;           // the frame starts with a clear to black
  bool presentOnly = false;    // times showing a drawn frame, not drawing it
  int targetSize = 0;          // side of the square render target; 0: none
  std::vector<Image> images;
  std::vector<Quad> quads;
};

// Corners clockwise from the top left, rotated about the quad's centre.
void Corners(const Quad& q, float out[4][2]);

// The scenes by name: "level" (the representative level frame), "depth",
// "point", "target", "offscreen", "gradient", "present" and
// "background-WxH" (one full-screen opaque quad).
std::vector<std::string> SceneNames();
Scene BuildScene(const std::string& name);

// A small frame for telling whether a renderer filters: a 2 x 2 checker of
// black and white stretched over a quad, turned by angle.
Scene ProbeScene(float angle, bool linear);

}  // namespace bench
