/*
 * Plays key-frame tracks onto the parent entity. Update moves m_time by dt in the direction the
 * reverse bit picks; UpdateForward or UpdateReverse then interpolate each track between its cursor
 * key and the next or previous key, writing the result through Apply. Each track's cursor is state
 * shared between these updates and SetToStart/SetToFinish, which reset it to before the first key
 * or past the last. Passing either end hands over to EndForward or EndReverse, which restart, turn
 * round or stop according to the mode bits.
 */
#include "framework/animation_effector.h"

#include <algorithm>

namespace ROZOFramework {
namespace {

bool EarlierKey(const CAnimationKey& a, const CAnimationKey& b) { return a.time < b.time; }

// Linear interpolation between two keys, in double precision.
float Interpolate(const CAnimationKey& from, const CAnimationKey& to, float time) {
  // Example: from (1, 10) to (3, 30) at time 2 gives slope 10 and value 20; in reverse the later
  // key is passed as from, and the same line results.
  const double slope = (static_cast<double>(to.value) - from.value) / (static_cast<double>(to.time) - from.time);
  return static_cast<float>(from.value + (static_cast<double>(time) - from.time) * slope);
}

}  // namespace

CAnimationEffector::CAnimationEffector() { m_paused = true; }

CAnimationEffector::~CAnimationEffector() = default;

const std::vector<CAnimationKey>& CAnimationEffector::GetKeys(int type) const {
  static const std::vector<CAnimationKey> kNoKeys;
  // Types 1..7 map to indices 0..6; any other type gets a shared empty list.
  return IsTrackType(type) ? m_tracks[static_cast<std::size_t>(type - 1)].keys : kNoKeys;
}

void CAnimationEffector::SetKey(int type, float time, float value) {
  if (!IsTrackType(type)) return;
  // Dropping a key at the same time first keeps a track's ordinary (non-NaN) times unique, so
  // adjacent keys do not share a time in Interpolate's divisor.
  RemoveKey(type, time);
  // Inserted in place, so a track is always in order and never needs a
  // sort: a NaN time (a script's 0/0) would make a sort's comparison
  // inconsistent, which is undefined behaviour.
  std::vector<CAnimationKey>& keys = TrackOf(type).keys;
  const CAnimationKey key{time, value};
  // upper_bound puts the key after all earlier ones: keys at 0 and 2 take a key at 1 between them.
  keys.insert(std::upper_bound(keys.begin(), keys.end(), key, EarlierKey), key);
  // The duration only grows here; RemoveKey never shrinks it.
  if (time > m_duration) m_duration = time;
}

void CAnimationEffector::RemoveKey(int type, float time) {
  if (!IsTrackType(type)) return;
  std::vector<CAnimationKey>& keys = TrackOf(type).keys;
  auto found = std::find_if(keys.begin(), keys.end(), [time](const CAnimationKey& key) { return key.time == time; });
  if (found != keys.end()) keys.erase(found);
}

void CAnimationEffector::Play() {
  if (!m_parent) return;
  if (m_mode & kModeReverse) {
    SetToFinish();
  } else {
    SetToStart();
  }
  // SetToStart and SetToFinish end paused, so Go must come after them.
  Go();
}

void CAnimationEffector::SetToStart() {
  m_time = 0;
  for (Track& track : m_tracks) track.cursor = kBeforeFirstKey;
  ApplyEndKeys(false);
  Stop();
}

void CAnimationEffector::SetToFinish() {
  for (Track& track : m_tracks) track.cursor = track.Count();
  m_time = m_duration;
  ApplyEndKeys(true);
  Stop();
}

void CAnimationEffector::ApplyEndKeys(bool last) {
  for (int type = kKeyX; type <= kKeyScaleY; ++type) {
    const Track& track = TrackOf(type);
    if (!track.keys.empty()) Apply(type, last ? track.keys.back().value : track.keys.front().value);
  }
}

void CAnimationEffector::Update(float dt) {
  if (!m_parent) return;
  if (m_mode & kModeReverse) {
    m_time -= dt;
    UpdateReverse();
  } else {
    m_time += dt;
    UpdateForward();
  }
}

// Reaching the duration exactly is not the end; only passing it is.
void CAnimationEffector::UpdateForward() {
  if (m_time > m_duration) {
    EndForward();
    return;
  }
  for (Track& track : m_tracks) {
    // A track joins once its first key is reached: with a first key at 0.5 and m_time 0.3, its
    // cursor stays -1 and nothing of that track is applied.
    if (track.cursor < 0 && !track.keys.empty() && track.keys.front().time <= m_time) track.cursor = 0;
  }
  // A cursor passes at most one key per update; after a long step a track
  // catches up one key per frame.
  for (int type = kKeyX; type <= kKeyScaleY; ++type) {
    Track& track = TrackOf(type);
    const int c = track.cursor;
    // On the last key nothing more is written, so the property keeps that key's value.
    if (c < 0 || c + 1 >= track.Count()) continue;
    const CAnimationKey& current = track.keys[static_cast<std::size_t>(c)];
    const CAnimationKey& next = track.keys[static_cast<std::size_t>(c + 1)];
    Apply(type, Interpolate(current, next, m_time));
    // Example: keys (0, 0) and (1, 10) at m_time 1.2 first apply 12, then snap to 10 and move the
    // cursor on.
    if (next.time <= m_time) {
      track.cursor = c + 1;
      Apply(type, next.value);
    }
  }
}

void CAnimationEffector::UpdateReverse() {
  if (m_time < 0) {
    EndReverse();
    return;
  }
  for (Track& track : m_tracks) {
    const int count = track.Count();
    // A track enters from its end once m_time falls to its last key's time.
    if (count > 0 && track.cursor == count && track.keys.back().time >= m_time) track.cursor = count - 1;
  }
  for (int type = kKeyX; type <= kKeyScaleY; ++type) {
    Track& track = TrackOf(type);
    const int c = track.cursor;
    if (c < 1 || c >= track.Count()) continue;
    const CAnimationKey& current = track.keys[static_cast<std::size_t>(c)];
    const CAnimationKey& previous = track.keys[static_cast<std::size_t>(c - 1)];
    Apply(type, Interpolate(current, previous, m_time));
    if (previous.time >= m_time) {
      track.cursor = c - 1;
      Apply(type, previous.value);
    }
  }
}

// Ping-pong turns back for ever and drops a loop bit; a loop starts again
// from the same end without keeping the overshoot.
void CAnimationEffector::EndForward() {
  if (m_mode & kModePingPong) {
    m_mode = kModePingPong | kModeReverse;
    SetToFinish();
    Go();
  } else if (m_mode & kModeLoop) {
    SetToStart();
    Go();
  } else {
    ApplyEndKeys(true);
    // The overshoot past the duration is dropped.
    m_time = m_duration;
    Stop();
  }
}

void CAnimationEffector::EndReverse() {
  if (m_mode & kModePingPong) {
    m_mode = kModePingPong;
    SetToStart();
    Go();
  } else if (m_mode & kModeLoop) {
    SetToFinish();
    Go();
  } else {
    ApplyEndKeys(false);
    m_time = 0;
    Stop();
  }
}

void CAnimationEffector::Apply(int type, float value) {
  CEntity* target = m_parent;
  if (!target) return;
  switch (type) {
    case kKeyX:
      target->SetX(value);
      break;
    case kKeyY:
      target->SetY(value);
      break;
    case kKeyAngle:
      target->SetAngle(value);
      break;
    case kKeyOpacity:
      target->SetOpacity(value);
      break;
    case kKeyScale:
      target->SetScale(value);
      break;
    case kKeyScaleX:
      target->SetScaleX(value);
      break;
    case kKeyScaleY:
      target->SetScaleY(value);
      break;
    default:
      break;
  }
}

}  // namespace ROZOFramework
