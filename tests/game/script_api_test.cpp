// The game manager's block of script classes and global functions, driven
// from Lua.
#include <luabind/luabind.hpp>

#include <cmath>
#include <string>
#include <vector>

#include "App/script_manager.h"
#include "Base/GameManager/script_functions.h"
#include "Entities/entity_binding.h"
#include "framework/animation_effector.h"
#include "framework/entity_manager.h"
#include "framework/track.h"
#include "game_fixture.h"

namespace gametest {
namespace {

using ROZOFramework::CAnimationEffector;

// Fixture whose SetUp reaches the game manager before any test body runs, and whose Effector gives
// each call a new effector bound to the script global "fx".
class ScriptApiTest : public GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    // The result is discarded; the call is made only so the game manager is reached before the
    // first script runs.
    GM();
  }

  // An effector the scripts know as "fx", owned by the entity manager.
  CAnimationEffector& Effector() {
    auto* effector = new CAnimationEffector;
    // The entity manager holds the effector from here on, so the returned reference stays usable
    // for the rest of the test.
    Entities().AddEntity(effector);
    // Each call rebinds "fx", so a script run after a second Effector() writes to the newest
    // effector while earlier references still read their own keys.
    luabind::globals(CScriptManager::GetInstance()->GetLuaState())["fx"] = effector;
    return *effector;
  }
};

TEST_F(ScriptApiTest, EveryNameOfTheBlockIsRegistered) {
  const char* const names[] = {
      "CParticleSystemEntity", "kiteParticleSystem", "kiteParticleSystemInfo", "CGameManager", "SpriteEntity",
      "Rect", "Vector", "Engine", "vector_string", "CreateParticleSystemEntity", "Input_GetKeyState",
      "MakePositionKeysBySpline", "GetString", "ExplodeString", "GetCurrentMusicTrackName", "LoadMusic", "LoadSound",
      "TerminateMusic", "StopMusic", "PlayMusic", "StopSound", "PlaySoundCyclic", "PlaySound", "ReleaseFocus",
      "SetFocusTo", "GetFocusedScreen", "GetGameManager", "GetEngine", "LogFloat", "LogInt", "Log", "GetMousePos",
      "GetAnimation", "CreateAnimation", "GTimerClear", "GTimerPaused", "GTimerContinue", "GTimerPause",
      "GTimerDoString", "TimerDoString", "Timer"};
  // Each name is checked as a script global; a failure streams the missing name.
  for (const char* name : names) EXPECT_TRUE(Bool(std::string(name) + " ~= nil")) << name;
}

TEST_F(ScriptApiTest, VectorOperatorsGiveNewVectors) {
  // sum.x is changed after every operator has run, so the checks below also show that sum shares
  // nothing with a or b.
  ASSERT_TRUE(Run("a = Vector(1, 2) b = Vector(3, 5) "
                  "sum = a + b diff = b - a neg = -a scaled = a * 2 halved = b / 2 "
                  "sum.x = 100"));
  EXPECT_EQ(Number("a.x"), 1);
  // diff is (3-1, 5-2) = (2, 3), so 2*10 + 3 = 23 checks both parts at once.
  EXPECT_EQ(Number("diff.x") * 10 + Number("diff.y"), 23);
  // neg is (-1, -2), giving -10 + -2 = -12.
  EXPECT_EQ(Number("neg.x") * 10 + Number("neg.y"), -12);
  EXPECT_EQ(Number("scaled.y"), 4);
  // halved is (3/2, 5/2), so its x is 1.5, not a whole number.
  EXPECT_EQ(Number("halved.x"), 1.5);
  EXPECT_TRUE(Bool("a == Vector(1, 2) and not (a == b)"));
  // A 3-4-5 triangle gives a length with no rounding.
  EXPECT_TRUE(Bool("Vector(3, 4):Length() == 5"));
}

TEST_F(ScriptApiTest, ExplodeStringKeepsEmptyPieces) {
  // 'a,,b' holds an empty piece between its two separators; 'ab' holds no separator and stays
  // whole.
  ASSERT_TRUE(Run("parts = ExplodeString(',', 'a,,b') whole = ExplodeString(',', 'ab')"));
  EXPECT_EQ(Number("parts:size()"), 3);
  EXPECT_EQ(Text("parts:get(0) .. '|' .. parts:get(1) .. '|' .. parts:get(2)"), "a||b");
  EXPECT_EQ(Number("whole:size()"), 1);
  EXPECT_EQ(Text("whole:get(0)"), "ab");
  // push_back makes a, "", b, c and erase(1) takes the empty piece out, so the zero-based indices
  // read a, b, c.
  ASSERT_TRUE(Run("parts:push_back('c') parts:erase(1)"));
  EXPECT_EQ(Text("parts:get(0) .. parts:get(1) .. parts:get(2)"), "abc");
}

