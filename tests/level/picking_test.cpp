// Picking: the topmost scene object whose picture has a texel with any alpha
// under a screen point.
#include <string>
#include <vector>

#include "platform/render.h"
#include "level_fixture.h"

namespace leveltest {
namespace {

constexpr std::uint32_t kOpaque = 0xFFFFFFFF;
constexpr std::uint32_t kFaint = 0x01FFFFFF;  // alpha 1
constexpr std::uint32_t kClear = 0x00FFFFFF;

// A 6 x 5 image (a texture of 8 x 8): in its top row an opaque, a faint and
// a clear texel, then clear ones up to an opaque last column; one more
// opaque texel at (1, 2).
std::vector<std::uint32_t> PickTexels() {
  std::vector<std::uint32_t> texels(6 * 5, kClear);
  texels[0] = kOpaque;
  texels[1] = kFaint;
  texels[5] = kOpaque;
  texels[2 * 6 + 1] = kOpaque;
  return texels;
}

class PickingTest : public LevelTest {
 protected:
  void SetUp() override {
    LevelTest::SetUp();
    WritePng("pick.png", 6, 5, PickTexels());
  }

  // The 3 x 4 frame at the image's top left, on an object at (100, 100).
  CGameObject* Picture(const std::string& name = "picture", float z = 0) {
    return Object(name, Frame("pick.png", 0, 0, 3, 4), 100, 100, z);
  }

