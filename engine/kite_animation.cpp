#include "engine/kite_animation.h"

#include <algorithm>
#include <cmath>

namespace {

// What a mode does when the next frame would fall off either end of the
// strip: stop on the current frame, turn round, or wrap to the other end.
enum class EndAction { Wrap, Stop, TurnRound };

struct EndRule {
  EndAction pastLast, beforeFirst;
};

// By mode: bit 0 reverse, bit 1 ping-pong, bit 2 loop.
constexpr EndRule kEndRules[] = {
    {EndAction::Stop, EndAction::Wrap},            // forward, once
    {EndAction::Wrap, EndAction::Stop},            // reverse, once
    {EndAction::TurnRound, EndAction::Stop},       // forward ping-pong, once
    {EndAction::Stop, EndAction::TurnRound},       // reverse ping-pong, once
    {EndAction::Wrap, EndAction::Wrap},            // forward, looping
    {EndAction::Wrap, EndAction::Wrap},            // reverse, looping
    {EndAction::TurnRound, EndAction::TurnRound},  // forward ping-pong, looping
    {EndAction::TurnRound, EndAction::TurnRound},  // reverse ping-pong, looping
};
constexpr int kModes = sizeof kEndRules / sizeof kEndRules[0];

}  // namespace

kiteAnimation::kiteAnimation(kiteTexture texture, int frames, float fps, float x, float y,
                             float w, float h)
    : kiteSprite(texture, x, y, w, h), secondsPerFrame_(1.0f / fps), frames_(1) {
  if (texture) imageWidth_ = kite_->Texture_GetWidth(texture, true);
  SetFrames(frames);
  SetFrame(0);
}

void kiteAnimation::SetFrames(int frames) {
  // A strip has at least one frame; a count of 0 would leave no frame to
  // show and nothing to take the frame index modulo.
  frames_ = frames > 0 ? frames : 1;
}

void kiteAnimation::Play() {
  sinceLastFrame_ = -1.0f;
  playing_ = true;
  SetMode(mode_);
}

void kiteAnimation::SetMode(int mode) {
  mode_ = mode;
  if (mode & KITEANIM_REV) {
    step_ = -1;
    SetFrame(frames_ - 1);
  } else {
    step_ = 1;
    SetFrame(0);
  }
}

void kiteAnimation::Update(float deltaTime) {
  if (!playing_) return;
  if (sinceLastFrame_ == -1.0f)
    sinceLastFrame_ = 0;
  else
    sinceLastFrame_ += deltaTime;
  // A frame time of zero or below (a negative or infinite rate) would never
  // use the time up.
  if (!(secondsPerFrame_ > 0)) return;
  SkipWholeCycles();

  while (sinceLastFrame_ >= secondsPerFrame_) {
    sinceLastFrame_ -= secondsPerFrame_;
    int next = currentFrame_ + step_;
    if (next == frames_ || next < 0) ApplyEndRule(next < 0);
    if (playing_) SetFrame(currentFrame_ + step_);
  }
}

// A very high rate (or a very long update) would take more steps than the
// loop in Update could ever walk. The modes that stop have stopped within
// two passes over the strip, and the looping ones repeat every cycle (the
// strip, or there and back for ping-pong), so whole cycles beyond two
// passes are left out; the time left over is kept as the loop would keep it.
void kiteAnimation::SkipWholeCycles() {
  const double perFrame = secondsPerFrame_;
  const double settle = 2.0 * frames_;
  const bool pingPong = mode_ >= 0 && mode_ < kModes && (mode_ & KITEANIM_PINGPONG) && frames_ > 1;
  const double cycle = pingPong ? 2.0 * (frames_ - 1) : frames_;
  if (sinceLastFrame_ < perFrame * (settle + cycle)) return;
  const double since = sinceLastFrame_;
  double steps = std::isfinite(since) ? std::floor(since / perFrame) : settle;
  if (!std::isfinite(steps)) steps = settle;
  const double remainder = std::isfinite(since) ? std::fmod(since, perFrame) : 0.0;
  steps = settle + std::fmod(steps - settle, cycle);
  sinceLastFrame_ = static_cast<float>(steps * perFrame + remainder);
}

void kiteAnimation::ApplyEndRule(bool beforeFirst) {
  if (mode_ < 0 || mode_ >= kModes) return;  // unknown modes wrap
  const EndRule& rule = kEndRules[mode_];
  switch (beforeFirst ? rule.beforeFirst : rule.pastLast) {
    case EndAction::Stop:
      playing_ = false;
      break;
    case EndAction::TurnRound:
      step_ = -step_;
      break;
    case EndAction::Wrap:
      break;
  }
}

void kiteAnimation::SetFrame(int n) {
  n %= frames_;
  if (n < 0) n += frames_;
  currentFrame_ = n;

  float left, top;
  FrameOrigin(n, &left, &top);
  SetFrameCoordinates(left, top);
}

void kiteAnimation::FrameOrigin(int n, float* left, float* top) const {
  *left = tx_ + width_ * n;
  *top = ty_;
  if (*left <= imageWidth_ - width_) return;

  // Without an image width (no texture) or with frames wider than the image
  // (or narrower than a pixel) there is no row to continue on: the strip
  // stays on its first row. Checked before any conversion to int, as a
  // damaged script may give any size.
  if (!(width_ >= 1.0f && width_ <= static_cast<float>(imageWidth_))) return;
  int frameWidth = static_cast<int>(width_);
  int columns = imageWidth_ / frameWidth;

  // A strip starting far outside its image (again a damaged script) is held
  // where the frame arithmetic stays within int.
  constexpr float kMaxOffset = 1 << 24;
  n -= static_cast<int>(std::clamp(imageWidth_ - tx_, -kMaxOffset, kMaxOffset)) / frameWidth;
  *left = width_ * static_cast<float>(n % columns);
  *top = ty_ + static_cast<float>(n / columns + 1) * height_;
}

void kiteAnimation::SetFrameCoordinates(float left, float top) {
  // The sprite's rectangle keeps the first frame: every frame is laid out
  // from it.
  float firstX = tx_, firstY = ty_;
  SetTextureRect(left, top, width_, height_, false);
  tx_ = firstX;
  ty_ = firstY;
}