TEST_F(ScriptApiTest, StringVectorOutOfRangeIsAScriptError) {
  ASSERT_TRUE(Run("v = ExplodeString(',', 'a,b')"));
  for (const char* call : {"v:get(2)", "v:get(-1)", "v:erase(2)", "v:erase(-1)"}) {
    SCOPED_TRACE(call);
    // Each call has to fail its own run, giving one error row per call.
    EXPECT_FALSE(Run(call));
  }
  // The failed erases removed nothing, so the size is still 2.
  EXPECT_EQ(Number("v:size()"), 2);
  const std::vector<std::string> errors = LuaErrors();
  ASSERT_EQ(errors.size(), 4u);
  EXPECT_NE(errors[0].find("vector_string: get of 2 beyond the size 2"), std::string::npos) << errors[0];
}

TEST_F(ScriptApiTest, SplineKeysFollowTheCurveInStartControlEndControlOrder) {
  CAnimationEffector& effector = Effector();
  // Arguments after fx: start, first control, end, second control, a count of 4 steps, a duration
  // of 2 and a start time of 1.
  ASSERT_TRUE(Run("MakePositionKeysBySpline(fx, Vector(0, 0), Vector(0, 40), Vector(80, 40), Vector(80, 0), 4, 2, 1)"));
  const auto& xs = effector.GetKeys(CAnimationEffector::kKeyX);
  const auto& ys = effector.GetKeys(CAnimationEffector::kKeyY);
  // A count of 4 gives 5 keys, one at each end and three between.
  ASSERT_EQ(xs.size(), 5u);
  ASSERT_EQ(ys.size(), 5u);
  for (int i = 0; i <= 4; ++i) {
    SCOPED_TRACE(i);
    const double t = i / 4.0, u = 1 - t;
    // Key times run from 1 to 3 in steps of 0.5.
    EXPECT_NEAR(xs[i].time, 1 + 2 * t, 1e-5);
    // Start (0,0), first control (0,40), end (80,40), second control (80,0).
    EXPECT_NEAR(xs[i].value, 0 * u * u * u + 0 * 3 * t * u * u + 80 * 3 * t * t * u + 80 * t * t * t, 1e-4);
    // At i = 2 (t = 0.5): x = 80*3*0.25*0.5 + 80*0.125 = 30 + 10 = 40, and y = 40*3*0.5*0.25 +
    // 40*0.125 = 15 + 5 = 20.
    EXPECT_NEAR(ys[i].value, 0 * u * u * u + 40 * 3 * t * u * u + 0 * 3 * t * t * u + 40 * t * t * t, 1e-4);
  }
  // The last key sits exactly on the end point, with no rounding drift.
  EXPECT_EQ(xs.back().value, 80.0f);
  EXPECT_EQ(ys.back().value, 40.0f);

  CAnimationEffector& single = Effector();
  // A count of 0 gives one key at the start time that holds the start point (5, 6).
  ASSERT_TRUE(Run("MakePositionKeysBySpline(fx, Vector(5, 6), Vector(0, 40), Vector(80, 40), Vector(80, 0), 0, 2, 1)"));
  ASSERT_EQ(single.GetKeys(CAnimationEffector::kKeyX).size(), 1u);
  EXPECT_EQ(single.GetKeys(CAnimationEffector::kKeyX)[0].time, 1.0f);
  EXPECT_EQ(single.GetKeys(CAnimationEffector::kKeyX)[0].value, 5.0f);
  EXPECT_EQ(single.GetKeys(CAnimationEffector::kKeyY)[0].value, 6.0f);

  CAnimationEffector& none = Effector();
  // A negative count gives no keys on either axis.
  ASSERT_TRUE(Run("MakePositionKeysBySpline(fx, Vector(5, 6), Vector(0, 40), Vector(80, 40), Vector(80, 0), -3, 2, 1)"));
  EXPECT_TRUE(none.GetKeys(CAnimationEffector::kKeyX).empty());
  EXPECT_TRUE(none.GetKeys(CAnimationEffector::kKeyY).empty());
}