  CGameObject* Pick(float x, float y, const std::vector<CGameObject*>& objects,
                    const std::set<std::string>& ignored = {}) {
    return FindObjectUnderPoint(x, y, objects, ignored);
  }
};

TEST_F(PickingTest, AnyAlphaUnderThePointPicksAndNoneDoesNot) {
  CGameObject* picture = Picture();
  struct Case {
    float x, y;
    bool picked;
    const char* what;
  };
  for (const Case& c : {Case{100.5f, 100.5f, true, "opaque texel"}, Case{101.5f, 100.5f, true, "alpha 1"},
                        Case{102.5f, 100.5f, false, "alpha 0"}, Case{101.5f, 102.5f, true, "opaque inside"},
                        Case{101.0f, 102.0f, true, "texel corner"}, Case{99.5f, 100.5f, false, "left of the frame"},
                        Case{100.5f, 104.5f, false, "below the frame"}}) {
    EXPECT_EQ(Pick(c.x, c.y, {picture}), c.picked ? picture : nullptr) << c.what;
  }
}

TEST_F(PickingTest, ThePointMustLieStrictlyInsideTheScaledDiagonal) {
  // Hot spot at the frame's far corner: the frame's top-left texel lies
  // exactly one diagonal (5) away from the object's position.
  CGameObject* picture = Picture();
  picture->GetAnimation()->SetHotSpot(3, 4);
  EXPECT_EQ(Pick(97, 96, {picture}), nullptr);
  EXPECT_EQ(Pick(97.5f, 96.5f, {picture}), picture);

  // Mirrored both ways the object is as large as ever: the radius takes the
  // absolute scales.
  CGameObject* mirrored = Picture("mirrored");
  mirrored->SetScaleX(-1);
  mirrored->SetScaleY(-1);
  EXPECT_EQ(Pick(99.5f, 99.5f, {mirrored}), mirrored);
  EXPECT_EQ(Pick(100.5f, 100.5f, {mirrored}), nullptr);
}

TEST_F(PickingTest, HiddenTransparentAndIgnoredObjectsAreNeverPicked) {
  struct Case {
    const char* what;
    void (*prepare)(CGameObject* object, ROZOFramework::CEntity* parent);
    std::set<std::string> ignored;
  };
  const Case cases[] = {
      {"shown", [](CGameObject*, ROZOFramework::CEntity*) {}, {}},
      {"opacity 0", [](CGameObject* o, ROZOFramework::CEntity*) { o->SetOpacity(0); }, {}},
      {"hidden", [](CGameObject* o, ROZOFramework::CEntity*) { o->Hide(); }, {}},
      {"not visible", [](CGameObject* o, ROZOFramework::CEntity*) { o->SetVisible(false); }, {}},
      {"hidden ancestor", [](CGameObject*, ROZOFramework::CEntity* p) { p->Hide(); }, {}},
      {"destroyed", [](CGameObject* o, ROZOFramework::CEntity*) { o->Destroy(); }, {}},
      {"ignored", [](CGameObject*, ROZOFramework::CEntity*) {}, {"other", "picture"}},
      // Only the object's own opacity counts: a transparent parent does not
      // keep it from being picked.
      {"transparent parent", [](CGameObject*, ROZOFramework::CEntity* p) { p->SetOpacity(0); }, {}},
  };
  for (const Case& c : cases) {
    auto* parent = new CAutoRegisterEntity;
    auto* grandparent = new CAutoRegisterEntity;
    parent->AttachTo(grandparent);
    CGameObject* picture = Picture();
    picture->AttachTo(parent);
    c.prepare(picture, grandparent);
    const std::string what = c.what;
    const bool pickable = what == "shown" || what == "transparent parent";
    EXPECT_EQ(Pick(100.5f, 100.5f, {picture}, c.ignored), pickable ? picture : nullptr) << c.what;
    grandparent->Destroy();
  }
}

TEST_F(PickingTest, TheDeepestHitWinsAndEqualDepthsGoToTheLaterInTheList) {
  CGameObject* deep = Picture("deep", 5);
  CGameObject* shallow = Picture("shallow", 3);
  EXPECT_EQ(Pick(100.5f, 100.5f, {deep, shallow}), deep);
  EXPECT_EQ(Pick(100.5f, 100.5f, {shallow, deep}), deep);
  // A miss at any depth does not count.
  CGameObject* deeperMiss = Object("miss", Frame("pick.png", 2, 0, 1, 1), 100, 100, 9);
  EXPECT_EQ(Pick(100.5f, 100.5f, {deep, deeperMiss, shallow}), deep);

  // The screen depth: a parent's depth adds to the object's own.
  auto* parent = new CAutoRegisterEntity;
  parent->SetZ(4);
  CGameObject* lifted = Picture("lifted", 2);
  lifted->AttachTo(parent);
  EXPECT_EQ(Pick(100.5f, 100.5f, {lifted, deep}), lifted);

  for (int count : {2, 40}) {
    std::vector<CGameObject*> same;
    for (int i = 0; i < count; ++i) same.push_back(Picture("same" + std::to_string(i), 1));
    EXPECT_EQ(Pick(100.5f, 100.5f, same), same.back()) << count << " objects at one depth";
    // The deepest in the middle of many is still found.
    same[count / 2]->SetZ(2);
    EXPECT_EQ(Pick(100.5f, 100.5f, same), same[count / 2]) << count << " objects";
  }
}

TEST_F(PickingTest, APointOnARotatedScaledObjectIsTurnedBackBeforeTheTexelIsRead) {
  // 90 degrees and twice the size: texel (1, 2) of the frame, centred at
  // (1.5, 2.5), appears at (100 - 5, 100 + 3).
  CGameObject* turned = new CGameObject("turned", Frame("pick.png", 0, 0, 3, 4), 100, 100, 0, DegreesToRadians(90), 2, 2);
  EXPECT_EQ(Pick(95, 103, {turned}), turned);
  EXPECT_EQ(Pick(100.5f, 100.5f, {turned}), nullptr);   // right of the position: outside the turned frame
  EXPECT_EQ(Pick(99, 101, {turned}), turned);           // texel (0, 0)
  EXPECT_EQ(Pick(97, 105, {turned}), nullptr);          // texel (2, 1), clear

  // Drawing and picking agree on where the texel is.
  Step(2);
  // (Filtered: the texel's centre falls between four pixels at this size.)
  EXPECT_GT(Pixel(95, 103) & 0xFF, 0x80u);
  EXPECT_EQ(Pixel(97, 105) & 0xFFFFFF, 0u);
}

TEST_F(PickingTest, OnlyTheFramesTopLeftIsBoundedByTheImagesOwnSize) {
  // An opaque texel in the texture's padding, right of the 6 x 5 image.
  const kiteTexture texture = CResourceManager::GetInstance()->GetTexture("pick.png", true).GetValue();
  ASSERT_EQ(Engine()->Texture_GetWidth(texture), 8);
  std::uint32_t* padding = Engine()->Texture_Lock(texture, false, 6, 0, 1, 1);
  ASSERT_NE(padding, nullptr);
  *padding = kOpaque;
  Engine()->Texture_Unlock(texture);

  // Frames cut by hand: an animation would move a frame that does not fit
  // the image's row to the next row.
  const auto cut = [](float x, float y, float w, float h) {
    CAnimation* animation = Frame("pick.png", 0, 0, 1, 1);
    animation->SetTextureRect(x, y, w, h);
    return animation;
  };
  // A frame that starts in the padding is never tested...
  CGameObject* beyond = Object("beyond", cut(6, 0, 2, 2), 100, 100);
  EXPECT_EQ(Pick(100.5f, 100.5f, {beyond}), nullptr);
  // ...one that starts in the image is, into the padding too.
  CGameObject* edge = Object("edge", cut(5, 0, 2, 2), 200, 100);
  EXPECT_EQ(Pick(200.5f, 100.5f, {edge}), edge);
  EXPECT_EQ(Pick(201.5f, 100.5f, {edge}), edge);
  EXPECT_EQ(Pick(200.5f, 101.5f, {edge}), nullptr);
}

TEST_F(PickingTest, ATextureThatGivesNoTexelHasNoHitAndStaysAsItWas) {
  CGameObject* picture = Picture();
  const kiteTexture texture = picture->GetAnimation()->GetTexture();
  // Someone else holds the lock: this texel cannot be read.
  ASSERT_NE(Engine()->Texture_Lock(texture, true, 0, 0, 1, 1), nullptr);
  EXPECT_EQ(Pick(100.5f, 100.5f, {picture}), nullptr);
  // The handle is the device texture.
  EXPECT_TRUE(reinterpret_cast<platform::Texture*>(texture)->IsLocked(0));
  Engine()->Texture_Unlock(texture);
  EXPECT_EQ(Pick(100.5f, 100.5f, {picture}), picture);
}

}  // namespace
}  // namespace leveltest
