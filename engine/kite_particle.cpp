/*
 * Parses a fixed-size little-endian record into kiteParticleSystemInfo and runs a particle system
 * from it. The constructor loads the record through the kite_ resource calls. Fire or FireAt
 * starts emission. Each Update ages the system, advances every live particle, emits new ones along
 * the path from the previous location to the current one, and then makes the current location the
 * previous one. Live particles occupy particles_[0, particlesAlive_) with no gaps, and Render
 * draws them through the info sprite, scaled and offset.
 */
#include "engine/kite_particle.h"

#include <cmath>
#include <cstring>
#include <string>

#include "engine/kite_resource_warning.h"

namespace {

// In SpawnParticle, kHalfPi turns the record's direction so that direction 0 gives the velocity
// (cos(-pi/2), sin(-pi/2)) = (0, -1), along negative y.
constexpr float kPi = 3.14159265358979f;
constexpr float kHalfPi = kPi / 2;
// Every new particle starts up to this many pixels away from its emission
// point on each axis, so a resting emitter does not stack its particles.
constexpr float kSpawnJitter = 2.0f;

// Little-endian reading of the record's 32-bit fields, independent of the
// host's byte order and alignment.
std::uint32_t ReadU32(const std::uint8_t* data, std::size_t offset) {
  // The first byte is the lowest, so bytes 01 00 00 00 read as 1 on any host.
  const std::uint8_t* p = data + offset;
  return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
         static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

float ReadFloat(const std::uint8_t* data, std::size_t offset) {
  const std::uint32_t bits = ReadU32(data, offset);
  float value;
  // The value takes the same bit pattern as the read word; memcpy copies the bits instead of
  // casting pointers.
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

int ReadInt(const std::uint8_t* data, std::size_t offset) {
  const std::uint32_t bits = ReadU32(data, offset);
  int value;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

// Reads four consecutive floats, 16 bytes, into kiteFloatColor's members in declaration order. The
// colours at 88 and 104 take 16 bytes each.
kiteFloatColor ReadColor(const std::uint8_t* data, std::size_t offset) {
  return {ReadFloat(data, offset), ReadFloat(data, offset + 4), ReadFloat(data, offset + 8),
          ReadFloat(data, offset + 12)};
}

// A value drawn between start and start + (end - start) x variation.
float RandomTowards(Kite* kite, float start, float end, float variation) {
  // With start 10, end 2 and variation 0.25 the draw is between 10 and 8. A variation of 0 asks
  // for a range of zero width at start.
  return kite->Random_Float(start, start + (end - start) * variation);
}

}  // namespace

std::uint32_t ColorChannelToByte(float value) {
  // Written so that NaN also lands on 0.
  if (!(value > 0.0f)) return 0;
  if (value >= 1.0f) return 255;
  return static_cast<std::uint32_t>(value * 255.0f);
}

// Alpha fills bits 24 to 31, red 16 to 23, green 8 to 15 and blue 0 to 7.
std::uint32_t kiteFloatColor::ToARGB() const {
  return ColorChannelToByte(a) << 24 | ColorChannelToByte(r) << 16 | ColorChannelToByte(g) << 8 |
         ColorChannelToByte(b);
}

bool ParseParticleSystemInfo(const std::uint8_t* data, std::uint32_t size,
                             kiteParticleSystemInfo* info) {
  // Only a short record fails. Bytes beyond kParticleInfoFileSize are ignored, and on failure info
  // is left untouched.
  if (!data || size < kParticleInfoFileSize) return false;
  // Offset 0 holds a sprite slot whose stored value means nothing on disk.
  info->emission = ReadInt(data, 4);
  info->lifetime = ReadFloat(data, 8);
  info->particleLifeMin = ReadFloat(data, 12);
  info->particleLifeMax = ReadFloat(data, 16);
  info->direction = ReadFloat(data, 20);
  info->spread = ReadFloat(data, 24);
  info->relative = data[28] != 0;  // followed by three bytes of padding
  info->speedMin = ReadFloat(data, 32);
  info->speedMax = ReadFloat(data, 36);
  info->gravityMin = ReadFloat(data, 40);
  info->gravityMax = ReadFloat(data, 44);
  info->radialAccelMin = ReadFloat(data, 48);
  info->radialAccelMax = ReadFloat(data, 52);
  info->tangentialAccelMin = ReadFloat(data, 56);
  info->tangentialAccelMax = ReadFloat(data, 60);
  info->sizeStart = ReadFloat(data, 64);
  info->sizeEnd = ReadFloat(data, 68);
  info->sizeVariation = ReadFloat(data, 72);
  info->spinStart = ReadFloat(data, 76);
  info->spinEnd = ReadFloat(data, 80);
  info->spinVariation = ReadFloat(data, 84);
  info->colorStart = ReadColor(data, 88);
  info->colorEnd = ReadColor(data, 104);
  info->colorVariation = ReadFloat(data, 120);
  info->alphaVariation = ReadFloat(data, 124);
  return true;
}

kiteParticleSystem::kiteParticleSystem(const char* fileName, kiteSprite* sprite)
    : particles_{} {
  std::uint32_t size = 0;
  // The loaded data is freed below whether or not parsing succeeded. With no data, info is not
  // parsed at all.
  void* data = kite_->Resource_Load(fileName, &size);
  // A missing file has already been reported by the loader; a short one is
  // a damaged record, and none of its fields can be trusted.
  if (data && !ParseParticleSystemInfo(static_cast<const std::uint8_t*>(data), size, &info)) {
    kite_->System_Log("Particle system %s is shorter than %u bytes.", fileName,
                      kParticleInfoFileSize);
    kiteResourceWarning(fileName, "damaged (shorter than " + std::to_string(kParticleInfoFileSize) + " bytes)");
  }
  kite_->Resource_Free(data);
  // The sprite is set after parsing, whatever became of the file.
  info.sprite = sprite;
}

void kiteParticleSystem::Fire() { age_ = (info.lifetime == kEndless) ? kEndless : 0.0f; }

// Stop keeps the living particles. Setting both locations to the new point makes the first Emit
// spawn there, instead of along a path from the old location.
void kiteParticleSystem::FireAt(float x, float y) {
  Stop();
  prevLocation_ = kiteVector(x, y);
  location_ = prevLocation_;
  Fire();
}

void kiteParticleSystem::Stop(bool killParticles) {
  age_ = kStopped;
  if (killParticles) {
    // Dropping the count is enough, because slots beyond particlesAlive_ are never read.
    particlesAlive_ = 0;
    boundingBox_.Clear();
  }
}

void kiteParticleSystem::Update(float deltaTime) {
  // Only a non-negative age advances. Once it reaches info.lifetime the system stops emitting, but
  // its particles live on.
  if (age_ >= 0) {
    age_ += deltaTime;
    if (age_ >= info.lifetime) age_ = kStopped;
  }
  // The box is rebuilt every update from the surviving particles and the newly spawned ones.
  if (trackBoundingBox_) boundingBox_.Clear();
  // Particles move before emission, so new particles start their first frame unmoved.
  UpdateParticles(deltaTime);
  if (age_ != kStopped) Emit(deltaTime);
  // The next Emit therefore spreads particles only along the moves made through MoveTo between
  // updates.
  prevLocation_ = location_;
}

void kiteParticleSystem::UpdateParticles(float deltaTime) {
  int i = 0;
  while (i < particlesAlive_) {
    kiteParticle& p = particles_[i];
    p.age += deltaTime;
    if (p.age >= p.life) {
      // The last particle takes the freed slot and is processed next.
      --particlesAlive_;
      p = particles_[particlesAlive_];
      continue;
    }
    kiteVector radial = p.location - location_;
    // A particle exactly at the emitter gets no radial or tangential push, and the zero vector is
    // not normalized.
    if (radial.x != 0 || radial.y != 0) radial.Normalize();
    const kiteVector tangential(-radial.y, radial.x);
    p.velocity += (radial * p.radialAccel + tangential * p.tangentialAccel) * deltaTime;
    // Gravity acts only along y. Velocity is updated before location, so the new velocity moves
    // the particle this step.
    p.velocity.y += p.gravity * deltaTime;
    p.location += p.velocity * deltaTime;
    p.spin += p.spinChange * deltaTime;
    p.size += p.sizeChange * deltaTime;
    p.color += p.colorChange * deltaTime;
    if (trackBoundingBox_) boundingBox_.Encapsulate(p.location.x, p.location.y);
    ++i;
  }
}

void kiteParticleSystem::Emit(float deltaTime) {
  // Fractional particles carry over. At emission 30 and deltaTime 0.05, needed is 1.5: one
  // particle is made and 0.5 is kept. The next frame needs 2.0 and makes two.
  const float needed = static_cast<float>(info.emission) * deltaTime + emissionRemainder_;
  const float whole = std::trunc(needed);
  emissionRemainder_ = needed - whole;
  // Emission beyond the free slots is dropped; comparing as floats keeps a
  // huge or non-finite count from overflowing the conversion.
  const int created = whole >= kMaxParticles ? kMaxParticles
                      : whole > 0           ? static_cast<int>(whole)
                                            : 0;
  // Emission stops when the array is full, and the particles asked for beyond that are lost, not
  // carried over.
  for (int n = 0; n < created && particlesAlive_ < kMaxParticles; ++n) {
    kiteParticle& p = particles_[particlesAlive_];
    SpawnParticle(&p);
    if (trackBoundingBox_) boundingBox_.Encapsulate(p.location.x, p.location.y);
    ++particlesAlive_;
  }
}

// The order of the random draws is part of the behaviour: a seeded run gives
// the same particles every time.
void kiteParticleSystem::SpawnParticle(kiteParticle* particle) {
  kiteParticle& p = *particle;
  const kiteParticleSystemInfo& in = info;
  p.age = 0;
  p.life = kite_->Random_Float(in.particleLifeMin, in.particleLifeMax);

  // A random point on the segment from the previous location to the current one, so a moving
  // emitter leaves a continuous trail.
  p.location = prevLocation_ + (location_ - prevLocation_) * kite_->Random_Float(0, 1);
  p.location.x += kite_->Random_Float(-kSpawnJitter, kSpawnJitter);
  p.location.y += kite_->Random_Float(-kSpawnJitter, kSpawnJitter);

  // The random term spans -spread/2 to +spread/2 around direction.
  float angle = in.direction - kHalfPi + kite_->Random_Float(0, in.spread) - in.spread / 2;
  // The added pi/2 cancels the -pi/2 above, so with relative set, direction 0 fires along
  // prevLocation_ - location_, opposite to the movement. Without movement, atan2(0, 0) adds 0.
  if (in.relative) {
    const kiteVector movement = prevLocation_ - location_;
    angle += std::atan2(movement.y, movement.x) + kHalfPi;
  }
  p.velocity = kiteVector(std::cos(angle), std::sin(angle)) *
                  kite_->Random_Float(in.speedMin, in.speedMax);

  p.gravity = kite_->Random_Float(in.gravityMin, in.gravityMax);
  p.radialAccel = kite_->Random_Float(in.radialAccelMin, in.radialAccelMax);
  p.tangentialAccel = kite_->Random_Float(in.tangentialAccelMin, in.tangentialAccelMax);

  p.size = RandomTowards(kite_.get(), in.sizeStart, in.sizeEnd, in.sizeVariation);
  // The rate brings size to sizeEnd exactly at the end of life: size 10, end 2 and life 4 give -2
  // per second. Spin and colour follow the same rule.
  p.sizeChange = (in.sizeEnd - p.size) / p.life;
  p.spin = RandomTowards(kite_.get(), in.spinStart, in.spinEnd, in.spinVariation);
  p.spinChange = (in.spinEnd - p.spin) / p.life;

  const kiteFloatColor& start = in.colorStart;
  const kiteFloatColor& end = in.colorEnd;
  p.color.r = RandomTowards(kite_.get(), start.r, end.r, in.colorVariation);
  p.color.g = RandomTowards(kite_.get(), start.g, end.g, in.colorVariation);
  p.color.b = RandomTowards(kite_.get(), start.b, end.b, in.colorVariation);
  p.color.a = RandomTowards(kite_.get(), start.a, end.a, in.alphaVariation);
  p.colorChange = (end - p.color) / p.life;
}

void kiteParticleSystem::MoveTo(float x, float y, bool moveParticles) {
  const kiteVector target(x, y);
  if (moveParticles) {
    // Both locations shift together, so the emission segment keeps its length and the jump itself
    // is not filled with particles.
    const kiteVector shift = target - location_;
    for (int i = 0; i < particlesAlive_; ++i) particles_[i].location += shift;
    prevLocation_ += shift;
  } else {
    // A stopped system jumps without leaving a trail of new particles.
    prevLocation_ = (age_ == kStopped) ? target : location_;
  }
  location_ = target;
}

void kiteParticleSystem::Render() {
  kiteSprite* sprite = info.sprite;
  if (!sprite) return;
  const std::uint32_t spriteColor = sprite->GetColor(0);
  // A negative start red marks the record as keeping the sprite's own colour. Only the particle's
  // alpha replaces the sprite's alpha over its RGB.
  const bool keepSpriteColor = info.colorStart.r < 0;
  for (int i = 0; i < particlesAlive_; ++i) {
    const kiteParticle& p = particles_[i];
    const std::uint32_t color =
        keepSpriteColor ? (spriteColor & 0x00FFFFFFu) | ColorChannelToByte(p.color.a) << 24
                        : p.color.ToARGB();
    sprite->SetColor(color);
    // Positions and size are scaled by scale_, and positions are then offset. The rotation passed
    // is p.spin times the particle's age.
    sprite->RenderEx(offset_.x + scale_ * p.location.x, offset_.y + scale_ * p.location.y,
                     p.spin * p.age, scale_ * p.size);
  }
  // Restores the sprite colour read before the loop.
  sprite->SetColor(spriteColor);
}

// Without any tracked particle the default kiteRect is returned. The box is scaled by scale_ but,
// unlike Render, not shifted by offset_.
kiteRect kiteParticleSystem::GetBoundingBox() const {
  kiteRect box;
  if (!boundingBox_.IsClean())
    box.Set(boundingBox_.x1 * scale_, boundingBox_.y1 * scale_, boundingBox_.x2 * scale_,
            boundingBox_.y2 * scale_);
  return box;
}
