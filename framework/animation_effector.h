// The key-frame effector: seven tracks of (time, value) keys that drive the
// position, angle, opacity and scales of its parent entity by linear
// interpolation, played forward or backward, once, looped or back and forth.
// It has no end event: a finished one-shot animation simply pauses the
// effector, and callers poll IsPaused.
#pragma once

#include <array>
#include <vector>

#include "framework/effector.h"

namespace ROZOFramework {

struct CAnimationKey {
  float time;  // seconds from the start
  float value;
};

class CAnimationEffector : public CEffector {
 public:
  // The track numbers that SetKey takes; each is applied to the target as the
  // CEntity setter of the same name applies it.
  enum KeyType {
    kKeyX = 1,
    kKeyY = 2,
    kKeyAngle = 3,
    kKeyOpacity = 4,
    kKeyScale = 5,  // both scales
    kKeyScaleX = 6,
    kKeyScaleY = 7,
  };

  // Mode bits; any combination. The default plays forward once and is none
  // of them. Ping-pong is tested before loop.
  enum ModeFlag {
    kModeReverse = 1,
    kModeForwardOnce = 2,
    kModeLoop = 4,
    kModePingPong = 8,
  };

  // Created paused, at time 0, without keys.
  CAnimationEffector();
  ~CAnimationEffector() override;

  // Moves the play position by dt and writes the target; nothing without a
  // target.
  void Update(float dt) override;

  // Adds a key, replacing one of the same track and time; the duration grows
  // to the key's time. A type outside 1..7 is ignored. Cursors are not moved.
  void SetKey(int type, float time, float value);
  // Removes the first key of the track whose time equals the given time.
  void RemoveKey(int type, float time);
  // Takes effect at the next update and the next Play.
  void SetMode(int mode) { m_mode = mode; }
  // Any value, also one below the last key's time.
  void SetAnimationTime(float duration) { m_duration = duration; }
  // Starts from the beginning of the current direction; nothing without a
  // target.
  void Play();
  // Jump to the start or the end, apply its keys, and pause.
  void SetToStart();
  void SetToFinish();

  int GetMode() const { return m_mode; }
  float GetAnimationTime() const { return m_duration; }
  // The current play position.
  float GetTime() const { return m_time; }
  const std::vector<CAnimationKey>& GetKeys(int type) const;

 private:
  static constexpr int kTrackCount = 7;
  // Before the first key.
  static constexpr int kBeforeFirstKey = -1;

  struct Track {
    std::vector<CAnimationKey> keys;  // ascending by time, times unique: SetKey keeps the order
    int cursor = kBeforeFirstKey;     // index of the current key; count = past the last
    int Count() const { return static_cast<int>(keys.size()); }
  };

  static bool IsTrackType(int type) { return type >= kKeyX && type <= kKeyScaleY; }
  Track& TrackOf(int type) { return m_tracks[static_cast<std::size_t>(type - 1)]; }

  void UpdateForward();
  void UpdateReverse();
  void EndForward();
  void EndReverse();
  // The first key of every track, or the last one.
  void ApplyEndKeys(bool last);
  // Writes the value into the target's property for that track.
  void Apply(int type, float value);

  std::array<Track, kTrackCount> m_tracks;
  float m_duration = 0;
  float m_time = 0;
  int m_mode = kModeForwardOnce;
};

}  // namespace ROZOFramework
