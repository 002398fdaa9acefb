// framework/audio_manager and framework/track on the recording fake device:
// loads, sounds and their looping, music with its fades, the master volumes,
// and the inert manager without a device.
#include "framework/audio_manager.h"
#include "framework/track.h"
#include "platform/audio_fake.h"
#include "platform/audio_mixer.h"
#include "platform/audio_source.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace {

using platform::FakeAudioDevice;
using platform::FakeAudioStream;
using ROZOFramework::CAudioManager;
using ROZOFramework::CTrack;
using ROZOFramework::kMinTrackVolume;

// The level music reaches with the default music volume 0.8 and a track
// volume of 0.999.
constexpr float kFullMusic = 0.8f * 0.999f;
// Fading moves 0.2 per second; the checks allow for float steps.
constexpr float kFadeTolerance = 1e-4f;

class AudioManagerTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(manager.OpenDevice()); }

  FakeAudioStream& Stream(const std::string& file) { return *device->StreamOf(file); }

  // Music "a" and "b" loaded and "a" playing at its full level.
  void PlayFirstMusicToFullLevel() {
    ASSERT_TRUE(manager.LoadMusic("a", "a.ogg", 0.999f));
    ASSERT_TRUE(manager.LoadMusic("b", "b.ogg", 0.999f));
    manager.PlayMusic("a", true);
    Run(5.0f);
    ASSERT_FLOAT_EQ(Stream("a.ogg").GetVolume(), kFullMusic);
  }

  // Frames of 0.1 s, as many as fit in the given time.
  void Run(float seconds) {
    for (int frame = 0; frame < static_cast<int>(seconds * 10.0f + 0.5f); ++frame) manager.Update(0.1f);
  }

  std::shared_ptr<FakeAudioDevice> device = std::make_shared<FakeAudioDevice>();
  std::string openedWith;
  CAudioManager manager{[this](const std::string& parameters) {
    openedWith = parameters;
    return device;
  }};
};

TEST_F(AudioManagerTest, DeviceIsOpenedWithTheParameterText) {
  EXPECT_EQ(openedWith, "global=false");
  EXPECT_EQ(manager.GetDevice(), device);
}

TEST_F(AudioManagerTest, SoundsLoadWholeAndMusicStreamed) {
  ASSERT_TRUE(manager.LoadSound("click", "data\\Sound\\click.wav", 0.5f));
  ASSERT_TRUE(manager.LoadMusic("theme", "data\\Music\\theme.ogg", 0.5f));
  EXPECT_FALSE(Stream("data\\Sound\\click.wav").Streaming());
  EXPECT_TRUE(Stream("data\\Music\\theme.ogg").Streaming());
  EXPECT_EQ(manager.GetSound("click")->GetName(), "click");
  EXPECT_EQ(manager.FindMusic("theme")->GetName(), "theme");
  EXPECT_EQ(manager.GetSound("Click"), nullptr);
  EXPECT_EQ(manager.FindMusic("click"), nullptr);
}

TEST_F(AudioManagerTest, UnreadableFileLoadsNothing) {
  device->MarkUnreadable("bad.wav");
  EXPECT_FALSE(manager.LoadSound("bad", "bad.wav", 0.5f));
  EXPECT_FALSE(manager.LoadMusic("bad", "bad.wav", 0.5f));
  EXPECT_EQ(manager.GetSound("bad"), nullptr);
  EXPECT_EQ(manager.FindMusic("bad"), nullptr);
}

// Names are not cut to a fixed field: a long name is kept whole and only the
// whole name finds it.
TEST_F(AudioManagerTest, LongNamesAreKeptWhole) {
  const std::string name(200, 'x');
  ASSERT_TRUE(manager.LoadSound(name, "long.wav", 0.5f));
  ASSERT_NE(manager.GetSound(name), nullptr);
  EXPECT_EQ(manager.GetSound(name)->GetName(), name);
  EXPECT_EQ(manager.GetSound(name.substr(0, 127)), nullptr);
}

TEST_F(AudioManagerTest, LoadingMusicUnderATakenNameKeepsTheFirst) {
  ASSERT_TRUE(manager.LoadMusic("theme", "first.ogg", 0.999f));
  EXPECT_TRUE(manager.LoadMusic("theme", "second.ogg", 0.999f));
  EXPECT_EQ(device->Streams().size(), 1u);
  manager.PlayMusic("theme", true);
  EXPECT_TRUE(Stream("first.ogg").IsPlaying());
}

