// Particle systems: the 128-byte record, emission, motion, the 500 limit,
// the emitter's lifetime and drawing. The fixtures under data/particles are
// made with tools/make-particles.py (see the README there).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <string>

#include "engine/kite_particle.h"
#include "engine/kite_sprite.h"
#include "file_fixture.h"
#include "golden_image.h"

namespace enginetest {
namespace {

constexpr float kPi = 3.14159265f;

// The path is built under QB_ENGINE_TEST_DATA, in its particles folder.
std::string Fixture(const char* name) {
  return std::string(QB_ENGINE_TEST_DATA) + "/particles/" + name;
}

class ParticleTest : public LoggedEngineTest {
 protected:
  void SetUp() override {
    LoggedEngineTest::SetUp();
    // A 16 by 16 sprite on texture 0, shared by every system that the case loads.
    sprite = std::make_unique<kiteSprite>(0, 0, 0, 16, 16);
  }
  // The sprite holds an engine reference; it goes before the engine check.
  void TearDown() override {
    sprite.reset();
    LoggedEngineTest::TearDown();
  }

  std::unique_ptr<kiteParticleSystem> Load(const char* fixture) {
    // The system keeps this sprite pointer in info.sprite, which the first case checks.
    return std::make_unique<kiteParticleSystem>(Fixture(fixture).c_str(), sprite.get());
  }

