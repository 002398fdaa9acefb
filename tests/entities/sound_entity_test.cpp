// Sound and music entities on a headless application with the recording
// fake sound device: looping by the entity, pause and resume of the stream,
// the volume rule, silent entities, and music with and without fading.
#include "Entities/music_entity.h"
#include "Entities/sound_entity.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>

#include "app/app_fixture.h"
#include "framework/audio_manager.h"
#include "framework/entity_manager.h"
#include "framework/track.h"
#include "platform/audio_fake.h"

namespace {

using platform::FakeAudioStream;
using ROZOFramework::CAudioManager;

class SoundEntityTest : public apptest::ApplicationTest {
 protected:
  void SetUp() override {
    ApplicationTest::SetUp();
    app_ = StartApplication();
    audio_ = app_->GetAudioManager();
    // The cast confirms the audio manager's device is the recording fake; otherwise the assertion
    // stops the test.
    device_ = std::dynamic_pointer_cast<platform::FakeAudioDevice>(audio_->GetDevice());
    ASSERT_NE(device_, nullptr);
    ASSERT_TRUE(audio_->LoadSound("ding", "ding.wav", 0.999f));
    ASSERT_TRUE(audio_->LoadMusic("theme", "theme.ogg", 0.999f));
  }
  void TearDown() override {
    app_.reset();
    ApplicationTest::TearDown();
  }

  // Made and admitted, so that the next frame updates it.
  template <class Entity>
  Entity* Make(const std::string& name) {
    // The entity manager takes the new entity, and one frame admits it so the following frames
    // update it.
    auto* entity = new Entity(name);
    app_->GetEntityManager()->AddEntity(entity);
    Frames(1);
    return entity;
  }
  // The application's frame work with a fixed step of 0.125 s.
  void Frames(int count) {
    for (int i = 0; i < count; ++i) {
      // Entities update before the audio manager in each frame, so changes they make reach the
      // device within the same frame.
      app_->GetEntityManager()->Update(0.125f);
      audio_->Update(0.125f);
    }
  }
  // StreamOf is dereferenced directly, so the file must already have a stream on the fake device.
  FakeAudioStream& Ding() { return *device_->StreamOf("ding.wav"); }
  FakeAudioStream& Theme() { return *device_->StreamOf("theme.ogg"); }
  ROZOFramework::CSoundTrack& DingTrack() { return *audio_->GetSound("ding"); }

