// platform/audio: opening the device, decoding sound files whole and streamed,
// and the mixer that the device's callback runs, driven here directly so no
// sound card or real time is needed.
#include "platform/audio.h"
#include "platform/audio_mixer.h"
#include "platform/audio_source.h"

#include <gtest/gtest.h>
#include <sndfile.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

using platform::AudioStream;
using platform::Mixer;

constexpr int kRate = 44100;

// A mono ramp whose every frame differs, so a frame in the output tells where
// in the sound the mixer stands.
std::vector<float> Ramp(std::size_t frames) {
  std::vector<float> samples(frames);
  for (std::size_t i = 0; i < frames; ++i) samples[i] = 0.5f * static_cast<float>(i + 1) / frames;
  return samples;
}

std::vector<float> Sine(std::size_t frames, int rate, float amplitude) {
  std::vector<float> samples(frames);
  for (std::size_t i = 0; i < frames; ++i) {
    samples[i] = amplitude * std::sin(2.0f * 3.14159265f * 440.0f * static_cast<float>(i) / rate);
  }
  return samples;
}

float Peak(const std::vector<float>& samples) {
  float peak = 0;
  for (float s : samples) peak = std::max(peak, std::fabs(s));
  return peak;
}

// Frames of a stereo buffer up to the last one that is not silent.
std::size_t SoundingFrames(const std::vector<float>& stereo) {
  for (std::size_t i = stereo.size(); i > 0; --i) {
    if (stereo[i - 1] != 0.0f) return (i + 1) / 2;
  }
  return 0;
}

class AudioMixerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char templ[] = "/tmp/qb_audio_test_XXXXXX";
    ASSERT_NE(mkdtemp(templ), nullptr);
    dir_ = std::string(templ) + "/";
  }
  void TearDown() override {
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }

  // Writes interleaved samples with libsndfile; false when the installed
  // library cannot write that format.
  bool WriteSound(const std::string& name, int format, int rate, int channels,
                  const std::vector<float>& samples) {
    SF_INFO info{};
    info.samplerate = rate;
    info.channels = channels;
    info.format = format;
    if (!sf_format_check(&info)) return false;
    SNDFILE* file = sf_open(Path(name).c_str(), SFM_WRITE, &info);
    if (!file) return false;
    const sf_count_t frames = static_cast<sf_count_t>(samples.size()) / channels;
    const bool written = sf_writef_float(file, samples.data(), frames) == frames;
    sf_close(file);
    return written;
  }
  bool WriteRamp(const std::string& name, std::size_t frames) {
    return WriteSound(name, SF_FORMAT_WAV | SF_FORMAT_FLOAT, kRate, 1, Ramp(frames));
  }

  std::string Path(const std::string& name) const { return dir_ + name; }

  std::shared_ptr<AudioStream> Open(const std::string& name, bool streaming) {
    return mixer_->AddStream(platform::OpenSoundSource(Path(name), streaming));
  }

  std::vector<float> Mix(std::size_t frames) {
    std::vector<float> out(frames * Mixer::kOutputChannels, -1.0f);
    mixer_->Mix(out.data(), frames);
    return out;
  }

  // Both channels of every output frame hold the mono sound's sample at
  // `first` + frame (wrapping when `wrap`), times the volume.
  static void ExpectRamp(const std::vector<float>& out, const std::vector<float>& ramp, std::size_t first,
                         float volume = 1.0f, bool wrap = false) {
    for (std::size_t f = 0; f < out.size() / 2; ++f) {
      const std::size_t at = wrap ? (first + f) % ramp.size() : first + f;
      const float want = at < ramp.size() ? ramp[at] * volume : 0.0f;
      ASSERT_FLOAT_EQ(out[2 * f], want) << "frame " << f;
      ASSERT_FLOAT_EQ(out[2 * f + 1], want) << "frame " << f;
    }
  }

  std::string dir_;
  std::shared_ptr<Mixer> mixer_ = std::make_shared<Mixer>(kRate);
};