  std::unique_ptr<kiteSprite> sprite;
};

// Each field in the fixture holds its own value, so a field read from the wrong offset shows up as
// a wrong number.
TEST_F(ParticleTest, EveryFieldIsReadFromItsOffset) {
  auto ps = Load("fields.psi");
  const kiteParticleSystemInfo& in = ps->info;
  EXPECT_EQ(in.sprite, sprite.get());
  EXPECT_EQ(in.emission, 1234);
  EXPECT_FLOAT_EQ(in.lifetime, 2.5f);
  EXPECT_FLOAT_EQ(in.particleLifeMin, 3.5f);
  EXPECT_FLOAT_EQ(in.particleLifeMax, 4.5f);
  EXPECT_FLOAT_EQ(in.direction, 5.5f);
  EXPECT_FLOAT_EQ(in.spread, 6.5f);
  EXPECT_TRUE(in.relative);
  EXPECT_FLOAT_EQ(in.speedMin, 7.5f);
  EXPECT_FLOAT_EQ(in.speedMax, 8.5f);
  EXPECT_FLOAT_EQ(in.gravityMin, 9.5f);
  EXPECT_FLOAT_EQ(in.gravityMax, 10.5f);
  EXPECT_FLOAT_EQ(in.radialAccelMin, 11.5f);
  EXPECT_FLOAT_EQ(in.radialAccelMax, 12.5f);
  EXPECT_FLOAT_EQ(in.tangentialAccelMin, 13.5f);
  EXPECT_FLOAT_EQ(in.tangentialAccelMax, 14.5f);
  EXPECT_FLOAT_EQ(in.sizeStart, 15.5f);
  EXPECT_FLOAT_EQ(in.sizeEnd, 16.5f);
  EXPECT_FLOAT_EQ(in.sizeVariation, 17.5f);
  EXPECT_FLOAT_EQ(in.spinStart, 18.5f);
  EXPECT_FLOAT_EQ(in.spinEnd, 19.5f);
  EXPECT_FLOAT_EQ(in.spinVariation, 20.5f);
  EXPECT_FLOAT_EQ(in.colorStart.r, 21.5f);
  EXPECT_FLOAT_EQ(in.colorStart.g, 22.5f);
  EXPECT_FLOAT_EQ(in.colorStart.b, 23.5f);
  EXPECT_FLOAT_EQ(in.colorStart.a, 24.5f);
  EXPECT_FLOAT_EQ(in.colorEnd.r, 25.5f);
  EXPECT_FLOAT_EQ(in.colorEnd.g, 26.5f);
  EXPECT_FLOAT_EQ(in.colorEnd.b, 27.5f);
  EXPECT_FLOAT_EQ(in.colorEnd.a, 28.5f);
  EXPECT_FLOAT_EQ(in.colorVariation, 29.5f);
  EXPECT_FLOAT_EQ(in.alphaVariation, 30.5f);
}

TEST_F(ParticleTest, ANewSystemIsStoppedAtTheOriginWithNothingAlive) {
  auto ps = Load("spark.psi");
  // Age -2 marks a stopped system; updating it emits nothing and leaves the bounding box clean.
  EXPECT_FLOAT_EQ(ps->GetAge(), -2.0f);
  EXPECT_EQ(ps->GetParticlesAlive(), 0);
  ps->Update(1.0f);
  EXPECT_EQ(ps->GetParticlesAlive(), 0);
  EXPECT_TRUE(ps->GetBoundingBox().IsClean());
}

// A missing or truncated file must not be read past its end; the system is
// left with every parameter 0, so firing it emits nothing.
TEST_F(ParticleTest, AMissingOrShortFileGivesASystemThatEmitsNothing) {
  // 127 bytes is one byte short of the 128-byte record.
  WriteFile("short.psi", std::string(127, '\x7F'));
  WriteFile("empty.psi", "");
  const struct {
    const char* name;
    const char* logLine;
  } cases[] = {
      {"missing.psi", "Can't load resource: missing.psi\n"},
      {"short.psi", "Particle system short.psi is shorter than 128 bytes.\n"},
      {"empty.psi", "Particle system empty.psi is shorter than 128 bytes.\n"},
  };
  std::string expectedLog;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    kiteParticleSystem ps(c.name, sprite.get());
    // Each construction writes exactly one log line, and the three lines appear in case order.
    expectedLog += c.logLine;
    EXPECT_EQ(ps.info.sprite, sprite.get());
    EXPECT_EQ(ps.info.emission, 0);
    EXPECT_FLOAT_EQ(ps.info.lifetime, 0.0f);
    EXPECT_FLOAT_EQ(ps.info.speedMax, 0.0f);
    EXPECT_FLOAT_EQ(ps.info.colorStart.r, 0.0f);
    ps.FireAt(10, 10);
    for (int i = 0; i < 3; ++i) ps.Update(0.5f);
    EXPECT_EQ(ps.GetParticlesAlive(), 0);
    // Render is still called with nothing alive and must only return.
    ps.Render();
  }
  EXPECT_EQ(ReadLog(), expectedLog);
}

// Golden values of a seeded run, cross-checked against an independent
// double-precision model of the same rules.
TEST_F(ParticleTest, ASeededBurstGivesTheSameParticlesEveryRun) {
  auto ps = Load("spark.psi");
  // Seeding just before FireAt makes the burst draw the same random values on every run.
  engine->Random_Seed(1234);
  ps->FireAt(400, 300);
  for (int i = 0; i < 5; ++i) ps->Update(0.1f);

  ASSERT_EQ(ps->GetParticlesAlive(), 20);  // 40 per second, nobody old enough to die
  const struct {
    int index;
    float x, y, size, spin, r, g, b, a;
    std::uint32_t argb;
  } golden[] = {
      {0, 410.7223f, 279.4019f, 0.50740f, 2.36723f, 0.83215f, 0.46460f, 0.18914f, 0.50577f,
       0x80D47630u},
      {5, 386.3967f, 281.4733f, 0.58189f, 1.81017f, 0.85192f, 0.50071f, 0.16900f, 0.50729f,
       0x81D97F2Bu},
      {19, 400.9890f, 301.3342f, 0.84334f, 1.01685f, 0.95077f, 0.65727f, 0.18913f, 0.81561f,
       0xCFF2A730u},
  };
  for (const auto& g : golden) {
    SCOPED_TRACE(g.index);
    const kiteParticle& p = ps->GetParticles()[g.index];
    EXPECT_NEAR(p.location.x, g.x, 1e-3);
    EXPECT_NEAR(p.location.y, g.y, 1e-3);
    EXPECT_NEAR(p.size, g.size, 1e-5);
    EXPECT_NEAR(p.spin, g.spin, 1e-5);
    EXPECT_NEAR(p.color.r, g.r, 1e-5);
    EXPECT_NEAR(p.color.g, g.g, 1e-5);
    EXPECT_NEAR(p.color.b, g.b, 1e-5);
    EXPECT_NEAR(p.color.a, g.a, 1e-5);
    // Packing multiplies each channel by 255 and truncates: alpha 0.50577 becomes 128.97, which
    // packs as 0x80.
    EXPECT_EQ(p.color.ToARGB(), g.argb);
  }
}

TEST_F(ParticleTest, TheEmissionRemainderCarriesIntoTheNextUpdate) {
  auto ps = Load("trickle.psi");  // 10 per second
  ps->Fire();
  // At 10 per second, 0.05 s yields half a particle, so none is emitted yet; the half carries
  // over, and the second update reaches one whole particle.
  ps->Update(0.05f);
  EXPECT_EQ(ps->GetParticlesAlive(), 0);
  ps->Update(0.05f);
  EXPECT_EQ(ps->GetParticlesAlive(), 1);
}

TEST_F(ParticleTest, EmissionEndsWithTheLifetimeAndParticlesLiveOutTheirOwnLife) {
  auto ps = Load("trickle.psi");  // emits for 2 s; each particle lives 1 s
  ps->FireAt(100, 100);
  // Seven quarter-second updates bring the age to 1.75, still under the 2 s lifetime.
  for (int i = 0; i < 7; ++i) ps->Update(0.25f);
  EXPECT_FLOAT_EQ(ps->GetAge(), 1.75f);

  ps->Update(0.25f);  // age reaches 2: stopped, nothing new from now on
  EXPECT_FLOAT_EQ(ps->GetAge(), -2.0f);
  const int alive = ps->GetParticlesAlive();
  ASSERT_GT(alive, 0);
  const float yBefore = ps->GetParticles()[0].location.y;

  ps->Update(0.25f);
  // Particles born before 1.25 s are now older than their 1 s life and are gone, while younger
  // ones remain.
  EXPECT_LT(ps->GetParticlesAlive(), alive);
  ASSERT_GT(ps->GetParticlesAlive(), 0);
  // Particles that are still alive keep moving after the emitter has stopped.
  EXPECT_NE(ps->GetParticles()[0].location.y, yBefore);

  // After four more updates the time is 3.25 s, so every particle born before the stop at 2 s has
  // lived out its second.
  for (int i = 0; i < 4; ++i) ps->Update(0.25f);
  EXPECT_EQ(ps->GetParticlesAlive(), 0);
}

TEST_F(ParticleTest, AnEndlessSystemKeepsAgeMinusOne) {
  auto ps = Load("trickle.psi");
  // A lifetime of -1 makes the system endless: its age stays -1 over 10 s and emission never
  // stops.
  ps->info.lifetime = -1;
  ps->Fire();
  EXPECT_FLOAT_EQ(ps->GetAge(), -1.0f);
  for (int i = 0; i < 20; ++i) ps->Update(0.5f);
  EXPECT_FLOAT_EQ(ps->GetAge(), -1.0f);
  EXPECT_GT(ps->GetParticlesAlive(), 0);
}

TEST_F(ParticleTest, StopWithKillRemovesEveryParticleAndWithoutKillKeepsThem) {
  auto ps = Load("trickle.psi");
  ps->TrackBoundingBox(true);
  ps->Fire();
  ps->Update(0.5f);
  // Half a second at 10 per second gives 5 particles.
  ASSERT_EQ(ps->GetParticlesAlive(), 5);
  // Stop(false) only ends emission; Stop(true) also removes every particle and cleans the tracked
  // box.
  ps->Stop(false);
  EXPECT_FLOAT_EQ(ps->GetAge(), -2.0f);
  EXPECT_EQ(ps->GetParticlesAlive(), 5);
  ps->Stop(true);
  EXPECT_EQ(ps->GetParticlesAlive(), 0);
  EXPECT_TRUE(ps->GetBoundingBox().IsClean());
}

// Excess emission is dropped, but the remainder still only keeps the
// fraction: emitting again after a kill starts from that fraction alone.
TEST_F(ParticleTest, NoMoreThan500LiveAndExcessEmissionIsDropped) {
  auto ps = Load("trickle.psi");
  ps->info.emission = 2001;  // 1000.5 particles in half a second
  ps->Fire();
  ps->Update(0.5f);
  // Of the 1000.5 due, 500 fill the system and the rest are dropped, except for the 0.5 fraction.
  EXPECT_EQ(ps->GetParticlesAlive(), kMaxParticles);
  ps->Update(0.25f);
  // Nothing has died within the 1 s life, so the further 500.25 due in this update are dropped as
  // well.
  EXPECT_EQ(ps->GetParticlesAlive(), kMaxParticles);

  ps->Stop(true);
  ps->info.emission = 1;
  ps->Fire();
  ps->Update(0.5f);  // the 0.5 left over plus 0.5 new
  EXPECT_EQ(ps->GetParticlesAlive(), 1);
}

// The count of new particles is taken from a float that may exceed any int.
TEST_F(ParticleTest, AnEmissionBeyondTheIntRangeFillsTheSystemAndNoMore) {
  auto ps = Load("trickle.psi");
  ps->info.emission = std::numeric_limits<int>::max();
  ps->Fire();
  // 2147483647 per second times 1.5 s is about 3.2e9, beyond the int range, and the count must
  // still come out as exactly 500.
  ps->Update(1.5f);
  EXPECT_EQ(ps->GetParticlesAlive(), kMaxParticles);
}

// Gives the smallest and largest x from index from to the last live particle; with none in that
// range it returns the unchanged 1e9 and -1e9.
std::pair<float, float> RangeOfX(const kiteParticleSystem& ps, int from) {
  float lo = 1e9f, hi = -1e9f;
  for (int i = from; i < ps.GetParticlesAlive(); ++i) {
    lo = std::min(lo, ps.GetParticles()[i].location.x);
    hi = std::max(hi, ps.GetParticles()[i].location.x);
  }
  return {lo, hi};
}

TEST_F(ParticleTest, MovingARunningEmitterSpreadsTheNextParticlesAlongItsPath) {
  auto ps = Load("trickle.psi");
  ps->info.emission = 200;
  // At speed 0 each particle stays where it was born, so its x shows where the emitter was at its
  // birth.
  ps->info.speedMin = ps->info.speedMax = 0;
  engine->Random_Seed(7);
  ps->FireAt(100, 100);
  ps->MoveTo(300, 100);
  ps->Update(0.5f);
  // 200 per second over 0.5 s gives 100 particles.
  ASSERT_EQ(ps->GetParticlesAlive(), 100);
  const auto [lo, hi] = RangeOfX(*ps, 0);
  // Births are spread from the old place at 100 to the new one at 300, so the lowest x lies near
  // 100 and the highest near 300.
  EXPECT_GE(lo, 98.0f);
  EXPECT_LT(lo, 120.0f);
  EXPECT_LE(hi, 302.0f);
  EXPECT_GT(hi, 280.0f);
}

TEST_F(ParticleTest, AStoppedEmitterJumpsWithoutATrail) {
  auto ps = Load("trickle.psi");
  ps->info.emission = 200;
  ps->info.speedMin = ps->info.speedMax = 0;
  ps->FireAt(100, 100);
  // Stopping before MoveTo means the next Fire starts at 300 with no path from 100, so every x
  // stays within 2 of 300.
  ps->Stop();
  ps->MoveTo(300, 100);
  ps->Fire();
  ps->Update(0.5f);
  ASSERT_EQ(ps->GetParticlesAlive(), 100);
  const auto [lo, hi] = RangeOfX(*ps, 0);
  EXPECT_GE(lo, 298.0f);
  EXPECT_LE(hi, 302.0f);
}

TEST_F(ParticleTest, MovingWithTheParticlesShiftsThemByTheSameDistance) {
  auto ps = Load("trickle.psi");
  ps->FireAt(100, 100);
  ps->Update(0.5f);
  ASSERT_EQ(ps->GetParticlesAlive(), 5);
  kiteVector before[5];
  for (int i = 0; i < 5; ++i) before[i] = ps->GetParticles()[i].location;
  // Passing true shifts the live particles by the emitter's movement, here +30 in x and -40 in y.
  ps->MoveTo(130, 60, true);
  for (int i = 0; i < 5; ++i) {
    EXPECT_FLOAT_EQ(ps->GetParticles()[i].location.x, before[i].x + 30);
    EXPECT_FLOAT_EQ(ps->GetParticles()[i].location.y, before[i].y - 40);
  }
  // The previous location moved too: the next particles are born at the new
  // place, not along a line from the old one.
  ps->Update(0.5f);
  // Starting from index 5 reads only the particles born after the move.
  const auto [lo, hi] = RangeOfX(*ps, 5);
  EXPECT_GE(lo, 128.0f);
  EXPECT_LE(hi, 132.0f);
}

// Direction 0 points up and angles turn towards +x; a relative direction is
// measured from the way back along the emitter's movement.
TEST_F(ParticleTest, TheDirectionSetsTheLaunchVelocity) {
  const struct {
    float direction;
    bool relative;
    float vx, vy;
  } cases[] = {
      {0, false, 0, -10},
      {kPi / 2, false, 10, 0},
      {kPi, false, 0, 10},
      {0, true, -10, 0},  // moving right: particles stream out to the left
      {kPi / 2, true, 0, -10},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.direction << (c.relative ? " relative" : ""));
    auto ps = Load("trickle.psi");  // speed 10, no spread
    ps->info.direction = c.direction;
    ps->info.relative = c.relative;
    ps->FireAt(100, 100);
    // Moving 50 to the right before the update gives the emitter a movement, which only the
    // relative cases use.
    ps->MoveTo(150, 100);
    ps->Update(0.5f);
    ASSERT_GT(ps->GetParticlesAlive(), 0);
    // The first particle's velocity is compared, with direction 0 giving -10 in y (up) and the
    // relative cases measured from -x.
    EXPECT_NEAR(ps->GetParticles()[0].velocity.x, c.vx, 1e-3);
    EXPECT_NEAR(ps->GetParticles()[0].velocity.y, c.vy, 1e-3);
  }
}

