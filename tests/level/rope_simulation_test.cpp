// The rope of the rope mini-game: its chain as built, the reeling in and
// paying out, the drag that follows the mouse, the pinned end, the side
// gravity and the bounds, stepped natively at 1/60 s; what it draws; and the
// faults of a rope used before or without a proper chain.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "App/resource_manager.h"
#include "Screens/Level/rope_simulation.h"
#include "engine/kite_impl.h"
#include "level_fixture.h"
#include "tests/engine/golden_image.h"

namespace leveltest {
namespace {

constexpr float kDt = 1.0f / 60.0f;
constexpr float kNear = 1e-4f;
constexpr float kAnchorX = 400, kAnchorY = 100;

// The chain of most tests: ten masses hanging down from (400, 100) in links
// of 20, stiff and damped enough to settle within a few seconds.
struct Chain {
  int count = 10;
  float mass = 1;
  float airFriction = 10;
  float stiffness = 100;
  float restLength = 20;
  float springFriction = 0;
  float anchorX = kAnchorX;
  float anchorY = kAnchorY;
  float direction = 2;
};

class RopeTest : public LevelTest {
 protected:
  void SetUp() override {
    LevelTest::SetUp();
    WritePng("rope.png", 8, 8, 0xFF8B5A2B);
    WritePng(RopeSimulation::kEndTexture, 8, 8, 0xFF2E8B57);
  }

  // A rope that only the test steps: the entity manager leaves a paused
  // entity alone, so every step is exactly 1/60 s.
  RopeSimulation* Rope(const Chain& chain = Chain(), const std::string& texture = "rope.png") {
    auto* rope = new RopeSimulation(texture);
    Init(rope, chain);
    rope->Stop();
    return rope;
  }

  static void Init(RopeSimulation* rope, const Chain& c) {
    rope->Initialization(c.count, c.mass, c.airFriction, c.stiffness, c.restLength, c.springFriction, c.anchorX,
                         c.anchorY, c.direction);
  }

  static void Tick(RopeSimulation* rope, int frames = 1) {
    for (int i = 0; i < frames; ++i) rope->Update(kDt);
  }

  // The engine stores the mouse position in its frame; then the rope steps.
  void DragTo(RopeSimulation* rope, int x, int y) {
    MoveMouse(x, y);
    Step(1);
    Tick(rope);
  }

  // How many quads the rope hands to the engine in one Render. Every quad
  // of the tests shares one texture and blend, so they fill one batch.
  int QuadsDrawn(RopeSimulation* rope) {
    auto* kite = static_cast<Kite_Impl*>(Engine());
    EXPECT_TRUE(kite->Gfx_BeginScene());
    rope->Render();
    const int drawn = kite->BatchedPrimitiveCount();
    kite->Gfx_EndScene();
    return drawn;
  }

  // Drags the end from just below the anchor straight down, 4 pixels a
  // frame, far beyond the rope's reach; gives the live index and the end
  // after every frame.
  std::vector<int> DragDown(RopeSimulation* rope, std::vector<kiteVector>* ends) {
    std::vector<int> live;
    for (int y = 110; y <= 400; y += 4) {
      DragTo(rope, 400, y);
      live.push_back(rope->GetFirstLiveIndex());
      ends->push_back(rope->GetPosition());
    }
    return live;
  }