TEST(AudioDeviceTest, SilentDriversCountAsNoDevice) {
  const char* before = std::getenv("SDL_AUDIODRIVER");
  const std::string saved = before ? before : "";
  for (const char* driver : {"dummy", "disk"}) {
    setenv("SDL_AUDIODRIVER", driver, 1);
    EXPECT_EQ(platform::OpenAudioDevice("global=false"), nullptr) << driver;
  }
  if (before) {
    setenv("SDL_AUDIODRIVER", saved.c_str(), 1);
  } else {
    unsetenv("SDL_AUDIODRIVER");
  }
}

TEST_F(AudioMixerTest, FilesThatAreNotSoundOpenNothing) {
  std::ofstream(Path("notes.txt")) << "not a sound at all";
  EXPECT_EQ(platform::OpenSoundSource(Path("notes.txt"), false), nullptr);
  EXPECT_EQ(platform::OpenSoundSource(Path("missing.wav"), true), nullptr);
  EXPECT_EQ(mixer_->AddStream(nullptr), nullptr);
}

TEST_F(AudioMixerTest, NewStreamIsSilentUntilPlayed) {
  ASSERT_TRUE(WriteRamp("ramp.wav", 100));
  auto stream = Open("ramp.wav", false);
  ASSERT_NE(stream, nullptr);
  EXPECT_FALSE(stream->IsPlaying());
  EXPECT_EQ(stream->GetVolume(), 1.0f);
  const auto out = Mix(50);
  EXPECT_TRUE(std::all_of(out.begin(), out.end(), [](float s) { return s == 0.0f; }));
}

// Decoded whole or streamed, a stream plays its sound once, reports the end,
// and the next Play starts it over.
TEST_F(AudioMixerTest, StreamEndsAndPlaysAgainFromTheStart) {
  const auto ramp = Ramp(3000);
  ASSERT_TRUE(WriteRamp("ramp.wav", ramp.size()));
  for (bool streaming : {false, true}) {
    SCOPED_TRACE(streaming ? "streamed" : "decoded whole");
    auto stream = Open("ramp.wav", streaming);
    ASSERT_NE(stream, nullptr);
    stream->Play();
    ExpectRamp(Mix(2000), ramp, 0);
    EXPECT_TRUE(stream->IsPlaying());
    ExpectRamp(Mix(2000), ramp, 2000);
    EXPECT_FALSE(stream->IsPlaying());
    ExpectRamp(Mix(500), ramp, ramp.size());

    stream->Play();
    ExpectRamp(Mix(1000), ramp, 0);
    stream->Stop();
  }
}

TEST_F(AudioMixerTest, RepeatingStreamWrapsToItsStart) {
  const auto ramp = Ramp(1000);
  ASSERT_TRUE(WriteRamp("ramp.wav", ramp.size()));
  for (bool streaming : {false, true}) {
    SCOPED_TRACE(streaming ? "streamed" : "decoded whole");
    auto stream = Open("ramp.wav", streaming);
    stream->SetRepeat(true);
    stream->Play();
    ExpectRamp(Mix(2500), ramp, 0, 1.0f, true);
    EXPECT_TRUE(stream->IsPlaying());
    stream->Stop();
  }
}