TEST_F(ParticleTest, TheTrackedBoundingBoxHoldsEveryParticleAndFollowsTheScale) {
  auto ps = Load("spark.psi");
  ps->TrackBoundingBox(true);
  ps->FireAt(200, 200);
  for (int i = 0; i < 4; ++i) ps->Update(0.1f);
  // The scale is set after the updates, and the box must still hold each location multiplied by 2.
  ps->SetScale(2);
  const kiteRect box = ps->GetBoundingBox();
  ASSERT_FALSE(box.IsClean());
  for (int i = 0; i < ps->GetParticlesAlive(); ++i) {
    const kiteVector& at = ps->GetParticles()[i].location;
    EXPECT_GE(2 * at.x, box.x1);
    EXPECT_LE(2 * at.x, box.x2);
    EXPECT_GE(2 * at.y, box.y1);
    EXPECT_LE(2 * at.y, box.y2);
  }
}

// Out-of-range channels are clamped, so none spills into its neighbours.
TEST(ParticleColorTest, ChannelsAreClampedBeforePacking) {
  const struct {
    kiteFloatColor color;
    std::uint32_t argb;
  } cases[] = {
      {{1, 1, 1, 1}, 0xFFFFFFFFu},
      {{0.5f, 0.25f, 0, 1}, 0xFF7F3F00u},
      {{1.5f, -0.5f, 0.5f, 2}, 0xFFFF007Fu},
      {{-1, 0, 0, -0.01f}, 0x00000000u},
      {{0, 0, 1.0001f, 0.999f}, 0xFE0000FFu},
      {{std::nanf(""), 0, 0, 1}, 0xFF000000u},
  };
  // Packing truncates channel times 255 after clamping: 0.25 gives 63 (0x3F), 0.999 gives 254
  // (0xFE), and NaN packs as 0.
  for (const auto& c : cases)
    EXPECT_EQ(c.color.ToARGB(), c.argb) << c.color.r << " " << c.color.g << " " << c.color.b
                                            << " " << c.color.a;
}

