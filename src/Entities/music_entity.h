// An entity that starts and stops one named music of the audio manager, with
// or without fading, and sets its volume. A name no loaded music has gives a
// silent entity.
#pragma once

#include <string>

#include "framework/entity.h"

namespace ROZOFramework {
class CMusicTrack;
}  // namespace ROZOFramework

class CMusicEntity : public ROZOFramework::CEntity {
 public:
  // Looks up the first music of the engine's audio manager with exactly this
  // name.
  explicit CMusicEntity(const std::string& name);
  // Stops the music at once, without fading, unless someone else has started
  // it since this entity last did: a screen's music entity is torn down after
  // the next screen may have started the same track, which must play on.
  ~CMusicEntity() override;

  // Starts the music repeating, unless it plays already.
  void Play(bool fade);
  // Without fading the stream stops and rewinds now; with fading the music
  // fades out in its own updates and then stops.
  void Stop(bool fade);
  // The entity's pause, next to the music's Stop.
  using CEntity::Stop;
  void SetVolume(float volume);

  const std::string& GetMusicName() const { return m_name; }
  bool HasTrack() const { return m_track != nullptr; }

 private:
  std::string m_name;
  // Belongs to the audio manager.
  ROZOFramework::CMusicTrack* m_track = nullptr;
  // The track's play count after this entity's own last start.
  unsigned m_playsSeen = 0;
};
