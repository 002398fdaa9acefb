#include "Entities/sound_entity.h"

#include "framework/audio_manager.h"
#include "framework/engine.h"
#include "framework/track.h"

using ROZOFramework::CAudioManager;

CSoundEntity::CSoundEntity(const std::string& name) : m_name(name) {
  if (name.empty() || !m_owner) return;
  m_audio = m_owner->GetAudioManager();
  if (m_audio) m_track = m_audio->GetSound(name);
}

CSoundEntity::~CSoundEntity() {
  if (!m_track) return;
  m_track->GetStream().Stop();
  m_track->SetLooping(false);
}

void CSoundEntity::Update(float) {
  if (!m_track || (m_state & (kPausedByStop | kStopped))) return;
  if (!m_track->GetStream().IsPlaying() && (m_state & kLoop)) m_track->Play(false);
  // The track multiplies by the sound volume again for its stream; a change
  // of the player's volume thus reaches the sound within a frame.
  m_track->SetVolume(m_audio->GetSoundVolume() * m_volume);
}

void CSoundEntity::Stop() {
  if (!m_track || !m_track->GetStream().IsPlaying()) return;
  m_track->GetStream().Stop();
  m_state |= kPausedByStop;
}

// The stream goes on from where Stop left it; a looping sound resumes with
// the track's own loop flag on, so the audio manager loops it from now on.
void CSoundEntity::Go() {
  if (!m_track || !(m_state & kPausedByStop) || (m_state & kStopped)) return;
  m_track->Play((m_state & kLoop) != 0);
  m_state &= ~kPausedByStop;
}

void CSoundEntity::Play(bool loop) {
  if (!m_track) return;
  m_track->Play(false);
  m_state = loop ? (m_state | kLoop) : (m_state & ~kLoop);
  m_state &= ~kStopped;
}

void CSoundEntity::StopSound() {
  if (!m_track) return;
  m_track->GetStream().Stop();
  m_track->GetStream().Reset();
  m_state |= kStopped;
}

// A NaN volume (0/0 in a script) counts as below 0.
void CSoundEntity::SetVolume(float volume) {
  if (volume == m_volume) return;
  if (!(volume >= 0.0f)) volume = 0.0f;
  if (volume > 1.0f) volume = 1.0f;
  m_volume = volume;
  if (m_track) m_track->SetVolume(volume * m_audio->GetSoundVolume());
}

bool CSoundEntity::IsPlaying() { return m_track && m_track->GetStream().IsPlaying(); }