TEST_F(ScriptApiTest, TextureNamesAreLoweredAndFallBackFromPngToDds) {
  // The PNG cannot be loaded; the DDS name holds a picture.
  WriteFile("data/pic.png", "not a picture");
  // A PNG written under the DDS name; its 4-pixel width is what the animation reports below.
  WritePng("data/pic.dds", 4, 2, 0xFF00FF00);
  // The mixed-case name is lowered, the PNG fails and the DDS name is used.
  EXPECT_FALSE(GetTextureByName("data/Pic.PNG").IsEmpty());
  ASSERT_TRUE(Run("anim = CreateAnimation('DATA/PIC.PNG', 0, 0, 4, 2, 1, 1)"));
  EXPECT_EQ(Number("anim:GetWidth()"), 4);
  std::vector<std::string> notFound;
  for (const std::string& row : LogRows())
    if (row.find("Texture not found") != std::string::npos) notFound.push_back(row);
  // Two rows for the two lookups, each with the lowered PNG name.
  EXPECT_EQ(notFound, (std::vector<std::string>{"Info: Texture not found :data/pic.png",
                                                "Info: Texture not found :data/pic.png"}));

  // Neither loads: an animation over no texture.
  WriteFile("data/bad.png", "not a picture");
  // Even with no texture the call still returns an animation, not nil.
  ASSERT_TRUE(Run("empty = CreateAnimation('data/bad.png', 0, 0, 4, 2, 1, 1)"));
  EXPECT_TRUE(Bool("empty ~= nil"));
}

TEST_F(ScriptApiTest, ParticleSystemsAreReachedThroughTheirEntity) {
  // 128 zero bytes stand for the settings file.
  WriteFile("spark.psi", std::string(128, '\0'));
  // info is read, changed and assigned back whole, and the sprite name matches nothing without any
  // script error.
  ASSERT_TRUE(Run("e = CreateParticleSystemEntity('spark.psi', 'no such sprite') "
                  "ps = e:GetParticleSystem() "
                  "info = ps.info info.fDirection = 1.5 ps.info = info "
                  "ps:Fire() ps:Stop(true)"));
  // The new direction is read back through the entity, so the assignment reached the system.
  EXPECT_EQ(Number("e:GetParticleSystem().info.fDirection"), 1.5);
  EXPECT_TRUE(LuaErrors().empty());
}

TEST_F(ScriptApiTest, LogFunctionsWriteInfoRows) {
  ASSERT_TRUE(Run("Log('hello') LogInt(-42) LogFloat(0.5) LogFloat(1234567)"));
  // LogFloat writes six significant digits, so 1234567 turns into exponent form.
  EXPECT_EQ(LuaRows(), (std::vector<std::string>{"hello", "-42", "0.5", "1.23457e+06"}));
}

TEST_F(ScriptApiTest, FocusFunctionsIgnoreNil) {
  ASSERT_TRUE(Run("ReleaseFocus(nil) SetFocusTo(nil)"));
  EXPECT_TRUE(LuaErrors().empty());
}

// The pause over a level holds the focus without being made current.
TEST_F(ScriptApiTest, TheFocusedScreenIsTheFocusStacksTopWhenThatIsAScreen) {
  // Before any screen exists there is nothing to find.
  EXPECT_TRUE(Bool("GetFocusedScreen() == nil"));
  auto* level = new CScreenEx("level");
  auto* pause = new CScreenEx("pause");
  Step();
  GM().SetCurrentScreen(level);
  EXPECT_TRUE(Bool("GetFocusedScreen() == GM:GetCurrentScreen()"));
  // The pause takes the focus while the level stays current.
  Entities().SetFocusTo(pause);
  EXPECT_EQ(Text("GetFocusedScreen():GetName()"), "pause");
  EXPECT_EQ(Text("GM:GetCurrentScreen():GetName()"), "level");
  // Only screens take the focus in the game; any other entity is no screen.
  auto* plain = new ROZOFramework::CEntity;
  Entities().AddEntity(plain);
  Step();
  Entities().SetFocusTo(plain);
  // A plain entity on top gives nil; the call does not reach down to the screen below it.
  EXPECT_TRUE(Bool("GetFocusedScreen() == nil"));
  plain->Destroy();
  Step();
  // Once the plain entity is destroyed and a step runs, the pause is on top again.
  EXPECT_EQ(Text("GetFocusedScreen():GetName()"), "pause");
  pause->Destroy();
  Step();
  EXPECT_EQ(Text("GetFocusedScreen():GetName()"), "level");
}

