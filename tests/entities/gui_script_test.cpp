// The GUI controls as scripts use them, through the headless Lua fixture.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "App/localized_strings.h"
#include "App/script_manager.h"
#include "Entities/gui_control.h"
#include "engine/kite_impl.h"
#include "engine/kite_resource_manager.h"
#include "framework/audio_manager.h"
#include "framework/entity_manager.h"
#include "lua_fixture.h"
#include "tga_image.h"

namespace entitytest {
namespace {

// Mouse button and key codes as PressMouse and PressKey take them; 1 is the left button, and
// kEnter is the same 13 that the key-equivalent test hands to SetKeyEquivalent.
constexpr int kLeft = 1;
constexpr int kEnter = 13;
// Colours in ARGB, the layout that Pixel returns and WritePng takes; PixelNear compares only their
// red, green and blue bytes.
constexpr std::uint32_t kBlack = 0xFF000000;
constexpr std::uint32_t kRed = 0xFFFF0000;
constexpr std::uint32_t kGreen = 0xFF00FF00;
constexpr std::uint32_t kBlue = 0xFF0000FF;

// Adds to the Lua fixture the button sprites, a string table, a "Click" sound, and the script
// helpers Note and Calls, which record handler calls in order.
class GuiScriptTest : public LuaTest {
 protected:
  // Runs before Init, so the TGA image and the resource script it names are what the application
  // loads at start; the first test checks that this yields a "BtnOver" sprite.
  void PrepareStart(CApplication& app) override {
    WriteFile("buttons.tga", TgaImage(120, 20, ButtonPixel));
    WriteFile("gui.res", kButtonResources);
    app.m_resourceScript = "gui.res";
  }
  void SetUp() override {
    // The base SetUp starts the application first: App() and its audio manager exist only after
    // it.
    LuaTest::SetUp();
    // The string table maps HELLO to "Hello", which LabelsTakeTheirTextFromTheTableOrLiterally
    // reads back through CreateTextEntity.
    WriteFile("texts.txt", "[KITESTRINGTABLE]\nHELLO = \"Hello\"\n");
    CLocalizedStrings::GetInstance()->Load("texts.txt");
    App().GetAudioManager()->LoadSound("Click", "click.wav", 1.0f);
    // Note appends to the global list and Calls joins it with single spaces; the tests compare
    // that joined string, e.g. "self:ok second".
    ASSERT_TRUE(Run("calls = {}\n"
                    "function Note(text) calls[#calls + 1] = text end\n"
                    "function Calls() return table.concat(calls, ' ') end\n"));
  }

  void TearDown() override {
    // CLocalizedStrings is reached through GetInstance, so its table is emptied here before the
    // next test loads its own.
    CLocalizedStrings::GetInstance()->Clear();
    LuaTest::TearDown();
  }

  // Moves, presses and releases over three frames.
  int LoadedTextures() { return static_cast<int>(static_cast<Kite_Impl*>(App().GetKite())->LoadedTextureCount()); }