// A repeating sound at another rate than the output's runs on through the
// resampler across every turn: a tone made of whole periods comes out as one
// unbroken tone, with no step larger than the tone's own slope and no dip.
TEST_F(AudioMixerTest, RepeatingStreamAtAnotherRateIsSeamlessAcrossTheLoop) {
  constexpr int kSourceRate = kRate / 2;
  constexpr std::size_t kFrames = 2000;  // 40 periods of 441 Hz at 22050 Hz
  constexpr float kAmplitude = 0.5f;
  std::vector<float> tone(kFrames);
  for (std::size_t i = 0; i < kFrames; ++i) {
    tone[i] = kAmplitude * std::sin(2.0f * 3.14159265f * 441.0f * static_cast<float>(i) / kSourceRate);
  }
  ASSERT_TRUE(WriteSound("tone.wav", SF_FORMAT_WAV | SF_FORMAT_FLOAT, kSourceRate, 1, tone));
  for (bool streaming : {false, true}) {
    SCOPED_TRACE(streaming ? "streamed" : "decoded whole");
    auto stream = Open("tone.wav", streaming);
    stream->SetRepeat(true);
    stream->Play();
    const auto out = Mix(5 * 2 * kFrames);  // five turns at the output rate
    EXPECT_TRUE(stream->IsPlaying());
    // The steepest step of the tone at 44100 Hz is 2 pi 441 / 44100 times
    // its amplitude, about 0.031; a restart or a gap shows as a far larger one.
    const float kMaxStep = 1.2f * 2.0f * 3.14159265f * 441.0f / kRate * kAmplitude;
    for (std::size_t f = 1; f < out.size() / 2; ++f) {
      ASSERT_LE(std::fabs(out[2 * f] - out[2 * f - 2]), kMaxStep) << "output frame " << f;
    }
    // Every period keeps the tone's level (one period is 100 output frames).
    for (std::size_t start = 100; start + 100 <= out.size() / 2; start += 100) {
      float peak = 0;
      for (std::size_t f = start; f < start + 100; ++f) peak = std::max(peak, std::fabs(out[2 * f]));
      ASSERT_NEAR(peak, kAmplitude, 0.02f) << "period from output frame " << start;
    }
    stream->Stop();
  }
}

// A mono tone in memory: whole periods of 100 frames at the given rate, so a
// repeating one is one unbroken tone.
class ToneSource final : public platform::SoundSource {
 public:
  ToneSource(int rate, std::size_t periods) : rate_(rate), frames_(100 * periods) {}
  int Channels() const override { return 1; }
  int SampleRate() const override { return rate_; }
  std::size_t Read(float* out, std::size_t frames) override {
    std::size_t count = 0;
    for (; count < frames && position_ < frames_; ++count, ++position_) {
      out[count] = 0.5f * static_cast<float>(std::sin(2.0 * 3.14159265358979 * position_ / 100.0));
    }
    return count;
  }
  void Rewind() override { position_ = 0; }

 private:
  int rate_;
  std::size_t frames_;
  std::size_t position_ = 0;
};

// Amplitude of the tone of `frequency` in the left channel over the frames
// from `first` to `last`, and the level of everything else against it in dB.
struct ToneFit {
  double amplitude;
  double noiseDb;
};
ToneFit FitTone(const std::vector<float>& stereo, int rate, double frequency, std::size_t first, std::size_t last) {
  const double w = 2.0 * 3.14159265358979 * frequency / rate;
  double c = 0, s = 0;
  for (std::size_t f = first; f < last; ++f) {
    c += stereo[2 * f] * std::cos(w * f);
    s += stereo[2 * f] * std::sin(w * f);
  }
  const double a = 2.0 * c / (last - first), b = 2.0 * s / (last - first);
  double noise = 0;
  for (std::size_t f = first; f < last; ++f) {
    const double e = stereo[2 * f] - (a * std::cos(w * f) + b * std::sin(w * f));
    noise += e * e;
  }
  const double amplitude = std::hypot(a, b);
  return {amplitude, 20.0 * std::log10(std::sqrt(noise / (last - first)) / (amplitude / std::sqrt(2.0)))};
}

// Whatever the sound's rate and the device's, a repeating tone comes out at
// its pitch and level with nothing else beside it: no detuning, no clicks at
// the converter's chunks, none at the loop's seam.
TEST(AudioMixerRatesTest, RepeatingToneIsResampledCleanlyBetweenCommonRates) {
  for (int outRate : {44100, 48000}) {
    for (int inRate : {8000, 11025, 16000, 22050, 32000, 44100, 48000, 96000}) {
      SCOPED_TRACE(std::to_string(inRate) + " Hz sound on a " + std::to_string(outRate) + " Hz device");
      auto mixer = std::make_shared<Mixer>(outRate);
      auto stream = mixer->AddStream(std::make_unique<ToneSource>(inRate, 25));
      ASSERT_NE(stream, nullptr);
      stream->SetRepeat(true);
      stream->Play();
      const auto frames = static_cast<std::size_t>(outRate) * 2;
      std::vector<float> out(frames * Mixer::kOutputChannels);
      mixer->Mix(out.data(), frames);
      const ToneFit fit = FitTone(out, outRate, inRate / 100.0, frames / 4, frames);
      EXPECT_NEAR(fit.amplitude, 0.5, 0.005);
      EXPECT_LT(fit.noiseDb, -55.0);
    }
  }
}

