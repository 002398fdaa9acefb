// Animations: frame stepping by mode, frame layout over the rows of an image,
// and the degenerate strips and rates that must not hang or divide by zero.
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "engine/kite_animation.h"
#include "engine_fixture.h"

namespace {

// Every animation built in these tests runs at 10 frames per second, so each Update by this step
// is expected to move exactly one frame.
constexpr float kFrameStep = 0.1f;  // one frame at 10 frames per second

// Each test runs between kiteCreate and Release, so every animation here is built and destroyed
// while an engine instance exists.
class AnimationTest : public ::testing::Test {
 protected:
  void SetUp() override { kite = kiteCreate(KITE_VERSION); }
  void TearDown() override { kite->Release(); }
  Kite* kite = nullptr;
};

// The mode flags, the frame shown right after the clock-starting update, the frame after each
// further step, and whether the animation still plays after the last step. For example, forward
// without looping reaches 3 after three steps, holds it, and reports not playing.
struct ModeCase {
  int mode;
  int firstFrame;
  std::vector<int> framesAfterEachStep;
  bool playingAtEnd;
};

// Four frames at 10 frames per second, eight steps of 0.1 s.
const ModeCase kModeCases[] = {
    {KITEANIM_FWD | KITEANIM_NOLOOP, 0, {1, 2, 3, 3, 3, 3, 3, 3}, false},
    {KITEANIM_REV | KITEANIM_NOLOOP, 3, {2, 1, 0, 0, 0, 0, 0, 0}, false},
    {KITEANIM_FWD | KITEANIM_PINGPONG, 0, {1, 2, 3, 2, 1, 0, 0, 0}, false},
    {KITEANIM_REV | KITEANIM_PINGPONG, 3, {2, 1, 0, 1, 2, 3, 3, 3}, false},
    {KITEANIM_FWD | KITEANIM_LOOP, 0, {1, 2, 3, 0, 1, 2, 3, 0}, true},
    {KITEANIM_REV | KITEANIM_LOOP, 3, {2, 1, 0, 3, 2, 1, 0, 3}, true},
    {KITEANIM_FWD | KITEANIM_PINGPONG | KITEANIM_LOOP, 0, {1, 2, 3, 2, 1, 0, 1, 2}, true},
    {KITEANIM_REV | KITEANIM_PINGPONG | KITEANIM_LOOP, 3, {2, 1, 0, 1, 2, 3, 2, 1}, true},
};

// Four 16 x 16 frames from (0, 0) at 10 frames per second, with no texture. SetMode comes before
// Play because SetMode also picks the starting end: frame 3 for reverse, as the SetMode test
// shows.
kiteAnimation StartedAnimation(int mode) {
  kiteAnimation anim(0, 4, 10, 0, 0, 16, 16);
  anim.SetMode(mode);
  anim.Play();
  anim.Update(kFrameStep);  // the first update after Play only starts the clock
  return anim;
}

// Forward ping-pong without looping shows the whole trace: 0, then 1, 2, 3, back 2, 1, 0, and then
// it holds 0 with playing false.
TEST_F(AnimationTest, EveryModeStepsThroughItsFramesAndStopsWhereItEnds) {
  for (const ModeCase& c : kModeCases) {
    SCOPED_TRACE("mode " + std::to_string(c.mode));
    kiteAnimation anim = StartedAnimation(c.mode);
    EXPECT_EQ(anim.GetFrame(), c.firstFrame);
    std::vector<int> seen;
    // The loop runs once per expected frame, so the whole sequence is compared, not just its end.
    for (std::size_t i = 0; i < c.framesAfterEachStep.size(); ++i) {
      anim.Update(kFrameStep);
      seen.push_back(anim.GetFrame());
    }
    EXPECT_EQ(seen, c.framesAfterEachStep);
    EXPECT_EQ(anim.IsPlaying(), c.playingAtEnd);
  }
}

// The large update is 6 x 0.1 + 0.05 = 0.65 s, or 6.5 frames. The extra half frame keeps float
// rounding of 0.6 from landing just short of the sixth frame boundary. Forward looping should then
// show framesAfterEachStep[5], which is 2.
TEST_F(AnimationTest, OneLargeStepAdvancesAsManyFramesAsTheSmallStepsItHolds) {
  constexpr int kSteps = 6;
  for (const ModeCase& c : kModeCases) {
    SCOPED_TRACE("mode " + std::to_string(c.mode));
    kiteAnimation small = StartedAnimation(c.mode);
    for (int i = 0; i < kSteps; ++i) small.Update(kFrameStep);

    kiteAnimation large = StartedAnimation(c.mode);
    large.Update(kSteps * kFrameStep + 0.05f);

    EXPECT_EQ(large.GetFrame(), c.framesAfterEachStep[kSteps - 1]);
    EXPECT_EQ(large.GetFrame(), small.GetFrame());
    EXPECT_EQ(large.IsPlaying(), small.IsPlaying());
  }
}

// A thousand steps walk past every end many times. Forward looping over 4 frames returns to 0,
// because 1000 is a multiple of 4. Looping ping-pong repeats every 6 steps; 1000 mod 6 = 4, and
// the fourth entry of its table is 2.
TEST_F(AnimationTest, AnUpdateOfMoreStepsThanCanBeWalkedLandsWhereTheStepsLead) {
  // Binary-exact steps, so that a thousand small updates take exactly one
  // frame each; the one large update skips whole cycles instead.
  constexpr int kSteps = 1000;
  // 0.125 is exact in binary, and the rate below is 8 frames per second, so each small update is
  // exactly one frame and their sum never drifts.
  constexpr float kStep = 0.125f;
  for (const ModeCase& c : kModeCases) {
    SCOPED_TRACE("mode " + std::to_string(c.mode));
    // Both animations get the same mode, Play and clock-starting update, so the only difference
    // between them is how the time is delivered.
    kiteAnimation small(0, 4, 8, 0, 0, 16, 16), large(0, 4, 8, 0, 0, 16, 16);
    for (kiteAnimation* anim : {&small, &large}) {
      anim->SetMode(c.mode);
      anim->Play();
      anim->Update(kStep);
    }
    for (int i = 0; i < kSteps; ++i) small.Update(kStep);
    // 1000 x 0.125 + 0.0625 = 125.0625 s is 1000.5 frames: half a frame past the last boundary, so
    // rounding cannot decide which frame is shown.
    large.Update(kSteps * kStep + kStep / 2);
    EXPECT_EQ(large.GetFrame(), small.GetFrame());
    EXPECT_EQ(large.IsPlaying(), small.IsPlaying());
  }
}

// Rates near the float maximum and infinite times give frame counts far beyond any int. The test
// asks only that Update returns and that the frame stays inside [0, frames).
TEST_F(AnimationTest, HugeRatesAndTimesFinishTheUpdate) {
  struct Case {
    float fps, dt;
    int frames;
  };
  const Case cases[] = {
      {1e30f, 0.125f, 4}, {3.4e38f, 1e30f, 7}, {1e9f, 1.0f / 0.0f, 4}, {1e20f, 0.125f, 100000},
  };
  for (const Case& c : cases) {
    for (int mode : {KITEANIM_FWD | KITEANIM_LOOP, KITEANIM_FWD | KITEANIM_PINGPONG | KITEANIM_LOOP,
                     KITEANIM_REV | KITEANIM_NOLOOP}) {
      SCOPED_TRACE(std::to_string(c.fps) + " fps, " + std::to_string(c.dt) + " s, mode " + std::to_string(mode));
      kiteAnimation anim(0, c.frames, 10, 0, 0, 16, 16);
      anim.SetMode(mode);
      anim.Play();
      // The rate is changed after Play, and Update(0) then starts the clock, so both later updates
      // carry the huge time.
      anim.SetSpeed(c.fps);
      anim.Update(0);
      anim.Update(c.dt);
      anim.Update(c.dt);
      EXPECT_GE(anim.GetFrame(), 0);
      EXPECT_LT(anim.GetFrame(), c.frames);
    }
  }
}

// Frames 1 to 3 each arrive while the animation is still playing. The fourth step finds no frame
// left, keeps 3 and stops.
TEST_F(AnimationTest, ForwardOnceShowsEveryFrameAndStopsOnTheLast) {
  kiteAnimation anim = StartedAnimation(KITEANIM_FWD | KITEANIM_NOLOOP);
  for (int frame = 1; frame <= 3; ++frame) {
    anim.Update(kFrameStep);
    EXPECT_EQ(anim.GetFrame(), frame);
    EXPECT_TRUE(anim.IsPlaying());
  }
  anim.Update(kFrameStep);
  EXPECT_EQ(anim.GetFrame(), 3);
  EXPECT_FALSE(anim.IsPlaying());
}

// Before Play even a full second changes nothing. After Play the first update only starts the
// clock, whatever its length.
TEST_F(AnimationTest, NothingMovesUntilPlayAndTheFirstUpdateOnlyStartsTheClock) {
  kiteAnimation anim(0, 4, 10, 0, 0, 16, 16);
  EXPECT_FALSE(anim.IsPlaying());
  anim.Update(1.0f);
  EXPECT_EQ(anim.GetFrame(), 0);

  anim.Play();
  anim.Update(1.0f);
  EXPECT_EQ(anim.GetFrame(), 0);
  anim.Update(kFrameStep);
  EXPECT_EQ(anim.GetFrame(), 1);

  anim.Stop();
  anim.Update(1.0f);
  EXPECT_EQ(anim.GetFrame(), 1);
  // Resume does not restart the clock the way Play does: the very next 0.1 s step advances from 1
  // to 2.
  anim.Resume();
  anim.Update(kFrameStep);
  EXPECT_EQ(anim.GetFrame(), 2);
}

// SetMode moves the frame to the reverse start without playing. Rewind() goes to frame 0 and
// Rewind(true) to frame 3 in this mode, and neither changes the mode.
TEST_F(AnimationTest, SetModeAndRewindChooseTheEndWithoutChangingPlaying) {
  kiteAnimation anim(0, 4, 10, 0, 0, 16, 16);
  anim.SetMode(KITEANIM_REV | KITEANIM_LOOP);
  EXPECT_EQ(anim.GetFrame(), 3);
  EXPECT_FALSE(anim.IsPlaying());
  anim.Rewind();
  EXPECT_EQ(anim.GetFrame(), 0);
  anim.Rewind(true);
  EXPECT_EQ(anim.GetFrame(), 3);
  EXPECT_EQ(anim.GetMode(), KITEANIM_REV | KITEANIM_LOOP);
}

// Frames are 16 x 8. -1 and -5 both give 3, and 5 gives 1, so negative indices wrap to a
// non-negative frame.
TEST_F(AnimationTest, SetFrameTakesTheIndexModuloTheFrameCount) {
  kiteAnimation anim(0, 4, 10, 0, 0, 16, 8);
  const int cases[][2] = {{-1, 3}, {-4, 0}, {-5, 3}, {5, 1}, {2, 2}};
  for (const auto& c : cases) {
    anim.SetFrame(c[0]);
    EXPECT_EQ(anim.GetFrame(), c[1]) << "SetFrame(" << c[0] << ")";
  }
  // Without a texture the coordinates are pixels: the last frame's left edge.
  anim.SetFrame(-1);
  // Frame 3 spans x 48 to 64, and its bottom is at y 8, the frame height.
  EXPECT_FLOAT_EQ(anim.GetQuad().v[0].tx, 48);
  EXPECT_FLOAT_EQ(anim.GetQuad().v[1].tx, 64);
  EXPECT_FLOAT_EQ(anim.GetQuad().v[2].ty, 8);
}

// Frame 2 spans x 32 to 48. A horizontal flip swaps the two edges between the left and right
// corners.
TEST_F(AnimationTest, FramesKeepTheSpriteFlips) {
  kiteAnimation anim(0, 4, 10, 0, 0, 16, 8);
  anim.SetFlip(true, false);
  anim.SetFrame(2);
  // Mirrored: the left corners sample the frame's right edge.
  EXPECT_FLOAT_EQ(anim.GetQuad().v[0].tx, 48);
  EXPECT_FLOAT_EQ(anim.GetQuad().v[1].tx, 32);
  float x, y, w, h;
  anim.GetTextureRect(&x, &y, &w, &h);
  EXPECT_FLOAT_EQ(x, 0);  // the sprite's rectangle stays the first frame
}

// The copy is taken at frame 1 while playing. Its update moves only itself, so the original stays
// on frame 1.
TEST_F(AnimationTest, CopiesCarryTheFramesAndPlayOnTheirOwn) {
  kiteAnimation anim = StartedAnimation(KITEANIM_FWD | KITEANIM_LOOP);
  anim.Update(kFrameStep);
  kiteAnimation copy(anim);
  EXPECT_EQ(copy.GetFrame(), 1);
  EXPECT_TRUE(copy.IsPlaying());
  copy.Update(kFrameStep);
  EXPECT_EQ(copy.GetFrame(), 2);
  EXPECT_EQ(anim.GetFrame(), 1);
}

// ---- degenerate strips and rates ----

TEST_F(AnimationTest, AStripOfNoFramesHoldsOneFrame) {
  // Zero and negative counts become one frame. Playing and SetFrame(-1) then have only frame 0 to
  // land on.
  for (int frames : {0, -3}) {
    kiteAnimation anim(0, frames, 10, 0, 0, 16, 16);
    EXPECT_EQ(anim.GetFrames(), 1);
    anim.Play();
    anim.Update(0);
    anim.Update(1.0f);
    anim.SetFrame(-1);
    EXPECT_EQ(anim.GetFrame(), 0);
  }
}

// Ten frames 16 wide from (8, 4): frame 7's left edge is 8 + 7 x 16 = 120, and y stays 4 because
// without a texture there is no image width to wrap at.
TEST_F(AnimationTest, WithoutATextureFramesStayOnTheFirstRow) {
  kiteAnimation anim(0, 10, 10, 8, 4, 16, 16);
  anim.SetFrame(7);
  EXPECT_FLOAT_EQ(anim.GetQuad().v[0].tx, 8 + 7 * 16);
  EXPECT_FLOAT_EQ(anim.GetQuad().v[0].ty, 4);
}

// The clock runs and the animation reports playing, yet five seconds move no frame at either rate.
TEST_F(AnimationTest, ANegativeOrInfiniteFrameRateHoldsTheFrame) {
  for (float fps : {-10.0f, 1.0f / 0.0f}) {
    kiteAnimation anim(0, 4, fps, 0, 0, 16, 16);
    anim.Play();
    anim.Update(0);
    anim.Update(5.0f);
    EXPECT_EQ(anim.GetFrame(), 0) << fps;
    EXPECT_TRUE(anim.IsPlaying());
  }
}

// Even 1000 s at a rate of 0 leaves the first frame.
TEST_F(AnimationTest, AZeroFrameRateNeverAdvances) {
  kiteAnimation anim(0, 4, 0, 0, 0, 16, 16);
  anim.Play();
  anim.Update(0);
  anim.Update(1000.0f);
  EXPECT_EQ(anim.GetFrame(), 0);
}

// ---- layout over the rows of a real image (needs the render device) ----

class AnimationLayoutTest : public enginetest::EngineTest {
 protected:
  // The ASSERT ends the test inside SetUp when the image does not load, so every test body may use
  // strip.
  void SetUp() override {
    EngineTest::SetUp();
    Initiate();
    strip = engine->Texture_Load(QB_ENGINE_TEST_DATA "/strip256.png");
    ASSERT_NE(strip, 0u) << "the 256 x 128 strip image did not load";
  }
  // The strip is freed before the base TearDown releases the engine and checks that no instance
  // remains.
  void TearDown() override {
    if (strip) engine->Texture_Free(strip);
    EngineTest::TearDown();
  }
  // The frame's rectangle origin in image pixels, read back from the quad.
  static void FrameOrigin(const kiteAnimation& anim, float* left, float* top) {
    *left = anim.GetQuad().v[0].tx * 256;
    *top = anim.GetQuad().v[0].ty * 128;
  }
  // 0 means no texture, so TearDown frees nothing when loading failed.
  kiteTexture strip = 0;
};

// Frames 64 wide in a 256-wide image give four to a row. From x 64, frames 0 to 2 sit at 64, 128
// and 192, and frame 3 starts the next row at x 0, not at 64.
TEST_F(AnimationLayoutTest, FramesContinueOnTheNextRowFromTheLeftEdge) {
  struct Case {
    float firstX;
    int frame;
    float left, top;
  };
  // 64-pixel frames in a 256-pixel-wide image.
  const Case cases[] = {
      {0, 0, 0, 0},   {0, 3, 192, 0},  {0, 4, 0, 32},   {0, 7, 192, 32},
      {0, 8, 0, 64},  {64, 2, 192, 0}, {64, 3, 0, 32},  {64, 6, 192, 32},
  };
  for (const Case& c : cases) {
    // Ten frames, so every tested frame index (up to 8) is inside the strip.
    kiteAnimation anim(strip, 10, 10, c.firstX, 0, 64, 32);
    anim.SetFrame(c.frame);
    float left, top;
    FrameOrigin(anim, &left, &top);
    EXPECT_FLOAT_EQ(left, c.left) << "first x " << c.firstX << ", frame " << c.frame;
    EXPECT_FLOAT_EQ(top, c.top) << "first x " << c.firstX << ", frame " << c.frame;
  }
}

// The 300-pixel frame is wider than the 256-pixel image, yet frame 1 is placed at x 300 on row 0
// rather than on a new row.
TEST_F(AnimationLayoutTest, AFrameWiderThanTheImageStaysOnTheFirstRow) {
  kiteAnimation anim(strip, 3, 10, 0, 0, 300, 32);
  anim.Play();
  anim.Update(0);
  anim.Update(kFrameStep);
  EXPECT_EQ(anim.GetFrame(), 1);
  float left, top;
  FrameOrigin(anim, &left, &top);
  EXPECT_FLOAT_EQ(left, 300);
  EXPECT_FLOAT_EQ(top, 0);
}

// A damaged script may give a strip any rectangle; frames that run off the
// image must never turn such floats into ints out of range (the sanitizer
// build stops on that). Each still shows a frame somewhere, on some row.
TEST_F(AnimationLayoutTest, RectanglesOfAnySizeNeverOverflowTheFrameArithmetic) {
  // Huge widths, half-pixel widths (512 per row), NaN, and x beyond int range in both directions.
  // Only the frame index is checked: each set frame must read back unchanged.
  const float huge = 1e38f, nan = std::numeric_limits<float>::quiet_NaN();
  const struct {
    float x, width;
  } cases[] = {{0, huge}, {0, 0.5f}, {0, nan}, {huge, 64}, {-huge, 64}, {3e9f, 64}, {-3e9f, 64}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "x " << c.x << ", width " << c.width);
    kiteAnimation anim(strip, 8, 10, c.x, 0, c.width, 32);
    for (int frame = 0; frame < 8; ++frame) {
      anim.SetFrame(frame);
      EXPECT_EQ(anim.GetFrame(), frame);
    }
  }
}

}  // namespace