  // Sums PlayCalls over every stream the fake device opened for "click.wav", so a sound played on
  // two streams still counts twice.
  int ClickPlays() {
    int plays = 0;
    for (const auto& stream : Audio().Streams()) {
      if (stream->File() == "click.wav") plays += stream->PlayCalls();
    }
    return plays;
  }
};

// The button sits at (100, 100), so the click at (110, 105) lands 10 pixels right of and 5 below
// its origin; the '%' in the title must reach the handler unchanged.
TEST_F(GuiScriptTest, AButtonClickCallsItsHandlerWithTheButtonAndPlaysItsSoundOnce) {
  ASSERT_NE(App().GetResourceManager()->GetSprite("BtnOver"), nullptr);
  ASSERT_TRUE(Run("function OnOk(c) Note(c:GetName() .. ':' .. c:GetTitle()) end\n"
                  "b = CreateButton('BtnUp', 'BtnOver', 'BtnDown', 'ok', nil)\n"
                  "b:SetXY(100, 100); b:SetAction('OnOk'); b:SetActionSound('Click'); b:SetTitle('100%')"));
  ClickAt(110, 105);
  EXPECT_EQ(Text("Calls()"), "ok:100%") << "the handler gets the button as its own class";
  EXPECT_EQ(ClickPlays(), 1);

  // Down, off, up: nothing. A transparent corner pixel: nothing.
  PressMouse(kLeft);
  Step();
  MoveMouse(300, 300);
  ReleaseMouse(kLeft);
  Step();
  // The same corner point that AButtonHandsOutTheSpritesItDraws finds black before a flip.
  ClickAt(85, 95);
  // A disabled button ignores the click, so both the call list and the play count stay as they
  // were after the first click.
  Run("b:SetEnabled(false)");
  ClickAt(110, 105);
  EXPECT_EQ(Text("Calls()"), "ok:100%");
  EXPECT_EQ(ClickPlays(), 1);
}

// SetAction with a table calls obj:OnClick with self bound; the handler swaps the action during
// its own call, so the second click reaches OnSecond.
TEST_F(GuiScriptTest, AMethodHandlerIsCalledOnItsObjectAndMayReplaceItself) {
  ASSERT_TRUE(Run("obj = {}\n"
                  "function obj:OnClick(c) Note((self == obj and 'self' or 'other') .. ':' .. c:GetName())\n"
                  "  c:SetAction('OnSecond') end\n"
                  "function OnSecond(c) Note('second') end\n"
                  "b = CreateButton('BtnUp', 'BtnOver', 'BtnDown', 'ok', nil)\n"
                  "b:SetXY(100, 100); b:SetAction('OnClick', obj)"));
  ClickAt(110, 105);
  ClickAt(110, 105);
  EXPECT_EQ(Text("Calls()"), "self:ok second");
}

TEST_F(GuiScriptTest, AScriptErrorInAHandlerIsReportedAndTheFrameCarriesOn) {
  // All three boxes share one rect, so a single click reaches each: one raises an error, one names
  // no function, and the middle one must still run, leaving two logged errors.
  ASSERT_TRUE(Run("function OnBroken(c) error('broken handler') end\n"
                  "function OnFine(c) Note('fine') end\n"
                  "a = CreateCheckBox(); a:SetRect(0, 0, 20, 20); a:SetAction('OnBroken')\n"
                  "b = CreateCheckBox(); b:SetRect(0, 0, 20, 20); b:SetAction('OnFine')\n"
                  "c = CreateCheckBox(); c:SetRect(0, 0, 20, 20); c:SetAction('Undefined')"));
  ClickAt(10, 10);
  EXPECT_EQ(Text("Calls()"), "fine");
  EXPECT_EQ(LuaErrors().size(), 2u);
}

// One case: what labels the trace, setUp is Lua run after both boxes exist, and states is the
// expected "lower upper" pair of GetState after one click.
struct CoverCase {
  const char* what;
  const char* setUp;
  const char* states;
};

TEST_F(GuiScriptTest, TwoCheckBoxesShareOrLoseAClickByLayerAndDepth) {
  const CoverCase cases[] = {
      {"equal layer and depth", "", "1 1"},
      {"higher layer", "upper:SetLayer(2)", "0 1"},
      {"higher depth", "upper:SetZ(1)", "0 1"},
      {"the upper one hidden", "upper:SetZ(1); upper:Hide()", "1 1"},
      {"the upper one paused", "upper:SetZ(1); upper:Stop()", "1 0"},
  };
  // Each case builds fresh boxes under the same globals and destroys them at its end; equal layer
  // and depth let both toggle, a higher layer or Z on the upper box keeps the click from the lower
  // one, hiding the upper box leaves both toggling, and pausing it makes only the lower one
  // toggle.
  for (const CoverCase& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(Run("lower = CreateCheckBox(); lower:SetRect(0, 0, 20, 20); lower:SetLayer(1)\n"
                    "upper = CreateCheckBox(); upper:SetRect(0, 0, 20, 20); upper:SetLayer(1)\n" +
                    std::string(c.setUp)));
    ClickAt(10, 10);
    EXPECT_EQ(Text("lower:GetState() .. ' ' .. upper:GetState()"), c.states);
    Run("lower:Destroy(); upper:Destroy()");
  }
}

TEST_F(GuiScriptTest, AKeyEquivalentFiresHiddenButNotPausedOrDisabled) {
  // ipairs gives tag the index 1, 2 or 3 and how the method name; box[how](box) calls Hide or
  // Stop, so only the hidden box, tag 1, is expected to note the key.
  ASSERT_TRUE(Run("function OnKey(c) Note(c:GetTag()) end\n"
                  "for tag, how in ipairs({'Hide', 'Stop', 'disable'}) do\n"
                  "  local box = CreateCheckBox(); box:SetTag(tag); box:SetKeyEquivalent(13)\n"
                  "  box:SetAction('OnKey')\n"
                  "  if how == 'disable' then box:SetEnabled(false) else box[how](box) end\n"
                  "end"));
  // The mouse is moved away from every box, so only the key press can trigger an action.
  MoveMouse(500, 500);
  Step();
  PressKey(kEnter);
  Step();
  EXPECT_EQ(Text("Calls()"), "1");
}

TEST_F(GuiScriptTest, ASliderWhoseKnobFillsTheTrackDragsToZero) {
  // The track spans x 100 to 300 and the knob is as wide as the track, so a click at 250 must
  // leave the value at 0, whatever it was set to.
  ASSERT_TRUE(Run("s = CreateSlider(); s:SetXY(100, 0); s:SetRect(100, 0, 200, 20); s:SetKnobSize(200)\n"
                  "s:SetValue(0.5)"));
  ClickAt(250, 10);
  EXPECT_EQ(Number("s:GetValue()"), 0);
}

TEST_F(GuiScriptTest, AProgressBarIsNotManagedAndKeepsItsProgressWithinZeroAndOne) {
  const int before = LiveEntities();
  // In Lua 0/0 is NaN: the bar stores it as 0, and 2 is held to 1; both readings are taken before
  // any frame runs.
  ASSERT_TRUE(Run("p = CreateProgressBar(); p:SetProgress(0/0); nan = p:GetProgress()\n"
                  "p:SetProgress(2); two = p:GetProgress()"));
  Step(2);
  EXPECT_EQ(Number("nan"), 0);
  EXPECT_EQ(Number("two"), 1);
  EXPECT_EQ(LiveEntities(), before + 1) << "kept by the registry, not the manager";
}

TEST_F(GuiScriptTest, TextFieldsTakeTypedLettersAndPostEachChange) {
  // Both fields are editable and take the same typing; only f has a three-character limit, an
  // Enter action and an observer, whose OnChanged notes which field sent the notification.
  ASSERT_TRUE(Run("function OnChanged(n) Note(n:GetObject() == f and 'f' or 'g') end\n"
                  "function OnEnter(c) Note('enter') end\n"
                  "f = CreateTextField(); f:SetEditable(true); f:SetMaxLength(3); f:SetAction('OnEnter')\n"
                  "g = CreateTextField(); g:SetEditable(true)\n"
                  "NotificationCenter:AddObserver('OnChanged', 'TextChanged', f)"));
  Step();
  // Of "a%bcd", neither field keeps the '%', and f stops at "abc", so the 'd' goes only to g; each
  // of f's three accepted letters posts one TextChanged.
  for (char c : std::string("a%bcd")) {
    TypeChar(c);
    Step();
  }
  EXPECT_EQ(Text("f:GetText()"), "abc");
  EXPECT_EQ(Text("g:GetText()"), "abcd");
  EXPECT_EQ(Text("Calls()"), "f f f");
  // Backspace removes the 'c' and posts a fourth change; the carriage return then calls OnEnter.
  TypeChar('\b');
  Step();
  TypeChar('\r');
  Step();
  EXPECT_EQ(Text("f:GetText()"), "ab");
  EXPECT_EQ(Text("Calls()"), "f f f f enter");
}

// The sender an observer is handed may be kept; once the control is
// destroyed, each use of it is one script error.
TEST_F(GuiScriptTest, ANotificationsSenderKeptPastItsControlIsAScriptError) {
  ASSERT_TRUE(Run("function OnChanged(n) sender = n:GetObject() end\n"
                  "f = CreateTextField(); f:SetEditable(true)\n"
                  "NotificationCenter:AddObserver('OnChanged', 'TextChanged', f)"));
  Step();
  TypeChar('a');
  Step();
  ASSERT_EQ(Text("sender:GetText()"), "a");
  // Clearing f leaves the kept sender as the only script value of the field.
  ASSERT_TRUE(Run("f:Destroy() f = nil"));
  // Two frames: the destroyed field is admitted by the first update and deleted by the second,
  // after which the sender has no entity behind it.
  Step(2);
  EXPECT_TRUE(FailsWithOneError("sender:SetText('late')", "Text: the entity no longer exists"));
}

TEST_F(GuiScriptTest, LabelsTakeTheirTextFromTheTableOrLiterally) {
  // a looks its text up and gets the marker text for a missing key, b keeps its text literally
  // ("%d" included), and c is built through the class's constructor.
  ASSERT_TRUE(Run("a = CreateTextEntity('test.fnt', 'NO_SUCH_KEY')\n"
                  "b = CreateTextEntityWOLocalization('test.fnt', 'NO_SUCH_KEY %d')\n"
                  "c = CTextEntity('mine', nil); c:SetText('x')"));
  EXPECT_EQ(Text("a:GetText()"), "$ NO STRING $NO_SUCH_KEY");
  EXPECT_EQ(Text("CreateTextEntity('test.fnt', 'HELLO'):GetText()"), "Hello");
  EXPECT_EQ(Text("b:GetText()"), "NO_SUCH_KEY %d");
  EXPECT_EQ(Text("c:GetText()"), "x");
}

// Each texture setter puts its image in its own place; the picture shows
// which image went where.
TEST_F(GuiScriptTest, TextureSettersGiveEachControlItsImages) {
  WritePng("red.png", 16, 16, kRed);
  WritePng("green.png", 16, 16, kGreen);
  WritePng("knob.png", 10, 10, kBlue);
  // A 220 x 20 frame: a blue border 2 pixels wide round a transparent middle.
  std::vector<std::uint32_t> frame;
  // Pixels with x < 2, x >= 218, y < 2 or y >= 18 are blue; the rest are zero, fully transparent.
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 220; ++x) frame.push_back(x < 2 || x >= 218 || y < 2 || y >= 18 ? kBlue : 0);
  WritePng("frame.png", 220, 20, frame);
  // The slider's value of 1 puts its 10-pixel knob at the right end of the 200-pixel track, around
  // x 290 to 300; p stays at the origin, so the attached bar still draws at (100, 300).
  ASSERT_TRUE(Run("s = CreateSlider(); s:SetRect(100, 100, 200, 20); s:SetKnobSize(10); s:SetValue(1)\n"
                  "s:SetBackgroundTexture('red.png'); s:SetKnobTexture('knob.png')\n"
                  "off = CreateCheckBox(); off:SetRect(100, 200, 20, 20)\n"
                  "on = CreateCheckBox(); on:SetRect(200, 200, 20, 20); on:SetState(1)\n"
                  "for _, box in ipairs({off, on}) do box:SetOnTexture('green.png'); box:SetOffTexture('red.png') end\n"
                  "p = CreateAutoRegisterEntity()\n"
                  "bar = CreateProgressBar(); bar:SetRect(100, 300, 220, 20); bar:SetProgress(0.5); bar:AttachTo(p)\n"
                  "bar:SetProgressTexture('green.png'); bar:SetBackgroundTexture('frame.png')"));
  Step(2);
  const struct {
    const char* what;
    int x, y;
    std::uint32_t color;
  } probes[] = {
      {"slider track", 200, 110, kRed},
      {"slider knob at the end", 295, 110, kBlue},
      {"check box off", 110, 210, kRed},
      {"check box on", 210, 210, kGreen},
      {"progress fill start", 106, 310, kGreen},
      {"progress fill end", 209, 310, kGreen},
      {"beyond the fill", 212, 310, kBlack},
      {"frame over the fill", 101, 310, kBlue},
  };
  // Each probe uses the default tolerance of 2 per colour byte.
  for (const auto& probe : probes) EXPECT_TRUE(PixelNear(probe.x, probe.y, probe.color)) << probe.what;
  EXPECT_TRUE(LuaErrors().empty());
}

// The control owns its images: replacing one or destroying the control lets
// the texture go; a name the cache cannot resolve is a script error that
// leaves the image as it was.
TEST_F(GuiScriptTest, AControlsImagesGoWithTheControlOrTheirReplacement) {
  WritePng("red.png", 16, 16, kRed);
  WritePng("green.png", 16, 16, kGreen);
  const int before = LoadedTextures();
  ASSERT_TRUE(Run("c = CreateCheckBox(); c:SetRect(100, 100, 20, 20); c:SetOffTexture('red.png')"));
  // Setting the first off image loads exactly one texture more.
  EXPECT_EQ(LoadedTextures(), before + 1);
  ASSERT_TRUE(Run("c:SetOffTexture('green.png')"));
  // The green image replaces the red one, and the count staying the same shows that the red
  // texture was released.
  EXPECT_EQ(LoadedTextures(), before + 1) << "the red texture went with its image";
  // A name that cannot be loaded fails with one logged error, and the next frames still draw the
  // green image.
  EXPECT_FALSE(Run("c:SetOffTexture('no/such/picture')"));
  EXPECT_EQ(LuaErrors().size(), 1u);
  Step(2);
  EXPECT_TRUE(PixelNear(110, 110, kGreen));
  ASSERT_TRUE(Run("c:Destroy()"));
  Step(2);
  // Two frames let the destroyed control be deleted; its texture goes with it, so the count
  // returns to where it started.
  EXPECT_EQ(LoadedTextures(), before);
}

// The sprites a button hands out are its own: flipping one shows on the
// button in the state that draws it (the transparent corner moves across).
TEST_F(GuiScriptTest, AButtonHandsOutTheSpritesItDraws) {
  const struct {
    const char* getter;
    const char* state;
    std::uint32_t color;
  } cases[] = {
      {"GetSpriteUp", "", kRed},
      {"GetSpriteOver", "", kGreen},
      {"GetSpriteDown", "b:SetEnabled(false)", 0xFF0000A5},
  };
  // Each case makes the button draw one state: the mouse over it at (110, 105) for the over image,
  // away at (500, 500) otherwise, and disabling it for the down image; the corner (85, 95) is
  // black until the sprite that state draws is flipped, after which (115, 95) is the black one.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.getter);
    ASSERT_TRUE(Run("b = CreateButton('BtnUp', 'BtnOver', 'BtnDown', 'ok', nil); b:SetXY(100, 100)\n" +
                    std::string(c.state)));
    MoveMouse(c.color == kGreen ? 110 : 500, c.color == kGreen ? 105 : 500);
    Step(2);
    EXPECT_TRUE(PixelNear(85, 95, kBlack));
    ASSERT_TRUE(Run(std::string("b:") + c.getter + "():SetFlip(true, false, false)"));
    Step();
    EXPECT_TRUE(PixelNear(85, 95, c.color));
    EXPECT_TRUE(PixelNear(115, 95, kBlack));
    Run("b:Destroy()");
  }
  // An unknown sprite name makes the getter return nil without a script error.
  ASSERT_TRUE(Run("b = CreateButton('BtnUp', 'NoSuchSprite', 'BtnDown', 'ok', nil)"));
  EXPECT_TRUE(Bool("b:GetSpriteOver() == nil"));
  EXPECT_TRUE(LuaErrors().empty());
}

