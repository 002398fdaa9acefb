#include "platform/audio_mixer.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <numeric>

namespace platform {
namespace {

constexpr int kFrameBytes = static_cast<int>(sizeof(float)) * Mixer::kOutputChannels;
// Frames decoded from a source at a time (at least; see ConverterChunkFrames),
// and mixed from a voice at a time.
constexpr std::size_t kSourceChunkFrames = 1024;
constexpr std::size_t kScratchFrames = 1024;
// Past this many candidates a rate pair gets plain chunks (see below).
constexpr std::size_t kMostChunkSteps = 64;

// SDL's converter resamples every chunk it is given on its own: it makes
// floor(frames * outRate / inRate) frames of it (the quotient taken in
// floating point) and starts the next chunk's resampling phase afresh. A chunk
// whose converted length is not a whole number of frames thus loses the
// fraction, and the sound comes out detuned and clicking at every chunk (a
// 44100 Hz sound on a 48000 Hz device by 0.2% and a click every 23 ms). So
// the source is fed in chunks that convert to whole frames, exactly as SDL
// computes them: multiples of inRate / gcd(inRate, outRate) frames.
std::size_t ConverterChunkFrames(int inRate, int outRate) {
  const auto in = static_cast<std::size_t>(inRate);
  const auto out = static_cast<std::size_t>(outRate);
  const std::size_t step = in / std::gcd(in, out);
  const double ratio = static_cast<double>(outRate) / static_cast<double>(inRate);
  for (std::size_t k = (kSourceChunkFrames + step - 1) / step, tried = 0; tried < kMostChunkSteps; ++k, ++tried) {
    const std::size_t frames = step * k;
    if (static_cast<std::size_t>(static_cast<double>(frames) * ratio) == frames * out / in) return frames;
  }
  return kSourceChunkFrames;
}

struct AudioStreamFree {
  void operator()(SDL_AudioStream* stream) const { SDL_FreeAudioStream(stream); }
};
using ConverterHandle = std::unique_ptr<SDL_AudioStream, AudioStreamFree>;

}  // namespace

// One stream's sound as the mixer sees it. Every field is shared between the
// program's thread and the audio callback, so it is touched only under the
// mixer's lock.
class Voice {
 public:
  Voice(std::unique_ptr<SoundSource> source, ConverterHandle converter, int outputRate)
      : source_(std::move(source)),
        converter_(std::move(converter)),
        chunkFrames_(ConverterChunkFrames(source_->SampleRate(), outputRate)),
        input_(chunkFrames_ * static_cast<std::size_t>(source_->Channels())) {}

  bool playing = false;
  bool repeat = false;
  float volume = 1.0f;

  // Back to the start of the sound, dropping whatever was already converted.
  void Rewind() {
    source_->Rewind();
    SDL_AudioStreamClear(converter_.get());
    flushed_ = false;
    readSinceRewind_ = false;
  }

  // Writes up to `frames` output frames; fewer means the sound has ended.
  std::size_t Render(float* out, std::size_t frames) {
    std::size_t written = 0;
    while (written < frames && Refill()) {
      const int wanted = static_cast<int>((frames - written) * kFrameBytes);
      const int got = SDL_AudioStreamGet(converter_.get(), out + written * Mixer::kOutputChannels, wanted);
      if (got <= 0) break;
      written += static_cast<std::size_t>(got / kFrameBytes);
    }
    return written;
  }

 private:
  // Feeds the converter until it holds at least one output frame; at the end
  // of the sound it flushes what the converter still holds.
  bool Refill() {
    while (SDL_AudioStreamAvailable(converter_.get()) < kFrameBytes) {
      if (flushed_) return false;
      const std::size_t got = ReadChunk();
      if (got > 0) {
        const int bytes = static_cast<int>(got * source_->Channels() * sizeof(float));
        if (SDL_AudioStreamPut(converter_.get(), input_.data(), bytes) != 0) return false;
      } else {
        SDL_AudioStreamFlush(converter_.get());
        flushed_ = true;
      }
    }
    return true;
  }