TEST_F(ParticleTest, DrawingWithoutASpriteDoesNothing) {
  // With a null sprite the system still emits, Render draws nothing, and info.sprite stays null.
  kiteParticleSystem ps(Fixture("spark.psi").c_str(), nullptr);
  ps.FireAt(50, 50);
  ps.Update(0.5f);
  ASSERT_GT(ps.GetParticlesAlive(), 0);
  ps.Render();
  EXPECT_EQ(ps.info.sprite, nullptr);
}

TEST_F(ParticleTest, DrawingPutsTheSpritesOwnColourBack) {
  sprite->SetColor(0x80112233u);
  // Corner 2 gets a colour of its own, yet after each Render all four corners read the colour set
  // for the whole sprite.
  sprite->SetColor(0x40445566u, 2);
  // 0.5 draws the particles in their own colours; -1 draws them in the sprite's colour.
  for (float startRed : {0.5f, -1.0f}) {
    auto ps = Load("spark.psi");
    ps->info.colorStart.r = startRed;
    ps->FireAt(50, 50);
    ps->Update(0.5f);
    ASSERT_GT(ps->GetParticlesAlive(), 0);
    ps->Render();
    for (int corner = 0; corner < 4; ++corner)
      EXPECT_EQ(sprite->GetColor(corner), 0x80112233u) << corner;
  }
}