  std::vector<std::string> Warnings() const {
    std::vector<std::string> rows;
    for (const std::string& row : LogRows())
      if (row.rfind("Warning: RopeSimulation", 0) == 0) rows.push_back(row);
    return rows;
  }
};

void ExpectAt(const RopeMass& mass, float x, float y, const std::string& what) {
  EXPECT_NEAR(mass.x, x, kNear) << what;
  EXPECT_NEAR(mass.y, y, kNear) << what;
}

TEST_F(RopeTest, InitializationLaysTheChainOutInItsDirection) {
  struct Case {
    float direction;
    float stepX, stepY;
  };
  for (const Case& c : {Case{1, -1, 0}, Case{2, 0, 1}, Case{3, 1, 0}, Case{4, 0, -1}, Case{2.9f, 0, 1}}) {
    Chain chain;
    chain.direction = c.direction;
    RopeSimulation* rope = Rope(chain);
    ASSERT_EQ(rope->GetMasses().size(), 10u);
    for (int i = 0; i < 10; ++i)
      ExpectAt(rope->GetMasses()[i], kAnchorX + c.stepX * 20 * i, kAnchorY + c.stepY * 20 * i,
               "direction " + std::to_string(c.direction) + ", mass " + std::to_string(i));
    EXPECT_EQ(rope->GetFirstLiveIndex(), 9);
  }
  // Any other direction leaves every mass at the origin.
  Chain unknown;
  unknown.direction = 5;
  for (const RopeMass& mass : Rope(unknown)->GetMasses()) ExpectAt(mass, 0, 0, "direction 5");
}

TEST_F(RopeTest, InitialQuadsAndSpringsAreBuiltAsTheChainLies) {
  RopeSimulation* rope = Rope();
  const kiteTexture link = CResourceManager::GetInstance()->GetTexture("rope.png", false).GetValue();
  const kiteTexture end = CResourceManager::GetInstance()->GetTexture(RopeSimulation::kEndTexture, false).GetValue();
  ASSERT_NE(link, 0u);
  ASSERT_NE(end, 0u);

  ASSERT_EQ(rope->GetSprings().size(), 9u);
  for (std::size_t i = 0; i < 9; ++i) EXPECT_EQ(rope->GetSprings()[i].restLength, i == 8 ? 40 : 20) << i;

  ASSERT_EQ(rope->GetQuads().size(), 9u);
  const kiteQuad& second = rope->GetQuads()[1];  // from (400, 120) to (400, 140)
  const float corners[4][4] = {{390, 120, 0, 0}, {400, 130, 1, 0}, {400, 150, 1, 1}, {390, 140, 1, 1}};
  for (int v = 0; v < 4; ++v) {
    EXPECT_EQ(second.v[v].x, corners[v][0]) << v;
    EXPECT_EQ(second.v[v].y, corners[v][1]) << v;
    EXPECT_EQ(second.v[v].tx, corners[v][2]) << v;
    EXPECT_EQ(second.v[v].ty, corners[v][3]) << v;
    EXPECT_EQ(second.v[v].z, 1) << v;
    EXPECT_EQ(second.v[v].col, 0xFFFFFFFFu) << v;
  }
  for (std::size_t i = 0; i < 9; ++i) {
    EXPECT_EQ(rope->GetQuads()[i].tex, i == 8 ? end : link) << i;
    EXPECT_EQ(rope->GetQuads()[i].blend, BLEND_ALPHABLEND) << i;
  }
}

TEST_F(RopeTest, FirstReelStepLeavesThreeMassesHangingBelowTheAnchor) {
  RopeSimulation* rope = Rope();
  rope->SetAngleGravity(kiteVector(0, 1));

  // 50/60 of a reel step: nothing reeled in yet, but every mass below the
  // live one is pulled to the anchor, the live one (the end) too.
  Tick(rope);
  EXPECT_EQ(rope->GetFirstLiveIndex(), 9);
  for (const RopeMass& mass : rope->GetMasses()) ExpectAt(mass, kAnchorX, kAnchorY, "after one step");

  // The first reel step stops at three hanging masses, and the two below
  // the anchor fall under the side gravity of 20 a mass; the end keeps the
  // speed it gathered in the first step, less its air friction.
  Tick(rope);
  EXPECT_EQ(rope->GetFirstLiveIndex(), 7);
  const float middleSpeed = 20 * kDt;
  const float endSpeed = 20 * kDt + (20 - 10 * 20 * kDt) * kDt;
  for (int i = 0; i < 8; ++i) ExpectAt(rope->GetMasses()[i], kAnchorX, kAnchorY, std::to_string(i));
  ExpectAt(rope->GetMasses()[8], kAnchorX, kAnchorY + middleSpeed * kDt, "middle");
  ExpectAt(rope->GetMasses()[9], kAnchorX, kAnchorY + endSpeed * kDt, "end");

  // The springs, all at rest length 0 apart, push the middle mass up past
  // the anchor, where it settles on its compressed link (20 less 40/100);
  // the end hangs from it on the link of twice the length (40 and 20/100).
  Tick(rope, 600);
  EXPECT_EQ(rope->GetFirstLiveIndex(), 7);
  ExpectAt(rope->GetMasses()[7], kAnchorX, kAnchorY, "settled anchor");
  ExpectAt(rope->GetMasses()[8], kAnchorX, kAnchorY - 19.6f, "settled middle");
  ExpectAt(rope->GetMasses()[9], kAnchorX, kAnchorY - 19.6f + 40.2f, "settled end");
}

TEST_F(RopeTest, DraggingPaysLinksOutOneAtATimeAndHoldsTheEndAtTheLastReachablePoint) {
  RopeSimulation* rope = Rope();
  rope->SetAngleGravity(kiteVector(0, 1));
  Tick(rope, 2);
  rope->SetActive(true);

  std::vector<kiteVector> ends;
  const std::vector<int> live = DragDown(rope, &ends);

  for (std::size_t i = 1; i < live.size(); ++i) EXPECT_LE(live[i - 1] - live[i], 1) << "frame " << i;
  EXPECT_TRUE(std::is_sorted(live.rbegin(), live.rend()));
  EXPECT_LE(live.back(), 4);  // at least three links paid out

  // The mouse ends 300 pixels below the anchor, the end some 160 below, held
  // there while the mouse went on by more than 100 pixels.
  const kiteVector held = ends.back();
  EXPECT_NEAR(held.x, kAnchorX, kNear);
  EXPECT_LT(held.y - kAnchorY, 8 * 20 + 5);
  for (std::size_t i = ends.size() - 25; i < ends.size(); ++i) EXPECT_NEAR(ends[i].y, held.y, 0.5f) << "frame " << i;
}

TEST_F(RopeTest, LettingGoReelsInOneLinkEveryReelStepBackToThreeHangingMasses) {
  RopeSimulation* rope = Rope();
  rope->SetAngleGravity(kiteVector(0, 1));
  Tick(rope, 2);
  rope->SetActive(true);
  std::vector<kiteVector> ends;
  DragDown(rope, &ends);
  const int paidOut = rope->GetFirstLiveIndex();
  ASSERT_LE(paidOut, 4);

  rope->SetActive(false);
  // 50/60 of a reel step a frame: one link every second frame.
  std::vector<int> live;
  for (int frame = 0; frame < 20; ++frame) {
    Tick(rope);
    live.push_back(rope->GetFirstLiveIndex());
  }
  std::vector<int> reels;
  for (std::size_t i = 0; i < live.size(); ++i)
    if (live[i] != (i == 0 ? paidOut : live[i - 1])) reels.push_back(static_cast<int>(i));
  ASSERT_EQ(reels.size(), static_cast<std::size_t>(7 - paidOut));
  for (std::size_t r = 1; r < reels.size(); ++r) EXPECT_EQ(reels[r] - reels[r - 1], 2) << "reel " << r;
  for (std::size_t i = 1; i < live.size(); ++i) EXPECT_LE(live[i] - live[i - 1], 1);
  EXPECT_EQ(live.back(), 7);

  // Letting go forgot the drag reference: held again with the mouse far
  // beyond reach, the end goes to the mouse (the stretched rope pulls it
  // back a little within the step) instead of staying where it was held.
  rope->SetActive(true);
  DragTo(rope, 700, 550);
  EXPECT_NEAR(rope->GetPosition().x, 700, 20);
  EXPECT_NEAR(rope->GetPosition().y, 550, 20);
}

TEST_F(RopeTest, FixedPinsTheEndAtOnceAndNothingReelsIn) {
  RopeSimulation* rope = Rope();
  Tick(rope, 2);
  rope->SetActive(true);
  std::vector<kiteVector> ends;
  DragDown(rope, &ends);
  const int paidOut = rope->GetFirstLiveIndex();

  rope->Fixed(450, 200);
  EXPECT_EQ(rope->GetPosition().x, 450);
  EXPECT_EQ(rope->GetPosition().y, 200);
  rope->SetActive(false);  // let go, and still pinned
  for (int frame = 0; frame < 120; ++frame) {
    Tick(rope);
    ASSERT_EQ(rope->GetFirstLiveIndex(), paidOut) << frame;
    ASSERT_EQ(rope->GetPosition().x, 450) << frame;
    ASSERT_EQ(rope->GetPosition().y, 200) << frame;
  }
  // Held again, it is free.
  rope->SetActive(true);
  DragTo(rope, 420, 150);
  EXPECT_NEAR(rope->GetPosition().x, 420, 5);
  EXPECT_NEAR(rope->GetPosition().y, 150, 5);
}

TEST_F(RopeTest, SideGravityMovesTheLetGoRopeOnlyAlongItsPull) {
  for (float pull : {5.0f, -5.0f}) {
    RopeSimulation* rope = Rope();
    rope->SetAngleGravity(kiteVector(pull, 0));
    Tick(rope, 120);
    const kiteVector end = rope->GetPosition();
    EXPECT_GT(std::copysign(1.0f, pull) * (end.x - kAnchorX), 20) << pull;
    EXPECT_NEAR(end.y, kAnchorY, kNear) << pull;
  }
}

TEST_F(RopeTest, TheEndStaysInsideTheBoundsOnceTheyAreSet) {
  struct Case {
    int mouseX, mouseY;
    bool bounded;
    float x, y;
  };
  // Bounds (350, 120) to (450, 170); the mouse stays within the rope's reach.
  for (const Case& c : {Case{480, 180, true, 450, 170}, Case{330, 110, true, 350, 120},
                        Case{420, 150, true, -1, -1}, Case{480, 180, false, -1, -1}}) {
    RopeSimulation* rope = Rope();
    Tick(rope, 2);
    if (c.bounded) rope->SetRect(350, 120, 450, 170);
    rope->SetActive(true);
    DragTo(rope, c.mouseX, c.mouseY);
    const kiteVector end = rope->GetPosition();
    const std::string what = std::to_string(c.mouseX) + ", " + std::to_string(c.mouseY) + (c.bounded ? "" : " unbounded");
    if (c.x >= 0) {
      EXPECT_EQ(end.x, c.x) << what;
      EXPECT_EQ(end.y, c.y) << what;
    } else {
      // Inside (or without) the bounds the end is near the mouse.
      EXPECT_NEAR(end.x, c.mouseX, 5) << what;
      EXPECT_NEAR(end.y, c.mouseY, 5) << what;
    }
  }
}

TEST_F(RopeTest, QuadsReachingLeftOfOrAbove100AreNotDrawn) {
  // Collapsed onto the anchor, then pinned 100 below it: the two hanging
  // quads run down from the anchor to the middle mass and from there to the
  // end, corners at anchor x +-5. The rope's own texture is its end piece,
  // so all quads fall into one batch.
  struct Case {
    float anchorX, anchorY;
    int drawn;
  };
  for (const Case& c : {Case{200, 200, 2}, Case{105, 100, 2}, Case{104, 200, 0}, Case{200, 99, 1}}) {
    Chain chain;
    chain.anchorX = c.anchorX;
    chain.anchorY = c.anchorY;
    RopeSimulation* rope = Rope(chain, RopeSimulation::kEndTexture);
    Tick(rope, 2);
    EXPECT_EQ(QuadsDrawn(rope), 0) << "a quad of no length has its corners at (0, 0)";
    rope->Fixed(c.anchorX, c.anchorY + 100);
    Tick(rope, 300);
    EXPECT_EQ(QuadsDrawn(rope), c.drawn) << c.anchorX << ", " << c.anchorY;
  }
}

TEST_F(RopeTest, HangingAndDraggedRopesLookAsBefore) {
  // Links striped across, so that the texture's direction shows.
  std::vector<std::uint32_t> stripes(8 * 8);
  for (int i = 0; i < 64; ++i) stripes[i] = (i % 8) < 4 ? 0xFF8B5A2B : 0xFFD2B48C;
  WritePng("striped.png", 8, 8, stripes);

  Chain chain;
  chain.anchorY = 150;
  RopeSimulation* rope = Rope(chain, "striped.png");
  rope->SetAngleGravity(kiteVector(1, 4));
  Tick(rope, 300);
  Step(1);
  enginetest::ExpectBackBufferMatchesGolden(Engine(), dir_.Path(), "rope_hanging");

  rope->SetActive(true);
  for (int x = 400; x <= 520; x += 4) DragTo(rope, x, 150 + (x - 400) / 2);
  Tick(rope, 10);
  Step(1);
  enginetest::ExpectBackBufferMatchesGolden(Engine(), dir_.Path(), "rope_dragged");
}

TEST_F(RopeTest, UntilInitialisedTheRopeNeitherMovesNorDraws) {
  auto* rope = new RopeSimulation("rope.png");  // the entity manager steps it
  Step(100, 1.0f / 64);
  EXPECT_FALSE(rope->IsInitialized());
  EXPECT_EQ(rope->GetPosition().x, 0);
  EXPECT_EQ(rope->GetPosition().y, 0);
  EXPECT_EQ(QuadsDrawn(rope), 0);
  // Configured before its chain: kept for it.
  rope->Fixed(300, 250);
  rope->SetActive(false);
  Step(10, 1.0f / 64);
  Init(rope, Chain());
  EXPECT_EQ(rope->GetPosition().y, 280);  // laid out, not yet stepped
  Step(2, 1.0f / 64);
  EXPECT_EQ(rope->GetPosition().x, 300);
  EXPECT_EQ(rope->GetPosition().y, 250);
}

TEST_F(RopeTest, ChainsThatCannotHangAreRefusedWithAWarning) {
  struct Case {
    int count;
    float mass;
    const char* warning;
  };
  const Case cases[] = {
      {2, 1, "Warning: RopeSimulation: Initialization needs at least 3 masses, not 2"},
      {0, 1, "Warning: RopeSimulation: Initialization needs at least 3 masses, not 0"},
      {10, 0, "Warning: RopeSimulation: Initialization needs a mass other than 0"},
  };
  RopeSimulation* built = Rope();
  Tick(built, 2);
  const std::vector<RopeMass> before = built->GetMasses();
  for (const Case& c : cases) {
    Chain chain;
    chain.count = c.count;
    chain.mass = c.mass;
    auto* blank = new RopeSimulation("rope.png");
    Init(blank, chain);
    EXPECT_FALSE(blank->IsInitialized()) << c.warning;
    Init(built, chain);
    ASSERT_EQ(built->GetMasses().size(), before.size()) << c.warning;
    for (std::size_t i = 0; i < before.size(); ++i) ExpectAt(built->GetMasses()[i], before[i].x, before[i].y, c.warning);
    EXPECT_EQ(built->GetFirstLiveIndex(), 7) << c.warning;
    const std::vector<std::string> warnings = Warnings();
    EXPECT_EQ(std::count(warnings.begin(), warnings.end(), c.warning), 2) << c.warning;
  }
  Step(5);  // the refused ropes stay idle under the entity manager
}

// A link can grow beyond any int: the end pinned far away, or a stiff chain
// stepped with frames longer than its springs can follow (the engine's
// frames go up to 0.2 s), which throws the masses apart without bound. Its
// quad is still built across it, and what no longer has a place on the
// screen is not drawn.
TEST_F(RopeTest, LinksLongerThanAnyIntStillGetTheirQuads) {
  RopeSimulation* pinned = Rope();
  pinned->Fixed(4e10f, 4e10f);
  Tick(pinned);
  const kiteQuad& end = pinned->GetQuads().back();
  EXPECT_EQ(end.v[0].x, 4e10f - 3);  // across the diagonal: trunc(5 / sqrt(2)) to either side
  EXPECT_EQ(end.v[0].y, 4e10f + 3);
  EXPECT_EQ(end.v[1].x, 4e10f + 3);
  EXPECT_EQ(end.v[1].y, 4e10f - 3);

  Chain stiff;
  stiff.count = 24;
  stiff.stiffness = 900;
  stiff.airFriction = 2;
  stiff.springFriction = 1;
  stiff.restLength = 16;
  RopeSimulation* thrown = Rope(stiff);
  for (int frame = 0; frame < 40; ++frame) thrown->Update(0.2f);
  const RopeMass& free = thrown->GetMasses().back();
  EXPECT_FALSE(std::isfinite(free.x) && std::abs(free.x) < 1e9f);
  // Drawn are the hanging quads whose corners all compare at or beyond 100;
  // a corner that is no number at all compares with nothing.
  int drawable = 0;
  const std::vector<kiteQuad>& quads = thrown->GetQuads();
  for (std::size_t i = thrown->GetFirstLiveIndex(); i < quads.size(); ++i)
    drawable += std::all_of(std::begin(quads[i].v), std::end(quads[i].v),
                            [](const kiteVertex& v) { return v.x >= 100 && v.y >= 100; });
  EXPECT_EQ(QuadsDrawn(thrown), drawable);
}

TEST_F(RopeTest, ASecondInitializationReplacesTheChain) {
  RopeSimulation* rope = Rope();
  Tick(rope, 30);
  Chain shorter;
  shorter.count = 5;
  shorter.restLength = 30;
  shorter.direction = 3;
  Init(rope, shorter);
  ASSERT_EQ(rope->GetMasses().size(), 5u);
  EXPECT_EQ(rope->GetSprings().size(), 4u);
  EXPECT_EQ(rope->GetQuads().size(), 4u);
  EXPECT_EQ(rope->GetFirstLiveIndex(), 4);
  EXPECT_EQ(rope->GetSprings().back().restLength, 60);
  ExpectAt(rope->GetMasses()[4], kAnchorX + 120, kAnchorY, "end of the new chain");
  Tick(rope, 30);
  EXPECT_EQ(rope->GetFirstLiveIndex(), 2);
}

}  // namespace
}  // namespace leveltest