  // Reads one chunk; only the last of a sound that does not repeat falls
  // short. A repeating sound goes on from its start within the chunk, without
  // a flush, so the resampler runs on across the seam; a sound that yields
  // nothing right after a rewind cannot repeat and ends.
  std::size_t ReadChunk() {
    const auto channels = static_cast<std::size_t>(source_->Channels());
    std::size_t filled = 0;
    while (filled < chunkFrames_) {
      const std::size_t got = source_->Read(input_.data() + filled * channels, chunkFrames_ - filled);
      if (got > 0) {
        filled += got;
        readSinceRewind_ = true;
      } else if (repeat && readSinceRewind_) {
        source_->Rewind();
        readSinceRewind_ = false;
      } else {
        break;
      }
    }
    return filled;
  }

  std::unique_ptr<SoundSource> source_;
  ConverterHandle converter_;
  std::size_t chunkFrames_;
  std::vector<float> input_;
  bool flushed_ = false;
  bool readSinceRewind_ = false;
};

// The handle the program holds; it owns its voice and takes it off the mixer
// when it goes.
class MixerStream final : public AudioStream {
 public:
  MixerStream(std::shared_ptr<Mixer> mixer, std::unique_ptr<Voice> voice)
      : mixer_(std::move(mixer)), voice_(std::move(voice)) {}

  ~MixerStream() override {
    AudioLockGuard guard(mixer_->Lock());
    mixer_->Remove(voice_.get());
  }

 private:
  // Every change and reading of the voice happens under the device lock.
  template <typename Action>
  auto WithVoice(Action action) {
    AudioLockGuard guard(mixer_->Lock());
    return action(*voice_);
  }

 public:
  void Play() override {
    WithVoice([](Voice& voice) { voice.playing = true; });
  }
  void Stop() override {
    WithVoice([](Voice& voice) { voice.playing = false; });
  }
  void Reset() override {
    WithVoice([](Voice& voice) { voice.Rewind(); });
  }
  bool IsPlaying() override {
    return WithVoice([](Voice& voice) { return voice.playing; });
  }
  void SetVolume(float volume) override {
    WithVoice([volume](Voice& voice) { voice.volume = volume; });
  }
  float GetVolume() override {
    return WithVoice([](Voice& voice) { return voice.volume; });
  }
  void SetRepeat(bool repeat) override {
    WithVoice([repeat](Voice& voice) { voice.repeat = repeat; });
  }

 private:
  std::shared_ptr<Mixer> mixer_;
  std::unique_ptr<Voice> voice_;
};

Mixer::Mixer(int outputRate)
    : outputRate_(outputRate), scratch_(kScratchFrames * kOutputChannels) {}

Mixer::~Mixer() = default;

std::shared_ptr<AudioStream> Mixer::AddStream(std::unique_ptr<SoundSource> source) {
  if (!source) return nullptr;
  ConverterHandle converter(SDL_NewAudioStream(AUDIO_F32SYS, static_cast<Uint8>(source->Channels()),
                                               source->SampleRate(), AUDIO_F32SYS,
                                               kOutputChannels, outputRate_));
  if (!converter) return nullptr;
  auto voice = std::make_unique<Voice>(std::move(source), std::move(converter), outputRate_);
  AudioLockGuard guard(lock_);
  voices_.push_back(voice.get());
  return std::make_shared<MixerStream>(shared_from_this(), std::move(voice));
}

void Mixer::Remove(const Voice* voice) {
  voices_.erase(std::remove(voices_.begin(), voices_.end(), voice), voices_.end());
}

void Mixer::SetPaused(bool paused) {
  AudioLockGuard guard(lock_);
  paused_ = paused;
}

void Mixer::Mix(float* out, std::size_t frames) {
  std::fill(out, out + frames * kOutputChannels, 0.0f);
  if (paused_) return;
  for (Voice* voice : voices_) {
    if (voice->playing) MixVoice(*voice, out, frames);
  }
}

// A voice that runs out before the buffer is full has ended: it stops and
// stands at its start, ready to play again from there.
void Mixer::MixVoice(Voice& voice, float* out, std::size_t frames) {
  std::size_t done = 0;
  while (done < frames) {
    const std::size_t wanted = std::min(frames - done, kScratchFrames);
    const std::size_t got = voice.Render(scratch_.data(), wanted);
    float* target = out + done * kOutputChannels;
    for (std::size_t i = 0; i < got * kOutputChannels; ++i) target[i] += scratch_[i] * voice.volume;
    done += got;
    if (got < wanted) {
      voice.playing = false;
      voice.Rewind();
      return;
    }
  }
}

}  // namespace platform
