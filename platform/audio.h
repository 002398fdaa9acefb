// Sound output: one device, and output streams opened on it from sound files.
// A stream is either decoded whole when it is opened (short sounds) or read
// from its file while it plays (music). Streams are shared handles; a stream
// falls silent and leaves the device when its last handle goes.
#pragma once

#include <memory>
#include <string>

namespace platform {

class AudioStream {
 public:
  virtual ~AudioStream() = default;
  // Starts playback where the stream stands; a playing stream goes on as it is.
  virtual void Play() = 0;
  // Pauses; the position is kept, so the next Play continues from it.
  virtual void Stop() = 0;
  // Back to the start; a playing stream keeps playing from there.
  virtual void Reset() = 0;
  // False once a stream without repeat has played to its end; such a stream
  // stands at its start again, so the next Play starts it over.
  virtual bool IsPlaying() = 0;
  // 0 is silence, 1 the level in the file. GetVolume gives back exactly the
  // value last set (1 before any).
  virtual void SetVolume(float volume) = 0;
  virtual float GetVolume() = 0;
  // With repeat on, the end of the sound wraps to its start.
  virtual void SetRepeat(bool repeat) = 0;
};

class AudioDevice {
 public:
  virtual ~AudioDevice() = default;
  // Opens a sound file (the path is resolved the Windows way). With streaming
  // the file is read while the stream plays; without, it is decoded whole now.
  // Null when the file cannot be read as sound.
  virtual std::shared_ptr<AudioStream> OpenSound(const std::string& file, bool streaming) = 0;
  // While paused the device is silent and every stream keeps its place and
  // whether it plays: on resuming each carries on where it stood.
  virtual void SetPaused(bool paused) = 0;
};

// Opens the default output device. The parameter text is accepted for the
// callers' sake and means nothing here. Null when there is no device. SDL's
// "dummy" and "disk" drivers count as no device: they play to nowhere, and a
// program on them (CI, SDL_AUDIODRIVER=dummy) should run as on a machine
// without a sound card.
std::shared_ptr<AudioDevice> OpenAudioDevice(const std::string& parameters);

}  // namespace platform