TEST_F(AudioManagerTest, TrackVolumesStayWithinTheirRange) {
  struct Case {
    float set;
    float stored;
  };
  const Case cases[] = {
      {1.5f, 0.999f}, {0.0f, 0.001f}, {-1.0f, 0.001f}, {std::numeric_limits<float>::quiet_NaN(), 0.001f}, {0.5f, 0.5f}};
  ASSERT_TRUE(manager.LoadSound("s", "s.wav", 0.5f));
  ASSERT_TRUE(manager.LoadMusic("m", "m.ogg", 0.5f));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.set);
    manager.GetSound("s")->SetVolume(c.set);
    manager.FindMusic("m")->SetVolume(c.set);
    EXPECT_EQ(manager.GetSound("s")->GetVolume(), c.stored);
    EXPECT_EQ(manager.FindMusic("m")->GetVolume(), c.stored);
    // Applied to the streams at once, with the master volumes (1.0 and 0.8).
    EXPECT_FLOAT_EQ(Stream("s.wav").GetVolume(), c.stored);
    EXPECT_FLOAT_EQ(Stream("m.ogg").GetVolume(), c.stored * 0.8f);
  }
}

TEST_F(AudioManagerTest, MasterVolumesStayWithinZeroAndOne) {
  manager.SetSoundVolume(1.5f);
  manager.SetMusicVolume(-0.5f, true);
  EXPECT_EQ(manager.GetSoundVolume(), 1.0f);
  EXPECT_EQ(manager.GetMusicVolume(), 0.0f);
  manager.SetSoundVolume(0.25f);
  EXPECT_EQ(manager.GetSoundVolume(), 0.25f);
}

TEST_F(AudioManagerTest, SoundPlaysAtSoundVolumeTimesItsOwn) {
  ASSERT_TRUE(manager.LoadSound("click", "click.wav", 0.6f));
  manager.SetSoundVolume(0.5f);
  manager.PlaySound("click", false);
  FakeAudioStream& stream = Stream("click.wav");
  EXPECT_TRUE(stream.IsPlaying());
  EXPECT_FALSE(stream.Repeat());
  EXPECT_FLOAT_EQ(stream.GetVolume(), 0.3f);
  // A playing sound keeps its volume until it is started again.
  manager.SetSoundVolume(1.0f);
  EXPECT_FLOAT_EQ(stream.GetVolume(), 0.3f);
  manager.PlaySound("click", false);
  EXPECT_FLOAT_EQ(stream.GetVolume(), 0.6f);
}

// A looping sound repeats in its stream: reaching its end it plays on, with no
// update needed to start it again; a sound played once ends there.
TEST_F(AudioManagerTest, LoopingSoundRepeatsInItsStream) {
  ASSERT_TRUE(manager.LoadSound("loop", "loop.wav", 0.5f));
  ASSERT_TRUE(manager.LoadSound("once", "once.wav", 0.5f));
  manager.PlaySound("loop", true);
  manager.PlaySound("once", false);
  EXPECT_TRUE(Stream("loop.wav").Repeat());
  EXPECT_FALSE(Stream("once.wav").Repeat());
  Stream("loop.wav").ReachEnd();
  Stream("once.wav").ReachEnd();
  EXPECT_TRUE(Stream("loop.wav").IsPlaying());
  EXPECT_FALSE(Stream("once.wav").IsPlaying());
  Run(1.0f);
  EXPECT_TRUE(Stream("loop.wav").IsPlaying());
  EXPECT_EQ(Stream("loop.wav").PlayCalls(), 1);
  EXPECT_FALSE(Stream("once.wav").IsPlaying());
  EXPECT_EQ(Stream("once.wav").PlayCalls(), 1);

  // Played once again, the sound finishes its turn and ends.
  manager.PlaySound("loop", false);
  EXPECT_FALSE(Stream("loop.wav").Repeat());
  Stream("loop.wav").ReachEnd();
  EXPECT_FALSE(Stream("loop.wav").IsPlaying());
}

// A looping sound whose stream is stopped under it (not through the manager)
// keeps its loop flag, and the next update starts it again, still repeating.
TEST_F(AudioManagerTest, LoopingSoundStoppedUnderItIsStartedAgain) {
  ASSERT_TRUE(manager.LoadSound("loop", "loop.wav", 0.5f));
  manager.PlaySound("loop", true);
  Stream("loop.wav").Stop();
  Stream("loop.wav").Reset();
  manager.Update(0.1f);
  EXPECT_TRUE(Stream("loop.wav").IsPlaying());
  EXPECT_TRUE(Stream("loop.wav").Repeat());
  EXPECT_EQ(Stream("loop.wav").PlayCalls(), 2);
}

