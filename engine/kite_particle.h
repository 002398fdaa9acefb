// Particle systems: up to 500 particles drawn with one shared sprite, driven
// by a 128-byte parameter record stored as a file (the particle-system files
// under "data/ParticleSystem/"). Emission follows the system's position; each
// particle carries its own life, speed, gravity, radial and tangential
// acceleration, size, spin and colour, interpolated from start to end values
// over its life.
#pragma once

#include <cstdint>

#include "engine/kite.h"
#include "engine/kite_engine_ref.h"
#include "engine/kite_live_id.h"
#include "engine/kite_rect.h"
#include "engine/kite_sprite.h"
#include "engine/kite_vector.h"

// A colour of four floats, each meant to lie between 0 and 1.
struct kiteFloatColor {
  float r = 0, g = 0, b = 0, a = 0;

  kiteFloatColor() = default;
  kiteFloatColor(float r_, float g_, float b_, float a_) : r(r_), g(g_), b(b_), a(a_) {}

  kiteFloatColor operator+(const kiteFloatColor& c) const {
    return {r + c.r, g + c.g, b + c.b, a + c.a};
  }
  kiteFloatColor operator-(const kiteFloatColor& c) const {
    return {r - c.r, g - c.g, b - c.b, a - c.a};
  }
  kiteFloatColor operator*(float s) const { return {r * s, g * s, b * s, a * s}; }
  kiteFloatColor operator/(float s) const { return {r / s, g / s, b / s, a / s}; }
  kiteFloatColor& operator+=(const kiteFloatColor& c) {
    *this = *this + c;
    return *this;
  }

  // a << 24 | r << 16 | g << 8 | b, each channel x 255 truncated. A channel
  // outside 0..1 (a file's out-of-range colour, or a variation that runs past
  // the end value) is clamped first, so it never spills into its neighbours.
  std::uint32_t ToARGB() const;
};

// One channel of a float colour as a byte: clamped to 0..1, x 255, truncated.
std::uint32_t ColorChannelToByte(float value);

// The parameters of a system. The file holds exactly these fields, 128 bytes,
// little-endian; the sprite slot of the file is ignored. Scripts reach the
// direction as the property "fDirection".
struct kiteParticleSystemInfo {
  kiteSprite* sprite = nullptr;  // given to the constructor, not owned
  int emission = 0;              // particles per second
  float lifetime = 0;            // seconds of emission after Fire; -1 = endless
  float particleLifeMin = 0, particleLifeMax = 0;        // seconds
  float direction = 0;                                   // radians, 0 points up
  float spread = 0;                                      // radians, full width of the cone
  bool relative = false;                                 // direction follows the movement
  float speedMin = 0, speedMax = 0;                      // pixels per second
  float gravityMin = 0, gravityMax = 0;                  // pixels per second^2, down positive
  float radialAccelMin = 0, radialAccelMax = 0;          // away from the system
  float tangentialAccelMin = 0, tangentialAccelMax = 0;  // across the radial direction
  float sizeStart = 0, sizeEnd = 0, sizeVariation = 0;   // sprite scale; variation 0..1
  float spinStart = 0, spinEnd = 0, spinVariation = 0;   // radians per second
  kiteFloatColor colorStart;  // a negative start red keeps the sprite's own colour
  kiteFloatColor colorEnd;
  float colorVariation = 0;  // 0..1, for r, g and b
  float alphaVariation = 0;  // 0..1
};

// Size of the parameter record in a particle-system file.
constexpr std::uint32_t kParticleInfoFileSize = 128;

// Reads the record field by field from its file bytes. Returns false, leaving
// the info untouched, when fewer than 128 bytes are given.
bool ParseParticleSystemInfo(const std::uint8_t* data, std::uint32_t size,
                             kiteParticleSystemInfo* info);

struct kiteParticle {
  kiteVector location;
  kiteVector velocity;
  float gravity;
  float radialAccel;
  float tangentialAccel;
  float spin;
  float spinChange;  // per second
  float size;
  float sizeChange;  // per second
  kiteFloatColor color;
  kiteFloatColor colorChange;  // per second
  float age;
  float life;  // seconds
};

constexpr int kMaxParticles = 500;

class kiteParticleSystem {
 public:
  // Reads the parameter record from the file (through Kite::Resource_Load).
  // A missing file, or one shorter than the record, leaves every parameter
  // 0: the system then emits nothing.
  kiteParticleSystem(const char* fileName, kiteSprite* sprite);
  kiteParticleSystem(const kiteParticleSystem&) = delete;
  kiteParticleSystem& operator=(const kiteParticleSystem&) = delete;

  void Fire();
  void FireAt(float x, float y);
  void Stop(bool killParticles = false);
  void Update(float deltaTime);
  void MoveTo(float x, float y, bool moveParticles = false);
  // Draws nothing without a sprite.
  void Render();

  void SetOffset(float x, float y) {
    offset_.x = x;
    offset_.y = y;
  }
  void SetScale(float scale) { scale_ = scale; }
  void TrackBoundingBox(bool track) { trackBoundingBox_ = track; }

  // The box around the particles seen by the last update with tracking on,
  // scaled by the scale; clean when there were none.
  kiteRect GetBoundingBox() const;
  int GetParticlesAlive() const { return particlesAlive_; }
  std::uint64_t GetLiveId() const { return liveId_.Get(); }
  // The live particles, GetParticlesAlive() of them, in no particular order.
  const kiteParticle* GetParticles() const { return particles_; }
  // -2 stopped, -1 emitting without end, otherwise seconds since Fire.
  float GetAge() const { return age_; }

  kiteParticleSystemInfo info;

 private:
  void UpdateParticles(float deltaTime);
  void Emit(float deltaTime);
  void SpawnParticle(kiteParticle* particle);

  static constexpr float kStopped = -2.0f;
  static constexpr float kEndless = -1.0f;

  KiteEngineRef kite_;
  float age_ = kStopped;
  float emissionRemainder_ = 0;
  kiteVector prevLocation_;
  kiteVector location_;
  kiteVector offset_;
  float scale_ = 1.0f;
  int particlesAlive_ = 0;
  kiteRect boundingBox_;
  bool trackBoundingBox_ = false;
  kiteParticle particles_[kMaxParticles];
  kiteLiveId liveId_;
};