TEST_F(AudioMixerTest, StopKeepsThePositionAndResetGoesBackToTheStart) {
  const auto ramp = Ramp(3000);
  ASSERT_TRUE(WriteRamp("ramp.wav", ramp.size()));
  auto stream = Open("ramp.wav", true);
  stream->Play();
  Mix(1000);
  stream->Stop();
  EXPECT_FALSE(stream->IsPlaying());
  ExpectRamp(Mix(300), ramp, ramp.size());
  stream->Play();
  ExpectRamp(Mix(500), ramp, 1000);
  stream->Reset();
  EXPECT_TRUE(stream->IsPlaying());
  ExpectRamp(Mix(500), ramp, 0);
}

// A paused mixer is silent and holds every stream where it stood, playing or
// not, the streamed and the whole alike; a stream started meanwhile waits
// too. Resumed, each goes on from its place.
TEST_F(AudioMixerTest, PausedMixIsSilentAndResumesWhereEachStreamStood) {
  const auto ramp = Ramp(3000);
  ASSERT_TRUE(WriteRamp("ramp.wav", ramp.size()));
  auto streamed = Open("ramp.wav", true);
  auto whole = Open("ramp.wav", false);
  auto later = Open("ramp.wav", false);
  streamed->Play();
  whole->Play();
  Mix(1000);
  mixer_->SetPaused(true);
  later->Play();
  ExpectRamp(Mix(700), ramp, ramp.size());
  EXPECT_TRUE(streamed->IsPlaying());
  EXPECT_TRUE(whole->IsPlaying());
  mixer_->SetPaused(false);
  const auto out = Mix(500);
  for (std::size_t f = 0; f < 500; ++f) {
    ASSERT_FLOAT_EQ(out[2 * f], 2 * ramp[1000 + f] + ramp[f]) << "frame " << f;
  }
}

TEST_F(AudioMixerTest, VolumeScalesSamplesAndReadsBackAsSet) {
  const auto ramp = Ramp(1000);
  ASSERT_TRUE(WriteRamp("ramp.wav", ramp.size()));
  auto stream = Open("ramp.wav", false);
  for (float volume : {0.25f, 0.7992f, 0.001f}) {
    stream->SetVolume(volume);
    EXPECT_EQ(stream->GetVolume(), volume);
  }
  stream->SetVolume(0.25f);
  stream->Play();
  ExpectRamp(Mix(1000), ramp, 0, 0.25f);
}

TEST_F(AudioMixerTest, PlayingStreamsAreAdded) {
  const auto ramp = Ramp(500);
  ASSERT_TRUE(WriteRamp("ramp.wav", ramp.size()));
  auto first = Open("ramp.wav", false);
  auto second = Open("ramp.wav", true);
  second->SetVolume(0.5f);
  first->Play();
  second->Play();
  ExpectRamp(Mix(500), ramp, 0, 1.5f);
}

TEST_F(AudioMixerTest, ReleasedStreamLeavesTheMix) {
  ASSERT_TRUE(WriteRamp("ramp.wav", 500));
  auto stream = Open("ramp.wav", false);
  stream->Play();
  stream.reset();
  const auto out = Mix(100);
  EXPECT_TRUE(std::all_of(out.begin(), out.end(), [](float s) { return s == 0.0f; }));
}

