// The named tracks of the audio manager: a sound decoded whole that may loop,
// and streamed music that repeats and fades in and out. Each track holds its
// output stream; the manager owns the tracks.
#pragma once

#include <memory>
#include <string>

#include "platform/audio.h"

namespace ROZOFramework {

class CAudioManager;

// Track volumes never reach 0 or 1; the lowest level is also the level at
// which stopping music counts as silent.
constexpr float kMinTrackVolume = 0.001f;
constexpr float kMaxTrackVolume = 0.999f;

class CTrack {
 public:
  CTrack(CAudioManager* manager, const std::string& name);
  virtual ~CTrack();
  CTrack(const CTrack&) = delete;
  CTrack& operator=(const CTrack&) = delete;

  virtual void Update(float dt) = 0;
  // Stores the volume clamped to kMinTrackVolume..kMaxTrackVolume (NaN as
  // the minimum).
  virtual void SetVolume(float volume);

  const std::string& GetName() const { return m_name; }
  float GetVolume() const { return m_volume; }

  // Tracks alive in the process; the engine object logs it at shutdown to
  // show that every track was freed.
  static int GetLiveCount();

 protected:
  CAudioManager* m_manager;
  std::string m_name;
  float m_volume = kMaxTrackVolume;
};

class CSoundTrack final : public CTrack {
 public:
  CSoundTrack(CAudioManager* manager, const std::string& name, std::shared_ptr<platform::AudioStream> stream);

  // Starts the sound at the sound volume times its own. A looping sound
  // repeats in the stream itself, so its end runs straight into its start;
  // waiting for the next update to start it again would leave a gap of up to
  // a frame at every turn.
  void Play(bool loop);
  // Starts a looping sound again when something stopped its stream while the
  // loop flag stayed set (a sound entity's own stop, for one).
  void Update(float dt) override;
  // Also sets the stream's volume at once.
  void SetVolume(float volume) override;

  bool IsLooping() const { return m_loop; }
  // The stream repeats exactly while the loop flag is set; cleared, a playing
  // sound finishes its turn and ends.
  void SetLooping(bool loop);
  platform::AudioStream& GetStream() { return *m_stream; }

 private:
  std::shared_ptr<platform::AudioStream> m_stream;
  bool m_loop = false;
};

class CMusicTrack final : public CTrack {
 public:
  CMusicTrack(CAudioManager* manager, const std::string& name, std::shared_ptr<platform::AudioStream> stream);

  // Enters playing. A stream that is not playing yet starts repeating from
  // silence and fades in; a playing one just heads for its level again.
  void Play();
  // Enters stopping: with fade the music fades out in its updates, without it
  // falls silent at the next update.
  void BeginStop(bool fade);
  // Stops without a fade and rewinds the stream, at once.
  void StopAtOnce();
  // Moves the stream's volume toward its level while playing, and down to
  // silence while stopping.
  void Update(float dt) override;
  // Also sets the stream's volume at once.
  void SetVolume(float volume) override;

  bool IsPlaying() const { return m_playing; }
  bool IsStopping() const { return m_stopping; }
  bool GetFade() const { return m_fade; }
  void SetFade(bool fade) { m_fade = fade; }
  platform::AudioStream& GetStream() { return *m_stream; }
  // Counts the calls of Play, whoever made them, so that one holder of the
  // track can tell whether another has started it since.
  unsigned GetPlayCount() const { return m_playCount; }

 private:
  void FadeTowardLevel(float step);
  void FadeOut(float step);

  std::shared_ptr<platform::AudioStream> m_stream;
  unsigned m_playCount = 0;
  bool m_playing = false;
  bool m_stopping = false;
  bool m_fade = true;
};

}  // namespace ROZOFramework