  std::unique_ptr<apptest::RecordingApplication> app_;
  CAudioManager* audio_ = nullptr;
  std::shared_ptr<platform::FakeAudioDevice> device_;
};

TEST_F(SoundEntityTest, LoopsTheSoundItselfUntilStopSound) {
  CSoundEntity* sound = Make<CSoundEntity>("ding");
  sound->Play(true);
  EXPECT_TRUE(sound->IsPlaying());
  // The loop belongs to the entity: neither the track nor the stream loops.
  EXPECT_FALSE(DingTrack().IsLooping());
  EXPECT_FALSE(Ding().Repeat());

  // ReachEnd ends the stream as playback would. The entity shows not playing until the next frame
  // starts the sound again, the second Play call.
  Ding().ReachEnd();
  EXPECT_FALSE(sound->IsPlaying());
  Frames(1);
  EXPECT_TRUE(sound->IsPlaying());
  EXPECT_EQ(Ding().PlayCalls(), 2);

  sound->StopSound();
  // StopSound rewinds the stream and ends the entity's loop, so three more frames bring no third
  // Play call.
  EXPECT_TRUE(Ding().AtStart());
  Frames(3);
  EXPECT_FALSE(sound->IsPlaying());
  EXPECT_EQ(Ding().PlayCalls(), 2);
}

TEST_F(SoundEntityTest, StopAndGoPauseAndContinueTheStreamNotTheEntity) {
  CSoundEntity* sound = Make<CSoundEntity>("ding");
  sound->Play(true);
  sound->Stop();
  EXPECT_FALSE(sound->IsPlaying());
  // Stop pauses the stream without rewinding it and without pausing the entity itself.
  EXPECT_FALSE(Ding().AtStart());
  EXPECT_FALSE(sound->IsPaused());
  Frames(2);
  EXPECT_FALSE(sound->IsPlaying());

  sound->Go();
  EXPECT_TRUE(sound->IsPlaying());
  EXPECT_FALSE(sound->IsPaused());
  // Resumed with the track's own loop flag on, the audio manager loops it
  // too: even StopSound does not end it for good.
  EXPECT_TRUE(DingTrack().IsLooping());
  sound->StopSound();
  Frames(1);
  EXPECT_TRUE(sound->IsPlaying());
}

TEST_F(SoundEntityTest, StopOfASilentSoundChangesNothingAndGoDoesNotStartIt) {
  CSoundEntity* sound = Make<CSoundEntity>("ding");
  // Stop on a sound that is not playing sends the stream nothing, so Go has nothing to resume.
  sound->Stop();
  sound->Go();
  EXPECT_FALSE(sound->IsPlaying());
  EXPECT_EQ(Ding().PlayCalls(), 0);
  EXPECT_EQ(Ding().StopCalls(), 0);
}

TEST_F(SoundEntityTest, PlayWhilePausedByStopPlaysOnceUntilGo) {
  CSoundEntity* sound = Make<CSoundEntity>("ding");
  sound->Play(false);
  sound->Stop();
  sound->Play(true);
  audio_->SetSoundVolume(0.5f);
  const float volumeBefore = Ding().GetVolume();
  // While paused by Stop, the end of the stream brings no replay and the stream volume stays where
  // it was, although the player's sound volume changed.
  Ding().ReachEnd();
  Frames(2);
  EXPECT_FALSE(sound->IsPlaying());
  EXPECT_EQ(Ding().GetVolume(), volumeBefore);

  // Go resumes the sound with looping on the track.
  sound->Go();
  EXPECT_TRUE(sound->IsPlaying());
  EXPECT_TRUE(DingTrack().IsLooping());
}

TEST_F(SoundEntityTest, VolumeIsClampedAndFollowsThePlayersSoundVolume) {
  struct Case {
    float set, stored;
  };
  // Values above 1 store 1, values below 0 store 0, and NaN stores 0.
  const Case cases[] = {{1.5f, 1.0f}, {-1.0f, 0.0f}, {0.25f, 0.25f},
                        {std::numeric_limits<float>::quiet_NaN(), 0.0f}};
  CSoundEntity* sound = Make<CSoundEntity>("ding");
  for (const Case& c : cases) {
    sound->SetVolume(c.set);
    EXPECT_EQ(sound->GetVolume(), c.stored) << c.set;
  }

  sound->SetVolume(1.0f);
  sound->Play(false);
  audio_->SetSoundVolume(0.5f);
  Frames(1);
  // Entity volume 1 and player sound volume 0.5 give the stream 0.25 after one frame.
  EXPECT_FLOAT_EQ(Ding().GetVolume(), 0.25f);
}

TEST_F(SoundEntityTest, UnknownNamesGiveSilentEntities) {
  // The names are empty, differ only in case, or, for sound, name a music track. Music gets
  // "ding", a sound name, in place of "theme", so each kind meets a name of the other kind.
  for (const char* name : {"", "Ding", "theme"}) {
    CSoundEntity* sound = Make<CSoundEntity>(name);
    CMusicEntity* music = Make<CMusicEntity>(name == std::string("theme") ? "ding" : name);
    EXPECT_FALSE(sound->HasTrack()) << name;
    EXPECT_FALSE(music->HasTrack()) << name;
    sound->Play(true);
    sound->SetVolume(0.5f);
    sound->Stop();
    sound->Go();
    sound->StopSound();
    music->Play(false);
    music->SetVolume(0.5f);
    music->Stop(false);
    Frames(1);
    EXPECT_FALSE(sound->IsPlaying()) << name;
  }
  // No stream on the device was ever played by any of these entities.
  for (const auto& stream : device_->Streams()) EXPECT_EQ(stream->PlayCalls(), 0) << stream->File();
}

TEST_F(SoundEntityTest, ADestroyedSoundEntityIsSilencedForGood) {
  CSoundEntity* sound = Make<CSoundEntity>("ding");
  sound->Play(true);
  sound->Stop();
  sound->Go();
  ASSERT_TRUE(DingTrack().IsLooping());
  // Destroy stops the stream and clears the track's loop flag within a frame, so the manager does
  // not start it again later.
  sound->Destroy();
  Frames(1);
  EXPECT_FALSE(Ding().IsPlaying());
  EXPECT_FALSE(DingTrack().IsLooping());
  Frames(2);
  EXPECT_FALSE(Ding().IsPlaying());
}

TEST_F(SoundEntityTest, MusicStartsAndStopsWithOrWithoutFading) {
  CMusicEntity* music = Make<CMusicEntity>("theme");
  music->Play(false);
  EXPECT_TRUE(Theme().IsPlaying());
  // Music streams repeat even when started by Play(false).
  EXPECT_TRUE(Theme().Repeat());
  Frames(1);
  const float level = Theme().GetVolume();
  // The level read here is the start of the fade-out below.
  EXPECT_GT(level, ROZOFramework::kMinTrackVolume);

  // Faded out at 0.2 per second: down from 0.8 in about four seconds.
  music->Stop(true);
  Frames(1);
  EXPECT_TRUE(Theme().IsPlaying());
  // At 0.2 per second one 0.125 s frame lowers the volume by 0.025. About 32 frames from 0.8 reach
  // the minimum, and the stream then stops without rewinding.
  EXPECT_FLOAT_EQ(Theme().GetVolume(), level - 0.025f);
  Frames(30);
  EXPECT_TRUE(Theme().IsPlaying());
  Frames(2);
  EXPECT_FALSE(Theme().IsPlaying());
  EXPECT_FALSE(Theme().AtStart());

  // Started with Play(true), the music plays at once, and Stop(false) stops it straight away and
  // rewinds it.
  music->Play(true);
  EXPECT_TRUE(Theme().IsPlaying());
  music->Stop(false);
  EXPECT_FALSE(Theme().IsPlaying());
  EXPECT_TRUE(Theme().AtStart());

  music->Play(false);
  // Destroying a playing music entity stops and rewinds the track within a frame.
  music->Destroy();
  Frames(1);
  EXPECT_FALSE(Theme().IsPlaying());
  EXPECT_TRUE(Theme().AtStart());
}

// A screen going away tears its music entity down after the next screen may
// have started the same track again; the music started since plays on.
TEST_F(SoundEntityTest, AMusicEntityGoingAwayLeavesATrackStartedSincePlaying) {
  // The track is restarted either by the manager, while the entity still plays or after it
  // stopped, or by a second music entity.
  struct Case {
    const char* what;
    bool stoppedFirst;
    std::function<void()> restart;
  };
  const Case cases[] = {
      {"the manager, while the entity's play goes on", false, [this] { audio_->PlayMusic("theme", true); }},
      {"the manager, after the entity stopped it", true, [this] { audio_->PlayMusic("theme", false); }},
      {"another music entity", true, [this] { Make<CMusicEntity>("theme")->Play(true); }},
  };
  for (const Case& c : cases) {
    CMusicEntity* music = Make<CMusicEntity>("theme");
    music->Play(false);
    if (c.stoppedFirst) music->Stop(false);
    // The restart comes before Destroy, so the entity's teardown in the next frames must leave the
    // new play alone.
    c.restart();
    music->Destroy();
    Frames(2);
    EXPECT_TRUE(Theme().IsPlaying()) << c.what;
    EXPECT_TRUE(audio_->FindMusic("theme")->IsPlaying()) << c.what;
    // Stopping the track and running a frame lets the next case start with silent music.
    audio_->StopMusic("theme", false);
    Frames(1);
  }
}

}  // namespace