// A method handler set inside a coroutine that is then collected: the
// handler's object is referenced in the main state, so clicks still reach it
// and replacing the handler releases it through a state that lives.
TEST_F(GuiScriptTest, AMethodHandlerSetInACoroutineOutlivesTheCoroutine) {
  ASSERT_TRUE(Run("obj = {}\n"
                  "function obj:OnClick(c) Note('method:' .. c:GetName()) end\n"
                  "function OnSecond(c) Note('second') end\n"
                  "b = CreateButton('BtnUp', 'BtnOver', 'BtnDown', 'ok', nil)\n"
                  "b:SetXY(100, 100)\n"
                  "local co = coroutine.create(function() b:SetAction('OnClick', obj) coroutine.yield() end)\n"
                  "assert(coroutine.resume(co))\n"
                  "co = nil\n"));
  // A full collection reclaims the coroutine, which nothing references any more after co = nil.
  ASSERT_TRUE(Run("collectgarbage('collect')"));
  Step();
  CGUIControl* button = nullptr;
  // The button is found by the name it was created with among the entity manager's entities.
  for (ROZOFramework::CEntity* entity : App().GetEntityManager()->GetEntities())
    if (entity->GetName() == "ok") button = dynamic_cast<CGUIControl*>(entity);
  ASSERT_NE(button, nullptr);
  const auto* handler = dynamic_cast<const CScriptInvocationArg<CGUIControl*>*>(button->GetAction());
  ASSERT_NE(handler, nullptr);
  // The handler's object must be held by the main Lua state, not by the collected coroutine's
  // thread.
  ASSERT_EQ(handler->GetObject().GetState(), CScriptManager::GetInstance()->GetLuaState());
  ClickAt(110, 105);
  ASSERT_TRUE(Run("b:SetAction('OnSecond')"));
  ClickAt(110, 105);
  EXPECT_EQ(Text("Calls()"), "method:ok second");
}

TEST_F(GuiScriptTest, ADestroyedControlIsAScriptErrorNotFreedMemory) {
  // After Destroy and two frames the button is deleted, so the call through b must be one script
  // error.
  ASSERT_TRUE(Run("b = CreateButton('BtnUp', 'BtnOver', 'BtnDown', 'ok', nil); b:Destroy()"));
  Step(2);
  EXPECT_FALSE(Run("b:SetTitle('late')"));
  ASSERT_EQ(LuaErrors().size(), 1u);
}

}  // namespace
}  // namespace entitytest