// ---- pixels (need the render device) ----

class ParticlePixelTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    // A 200 by 160 window without sound, big enough for both bursts and their golden image.
    engine->System_SetStateString(LogFile, "app.log");
    engine->System_SetStateInt(ScreenWidth, 200);
    engine->System_SetStateInt(ScreenHeight, 160);
    engine->System_SetStateBool(Windowed, true);
    engine->System_SetStateBool(SoundEnabled, false);
    ASSERT_TRUE(engine->System_Initiate()) << engine->System_GetErrorMessage();
    texture = MakeSoftDot();
    ASSERT_NE(texture, 0u);
    sprite = std::make_unique<kiteSprite>(texture, 0, 0, kDotSize, kDotSize);
    sprite->SetHotSpot(kDotSize / 2, kDotSize / 2);
  }
  void TearDown() override {
    sprite.reset();
    if (texture) engine->Texture_Free(texture);
    EngineTest::TearDown();
  }

  // A white disc whose alpha falls from the centre to 0 at the rim.
  kiteTexture MakeSoftDot() {
    const kiteTexture dot = engine->Texture_Create(kDotSize, kDotSize);
    // If the texture cannot be created or locked, it is returned unfilled, and the ASSERT in SetUp
    // catches a 0.
    std::uint32_t* pixels = dot ? engine->Texture_Lock(dot, false) : nullptr;
    if (!pixels) return dot;
    // Rows are indexed by the texture's own width, not by kDotSize.
    const int pitch = engine->Texture_GetWidth(dot);
    // For 16 pixels the centre is 7.5 and the radius 8: a pixel next to the centre has d of about
    // 0.71 and alpha 0.91, and the corners fall to 0.
    const float centre = (kDotSize - 1) / 2.0f, radius = kDotSize / 2.0f;
    for (int y = 0; y < kDotSize; ++y)
      for (int x = 0; x < kDotSize; ++x) {
        const float d = std::hypot(x - centre, y - centre);
        const float alpha = std::clamp(1.0f - d / radius, 0.0f, 1.0f);
        // Alpha times 255, truncated, fills the top byte over white RGB.
        pixels[y * pitch + x] = static_cast<std::uint32_t>(alpha * 255) << 24 | 0x00FFFFFFu;
      }
    engine->Texture_Unlock(dot);
    return dot;
  }

  static constexpr int kDotSize = 16;
  kiteTexture texture = 0;
  std::unique_ptr<kiteSprite> sprite;
};

