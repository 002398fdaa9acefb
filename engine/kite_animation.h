// A sprite whose texture rectangle steps through a strip of equally sized
// frames: laid out left to right from the first frame's rectangle and
// continued on the following rows of the image when a row is full. Played
// forward or reverse, once, looping or ping-pong.
#pragma once

#include "engine/kite_sprite.h"

// Mode bits.
constexpr int KITEANIM_FWD = 0;
constexpr int KITEANIM_REV = 1;
constexpr int KITEANIM_NOPINGPONG = 0;
constexpr int KITEANIM_PINGPONG = 2;
constexpr int KITEANIM_NOLOOP = 0;
constexpr int KITEANIM_LOOP = 4;

class kiteAnimation : public kiteSprite {
 public:
  // Frames of size (w, h), the first at (x, y) in the texture; stopped on
  // frame 0, forward and looping.
  kiteAnimation(kiteTexture texture, int frames, float fps, float x, float y, float w, float h);
  kiteAnimation(const kiteAnimation& other) = default;
  kiteAnimation& operator=(const kiteAnimation& other) = default;

  void Play();
  void Stop() { playing_ = false; }
  void Resume() { playing_ = true; }
  void Update(float deltaTime);
  bool IsPlaying() const { return playing_; }

  // Stores the mode and goes to the first frame the mode plays: the last
  // one in reverse, else frame 0. Playing or not stays as it was.
  void SetMode(int mode);
  void SetSpeed(float fps) { secondsPerFrame_ = 1.0f / fps; }
  // Any n: taken modulo the frame count, so -1 is the last frame.
  void SetFrame(int n);
  void SetFrames(int frames);
  // Goes to the last frame (toEnd) or to frame 0; mode, step and playing
  // stay as they were.
  void Rewind(bool toEnd = false) { SetFrame(toEnd ? frames_ - 1 : 0); }

  int GetMode() const { return mode_; }
  float GetSpeed() const { return 1.0f / secondsPerFrame_; }
  int GetFrame() const { return currentFrame_; }
  int GetFrames() const { return frames_; }

 private:
  // The rectangle of frame n of the strip, in image pixels.
  void FrameOrigin(int n, float* left, float* top) const;
  void SetFrameCoordinates(float left, float top);
  void SkipWholeCycles();
  // Stops, turns round or lets the index wrap at either end of the strip,
  // as the mode says.
  void ApplyEndRule(bool beforeFirst);

  int imageWidth_ = 0;
  bool playing_ = false;
  float secondsPerFrame_;
  float sinceLastFrame_ = -1.0f;  // -1: the next update only starts the clock
  int mode_ = KITEANIM_FWD | KITEANIM_LOOP;
  int step_ = 1;
  int frames_;
  int currentFrame_ = 0;
};
