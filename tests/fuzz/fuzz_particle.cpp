// Particle system files: fired, moved, updated and drawn with a textured
// sprite, so that whatever coordinates the values give reach the rasterizer.
#include <memory>

#include "engine/kite_particle.h"
#include "fuzz_engine.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Kite& kite = fuzz::Engine();
  static kiteTexture texture = kite.Texture_Create(16, 16);
  static kiteSprite sprite(texture, 0, 0, 16, 16);
  fuzz::WriteInput("fuzz.psi", data, size);
  kiteParticleSystem system("fuzz.psi", &sprite);
  system.TrackBoundingBox(true);
  system.FireAt(32, 32);
  for (int frame = 0; frame < 8; ++frame) {
    system.Update(frame < 4 ? 0.05f : 0.5f);
    if (frame == 3) system.MoveTo(10, 50, true);
    fuzz::DrawFrame([&] { system.Render(); });
  }
  system.GetBoundingBox();
  return 0;
}