// Left: the burst in its own colours. Right: the same burst with a negative
// start red, drawn in the sprite's colour with only the alpha fading.
TEST_F(ParticlePixelTest, ABurstDrawsInItsOwnColoursOrInTheSpritesColour) {
  kiteParticleSystem own(Fixture("spark.psi").c_str(), sprite.get());
  kiteParticleSystem tinted(Fixture("spark.psi").c_str(), sprite.get());
  tinted.info.colorStart.r = -1;
  // One seed covers both systems, which draw from the same random sequence in turn as they fire
  // and update.
  engine->Random_Seed(99);
  own.FireAt(55, 130);
  tinted.FireAt(145, 130);
  for (int i = 0; i < 8; ++i) {
    own.Update(0.1f);
    tinted.Update(0.1f);
  }
  ASSERT_TRUE(engine->Gfx_BeginScene());
  engine->Gfx_Clear(0xFF000000);
  own.Render();
  // The sprite colour is set only after the first burst has been drawn, so only the tinted burst
  // uses it.
  sprite->SetColor(0xFF40C0FFu);
  tinted.Render();
  engine->Gfx_EndScene();
  // The whole back buffer is compared with the stored golden image for particles/burst.
  ExpectBackBufferMatchesGolden(engine, tempDir, "particles/burst");
}

}  // namespace
}  // namespace enginetest
