/*
 * Test doubles for sound: each stream counts its Play, Stop and Reset calls and keeps playing and
 * at-start flags, while the device hands out streams, keeps every one, and shares one play log
 * with them.
 */
#include "platform/audio_fake.h"

#include "platform/system.h"

namespace platform {

void FakeAudioStream::Play() {
  ++playCalls_;
  if (playLog_) playLog_->push_back(file_);
  playing_ = true;
  atStart_ = false;
}

void FakeAudioStream::Stop() {
  ++stopCalls_;
  playing_ = false;
}

void FakeAudioStream::Reset() {
  ++resetCalls_;
  // Leaves playing_ as it is, so a playing stream plays on from the start.
  atStart_ = true;
}

void FakeAudioStream::ReachEnd() {
  // A repeating stream wraps: it keeps playing and stays off its start.
  if (repeat_) return;
  playing_ = false;
  atStart_ = true;
}

std::shared_ptr<AudioStream> FakeAudioDevice::OpenSound(const std::string& file, bool streaming) {
  if (unreadable_.count(file) != 0) return nullptr;
  if (refuseMissing_ && !FileExists(file)) return nullptr;
  streams_.push_back(std::make_shared<FakeAudioStream>(file, streaming, playLog_));
  return streams_.back();
}

std::shared_ptr<FakeAudioStream> FakeAudioDevice::StreamOf(const std::string& file) const {
  // Searched newest first, so a file opened twice yields its latest stream.
  for (auto it = streams_.rbegin(); it != streams_.rend(); ++it) {
    if ((*it)->File() == file) return *it;
  }
  return nullptr;
}

}  // namespace platform