TEST_F(ScriptApiTest, SoundsAndMusic) {
  // The second LoadSound under 'a' is ignored, so other.wav never gets a stream and 'a' keeps
  // a.wav.
  ASSERT_TRUE(Run("LoadSound('a', 'a.wav') LoadSound('b', 'b.wav') LoadSound('a', 'other.wav') "
                  "PlaySoundCyclic('a') PlaySound('b')"));
  EXPECT_EQ(Audio().StreamOf("other.wav"), nullptr);
  ASSERT_NE(Audio().StreamOf("a.wav"), nullptr);
  EXPECT_TRUE(Audio().StreamOf("a.wav")->IsPlaying());
  EXPECT_TRUE(Audio().StreamOf("b.wav")->IsPlaying());
  // Whatever the name, every sound stops.
  ASSERT_TRUE(Run("StopSound('no such sound')"));
  EXPECT_FALSE(Audio().StreamOf("a.wav")->IsPlaying());
  EXPECT_FALSE(Audio().StreamOf("b.wav")->IsPlaying());

  // With a fade the music fades out over the next updates and is no longer
  // the current one.
  ASSERT_TRUE(Run("LoadMusic('theme', 'theme.ogg') PlayMusic('theme', false)"));
  EXPECT_EQ(Text("GetCurrentMusicTrackName()"), "theme");
  ASSERT_TRUE(Run("StopMusic('theme', true)"));
  // The name is cleared at once while the fade still plays the stream.
  EXPECT_EQ(Text("GetCurrentMusicTrackName()"), "");
  EXPECT_TRUE(Audio().StreamOf("theme.ogg")->IsPlaying());
}

// Without a fade the stream stops and rewinds in the same frame, the music
// stays current, and playing it again starts it over from silence.
TEST_F(ScriptApiTest, MusicStoppedWithoutFadeRewindsAndStaysCurrent) {
  // Three stops that all end without a fade, each run through the same checks.
  const char* const stops[] = {"StopMusic('theme', false)", "TerminateMusic('theme', true)",
                               "TerminateMusic('theme', false)"};
  for (const char* stop : stops) {
    SCOPED_TRACE(stop);
    ASSERT_TRUE(Run("LoadMusic('theme', 'theme.ogg') PlayMusic('theme', false)"));
    Step();
    auto stream = Audio().StreamOf("theme.ogg");
    ASSERT_TRUE(stream->IsPlaying());
    // Counted here so the replay below can be shown to add exactly one play.
    const int plays = stream->PlayCalls();
    ASSERT_TRUE(Run(stop));
    EXPECT_FALSE(stream->IsPlaying());
    EXPECT_TRUE(stream->AtStart());
    EXPECT_EQ(Text("GetCurrentMusicTrackName()"), "theme");

    ASSERT_TRUE(Run("PlayMusic('theme', true)"));
    EXPECT_TRUE(stream->IsPlaying());
    EXPECT_EQ(stream->PlayCalls(), plays + 1);
    // Playing with fading on starts from the lowest track volume.
    EXPECT_EQ(stream->GetVolume(), ROZOFramework::kMinTrackVolume);
    // Stopped again so the next stop form begins from a stopped stream.
    ASSERT_TRUE(Run(stop));
  }
  // A name no track has changes nothing.
  ASSERT_TRUE(Run("PlayMusic('theme', false) StopMusic('no such music', false)"));
  EXPECT_TRUE(Audio().StreamOf("theme.ogg")->IsPlaying());
  EXPECT_EQ(Text("GetCurrentMusicTrackName()"), "theme");
}

TEST_F(ScriptApiTest, EngineAndInputFunctions) {
  ASSERT_TRUE(Run("GetEngine():SetCursor('Pointer')"));
  EXPECT_EQ(App().m_cursorSprite, "Pointer");
  EXPECT_EQ(Text("GetEngine():GetCursor()"), "Pointer");
  MoveMouse(30, 40);
  Step();
  // 30*1000 + 40 = 30040 checks both coordinates in one number.
  EXPECT_EQ(Number("GetMousePos().x") * 1000 + Number("GetMousePos().y"), 30040);
  EXPECT_FALSE(Bool("Input_GetKeyState(65)"));
  EXPECT_TRUE(Bool("GetAnimation('no such animation') == nil"));
  EXPECT_TRUE(Bool("GetGameManager() == GM"));
  // Two missing keys give the same text, whatever that text is.
  EXPECT_EQ(Text("GetString('NO_SUCH_KEY')"), Text("GetString('ANOTHER_MISSING_KEY')"));
}

}  // namespace
}  // namespace gametest
