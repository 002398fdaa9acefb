// The game's sounds and music. Sounds are decoded whole and may loop; music is
// streamed, repeats and fades. Every loaded item is a named track; two master
// volumes, one for sounds and one for music, multiply the tracks' own.
// Without a sound device the manager is inert: loads report success and
// create nothing, so the game runs silently.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "framework/track.h"
#include "platform/audio.h"

namespace ROZOFramework {

class CAudioManager {
 public:
  using DeviceOpener = std::function<std::shared_ptr<platform::AudioDevice>(const std::string& parameters)>;

  // OpenDevice asks the opener for the device; by default the system's output.
  // Tests hand in a fake.
  explicit CAudioManager(DeviceOpener opener = platform::OpenAudioDevice);
  ~CAudioManager();
  CAudioManager(const CAudioManager&) = delete;
  CAudioManager& operator=(const CAudioManager&) = delete;

  // Replaces the device by a newly opened one; true when a device is held.
  bool OpenDevice();
  std::shared_ptr<platform::AudioDevice> GetDevice() const { return m_device; }

  // Both volumes are kept within 0..1. Sounds already playing keep their
  // volume until started again; music moves to the new level in its updates,
  // fading or not as the flag says.
  void SetSoundVolume(float volume);
  void SetMusicVolume(float volume, bool fade);
  float GetSoundVolume() const { return m_soundVolume; }
  float GetMusicVolume() const { return m_musicVolume; }

  // False when the file cannot be opened as sound. LoadSound adds a track even
  // when the name is taken (the script function checks first); LoadMusic keeps
  // a music already loaded under the name instead of stacking a second copy,
  // which would play along with the first.
  bool LoadSound(const std::string& name, const std::string& file, float volume);
  bool LoadMusic(const std::string& name, const std::string& file, float volume);

  // The first track of that name (exact comparison), or null.
  CSoundTrack* GetSound(const std::string& name) const;
  CMusicTrack* FindMusic(const std::string& name) const;

  void PlaySound(const std::string& name, bool loop);
  // Stops every sound, whatever the name, and ends their looping; the name is
  // what the script passes.
  void StopAllSounds(const std::string& name);
  // Fades the current music out (or silences it at the next update without
  // fade) and starts the named one. The current music named again plays on.
  void PlayMusic(const std::string& name, bool fade);
  // Stops the named music; the current music is forgotten whichever it was.
  void StopMusic(const std::string& name, bool fade);

  // A paused manager is silent; every sound and music resumes where it
  // stood.
  void SetPaused(bool paused);

  // Fades every music track, and starts again a looping sound whose stream
  // was stopped while its loop flag stayed set.
  void Update(float dt);

  void UnloadSound(const std::string& name);
  void UnloadMusic(const std::string& name);
  void DeleteAllTracks();

  // The music last started by PlayMusic, or null / "" when there is none.
  CMusicTrack* GetCurrentMusic() const { return m_currentMusic; }
  std::string GetCurrentMusicName() const;

 private:
  DeviceOpener m_opener;
  std::shared_ptr<platform::AudioDevice> m_device;
  std::vector<std::unique_ptr<CSoundTrack>> m_sounds;
  std::vector<std::unique_ptr<CMusicTrack>> m_musics;
  float m_soundVolume = 1.0f;
  float m_musicVolume = 0.8f;
  CMusicTrack* m_currentMusic = nullptr;
};

}  // namespace ROZOFramework
