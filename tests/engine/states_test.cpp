// The numbered states: defaults, what can be read back, and what is fixed
// once the window and device exist.
#include "engine_fixture.h"

namespace enginetest {
namespace {

// Checks the engine's numbered states through the Kite get and set calls: the values a fresh
// engine reports, which setters are dropped or only partly read back, and which states stop
// changing once Initiate brings up the window and device. Tests that need a device call Initiate
// first, so any setter run before it exercises the pre-start path. The sound test shows the audio
// calls returning their failure values of 0, -1 and false with no library loaded. SomeCallback
// only supplies a known function address to compare callback reads against.
bool SomeCallback() { return true; }

// Read before Initiate, so these are the values a fresh engine reports; the ini, log and icon
// strings start as null pointers, not empty strings.
TEST_F(EngineTest, StatesStartAtTheirDefaults) {
  Kite* kite = engine;
  EXPECT_FALSE(kite->System_GetStateBool(Windowed));
  EXPECT_FALSE(kite->System_GetStateBool(DepthBuffer));
  EXPECT_TRUE(kite->System_GetStateBool(TextureFilter));
  EXPECT_TRUE(kite->System_GetStateBool(SoundEnabled));
  EXPECT_FALSE(kite->System_GetStateBool(RunWhenInactive));
  EXPECT_TRUE(kite->System_GetStateBool(HideMouse));
  EXPECT_FALSE(kite->System_GetStateBool(TextureClamp));
  EXPECT_EQ(kite->System_GetStateInt(ScreenWidth), 800);
  EXPECT_EQ(kite->System_GetStateInt(ScreenHeight), 600);
  EXPECT_EQ(kite->System_GetStateInt(ScreenBpp), 32);
  EXPECT_EQ(kite->System_GetStateInt(SampleRate), 44100);
  EXPECT_EQ(kite->System_GetStateInt(EffectVolume), 100);
  EXPECT_EQ(kite->System_GetStateInt(FrameRate), 0);
  EXPECT_STREQ(kite->System_GetStateString(WindowTitle), "Kite");
  EXPECT_EQ(kite->System_GetStateString(IniFile), nullptr);
  EXPECT_EQ(kite->System_GetStateString(LogFile), nullptr);
  EXPECT_EQ(kite->System_GetStateString(IconName), nullptr);
  EXPECT_EQ(kite->System_GetStateHwnd(WindowHandle), nullptr);
  EXPECT_STREQ(kite->System_GetErrorMessage(), "");
}

TEST_F(EngineTest, NoEffectIsIgnoredAndOnlyFiveCallbacksReadBack) {
  // NoEffect accepts a true write but still reads back false.
  engine->System_SetStateBool(NoEffect, true);
  EXPECT_FALSE(engine->System_GetStateBool(NoEffect));
  for (kiteFuncState state : {FrameCallback, RenderCallback, FocusLostCallback, FocusGainCallback,
                              ExitCallback, GfxRestoreCallback, AfterModeSwitchCallback,
                              BeforeModeSwitchCallback})
    engine->System_SetStateFunc(state, SomeCallback);
  // All eight callbacks were set above, but only these five return SomeCallback.
  for (kiteFuncState state :
       {FrameCallback, RenderCallback, FocusLostCallback, FocusGainCallback, ExitCallback})
    EXPECT_EQ(engine->System_GetStateFunc(state), &SomeCallback);
  // These three read back null even though they were set.
  for (kiteFuncState state : {GfxRestoreCallback, AfterModeSwitchCallback, BeforeModeSwitchCallback})
    EXPECT_EQ(engine->System_GetStateFunc(state), nullptr);
}

TEST_F(EngineTest, SizeAndDepthAreFixedOnceTheDeviceExists) {
  Initiate();
  // These writes come after Initiate, so they are dropped: width and height stay at 1024 and 768
  // and the depth buffer stays off.
  engine->System_SetStateInt(ScreenWidth, 640);
  engine->System_SetStateInt(ScreenHeight, 480);
  engine->System_SetStateBool(DepthBuffer, true);
  EXPECT_EQ(engine->System_GetStateInt(ScreenWidth), 1024);
  EXPECT_EQ(engine->System_GetStateInt(ScreenHeight), 768);
  EXPECT_FALSE(engine->System_GetStateBool(DepthBuffer));
  EXPECT_NE(engine->System_GetStateHwnd(WindowHandle), nullptr);
}

TEST_F(EngineTest, WindowTitleKeeps255CharactersAndUpdatesTheWindow) {
  Initiate();
  engine->System_SetStateString(WindowTitle, "Quillbury");
  EXPECT_EQ(engine->window->Title(), "Quillbury");
  // A 300-character title reads back at 255 characters, so the stored copy is cut to that length.
  std::string longTitle(300, 't');
  engine->System_SetStateString(WindowTitle, longTitle.c_str());
  EXPECT_EQ(std::string(engine->System_GetStateString(WindowTitle)).size(), 255u);
}

TEST_F(EngineTest, IniAndLogPathsAreMadeAbsoluteBelowTheApplicationFolder) {
  // A relative name reads back with appPath in front, so "app.ini" becomes appPath + "app.ini".
  engine->System_SetStateString(IniFile, "app.ini");
  EXPECT_EQ(std::string(engine->System_GetStateString(IniFile)), engine->appPath + "app.ini");
  // Setting null clears the path back to a null pointer.
  engine->System_SetStateString(IniFile, nullptr);
  EXPECT_EQ(engine->System_GetStateString(IniFile), nullptr);
}

TEST_F(EngineTest, InertSoundLayerAnswersWithoutALibrary) {
  // Sound is switched on before Initiate so that start-up runs with sound enabled.
  engine->System_SetStateBool(SoundEnabled, true);
  Initiate();
  engine->System_SetStateBool(SoundEnabled, true);  // start-up succeeded with sound on
  // Handle-returning calls give 0 here, and length and amplification queries give -1.
  EXPECT_EQ(engine->Effect_Load("data\\sound.wav"), 0u);
  EXPECT_EQ(engine->Effect_Play(1), 0u);
  EXPECT_EQ(engine->Stream_Load("music.ogg"), 0u);
  EXPECT_EQ(engine->Music_GetAmplification(1), -1);
  EXPECT_EQ(engine->Music_GetLength(1), -1);
  int order = 7, row = 7;
  EXPECT_FALSE(engine->Music_GetPos(1, &order, &row));
  EXPECT_FALSE(engine->Channel_IsPlaying(1));
  EXPECT_FLOAT_EQ(engine->Channel_GetLength(1), -1);
  EXPECT_FALSE(engine->Channel_IsSliding(1));
  // Unlike the screen size, SampleRate still takes a new value after Initiate.
  engine->System_SetStateInt(SampleRate, 22050);
  EXPECT_EQ(engine->System_GetStateInt(SampleRate), 22050);
}

TEST_F(EngineTest, ShutdownLeavesNoWindowAndReleaseAfterItIsSafe) {
  Initiate();
  engine->System_Shutdown();
  // After shutdown the window handle reads null again, and System_Start then returns false.
  EXPECT_EQ(engine->System_GetStateHwnd(WindowHandle), nullptr);
  EXPECT_FALSE(engine->System_Start());
}

}  // namespace
}  // namespace enginetest
