// The mixer behind the sound device: every open stream is a voice that is
// converted to float stereo at the output rate and added into the output
// buffer. The device's audio callback calls Mix; nothing in here needs a
// device, so tests drive Mix directly.
#pragma once

#include <cstddef>
#include <memory>
#include <vector>

#include "platform/audio.h"
#include "platform/audio_source.h"

namespace platform {

// Guards the state that Mix reads against changes from the program's thread.
// The real device locks SDL's audio device; a mixer without a lock is only
// used from one thread.
class AudioLock {
 public:
  virtual ~AudioLock() = default;
  virtual void Lock() = 0;
  virtual void Unlock() = 0;
};

// Holds a lock (when there is one) for the life of a scope.
class AudioLockGuard {
 public:
  explicit AudioLockGuard(AudioLock* lock) : lock_(lock) {
    if (lock_) lock_->Lock();
  }
  ~AudioLockGuard() {
    if (lock_) lock_->Unlock();
  }
  AudioLockGuard(const AudioLockGuard&) = delete;
  AudioLockGuard& operator=(const AudioLockGuard&) = delete;

 private:
  AudioLock* lock_;
};

class Voice;
class MixerStream;

// Made with std::make_shared: every stream keeps its mixer alive, so streams
// may outlive the device that made them.
class Mixer : public std::enable_shared_from_this<Mixer> {
 public:
  static constexpr int kOutputChannels = 2;

  explicit Mixer(int outputRate);
  ~Mixer();
  Mixer(const Mixer&) = delete;
  Mixer& operator=(const Mixer&) = delete;

  int OutputRate() const { return outputRate_; }
  // Not owned; null when no other thread calls Mix.
  void SetLock(AudioLock* lock) { lock_ = lock; }

  // A new stream on the mixer, stopped at the start of its sound. Null when the
  // sound's format cannot be converted to the output.
  std::shared_ptr<AudioStream> AddStream(std::unique_ptr<SoundSource> source);

  // Fills `frames` stereo frames (2 * frames floats) with the sum of every
  // playing stream. Runs under the lock (the device's callback holds it).
  void Mix(float* out, std::size_t frames);

  // While paused Mix gives silence and no stream moves on.
  void SetPaused(bool paused);

  // The streams hold the lock while they change or read a voice.
  AudioLock* Lock() const { return lock_; }

 private:
  friend class MixerStream;
  void Remove(const Voice* voice);
  void MixVoice(Voice& voice, float* out, std::size_t frames);

  int outputRate_;
  AudioLock* lock_ = nullptr;
  std::vector<Voice*> voices_;  // owned by their streams
  bool paused_ = false;
  std::vector<float> scratch_;
};

}  // namespace platform
