/*
 * Tests the entity manager through probe entities that append tagged lines such as update:a or
 * focus-set:b to a shared journal, which tests clear just before the call they measure. Entities
 * given with Add wait until the next Update admits them; admitted ones are updated in order and
 * destroyed ones are swept at the next Update. Render sorts the render list by layer, then screen
 * depth, keeping ties in arrival order, and must stay sound while entities hide, show or move
 * during the walk. The focus stack and dotted-name lookup come last.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "entity_probe.h"
#include "framework/entity.h"
#include "framework/entity_manager.h"
#include "tests/case_name.h"

using ROZOFramework::CEntity;
using ROZOFramework::CEntityManager;

namespace entitytest {
namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// ---- update pass ---------------------------------------------------------

TEST_F(EntityTest, EntitiesAreUpdatedInInsertionOrderFromThePassAfterTheirAdmission) {
  // Add reports added: at once, but the first Update only admits: both enter the update list and a
  // visible one the render list, and updates begin with the second pass.
  ProbeEntity* a = Add("a");
  Add("b");
  EXPECT_EQ(journal, (Journal{"added:a", "added:b"}));
  journal.clear();

  manager->Update(0.1f);  // admits both, updates neither
  EXPECT_TRUE(Entries("update").empty());
  EXPECT_TRUE(a->IsInRenderList()) << "admission puts a visible entity into the render list";

  manager->Update(0.1f);
  EXPECT_EQ(Entries("update"), (Journal{"update:a", "update:b"}));
}

TEST_F(EntityTest, EntityCreatedDuringAnUpdatePassIsUpdatedFromTheNextPass) {
  ProbeEntity* maker = Admit("maker");
  ProbeEntity* made = nullptr;
  maker->onUpdate = [&] {
    // The guard makes the creation happen once, since onUpdate runs on every pass of maker.
    if (!made) made = Add("made");
  };

  manager->Update(0);
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(Entries("update"), Journal{"update:maker"});
  EXPECT_EQ(manager->GetEntities().back(), made) << "admitted at the end of the same pass";

  journal.clear();
  manager->Update(0);
  EXPECT_EQ(Entries("update"), (Journal{"update:maker", "update:made"}));
}

// A probe the manager must never update.
class FrozenProbe : public ProbeEntity {
 public:
  // Clears m_updatable in the constructor, before the manager ever sees the entity.
  FrozenProbe(Journal* journal, const std::string& tag) : ProbeEntity(journal, tag) { m_updatable = false; }
};

TEST_F(EntityTest, PausedDestroyedAndNonUpdatableEntitiesAreNotUpdated) {
  ProbeEntity* early = Admit("early");
  ProbeEntity* paused = Admit("paused");
  ProbeEntity* child = Admit("child");
  ProbeEntity* destroyedBefore = Admit("destroyed");
  ProbeEntity* destroyer = Admit("destroyer");
  ProbeEntity* victim = Admit("victim");
  manager->AddEntity(new FrozenProbe(&journal, "frozen"));
  // frozen went in through AddEntity, so this update admits it; the later pass then shows it
  // admitted yet still skipped.
  manager->Update(0);
  child->AttachTo(paused);
  paused->Stop();
  // Runs during the pass: early has already been updated when it is destroyed, while victim comes
  // later and is skipped; paused with its attached child, the pre-destroyed entity and frozen are
  // skipped too.
  destroyer->onUpdate = [&] {
    early->Destroy();
    victim->Destroy();
  };
  journal.clear();

  destroyedBefore->Destroy();
  manager->Update(0);

  EXPECT_EQ(Entries("update"), (Journal{"update:early", "update:destroyer"}))
      << "one destroyed later in the pass was updated already";
}

TEST_F(EntityTest, DestroyedEntityIsDeletedByTheNextSweepAndNotDrawnMeanwhile) {
  ProbeEntity* doomed = Admit("doomed");
  Admit("kept");

  // Destruction hides it from Render at once; the sweep in the next Update then removes it from
  // both lists and from name lookup.
  doomed->Destroy();
  manager->Render();
  EXPECT_EQ(Entries("render"), Journal{"render:kept"});

  manager->Update(0);
  EXPECT_EQ(manager->GetEntities().size(), 1u);
  EXPECT_EQ(manager->GetRenderList().size(), 1u);
  EXPECT_EQ(manager->FindEntity("doomed"), nullptr);
}

TEST_F(EntityTest, ManagerDeletesPendingAndAdmittedEntitiesWhenDestroyed) {
  const int before = ROZOFramework::CCountBase::GetLiveCount();
  manager->SetFocusTo(Admit("admitted"));
  Add("pending");
  ASSERT_EQ(ROZOFramework::CCountBase::GetLiveCount(), before + 2);

  // Resetting the manager deletes the admitted and the still-pending entity alike, bringing the
  // live count back, and clears the current manager, even with the admitted one on the focus
  // stack.
  manager.reset();

  EXPECT_EQ(ROZOFramework::CCountBase::GetLiveCount(), before);
  EXPECT_EQ(CEntityManager::GetCurrent(), nullptr);
}

// ---- render order --------------------------------------------------------

TEST_F(EntityTest, EntitiesAreDrawnByLayerThenScreenDepth) {
  ProbeEntity* highLayerLowDepth = Admit("layer2-depth-5");
  ProbeEntity* lowLayerHighDepth = Admit("layer1-depth9");
  ProbeEntity* lowLayerLowDepth = Admit("layer1-depth1");
  // Layer decides first: depth -5 on layer 2 still draws after depth 9 on layer 1.
  highLayerLowDepth->SetLayer(2);
  highLayerLowDepth->SetZ(-5);
  lowLayerHighDepth->SetLayer(1);
  lowLayerHighDepth->SetZ(9);
  lowLayerLowDepth->SetLayer(1);
  lowLayerLowDepth->SetZ(1);

  manager->Render();

  EXPECT_EQ(Entries("render"),
            (Journal{"render:layer1-depth1", "render:layer1-depth9", "render:layer2-depth-5"}));
  EXPECT_FALSE(manager->IsSortNeeded());
}

TEST_F(EntityTest, ChildSortsWithItsParentsLayerAndItsOwnScreenDepth) {
  ProbeEntity* parent = Admit("parent");
  ProbeEntity* child = Admit("child");
  ProbeEntity* between = Admit("between");
  // The child sets no layer yet sorts in its parent's layer 3, at parent depth 1 plus its own 2,
  // so between at 2.5 falls between them.
  parent->SetLayer(3);
  parent->SetZ(1);
  child->AttachTo(parent);
  child->SetZ(2);     // screen depth 3
  between->SetLayer(3);
  between->SetZ(2.5f);

  manager->Render();

  EXPECT_EQ(Entries("render"), (Journal{"render:parent", "render:between", "render:child"}));
}

TEST_F(EntityTest, DepthChangesReorderTheDrawing) {
  ProbeEntity* a = Admit("a");
  ProbeEntity* b = Admit("b");
  a->SetZ(1);
  b->SetZ(2);
  manager->Render();
  journal.clear();

  // Changing a listed entity's depth flags a new sort; a at 3 then follows b at 2.
  a->SetZ(3);
  EXPECT_TRUE(manager->IsSortNeeded());
  manager->Render();

  EXPECT_EQ(Entries("render"), (Journal{"render:b", "render:a"}));
}

// A screen's picture and the controls over it often share their layer and
// depth; they must then be drawn in the order they entered the render list,
// the same in every frame, however many entities the list holds.
TEST_F(EntityTest, EntitiesWithEqualLayerAndDepthAreDrawnInTheOrderTheyCameIn) {
  Journal expected;
  // Sixty entries of equal layer and depth in arrival order, framed by back at depth -1 first and
  // front at depth 1 last; a sort that is not stable could reorder the middle.
  for (int i = 0; i < 60; ++i) {
    const std::string tag = "equal" + std::to_string(i);
    Admit(tag);
    expected.push_back("render:" + tag);
  }
  ProbeEntity* front = Admit("front");
  front->SetZ(1);
  ProbeEntity* back = Admit("back");
  back->SetZ(-1);
  expected.insert(expected.begin(), "render:back");
  expected.push_back("render:front");

  manager->Render();

  EXPECT_EQ(Entries("render"), expected);
}

TEST_F(EntityTest, NaNLayerOrDepthSortsAsZero) {
  // Enough entries for the sort to partition rather than insert.
  for (int i = 0; i < 40; ++i) {
    ProbeEntity* entity = Admit("e" + std::to_string(i));
    // Of 40 entries, 14 layers and 10 depths are NaN; the rest run from -2 to 2 and from -3 to 3,
    // so the NaN entries must fall among real zeros.
    entity->SetLayer(i % 3 == 0 ? kNaN : static_cast<float>(i % 5) - 2);
    entity->SetZ(i % 4 == 0 ? kNaN : static_cast<float>(i % 7) - 3);
  }

  manager->Render();

  ASSERT_EQ(Entries("render").size(), 40u);
  const auto& list = manager->GetRenderList();
  // Maps NaN to 0 so the check can use ordinary comparisons; depths are compared only within an
  // equal layer.
  auto key = [](float v) { return std::isnan(v) ? 0.0f : v; };
  for (std::size_t i = 1; i < list.size(); ++i) {
    const float previousLayer = key(list[i - 1]->GetLayer()), layer = key(list[i]->GetLayer());
    EXPECT_LE(previousLayer, layer) << i;
    if (previousLayer == layer) {
      EXPECT_LE(key(list[i - 1]->GetScrZ()), key(list[i]->GetScrZ())) << i;
    }
  }
}

TEST_F(EntityTest, HiddenEntityAddedToTheManagerIsNeverDrawnUntilShown) {
  ProbeEntity* entity = Add("hidden");
  // Hidden before admission: admission does not list it, so no sort is due; Show then lists it and
  // asks for one.
  entity->Hide();
  manager->Update(0);
  manager->Render();
  EXPECT_TRUE(Entries("render").empty());
  EXPECT_FALSE(manager->IsSortNeeded());

  entity->Show();
  EXPECT_TRUE(manager->IsSortNeeded());
  manager->Render();
  EXPECT_EQ(Entries("render"), Journal{"render:hidden"});
}

TEST_F(EntityTest, EntityShownBeforeItsAdmissionIsDrawnAtOnce) {
  ProbeEntity* early = Add("early");
  // Shown before admission, it is listed and drawn at once, and admission does not add it a second
  // time.
  early->Show();
  manager->Render();
  EXPECT_EQ(Entries("render"), Journal{"render:early"});
  manager->Update(0);  // admission leaves it listed once
  EXPECT_EQ(manager->GetRenderList().size(), 1u);
}

// ---- render walk ---------------------------------------------------------

class RenderWalkTest : public EntityTest {
 protected:
  // Four entities at depths 0 to 3, so they draw as first, second, third, fourth; one Render sorts
  // the list and the journal is cleared so each test sees only its own walk.
  void SetUp() override {
    for (const char* tag : {"first", "second", "third", "fourth"}) {
      ProbeEntity* entity = Admit(tag);
      entity->SetZ(static_cast<float>(entities.size()));
      entities.push_back(entity);
    }
    manager->Render();
    journal.clear();
  }
  std::vector<ProbeEntity*> entities;
};

TEST_F(RenderWalkTest, EntityHiddenByAnEarlierRenderIsNotDrawnInThatWalk) {
  // Hidden after the walk started but before their turn, second and fourth are skipped.
  entities[0]->onRender = [&] {
    entities[1]->Hide();
    entities[3]->Hide();
  };

  manager->Render();

  EXPECT_EQ(Entries("render"), (Journal{"render:first", "render:third"}));
}

TEST_F(RenderWalkTest, EntityHidingItselfAndOthersLetsTheWalkReachEveryoneElse) {
  // second hides an entity already drawn and then itself; the walk still reaches third and fourth,
  // and the list is left holding those two.
  entities[1]->onRender = [&] {
    entities[0]->Hide();
    entities[1]->Hide();
  };

  manager->Render();

  EXPECT_EQ(Entries("render"), (Journal{"render:first", "render:second", "render:third", "render:fourth"}));
  EXPECT_EQ(manager->GetRenderList().size(), 2u);
}

TEST_F(RenderWalkTest, EntitiesShownDuringTheWalkAreDrawnFromTheNextFrame) {
  std::vector<ProbeEntity*> extra;
  for (int i = 0; i < 3; ++i) {
    extra.push_back(Admit("extra" + std::to_string(i)));
    extra.back()->SetZ(10.0f + static_cast<float>(i));
    extra.back()->Hide();
  }
  manager->Render();
  journal.clear();
  // The three extras, at depths 10 to 12, are shown during the walk: this frame draws the original
  // four, the next all seven.
  entities[0]->onRender = [&] {
    for (ProbeEntity* entity : extra) entity->Show();
  };

  manager->Render();
  EXPECT_EQ(Entries("render").size(), 4u);

  entities[0]->onRender = nullptr;
  journal.clear();
  manager->Render();
  EXPECT_EQ(Entries("render").size(), 7u);
}

TEST_F(RenderWalkTest, ReattachingAndReshowingInsideRenderDrawsEachEntityAtMostOnce) {
  CEntity hiddenParent;
  hiddenParent.Hide();
  // Leaving and rejoining the list, re-showing and a depth change inside one walk must draw nobody
  // twice and skip nobody; the depth change leaves a sort pending for the next frame.
  entities[0]->onRender = [&] {
    entities[2]->AttachTo(&hiddenParent);  // leaves the list
    entities[2]->Detach();
    entities[2]->Show();                   // back at the end of the list
    entities[3]->Hide();
    entities[3]->Show();
    entities[1]->SetZ(-1);
  };

  manager->Render();

  Journal rendered = Entries("render");
  EXPECT_EQ(rendered, (Journal{"render:first", "render:second", "render:third", "render:fourth"}));
  EXPECT_TRUE(manager->IsSortNeeded());
}

TEST_F(RenderWalkTest, ShowingManyEntitiesInsideRenderDoesNotDisturbTheWalk) {
  // More than the reserved room, so the list must grow under the walk.
  std::vector<std::unique_ptr<CEntity>> crowd;
  for (int i = 0; i < 3000; ++i) {
    crowd.push_back(std::make_unique<CEntity>());
    crowd.back()->Hide();
  }
  entities[0]->onRender = [&] {
    // 3000 entities outside the manager are shown during the walk; each joins the render list,
    // which reaches 3004, while only the original four are drawn.
    for (auto& entity : crowd) entity->Show();
  };

  manager->Render();

  EXPECT_EQ(Entries("render").size(), 4u);
  EXPECT_EQ(manager->GetRenderList().size(), 3004u);
}

// ---- focus stack ---------------------------------------------------------

TEST_F(EntityTest, SetFocusToReleasesTheOldTopAndSetsTheNewOne) {
  ProbeEntity* a = Admit("a");
  ProbeEntity* b = Admit("b");

  // Each SetFocusTo first releases the current top, if any, then sets and pushes the new entity;
  // the stack is listed from the bottom.
  manager->SetFocusTo(a);
  manager->SetFocusTo(b);

  EXPECT_EQ(journal, (Journal{"focus-set:a", "focus-released:a", "focus-set:b"}));
  EXPECT_EQ(manager->GetFocusStack(), (std::vector<CEntity*>{a, b}));
}

TEST_F(EntityTest, SettingTheFocusToTheTopAgainStacksItTwice) {
  ProbeEntity* a = Admit("a");
  manager->SetFocusTo(a);
  journal.clear();

  // The top is released and set again, and a second copy is pushed.
  manager->SetFocusTo(a);

  EXPECT_EQ(journal, (Journal{"focus-released:a", "focus-set:a"}));
  EXPECT_EQ(manager->GetFocusStack(), (std::vector<CEntity*>{a, a}));
}

TEST_F(EntityTest, ReleasingTheTopHandsTheFocusToTheEntityBelow) {
  ProbeEntity* a = Admit("a");
  ProbeEntity* b = Admit("b");
  manager->SetFocusTo(a);
  manager->SetFocusTo(b);
  journal.clear();

  // Popping the top releases it and gives the focus to the entity now on top.
  manager->ReleaseFocus(b);

  EXPECT_EQ(journal, (Journal{"focus-released:b", "focus-set:a"}));
  EXPECT_EQ(manager->GetFocusStack(), std::vector<CEntity*>{a});
}

TEST_F(EntityTest, ReleasingAnEntityBelowTheTopRemovesItQuietly) {
  ProbeEntity* a = Admit("a");
  ProbeEntity* b = Admit("b");
  ProbeEntity* c = Admit("c");
  for (ProbeEntity* e : {a, b, a, c}) manager->SetFocusTo(e);
  journal.clear();

  // Stack from the bottom a, b, a, c: only the lowest a is removed and only a is told, while c
  // keeps the focus.
  manager->ReleaseFocus(a);

  EXPECT_EQ(journal, Journal{"focus-released:a"});
  EXPECT_EQ(manager->GetFocusStack(), (std::vector<CEntity*>{b, a, c})) << "the first copy from the bottom";
}

TEST_F(EntityTest, ReleasingAnEntityNotOnTheStackOnlyTellsIt) {
  ProbeEntity* a = Admit("a");
  ProbeEntity* stranger = Admit("stranger");
  // With an empty stack nothing happens; with a stack the stranger is still told it was released,
  // and the stack is unchanged.
  manager->ReleaseFocus(stranger);
  EXPECT_TRUE(journal.empty()) << "an empty stack tells nobody";

  manager->SetFocusTo(a);
  journal.clear();
  manager->ReleaseFocus(stranger);

  EXPECT_EQ(journal, Journal{"focus-released:stranger"});
  EXPECT_EQ(manager->GetFocusStack(), std::vector<CEntity*>{a});
}

TEST_F(EntityTest, NullEntityLeavesTheFocusStackAlone) {
  ProbeEntity* a = Admit("a");
  manager->SetFocusTo(a);
  journal.clear();

  // Null is ignored by both calls.
  manager->SetFocusTo(nullptr);
  manager->ReleaseFocus(nullptr);

  EXPECT_TRUE(journal.empty());
  EXPECT_EQ(manager->GetFocusStack(), std::vector<CEntity*>{a});
}

TEST_F(EntityTest, DestroyedTopIsPoppedByTheSweepAndTheEntityBelowGetsTheFocus) {
  ProbeEntity* below = Admit("below");
  ProbeEntity* top = Admit("top");
  manager->SetFocusTo(below);
  manager->SetFocusTo(top);
  journal.clear();

  // The sweep pops the dead top without releasing it and gives the focus to below.
  top->Destroy();
  manager->Update(0);

  EXPECT_EQ(Entries("focus"), Journal{"focus-set:below"}) << "the dead entity hears nothing";
  EXPECT_EQ(manager->GetFocusStack(), std::vector<CEntity*>{below});
}

// stack lists entity indexes pushed in order, 0 being the one destroyed; left is the expected
// stack from the bottom, notified the focus entries seen during the sweep.
struct FocusDeathCase {
  const char* what;
  std::vector<int> stack;  // indexes into a, b; the dead one is 0
  std::vector<int> left;
  std::vector<std::string> notified;
};

class FocusDeathTest : public EntityTest, public ::testing::WithParamInterface<FocusDeathCase> {};

// Every copy of a deleted entity leaves the stack, wherever it stood; the
// survivors must never be asked to call it afterwards.
TEST_P(FocusDeathTest, DeletedEntityLeavesNoCopyOnTheFocusStack) {
  const FocusDeathCase& c = GetParam();
  ProbeEntity* entities[] = {Admit("dead"), Admit("alive")};
  for (int index : c.stack) manager->SetFocusTo(entities[index]);
  journal.clear();

  entities[0]->Destroy();
  manager->Update(0);

  std::vector<CEntity*> expected;
  for (int index : c.left) expected.push_back(entities[index]);
  EXPECT_EQ(manager->GetFocusStack(), expected) << c.what;
  EXPECT_EQ(Entries("focus"), c.notified) << c.what;

  // Drain the stack: under AddressSanitizer a stale copy would be reached here.
  while (!manager->GetFocusStack().empty()) manager->ReleaseFocus(manager->GetFocusStack().back());
}

// When the dead entity was on top, alive becomes the top and is told focus-set; when alive was
// already on top or the stack held only the dead one, no one is told. Copies below the top are
// removed as well, leaving {1} or an empty stack.
const FocusDeathCase kFocusDeathCases[] = {
    {"duplicated on top", {1, 0, 0}, {1}, {"focus-set:alive"}},
    {"on top and at the bottom", {0, 1, 0}, {1}, {"focus-set:alive"}},
    {"twice below the top", {0, 0, 1}, {1}, {}},
    {"alone, twice", {0, 0}, {}, {}},
    {"below the top", {0, 1}, {1}, {}},
};

INSTANTIATE_TEST_SUITE_P(Cases, FocusDeathTest, ::testing::ValuesIn(kFocusDeathCases),
                         testcases::ByWhat());

// ---- names ---------------------------------------------------------------

TEST_F(EntityTest, FindEntityTakesTheDottedFullName) {
  ProbeEntity* screen = Admit("menu");
  ProbeEntity* button = Admit("play");
  ProbeEntity* label = Admit("caption");
  button->AttachTo(screen);
  label->AttachTo(button);

  // Full names join ancestors with dots, top first; the bare child name, a differently cased name
  // and the empty name find nothing.
  EXPECT_EQ(manager->FindEntity("menu"), screen);
  EXPECT_EQ(manager->FindEntity("menu.play"), button);
  EXPECT_EQ(manager->FindEntity("menu.play.caption"), label);
  EXPECT_EQ(manager->FindEntity("play"), nullptr);
  EXPECT_EQ(manager->FindEntity("Menu.play"), nullptr);
  EXPECT_EQ(manager->FindEntity(""), nullptr);
}

TEST_F(EntityTest, FindEntityReturnsTheFirstInUpdateOrderAndIgnoresPendingOnes) {
  ProbeEntity* first = Admit("twin");
  Admit("twin");
  Add("pending");

  // Of two admitted twins the first admitted is returned; the pending entity is not yet
  // searchable.
  EXPECT_EQ(manager->FindEntity("twin"), first);
  EXPECT_EQ(manager->FindEntity("pending"), nullptr);
}

TEST_F(EntityTest, DestroyEntityMarksTheNamedEntity) {
  ProbeEntity* screen = Admit("menu");
  ProbeEntity* button = Admit("play");
  button->AttachTo(screen);

  // Only the named child is marked for destruction; unknown and empty names change nothing.
  manager->DestroyEntity("menu.play");
  manager->DestroyEntity("nothing");
  manager->DestroyEntity("");

  EXPECT_FALSE(button->IsAlive());
  EXPECT_TRUE(screen->IsAlive());
}

}  // namespace
}  // namespace entitytest
