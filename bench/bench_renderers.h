// The renderers the benchmark compares: our software device and two peers,
// SDL2's software renderer and pixman, each drawing a Scene its own way.
#pragma once

#include <cstdint>
#include <memory>

#include "bench/bench_scene.h"

struct SDL_Window;

namespace bench {

struct FramePixels {
  const std::uint32_t* pixels = nullptr;
  int width = 0, height = 0, pitch = 0;  // pitch in pixels
};

class Renderer {
 public:
  virtual ~Renderer() = default;
  virtual const char* Name() const = 0;
  // One frame of the scene; for a present scene, showing the frame drawn
  // when the renderer was made.
  virtual void Draw() = 0;
  virtual FramePixels Frame() const = 0;
  // False when the renderer could not be set up.
  virtual bool Ready() const = 0;
};

// What ours can time on its own: the level frame's kinds of draw.
enum Phase { kPhaseOther, kPhaseAligned, kPhaseRotated, kPhaseParticles, kPhaseCount };
extern const char* const kPhaseNames[kPhaseCount];

class OursRenderer : public Renderer {
 public:
  // CPU time of each kind of draw is added to phases[kind] per frame.
  virtual void DrawTimed(double* phases) = 0;
};

std::unique_ptr<OursRenderer> MakeOurs(const Scene& scene);
// peerWindow: the window the peers show a present scene in (its surface).
std::unique_ptr<Renderer> MakeSdl(const Scene& scene, SDL_Window* peerWindow);
std::unique_ptr<Renderer> MakePixman(const Scene& scene, SDL_Window* peerWindow);

// CPU time of this thread, so that other work on a shared machine does not
// count against a frame.
double ThreadMilliseconds();

}  // namespace bench
