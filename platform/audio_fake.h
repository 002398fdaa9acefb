// A sound device for tests: it plays nothing, records what it is asked to do,
// and lets a test end a stream whenever it likes, so fades and loops are
// checked without real time or a sound card.
#pragma once

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/audio.h"

namespace platform {

class FakeAudioStream final : public AudioStream {
 public:
  // Each Play adds the file's name to the play log, when there is one.
  FakeAudioStream(std::string file, bool streaming, std::shared_ptr<std::vector<std::string>> playLog = nullptr)
      : file_(std::move(file)), streaming_(streaming), playLog_(std::move(playLog)) {}

  void Play() override;
  void Stop() override;
  void Reset() override;
  bool IsPlaying() override { return playing_; }
  void SetVolume(float volume) override { volume_ = volume; }
  float GetVolume() override { return volume_; }
  void SetRepeat(bool repeat) override { repeat_ = repeat; }

  // The sound reaches its end: a repeating stream wraps and plays on, any
  // other stops and stands at its start.
  void ReachEnd();

  const std::string& File() const { return file_; }
  bool Streaming() const { return streaming_; }
  bool Repeat() const { return repeat_; }
  bool AtStart() const { return atStart_; }
  int PlayCalls() const { return playCalls_; }
  int StopCalls() const { return stopCalls_; }
  int ResetCalls() const { return resetCalls_; }

 private:
  std::string file_;
  bool streaming_;
  std::shared_ptr<std::vector<std::string>> playLog_;
  bool playing_ = false;
  bool repeat_ = false;
  bool atStart_ = true;
  float volume_ = 1.0f;
  int playCalls_ = 0;
  int stopCalls_ = 0;
  int resetCalls_ = 0;
};

class FakeAudioDevice final : public AudioDevice {
 public:
  // Opens any file name except those marked unreadable (and, when asked,
  // those naming no file, as a real device refuses them); the streams stay
  // reachable from the device for the test to inspect.
  std::shared_ptr<AudioStream> OpenSound(const std::string& file, bool streaming) override;
  // Nothing is heard from a paused fake either; the test reads the state.
  void SetPaused(bool paused) override { paused_ = paused; }
  bool Paused() const { return paused_; }

  void MarkUnreadable(const std::string& file) { unreadable_.insert(file); }
  void RefuseMissingFiles(bool refuse) { refuseMissing_ = refuse; }

  // Every stream opened so far, in order.
  const std::vector<std::shared_ptr<FakeAudioStream>>& Streams() const { return streams_; }
  // The last stream opened from that file, or null.
  std::shared_ptr<FakeAudioStream> StreamOf(const std::string& file) const;
  // The files of every Play on the device's streams, in the order played.
  const std::vector<std::string>& Plays() const { return *playLog_; }

 private:
  std::set<std::string> unreadable_;
  bool refuseMissing_ = false;
  bool paused_ = false;
  std::vector<std::shared_ptr<FakeAudioStream>> streams_;
  std::shared_ptr<std::vector<std::string>> playLog_ = std::make_shared<std::vector<std::string>>();
};

}  // namespace platform