// A sound without a single frame must not spin the callback forever trying to
// repeat it.
TEST_F(AudioMixerTest, EmptySoundEndsEvenWhenRepeating) {
  ASSERT_TRUE(WriteSound("empty.wav", SF_FORMAT_WAV | SF_FORMAT_FLOAT, kRate, 1, {}));
  auto stream = Open("empty.wav", true);
  ASSERT_NE(stream, nullptr);
  stream->SetRepeat(true);
  stream->Play();
  const auto out = Mix(100);
  EXPECT_TRUE(std::all_of(out.begin(), out.end(), [](float s) { return s == 0.0f; }));
  EXPECT_FALSE(stream->IsPlaying());
}

// A stereo file at half the output rate comes out twice as long, each channel
// on its own side.
TEST_F(AudioMixerTest, OtherRatesAreResampledToTheOutputRate) {
  constexpr std::size_t kFrames = 2205;
  std::vector<float> samples;
  for (std::size_t i = 0; i < kFrames; ++i) samples.insert(samples.end(), {0.25f, -0.5f});
  ASSERT_TRUE(WriteSound("half.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, kRate / 2, 2, samples));
  auto stream = Open("half.wav", true);
  stream->Play();
  const auto out = Mix(3 * kFrames);
  EXPECT_FALSE(stream->IsPlaying());
  EXPECT_NEAR(static_cast<double>(SoundingFrames(out)), 2.0 * kFrames, 64.0);
  for (std::size_t f = 1000; f < 3000; ++f) {
    ASSERT_NEAR(out[2 * f], 0.25f, 0.01f) << f;
    ASSERT_NEAR(out[2 * f + 1], -0.5f, 0.01f) << f;
  }
}

// Every format the installed libsndfile writes is read back the same whether
// decoded whole or streamed; lossless ones give back the samples.
TEST_F(AudioMixerTest, CompressedFormatsDecodeWholeAndStreamed) {
  struct Case {
    const char* file;
    int format;
    bool lossless;
  };
  const Case cases[] = {
      {"tone.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, true},
      {"tone.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, true},
      {"tone.ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS, false},
      {"tone.mp3", SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III, false},
  };
  constexpr std::size_t kFrames = 4410;
  const auto tone = Sine(kFrames, kRate, 0.5f);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    if (!WriteSound(c.file, c.format, kRate, 1, tone)) {
      ASSERT_FALSE(c.lossless) << "libsndfile cannot write a lossless format";
      continue;
    }
    auto whole = Open(c.file, false);
    ASSERT_NE(whole, nullptr);
    whole->Play();
    const auto wholeOut = Mix(2 * kFrames);
    whole.reset();
    auto streamed = Open(c.file, true);
    ASSERT_NE(streamed, nullptr);
    streamed->Play();
    const auto streamedOut = Mix(2 * kFrames);
    EXPECT_EQ(wholeOut, streamedOut);

    if (c.lossless) {
      for (std::size_t f = 0; f < kFrames; ++f) ASSERT_NEAR(wholeOut[2 * f], tone[f], 1e-4f) << f;
      EXPECT_LE(SoundingFrames(wholeOut), kFrames);
    } else {
      EXPECT_NEAR(Peak(wholeOut), 0.5f, 0.15f);
      EXPECT_NEAR(static_cast<double>(SoundingFrames(wholeOut)), kFrames, kFrames * 0.5);
    }
  }
}

// Each call from the program's thread takes the device lock once, so the
// callback never sees a half-made change.
TEST_F(AudioMixerTest, StreamCallsHoldTheLock) {
  class CountingLock final : public platform::AudioLock {
   public:
    void Lock() override { ++locks; }
    void Unlock() override { ++unlocks; }
    int locks = 0;
    int unlocks = 0;
  } lock;
  ASSERT_TRUE(WriteRamp("ramp.wav", 100));
  mixer_->SetLock(&lock);
  auto stream = Open("ramp.wav", false);
  stream->Play();
  stream->Stop();
  stream->Reset();
  stream->IsPlaying();
  stream->SetVolume(0.5f);
  stream->GetVolume();
  stream->SetRepeat(true);
  stream.reset();
  EXPECT_EQ(lock.locks, 9);  // adding, seven calls, removing
  EXPECT_EQ(lock.unlocks, 9);
  mixer_->SetLock(nullptr);
}

}  // namespace
