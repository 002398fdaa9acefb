#include "framework/track.h"

#include <algorithm>
#include <cmath>

#include "framework/audio_manager.h"

namespace ROZOFramework {
namespace {

// Volume change per second of a fading music track.
constexpr float kFadeSpeed = 0.2f;

int g_liveTracks = 0;

}  // namespace

CTrack::CTrack(CAudioManager* manager, const std::string& name) : m_manager(manager), m_name(name) {
  ++g_liveTracks;
}

CTrack::~CTrack() { --g_liveTracks; }

// A NaN volume (0/0 in a script) counts as below the range: std::clamp
// would let it through to the stream.
void CTrack::SetVolume(float volume) {
  m_volume = std::isnan(volume) ? kMinTrackVolume : std::clamp(volume, kMinTrackVolume, kMaxTrackVolume);
}

int CTrack::GetLiveCount() { return g_liveTracks; }

CSoundTrack::CSoundTrack(CAudioManager* manager, const std::string& name,
                         std::shared_ptr<platform::AudioStream> stream)
    : CTrack(manager, name), m_stream(std::move(stream)) {}

void CSoundTrack::Play(bool loop) {
  SetLooping(loop);
  m_stream->SetVolume(m_manager->GetSoundVolume() * m_volume);
  m_stream->Play();
}

void CSoundTrack::Update(float /*dt*/) {
  if (m_loop && !m_stream->IsPlaying()) Play(true);
}

void CSoundTrack::SetLooping(bool loop) {
  m_loop = loop;
  m_stream->SetRepeat(loop);
}

void CSoundTrack::SetVolume(float volume) {
  CTrack::SetVolume(volume);
  m_stream->SetVolume(m_volume * m_manager->GetSoundVolume());
}

CMusicTrack::CMusicTrack(CAudioManager* manager, const std::string& name,
                         std::shared_ptr<platform::AudioStream> stream)
    : CTrack(manager, name), m_stream(std::move(stream)) {}

void CMusicTrack::Play() {
  ++m_playCount;
  m_playing = true;
  m_stopping = false;
  if (m_stream->IsPlaying()) return;
  m_stream->SetRepeat(true);
  m_stream->SetVolume(kMinTrackVolume);
  m_stream->Play();
}

void CMusicTrack::BeginStop(bool fade) {
  m_fade = fade;
  m_playing = false;
  m_stopping = true;
}

void CMusicTrack::StopAtOnce() {
  BeginStop(false);
  m_stream->Stop();
  m_stream->Reset();
}

void CMusicTrack::Update(float dt) {
  const float step = kFadeSpeed * dt;
  if (m_playing) FadeTowardLevel(step);
  if (m_stopping) FadeOut(step);
}

void CMusicTrack::SetVolume(float volume) {
  CTrack::SetVolume(volume);
  m_stream->SetVolume(m_volume * m_manager->GetMusicVolume());
}

void CMusicTrack::FadeTowardLevel(float step) {
  const float target = m_manager->GetMusicVolume() * m_volume;
  float current = m_stream->GetVolume();
  if (target > current) {
    current = m_fade ? std::min(current + step, target) : target;
    m_stream->SetVolume(current);
  }
  if (target < current) {
    m_stream->SetVolume(m_fade ? std::max(current - step, target) : target);
  }
}

// The stream's volume is compared with the float floor it was set to; against
// a double 0.001 the float floor reads as larger and the music never stops.
void CMusicTrack::FadeOut(float step) {
  float current = m_stream->GetVolume();
  if (current > kMinTrackVolume) {
    current = m_fade ? std::max(current - step, kMinTrackVolume) : kMinTrackVolume;
    m_stream->SetVolume(current);
  }
  if (current <= kMinTrackVolume) {
    m_stream->Stop();
    m_stopping = false;
  }
}

}  // namespace ROZOFramework
