#include "platform/audio_source.h"

#include <fcntl.h>
#include <sndfile.h>

#include <algorithm>
#include <vector>

#include "platform/file_native.h"

namespace platform {
namespace {

struct SndfileCloser {
  void operator()(SNDFILE* file) const { sf_close(file); }
};
using SndfileHandle = std::unique_ptr<SNDFILE, SndfileCloser>;

// The file layer opens the file, as every file the program reads: a FIFO
// or a device at its name never holds the open up. A file libsndfile opened
// but that holds no playable layout is refused here, so the mixer never sees
// a source without channels or rate.
SndfileHandle OpenSndfile(const std::string& nativePath, SF_INFO& info) {
  info = SF_INFO{};
  const int fd = OpenRegular(nativePath, O_RDONLY);
  if (fd < 0) return nullptr;
  // libsndfile closes the descriptor with the file, or at once when it
  // cannot open it.
  SndfileHandle file(sf_open_fd(fd, SFM_READ, &info, SF_TRUE));
  if (file && (info.channels <= 0 || info.samplerate <= 0)) file.reset();
  return file;
}

// The whole sound in memory; short sounds are played often and many at once,
// so they are decoded once and never touch the file again.
class DecodedSource final : public SoundSource {
 public:
  DecodedSource(std::vector<float> samples, int channels, int rate)
      : samples_(std::move(samples)), channels_(channels), rate_(rate) {}

  int Channels() const override { return channels_; }
  int SampleRate() const override { return rate_; }

  std::size_t Read(float* out, std::size_t frames) override {
    const std::size_t total = samples_.size() / static_cast<std::size_t>(channels_);
    const std::size_t count = std::min(frames, total - position_);
    const auto first = samples_.begin() + static_cast<std::ptrdiff_t>(position_ * channels_);
    std::copy(first, first + static_cast<std::ptrdiff_t>(count * channels_), out);
    position_ += count;
    return count;
  }

  void Rewind() override { position_ = 0; }

 private:
  std::vector<float> samples_;
  int channels_;
  int rate_;
  std::size_t position_ = 0;
};

// Music is long; it is decoded from the open file as the mixer asks for it.
class StreamedSource final : public SoundSource {
 public:
  StreamedSource(SndfileHandle file, const SF_INFO& info) : file_(std::move(file)), info_(info) {}

  int Channels() const override { return info_.channels; }
  int SampleRate() const override { return info_.samplerate; }

  std::size_t Read(float* out, std::size_t frames) override {
    const sf_count_t got = sf_readf_float(file_.get(), out, static_cast<sf_count_t>(frames));
    return got > 0 ? static_cast<std::size_t>(got) : 0;
  }

  void Rewind() override { sf_seek(file_.get(), 0, SEEK_SET); }

 private:
  SndfileHandle file_;
  SF_INFO info_;
};

// Reads until the decoder says the end: the frame count in the header is only
// an estimate for some formats (MP3).
std::vector<float> DecodeAll(SNDFILE* file, int channels) {
  constexpr sf_count_t kChunkFrames = 4096;
  std::vector<float> samples;
  std::vector<float> chunk(static_cast<std::size_t>(kChunkFrames * channels));
  sf_count_t got;
  while ((got = sf_readf_float(file, chunk.data(), kChunkFrames)) > 0) {
    samples.insert(samples.end(), chunk.begin(), chunk.begin() + got * channels);
  }
  return samples;
}

}  // namespace

std::unique_ptr<SoundSource> OpenSoundSource(const std::string& nativePath, bool streaming) {
  SF_INFO info;
  SndfileHandle file = OpenSndfile(nativePath, info);
  if (!file) return nullptr;
  if (streaming) return std::make_unique<StreamedSource>(std::move(file), info);
  return std::make_unique<DecodedSource>(DecodeAll(file.get(), info.channels), info.channels,
                                         info.samplerate);
}

}  // namespace platform
