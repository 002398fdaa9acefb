// Compositions over pictures, driven from scripts: the sequence's time line
// with its elements, what a frame shows, and ownership under the address
// sanitizer.
#include <cstdint>
#include <string>

#include "lua_fixture.h"

namespace entitytest {
namespace {

constexpr std::uint32_t kRed = 0xFFFF0000;
constexpr std::uint32_t kGreen = 0xFF00FF00;
constexpr std::uint32_t kWhite = 0xFFFFFFFF;
constexpr std::uint32_t kBlack = 0xFF000000;

struct Probe {
  int x, y;
  std::uint32_t color;
};

class CompositionScriptTest : public LuaTest {
 protected:
  void SetUp() override {
    LuaTest::SetUp();
    WritePng("red.png", 64, 64, kRed);
    WritePng("green.png", 64, 64, kGreen);
    WritePng("white.png", 256, 256, kWhite);
  }

  void ExpectPixels(std::initializer_list<Probe> probes) {
    for (const Probe& p : probes) EXPECT_TRUE(PixelNear(p.x, p.y, p.color));
  }
};

// Two elements over 64 x 64 pictures, the second hung on the first by
// name, the first turning a quarter in 1 s about its centre at (200, 200).
constexpr char kTwoElements[] =
    "done = 0 function Done(s) done = done + 1 end\n"
    "q = CreateCompositionSequence()\n"
    "a = CreateCompositionElement('red.png') a:SetName('first') a:SetXY(200, 200) a:SetHotSpot(32, 32)\n"
    "b = CreateCompositionElement('green.png') b:SetName('second') b:SetXY(32, 0)\n"
    "q:AddElement(a) q:AddElement(b) q:RegisterParentInfo('second', 'first')\n"
    "k = a:GetEffector() k:SetKey(3, 0, 0) k:SetKey(3, 1, 1.5707963)\n"
    "root = CreateAutoRegisterEntity() q:AttachTo(root)\n";

TEST_F(CompositionScriptTest, EndActionRunsOnceInTheNinthUpdateAndTheSequenceGoesWithItsElements) {
  const int before = LiveEntities();
  ASSERT_TRUE(Run(std::string(kTwoElements) + "q:SetDuration(2) q:SetSpeed(2) q:SetEndAction('Done') q:Play()"));
  EXPECT_TRUE(Bool("b:GetParentElement() == a"));
  Step();  // admitted
  Step(8);
  EXPECT_EQ(Number("done"), 0);
  Step();
  EXPECT_EQ(Number("done"), 1);
  Step(2);
  EXPECT_EQ(Number("done"), 1);
  EXPECT_EQ(LiveEntities(), before + 1);  // the root is left
  EXPECT_TRUE(LuaErrors().empty());
}

TEST_F(CompositionScriptTest, TurnedParentCarriesItsChildAndTheFirstAddedIsOnTop) {
  ASSERT_TRUE(Run(std::string(kTwoElements) + "q:SetDuration(10) q:Play()"));
  Step(1 + 8);
  EXPECT_NEAR(Number("a:GetAngle()"), 1.5707963, 1e-6);
  // The red square turned in place; the green one, 32 to the right of the
  // red's corner, is now below its centre; the red lies over it.
  ExpectPixels({{172, 172, kRed}, {228, 228, kRed}, {200, 220, kRed}, {200, 240, kGreen}, {180, 260, kGreen},
                {200, 268, kBlack}, {240, 240, kBlack}, {240, 200, kBlack}});
}

TEST_F(CompositionScriptTest, OpacityOfElementAndSequenceMultiply) {
  ASSERT_TRUE(Run("q = CreateCompositionSequence() e = CreateCompositionElement('white.png')\n"
                  "e:SetOpacity(0.5) q:SetOpacity(0.5) q:AddElement(e) q:SetConsiderParentOpacity(true)\n"
                  "root = CreateAutoRegisterEntity() q:AttachTo(root) q:SetDuration(10) q:Play()"));
  Step(2);
  ExpectPixels({{10, 10, 0xFF3F3F3F}, {255, 255, 0xFF3F3F3F}, {300, 10, kBlack}});
}

TEST_F(CompositionScriptTest, BlendColourReplacesThePicturesColourAsANumberEitherWay) {
  ASSERT_TRUE(Run("root = CreateAutoRegisterEntity()\n"
                  "q = CreateCompositionSequence() q:AttachTo(root) q:SetDuration(10)\n"
                  "a = CreateCompositionElement('white.png') a:SetBlendColor(0xFF00FF00)\n"
                  "b = CreateCompositionElement('white.png') b:SetXY(300, 0) b:SetBlendColor(-16776961)\n"
                  "c = CreateCompositionElement('white.png') c:SetXY(0, 300) c:SetBlendColor(0x80FFFFFF)\n"
                  "q:AddElement(a) q:AddElement(b) q:AddElement(c) q:Play()"));
  Step(2);
  ExpectPixels({{10, 10, kGreen}, {310, 10, 0xFF0000FF}, {10, 310, 0xFF808080}});
}

TEST_F(CompositionScriptTest, ClipCutsAtTruncatedValuesAndLaterDrawingIsWhole) {
  ASSERT_TRUE(Run("root = CreateAutoRegisterEntity()\n"
                  "q = CreateCompositionSequence() q:AddElement(CreateCompositionElement('white.png'))\n"
                  "q:SetClippingRect(10.7, 20.2, 100.9, 50.5) q:AttachTo(root) q:SetDuration(10) q:Play()\n"
                  "later = CreateCompositionSequence() g = CreateCompositionElement('green.png') later:AddElement(g)\n"
                  "later:SetZ(1) later:AttachTo(root) later:SetDuration(10) later:Play()"));
  Step(2);
  // The green picture, drawn later, covers (0, 0) - (64, 64) whole.
  ExpectPixels({{5, 5, kGreen}, {63, 63, kGreen}, {64, 30, kWhite}, {80, 20, kWhite}, {80, 19, kBlack},
                {10, 65, kWhite}, {9, 65, kBlack}, {109, 69, kWhite}, {110, 30, kBlack}, {80, 70, kBlack}});
}

// Under the address sanitizer these free every object once and touch none
// after it is freed.
TEST_F(CompositionScriptTest, OwnershipCasesReturnAndFreeOnce) {
  ASSERT_TRUE(Run("root = CreateAutoRegisterEntity()\n"
                  // A two-element cycle of parents, asked for both ways.
                  "c = CreateCompositionSequence() x = CreateCompositionElement('red.png') x:SetName('x')\n"
                  "y = CreateCompositionElement('red.png') y:SetName('y') c:AddElement(x) c:AddElement(y)\n"
                  "c:RegisterParentInfo('x', 'y') c:RegisterParentInfo('y', 'x') y:SetParentElement(y)\n"
                  "c:AttachTo(root) c:Play()\n"
                  // Added twice, to this and to another sequence.
                  "d = CreateCompositionSequence() twice = CreateCompositionElement('red.png')\n"
                  "d:AddElement(twice) d:AddElement(twice) c:AddElement(twice) d:AddElement(d) c:AddElement(c)\n"
                  // An element's effector driving a sprite.
                  "s = CreateSprite() s:SetSprite('red.png')\n"
                  "w = CreateCompositionElement('red.png') d:AddElement(w)\n"
                  "k = w:GetEffector() k:AttachTo(s) k:SetKey(1, 0, 0) k:SetKey(1, 1, 10) k:SetLifeTime(0.25, 0.5)\n"
                  "d:AttachTo(root) d:SetDuration(1) d:Play()\n"
                  // An element attached to a drawn entity, freed with its sequence.
                  "drawn = CreateAutoRegisterEntity() h = CreateCompositionElement('green.png')\n"
                  "e = CreateCompositionSequence() e:AddElement(h) h:AttachTo(drawn) e:AttachTo(root)\n"
                  "e:SetDuration(0.25) e:Play()"));
  Step(12);
  EXPECT_TRUE(Bool("y:GetParentElement() == nil or x:GetParentElement() == nil"));
  EXPECT_TRUE(LuaErrors().empty());
  EXPECT_FALSE(Bool("s:IsVisible()"));  // past its window, which ended at 0.5
  EXPECT_EQ(Number("s:GetX()"), 10);
  EXPECT_FALSE(Run("h:GetX()"));  // freed with its sequence
  ASSERT_TRUE(Run("c:Destroy()"));
  Step(2);
  ShutDown();
}

TEST_F(CompositionScriptTest, RemovedAndNeverAddedElementsAreFreedAtShutdown) {
  ASSERT_TRUE(Run("q = CreateCompositionSequence() e = CreateCompositionElement('red.png')\n"
                  "q:AddElement(e) q:RemoveElement(e) q:RemoveElement(e)\n"
                  "loose = CreateCompositionElement('green.png') loose:SetParentElement(e)\n"
                  "q = nil e = nil loose = nil collectgarbage()"));
  Step(2);
  ShutDown();
}

}  // namespace
}  // namespace entitytest
