// An entity that plays one named sound of the audio manager. It loops the
// sound itself, follows the player's sound volume with a volume of its own,
// and pauses and resumes the sound with the entity's Stop and Go (the play
// field's pause). A paused ancestor only stops its updates: the sound goes
// on until its own Stop. A name no loaded sound has gives a silent entity.
#pragma once

#include <cstdint>
#include <string>

#include "framework/entity.h"

namespace ROZOFramework {
class CAudioManager;
class CSoundTrack;
}  // namespace ROZOFramework

class CSoundEntity : public ROZOFramework::CEntity {
 public:
  // Looks up the first sound of the engine's audio manager with exactly
  // this name.
  explicit CSoundEntity(const std::string& name);
  // Silences the sound and ends its looping.
  ~CSoundEntity() override;

  // Restarts a looping sound that has ended and keeps its volume current.
  void Update(float dt) override;
  // Pause and resume of the stream, not of the entity: the entity's paused
  // flag stays as it is.
  void Stop() override;
  void Go() override;

  // The track itself never loops: the entity restarts it. An entity paused
  // by Stop starts the sound but leaves it alone until Go.
  void Play(bool loop);
  // Stops and rewinds the stream; the track's own loop flag stays.
  void StopSound();
  // Kept within 0..1; the stream plays at the player's sound volume times it.
  void SetVolume(float volume);
  bool IsPlaying();

  float GetVolume() const { return m_volume; }
  const std::string& GetSoundName() const { return m_name; }
  bool HasTrack() const { return m_track != nullptr; }

 private:
  static constexpr std::uint32_t kLoop = 0x1;
  static constexpr std::uint32_t kPausedByStop = 0x2;
  static constexpr std::uint32_t kStopped = 0x4;

  std::uint32_t m_state = kStopped;
  float m_volume = 1.0f;
  std::string m_name;
  ROZOFramework::CAudioManager* m_audio = nullptr;
  // Belongs to the audio manager.
  ROZOFramework::CSoundTrack* m_track = nullptr;
};
