// Decoded sound for the mixer: interleaved float samples at the file's own
// rate and channel count. Files are read with libsndfile (WAV, OGG Vorbis,
// FLAC, MP3 and whatever else the installed library knows).
#pragma once

#include <cstddef>
#include <memory>
#include <string>

namespace platform {

class SoundSource {
 public:
  virtual ~SoundSource() = default;
  virtual int Channels() const = 0;
  virtual int SampleRate() const = 0;
  // Copies up to `frames` frames into out (frames * Channels() floats) and
  // returns how many it copied; 0 means the end of the sound.
  virtual std::size_t Read(float* out, std::size_t frames) = 0;
  virtual void Rewind() = 0;
};

// Opens a file given as a native path (callers resolve it first). Streaming
// keeps the file open and decodes as it is read; otherwise the whole sound is
// decoded now and the file closed. Null when the file is not readable sound.
std::unique_ptr<SoundSource> OpenSoundSource(const std::string& nativePath, bool streaming);

}  // namespace platform
