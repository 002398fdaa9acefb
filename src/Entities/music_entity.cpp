/*
 * Drives one audio-manager music track and records its play count after each of its own starts, so
 * that teardown spares a later start by someone else.
 */
#include "Entities/music_entity.h"

#include "framework/audio_manager.h"
#include "framework/engine.h"
#include "framework/track.h"

CMusicEntity::CMusicEntity(const std::string& name) : m_name(name) {
  // An empty name or no owner leaves m_track null, and every method then does nothing.
  if (name.empty() || !m_owner) return;
  if (ROZOFramework::CAudioManager* audio = m_owner->GetAudioManager()) m_track = audio->FindMusic(name);
  if (m_track) m_playsSeen = m_track->GetPlayCount();
}

CMusicEntity::~CMusicEntity() {
  // A changed count means someone else started the track since, so it plays on.
  if (m_track && m_track->GetPlayCount() == m_playsSeen) m_track->StopAtOnce();
}

void CMusicEntity::Play(bool fade) {
  if (!m_track) return;
  m_track->SetFade(fade);
  m_track->Play();
  m_playsSeen = m_track->GetPlayCount();
}

void CMusicEntity::Stop(bool fade) {
  if (!m_track) return;
  if (fade) {
    m_track->BeginStop(true);
  } else {
    m_track->StopAtOnce();
  }
}

void CMusicEntity::SetVolume(float volume) {
  if (m_track) m_track->SetVolume(volume);
}
