// Sound and music entities driven from scripts on the fake sound device. A
// few test functions let the scripts see the device: EndStream(file) makes a
// sound reach its end, Stream(file) gives a stream's state (playing, atStart,
// plays, volume), SetSoundVolume(v) sets the player's sound volume.
#include <lua.hpp>

#include <string>
#include <vector>

#include "App/script_manager.h"
#include "framework/audio_manager.h"
#include "lua_fixture.h"

namespace entitytest {
namespace {

// Plain pointers that the C functions registered with Lua use to reach the fixture; SetUp fills
// them and TearDown clears them, so those functions work only while a test runs.
platform::FakeAudioDevice* g_device = nullptr;
ROZOFramework::CAudioManager* g_audio = nullptr;

// Finds the stream the fake device opened for the file named by the first Lua argument; a
// non-string argument or a file never opened raises a Lua error, which does not return, so the
// dereference below happens only when a stream was found.
platform::FakeAudioStream& StreamArgument(lua_State* L) {
  std::shared_ptr<platform::FakeAudioStream> stream = g_device->StreamOf(luaL_checkstring(L, 1));
  if (!stream) luaL_error(L, "no stream opened from %s", lua_tostring(L, 1));
  return *stream;
}

int EndStream(lua_State* L) {
  StreamArgument(L).ReachEnd();
  return 0;
}

// What a stream does now, as a table.
int Stream(lua_State* L) {
  platform::FakeAudioStream& stream = StreamArgument(L);
  lua_newtable(L);
  lua_pushboolean(L, stream.IsPlaying());
  lua_setfield(L, -2, "playing");
  lua_pushboolean(L, stream.AtStart());
  lua_setfield(L, -2, "atStart");
  lua_pushnumber(L, stream.PlayCalls());
  lua_setfield(L, -2, "plays");
  lua_pushnumber(L, stream.GetVolume());
  lua_setfield(L, -2, "volume");
  return 1;
}

int SetSoundVolume(lua_State* L) {
  // Lua numbers are doubles; the value is narrowed to float before it reaches the audio manager.
  g_audio->SetSoundVolume(static_cast<float>(luaL_checknumber(L, 1)));
  return 0;
}

// Runs its script, then as many frames of 0.125 s, then checks that the
// expression holds.
struct Phase {
  // Lua chunk run first; an empty string runs nothing, so the phase only advances frames.
  const char* lua;
  int frames;
  // Lua expression read through Bool after the frames; a false result fails only this phase's
  // expectation.
  const char* expect;
};

struct SoundCase {
  const char* what;
  std::vector<Phase> phases;
};

// Lets gtest print the case's description in test names and failures instead of the struct's raw
// bytes.
void PrintTo(const SoundCase& c, std::ostream* out) { *out << c.what; }

class SoundScriptTest : public LuaTest, public ::testing::WithParamInterface<SoundCase> {
 protected:
  // The base SetUp comes first because the device, the app and the script manager used here come
  // from it; a failed load ends SetUp through ASSERT_TRUE, and the three functions become Lua
  // globals for every case.
  void SetUp() override {
    LuaTest::SetUp();
    g_device = &Audio();
    g_audio = App().GetAudioManager();
    ASSERT_TRUE(g_audio->LoadSound("ding", "ding.wav", 0.999f));
    ASSERT_TRUE(g_audio->LoadMusic("theme", "theme.ogg", 0.999f));
    lua_State* L = CScriptManager::GetInstance()->GetLuaState();
    lua_register(L, "EndStream", &EndStream);
    lua_register(L, "Stream", &Stream);
    lua_register(L, "SetSoundVolume", &SetSoundVolume);
  }
  void TearDown() override {
    LuaTest::TearDown();
    g_device = nullptr;
    g_audio = nullptr;
  }
};

// Phases run in order on one Lua state, so globals such as s and m carry over from one phase to
// the next; a script that fails to run ends the test, while a false expectation still lets later
// phases run.
TEST_P(SoundScriptTest, BehavesAsItsScriptSays) {
  int phase = 0;
  for (const Phase& p : GetParam().phases) {
    ++phase;
    ASSERT_TRUE(Run(p.lua)) << "phase " << phase << ": " << p.lua;
    Step(p.frames);
    EXPECT_TRUE(Bool(p.expect)) << "phase " << phase << ": " << p.expect;
  }
  // Checked once after every phase, so a Lua error raised in any phase fails the case.
  EXPECT_TRUE(LuaErrors().empty());
}

// In the volume case SetVolume(1.5) is clamped to 1 and multiplied by the sound volume 0.5 twice:
// 1 × 0.5 × 0.5 = 0.25. The fade case steps 31 frames, 3.875 s, before the level is below 0.1,
// then two more until the stream stops.
const SoundCase kSoundCases[] = {
    {"a looping sound restarts whenever it ends and StopSound ends it for good",
     {{"s = CreateSoundEntity('ding') s:Play(true)", 1, "s:IsPlaying() and Stream('ding.wav').plays == 1"},
      {"EndStream('ding.wav')", 1, "s:IsPlaying() and Stream('ding.wav').plays == 2"},
      {"s:StopSound()", 3, "not s:IsPlaying() and Stream('ding.wav').atStart and Stream('ding.wav').plays == 2"}}},
    {"Stop and Go pause and continue the sound, which the audio manager then loops past StopSound",
     {{"s = CreateSoundEntity('ding') s:Play(true)", 1, "s:IsPlaying()"},
      {"s:Stop()", 2, "not s:IsPlaying() and not s:IsPaused() and not Stream('ding.wav').atStart"},
      {"s:Go()", 0, "s:IsPlaying() and not s:IsPaused()"},
      {"s:StopSound()", 1, "s:IsPlaying()"}}},
    {"Stop of a silent sound changes nothing and Go does not start it",
     {{"s = CreateSoundEntity('ding') s:Stop() s:Go()", 1, "not s:IsPlaying() and Stream('ding.wav').plays == 0"}}},
    {"Play while paused by Stop plays once, untouched until Go",
     {{"s = CreateSoundEntity('ding') s:Play(false) s:Stop() s:Play(true)", 1, "s:IsPlaying()"},
      {"EndStream('ding.wav')", 2, "not s:IsPlaying() and Stream('ding.wav').plays == 2"},
      {"s:Go()", 0, "s:IsPlaying() and Stream('ding.wav').plays == 3"}}},
    {"the volume is clamped and multiplied by the sound volume twice",
     {{"SetSoundVolume(0.5) s = CreateSoundEntity('ding') s:SetVolume(1.5) s:Play(false)", 1,
       "Stream('ding.wav').volume == 0.25"},
      {"s:SetVolume(-1)", 1, "math.abs(Stream('ding.wav').volume - 0.0005) < 1e-9"}}},
    {"a NaN music volume plays at the floor, never NaN",
     {{"m = CreateMusicEntity('theme') m:Play(false) m:SetVolume(0/0)", 1,
       "Stream('theme.ogg').volume > 0 and Stream('theme.ogg').volume <= 0.001"}}},
    {"an unknown name gives a silent entity",
     {{"s = CreateSoundEntity('Ding') s:Play(true) s:SetVolume(0.5) s:Stop() s:Go()", 1,
       "not s:IsPlaying() and Stream('ding.wav').plays == 0"},
      {"m = CreateMusicEntity('ding') m:Play(false) m:SetVolume(0.5) m:Stop(false)", 1,
       "not Stream('theme.ogg').playing and Stream('theme.ogg').plays == 0"}}},
    {"a destroyed sound entity silences its sound for good",
     {{"s = CreateSoundEntity('ding') s:Play(true) s:Stop() s:Go()", 1, "Stream('ding.wav').playing"},
      {"s:Destroy() s = nil", 1, "not Stream('ding.wav').playing"},
      {"", 3, "not Stream('ding.wav').playing"}}},
    {"music faded out falls silent once its level reaches the floor",
     {{"m = CreateMusicEntity('theme') m:Play(false)", 1, "Stream('theme.ogg').playing"},
      {"m:Stop(true)", 31, "Stream('theme.ogg').playing and Stream('theme.ogg').volume < 0.1"},
      {"", 2, "not Stream('theme.ogg').playing and not Stream('theme.ogg').atStart"}}},
    {"music stopped without fading stops and rewinds at once; Stop() pauses the entity only",
     {{"m = CreateMusicEntity('theme') m:Play(true)", 1, "Stream('theme.ogg').playing"},
      {"m:Stop(false)", 0, "not Stream('theme.ogg').playing and Stream('theme.ogg').atStart"},
      {"m:Play(false) m:Stop()", 2, "m:IsPaused() and Stream('theme.ogg').playing"}}},
};

// Makes one BehavesAsItsScriptSays test for each entry of kSoundCases.
INSTANTIATE_TEST_SUITE_P(Cases, SoundScriptTest, ::testing::ValuesIn(kSoundCases));

}  // namespace
}  // namespace entitytest
