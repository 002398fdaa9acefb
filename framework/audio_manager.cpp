/*
 * Manages an audio device obtained from the injected opener, plus two owned lists of named tracks,
 * sounds and musics, which are searched linearly by name. Most operations return early while no
 * device is held; the volume setters, FindMusic and the current-music getters do not check.
 * m_currentMusic points into m_musics and is cleared by StopMusic, by UnloadMusic of its name and
 * by DeleteAllTracks. Update drives the music fades and the looping sounds.
 */
#include "framework/audio_manager.h"

#include <algorithm>

#include "engine/kite_resource_warning.h"
#include "platform/system.h"

namespace ROZOFramework {
namespace {

// What the device opener is given; the device takes no options.
const char* const kDeviceParameters = "global=false";

// Example: 1.5 becomes 1 and -0.2 becomes 0.
float ClampToUnit(float volume) { return std::clamp(volume, 0.0f, 1.0f); }

template <typename Track>
Track* FirstNamed(const std::vector<std::unique_ptr<Track>>& tracks, const std::string& name) {
  for (const auto& track : tracks) {
    if (track->GetName() == name) return track.get();
  }
  return nullptr;
}

template <typename Track>
void EraseNamed(std::vector<std::unique_ptr<Track>>& tracks, const std::string& name) {
  // Every track of the name goes, not only the first; the unique_ptrs delete them.
  tracks.erase(std::remove_if(tracks.begin(), tracks.end(),
                              [&](const std::unique_ptr<Track>& track) { return track->GetName() == name; }),
               tracks.end());
}

}  // namespace

CAudioManager::CAudioManager(DeviceOpener opener) : m_opener(std::move(opener)) {}

CAudioManager::~CAudioManager() {
  // Tracks are stopped and released while the device is still held.
  DeleteAllTracks();
  m_device.reset();
}

bool CAudioManager::OpenDevice() {
  // An empty opener leaves no device; either way, the assignment releases any previous device.
  m_device = m_opener ? m_opener(kDeviceParameters) : nullptr;
  return m_device != nullptr;
}

void CAudioManager::SetSoundVolume(float volume) { m_soundVolume = ClampToUnit(volume); }

void CAudioManager::SetMusicVolume(float volume, bool fade) {
  m_musicVolume = ClampToUnit(volume);
  // Only the current music receives the fade flag.
  if (m_currentMusic) m_currentMusic->SetFade(fade);
}

namespace {

// A sound that cannot be opened is told once, with why.
bool ReportUnreadable(const std::string& file) {
  // Whether the file exists picks the reason: a present file is reported as unreadable, an absent
  // one as missing.
  kiteResourceWarning(file, platform::FileExists(file) ? "damaged or not a sound the player reads" : "missing");
  return false;
}

}  // namespace

bool CAudioManager::LoadSound(const std::string& name, const std::string& file, float volume) {
  if (!m_device) return true;
  auto stream = m_device->OpenSound(file, false);
  if (!stream) return ReportUnreadable(file);
  m_sounds.push_back(std::make_unique<CSoundTrack>(this, name, std::move(stream)));
  m_sounds.back()->SetVolume(volume);
  return true;
}

bool CAudioManager::LoadMusic(const std::string& name, const std::string& file, float volume) {
  // A music already loaded under the name is kept as it is; the new volume is not applied to it.
  if (!m_device || FindMusic(name)) return true;
  auto stream = m_device->OpenSound(file, true);
  if (!stream) return ReportUnreadable(file);
  m_musics.push_back(std::make_unique<CMusicTrack>(this, name, std::move(stream)));
  m_musics.back()->SetVolume(volume);
  return true;
}

CSoundTrack* CAudioManager::GetSound(const std::string& name) const {
  if (!m_device) return nullptr;
  return FirstNamed(m_sounds, name);
}

CMusicTrack* CAudioManager::FindMusic(const std::string& name) const { return FirstNamed(m_musics, name); }

void CAudioManager::PlaySound(const std::string& name, bool loop) {
  if (!m_device) return;
  for (const auto& sound : m_sounds) {
    // Sounds may share a name, so each of them plays.
    if (sound->GetName() == name) sound->Play(loop);
  }
}

void CAudioManager::StopAllSounds(const std::string& /*name*/) {
  if (!m_device) return;
  for (const auto& sound : m_sounds) {
    sound->GetStream().Stop();
    // Clearing the loop flag keeps Update from starting the sound again.
    sound->SetLooping(false);
  }
}

// The current music is marked stopping before the new one plays, so naming
// the current music again lets Play take it straight back to playing.
void CAudioManager::PlayMusic(const std::string& name, bool fade) {
  if (!m_device) return;
  for (const auto& music : m_musics) {
    if (music->GetName() != name) continue;
    if (m_currentMusic) m_currentMusic->BeginStop(fade);
    music->SetFade(fade);
    music->Play();
    m_currentMusic = music.get();
  }
}

void CAudioManager::StopMusic(const std::string& name, bool fade) {
  if (!m_device) return;
  for (const auto& music : m_musics) {
    if (music->GetName() != name) continue;
    music->BeginStop(fade);
    m_currentMusic = nullptr;
  }
}

void CAudioManager::SetPaused(bool paused) {
  if (m_device) m_device->SetPaused(paused);
}

void CAudioManager::Update(float dt) {
  if (!m_device) return;
  for (const auto& music : m_musics) music->Update(dt);
  for (const auto& sound : m_sounds) {
    // Only looping sounds get updates; a sound played once is left to its stream.
    if (sound->IsLooping()) sound->Update(dt);
  }
}

void CAudioManager::UnloadSound(const std::string& name) {
  if (!m_device) return;
  EraseNamed(m_sounds, name);
}

void CAudioManager::UnloadMusic(const std::string& name) {
  if (!m_device) return;
  // Cleared before the erase so that the pointer never refers to a deleted track.
  if (m_currentMusic && m_currentMusic->GetName() == name) m_currentMusic = nullptr;
  EraseNamed(m_musics, name);
}

// Streams are stopped before their tracks go, so nothing plays on should
// another holder keep a stream alive.
void CAudioManager::DeleteAllTracks() {
  if (!m_device) return;
  StopAllSounds(std::string());
  for (const auto& music : m_musics) {
    music->BeginStop(false);
    music->GetStream().Stop();
  }
  m_sounds.clear();
  m_musics.clear();
  // The current music is among the cleared tracks.
  m_currentMusic = nullptr;
}

std::string CAudioManager::GetCurrentMusicName() const {
  return m_currentMusic ? m_currentMusic->GetName() : std::string();
}

}  // namespace ROZOFramework