// "StopSound" stops every sound whatever name it is given, and a looping
// sound stays stopped.
TEST_F(AudioManagerTest, StopAllSoundsStopsEverySoundForGood) {
  ASSERT_TRUE(manager.LoadSound("loop", "loop.wav", 0.5f));
  ASSERT_TRUE(manager.LoadSound("other", "other.wav", 0.5f));
  manager.PlaySound("loop", true);
  manager.PlaySound("other", false);
  manager.StopAllSounds("loop");
  EXPECT_FALSE(Stream("loop.wav").IsPlaying());
  EXPECT_FALSE(Stream("other.wav").IsPlaying());
  EXPECT_FALSE(manager.GetSound("loop")->IsLooping());
  EXPECT_FALSE(Stream("loop.wav").Repeat());
  Run(1.0f);
  EXPECT_FALSE(Stream("loop.wav").IsPlaying());
  EXPECT_EQ(Stream("loop.wav").PlayCalls(), 1);
}

TEST_F(AudioManagerTest, MusicFadesInFromSilenceToItsLevel) {
  ASSERT_TRUE(manager.LoadMusic("theme", "theme.ogg", 0.999f));
  manager.PlayMusic("theme", true);
  FakeAudioStream& stream = Stream("theme.ogg");
  EXPECT_TRUE(stream.IsPlaying());
  EXPECT_TRUE(stream.Repeat());
  EXPECT_EQ(stream.GetVolume(), kMinTrackVolume);
  EXPECT_EQ(manager.GetCurrentMusicName(), "theme");

  const float expected[] = {0.201f, 0.401f, 0.601f, kFullMusic, kFullMusic};
  for (float level : expected) {
    Run(1.0f);
    EXPECT_NEAR(stream.GetVolume(), level, kFadeTolerance);
    EXPECT_LE(stream.GetVolume(), kFullMusic);
  }
  EXPECT_FLOAT_EQ(stream.GetVolume(), kFullMusic);
}

TEST_F(AudioManagerTest, SwitchingMusicFadesTheOldOutWhileTheNewFadesIn) {
  PlayFirstMusicToFullLevel();
  manager.PlayMusic("b", true);
  EXPECT_EQ(manager.GetCurrentMusicName(), "b");
  Run(1.0f);
  EXPECT_NEAR(Stream("a.ogg").GetVolume(), kFullMusic - 0.2f, kFadeTolerance);
  EXPECT_NEAR(Stream("b.ogg").GetVolume(), 0.201f, kFadeTolerance);
  EXPECT_TRUE(Stream("a.ogg").IsPlaying());

  Run(4.0f);
  EXPECT_FALSE(Stream("a.ogg").IsPlaying());
  EXPECT_EQ(Stream("a.ogg").GetVolume(), kMinTrackVolume);
  EXPECT_FALSE(manager.FindMusic("a")->IsStopping());
  EXPECT_FLOAT_EQ(Stream("b.ogg").GetVolume(), kFullMusic);
}

TEST_F(AudioManagerTest, SwitchingMusicWithoutFadeChangesAtTheNextUpdate) {
  PlayFirstMusicToFullLevel();
  manager.PlayMusic("b", false);
  manager.Update(0.01f);
  EXPECT_FALSE(Stream("a.ogg").IsPlaying());
  EXPECT_FLOAT_EQ(Stream("b.ogg").GetVolume(), kFullMusic);
}

// The stream holds the float floor exactly; the music must count that as
// silent and stop, not wait for a level it can never reach.
TEST_F(AudioManagerTest, StoppingMusicAtTheFloorStops) {
  PlayFirstMusicToFullLevel();
  manager.StopMusic("a", true);
  Stream("a.ogg").SetVolume(kMinTrackVolume);
  manager.Update(0.0f);
  EXPECT_FALSE(Stream("a.ogg").IsPlaying());
  EXPECT_FALSE(manager.FindMusic("a")->IsStopping());
}

TEST_F(AudioManagerTest, LoweringTheMusicVolume) {
  constexpr float kLowered = 0.4f * 0.999f;
  PlayFirstMusicToFullLevel();
  manager.SetMusicVolume(0.4f, true);
  Run(0.5f);
  EXPECT_NEAR(Stream("a.ogg").GetVolume(), kFullMusic - 0.1f, kFadeTolerance);
  Run(2.0f);
  EXPECT_FLOAT_EQ(Stream("a.ogg").GetVolume(), kLowered);

  manager.SetMusicVolume(0.8f, false);
  manager.Update(0.01f);
  EXPECT_FLOAT_EQ(Stream("a.ogg").GetVolume(), kFullMusic);
  manager.SetMusicVolume(0.4f, false);
  manager.Update(0.01f);
  EXPECT_FLOAT_EQ(Stream("a.ogg").GetVolume(), kLowered);
}

// The current music is marked stopping and at once playing again: no fade
// out, no second start.
TEST_F(AudioManagerTest, PlayingTheCurrentMusicAgainKeepsItPlaying) {
  PlayFirstMusicToFullLevel();
  manager.PlayMusic("a", true);
  EXPECT_TRUE(manager.FindMusic("a")->IsPlaying());
  EXPECT_FALSE(manager.FindMusic("a")->IsStopping());
  Run(2.0f);
  EXPECT_TRUE(Stream("a.ogg").IsPlaying());
  EXPECT_EQ(Stream("a.ogg").PlayCalls(), 1);
  EXPECT_FLOAT_EQ(Stream("a.ogg").GetVolume(), kFullMusic);
}

TEST_F(AudioManagerTest, StoppingMusicForgetsTheCurrentMusic) {
  PlayFirstMusicToFullLevel();
  manager.StopMusic("nothing", true);
  EXPECT_EQ(manager.GetCurrentMusicName(), "a");

  manager.StopMusic("b", true);
  EXPECT_EQ(manager.GetCurrentMusic(), nullptr);
  EXPECT_EQ(manager.GetCurrentMusicName(), "");
  Run(1.0f);
  EXPECT_TRUE(Stream("a.ogg").IsPlaying());
}

TEST_F(AudioManagerTest, StopMusicWithFadeEndsTheMusic) {
  PlayFirstMusicToFullLevel();
  manager.StopMusic("a", true);
  Run(3.5f);
  EXPECT_TRUE(Stream("a.ogg").IsPlaying());
  Run(1.0f);
  EXPECT_FALSE(Stream("a.ogg").IsPlaying());
  // Played again it starts over from silence.
  manager.PlayMusic("a", true);
  EXPECT_EQ(Stream("a.ogg").GetVolume(), kMinTrackVolume);
  EXPECT_TRUE(Stream("a.ogg").IsPlaying());
}

TEST_F(AudioManagerTest, StopAtOnceSilencesAndRewindsButKeepsTheCurrentMusic) {
  PlayFirstMusicToFullLevel();
  manager.FindMusic("a")->StopAtOnce();
  EXPECT_FALSE(Stream("a.ogg").IsPlaying());
  EXPECT_TRUE(Stream("a.ogg").AtStart());
  EXPECT_EQ(manager.GetCurrentMusicName(), "a");
}

TEST_F(AudioManagerTest, NoMusicGivesAnEmptyCurrentName) {
  EXPECT_EQ(manager.GetCurrentMusic(), nullptr);
  EXPECT_EQ(manager.GetCurrentMusicName(), "");
}

TEST_F(AudioManagerTest, UnloadingRemovesEveryTrackOfTheName) {
  const int before = CTrack::GetLiveCount();
  ASSERT_TRUE(manager.LoadSound("s", "s1.wav", 0.5f));
  ASSERT_TRUE(manager.LoadSound("s", "s2.wav", 0.5f));
  ASSERT_TRUE(manager.LoadMusic("m", "m.ogg", 0.5f));
  EXPECT_EQ(CTrack::GetLiveCount(), before + 3);
  manager.PlayMusic("m", true);
  manager.UnloadSound("s");
  manager.UnloadMusic("m");
  EXPECT_EQ(manager.GetSound("s"), nullptr);
  EXPECT_EQ(manager.FindMusic("m"), nullptr);
  EXPECT_EQ(manager.GetCurrentMusic(), nullptr);
  EXPECT_EQ(CTrack::GetLiveCount(), before);
}

TEST(AudioManagerLifetimeTest, DestroyingTheManagerStopsAndFreesEveryTrack) {
  const int before = CTrack::GetLiveCount();
  auto device = std::make_shared<FakeAudioDevice>();
  {
    CAudioManager manager([&](const std::string&) { return device; });
    ASSERT_TRUE(manager.OpenDevice());
    ASSERT_TRUE(manager.LoadSound("s", "s.wav", 0.5f));
    ASSERT_TRUE(manager.LoadMusic("m", "m.ogg", 0.5f));
    manager.PlaySound("s", true);
    manager.PlayMusic("m", true);
    EXPECT_EQ(CTrack::GetLiveCount(), before + 2);
  }
  EXPECT_EQ(CTrack::GetLiveCount(), before);
  for (const auto& stream : device->Streams()) EXPECT_FALSE(stream->IsPlaying()) << stream->File();
}

TEST(AudioManagerWithoutDeviceTest, LoadsSucceedAndNothingPlays) {
  const int before = CTrack::GetLiveCount();
  CAudioManager manager([](const std::string&) { return nullptr; });
  EXPECT_FALSE(manager.OpenDevice());
  EXPECT_EQ(manager.GetDevice(), nullptr);
  EXPECT_TRUE(manager.LoadSound("s", "s.wav", 0.5f));
  EXPECT_TRUE(manager.LoadMusic("m", "m.ogg", 0.5f));
  EXPECT_EQ(CTrack::GetLiveCount(), before);
  EXPECT_EQ(manager.GetSound("s"), nullptr);
  EXPECT_EQ(manager.FindMusic("m"), nullptr);
  manager.PlaySound("s", true);
  manager.PlayMusic("m", true);
  manager.Update(0.1f);
  manager.StopMusic("m", true);
  manager.StopAllSounds("s");
  EXPECT_EQ(manager.GetCurrentMusicName(), "");
  // The volume setters still keep their values for a later device.
  manager.SetSoundVolume(0.3f);
  manager.SetMusicVolume(0.6f, true);
  EXPECT_EQ(manager.GetSoundVolume(), 0.3f);
  EXPECT_EQ(manager.GetMusicVolume(), 0.6f);
}

// The real mixer under the manager, fed from memory: every file is the same
// mono ramp at the output rate, each frame a different value, so an output
// frame tells where in the sound the mixer stands.
class RampSource final : public platform::SoundSource {
 public:
  static constexpr std::size_t kFrames = 1000;
  static float At(std::size_t frame) { return 0.5f * static_cast<float>(frame + 1) / kFrames; }

  int Channels() const override { return 1; }
  int SampleRate() const override { return kRate; }
  std::size_t Read(float* out, std::size_t frames) override {
    std::size_t count = 0;
    for (; count < frames && position_ < kFrames; ++count) out[count] = At(position_++);
    return count;
  }
  void Rewind() override { position_ = 0; }

  static constexpr int kRate = 44100;

 private:
  std::size_t position_ = 0;
};

class RampDevice final : public platform::AudioDevice {
 public:
  std::shared_ptr<platform::AudioStream> OpenSound(const std::string& /*file*/, bool /*streaming*/) override {
    return mixer->AddStream(std::make_unique<RampSource>());
  }
  void SetPaused(bool paused) override { mixer->SetPaused(paused); }
  std::shared_ptr<platform::Mixer> mixer = std::make_shared<platform::Mixer>(RampSource::kRate);
};

// Mixed in the buffers a 60 Hz game hands the device between its updates, a
// looping sound runs from its last frame straight into its first: no silent
// stretch waits for the next update at any turn of the loop.
TEST(AudioManagerOnMixerTest, LoopingSoundRunsOnWithoutAGap) {
  auto device = std::make_shared<RampDevice>();
  CAudioManager manager([&](const std::string&) { return device; });
  ASSERT_TRUE(manager.OpenDevice());
  ASSERT_TRUE(manager.LoadSound("loop", "loop.wav", 0.5f));
  manager.PlaySound("loop", true);

  constexpr std::size_t kFramesPerUpdate = RampSource::kRate / 60;
  std::vector<float> buffer(kFramesPerUpdate * platform::Mixer::kOutputChannels);
  std::size_t mixed = 0;
  for (int update = 0; update < 10; ++update) {
    device->mixer->Mix(buffer.data(), kFramesPerUpdate);
    for (std::size_t f = 0; f < kFramesPerUpdate; ++f, ++mixed) {
      const float want = 0.5f * RampSource::At(mixed % RampSource::kFrames);
      ASSERT_FLOAT_EQ(buffer[2 * f], want) << "output frame " << mixed;
      ASSERT_FLOAT_EQ(buffer[2 * f + 1], want) << "output frame " << mixed;
    }
    EXPECT_TRUE(manager.GetSound("loop")->GetStream().IsPlaying());
    manager.Update(1.0f / 60);
  }
  ASSERT_GT(mixed, 5 * RampSource::kFrames);

  // "StopSound" ends the loop: silence from the next buffer on, and after.
  manager.StopAllSounds("loop");
  for (int update = 0; update < 3; ++update) {
    device->mixer->Mix(buffer.data(), kFramesPerUpdate);
    for (float sample : buffer) ASSERT_EQ(sample, 0.0f);
    manager.Update(1.0f / 60);
  }
}

}  // namespace
