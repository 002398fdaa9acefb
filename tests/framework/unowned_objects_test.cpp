// The registry of objects that scripts made and nobody owns: kept until an
// owner takes them, deleted, newest first, when the entity manager goes and
// before it deletes its own.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "entity_probe.h"
#include "framework/unowned_script_objects.h"

using ROZOFramework::CEntity;
using ROZOFramework::CUnownedScriptObjects;

namespace entitytest {
namespace {

// Journals its destruction with its parent at that moment, if any.
class DyingEntity : public CEntity {
 public:
  DyingEntity(Journal* journal, std::string tag) : m_journal(journal), m_tag(std::move(tag)) { SetName(m_tag); }
  ~DyingEntity() override {
    m_journal->push_back("deleted:" + GetFullName());
  }

 private:
  Journal* m_journal;
  std::string m_tag;
};

// Something else first in the layout, so the entity part starts later than
// the object: keys must be the whole object's address.
struct Payload {
  virtual ~Payload() = default;
  double data[3] = {};
};
class OffsetEntity : public Payload, public DyingEntity {
 public:
  using DyingEntity::DyingEntity;
};

class UnownedObjectsTest : public EntityTest {
 protected:
  CUnownedScriptObjects& registry = CUnownedScriptObjects::Instance();
};

TEST_F(UnownedObjectsTest, TheManagerGoingDeletesWhatNobodyTookNewestFirstBeforeItsOwn) {
  auto* parent = new DyingEntity(&journal, "parent");
  manager->AddEntity(parent);
  auto* first = new DyingEntity(&journal, "first");
  auto* second = new DyingEntity(&journal, "second");
  registry.Keep(first);
  registry.Keep(second);
  registry.Keep(second);  // kept once
  second->AttachTo(parent);
  manager->Update(0);
  EXPECT_EQ(registry.Count(), 2u);
  EXPECT_TRUE(journal.empty());

  manager.reset();

  // The child went while its parent was still there.
  EXPECT_EQ(journal, (Journal{"deleted:parent.second", "deleted:first", "deleted:parent"}));
  EXPECT_EQ(registry.Count(), 0u);
}

TEST_F(UnownedObjectsTest, AnOwnerTakingAnObjectReleasesItThroughAnyBase) {
  auto* taken = new OffsetEntity(&journal, "taken");
  auto* handed = new OffsetEntity(&journal, "handed");
  registry.Keep(taken);
  registry.Keep(handed);
  ASSERT_NE(static_cast<void*>(static_cast<CEntity*>(taken)), static_cast<void*>(taken));
  EXPECT_TRUE(registry.Holds(static_cast<CEntity*>(taken)));

  // The entity manager takes one, a native owner the other.
  manager->AddEntity(taken);
  registry.Release(static_cast<Payload*>(handed));
  EXPECT_EQ(registry.Count(), 0u);
  delete handed;
  manager.reset();
  EXPECT_EQ(journal, (Journal{"deleted:handed", "deleted:taken"}));
}

TEST_F(UnownedObjectsTest, AnEntityDeletedBySomeoneElseIsNeverDeletedAgain) {
  auto* entity = new DyingEntity(&journal, "e");
  auto* offset = new OffsetEntity(&journal, "offset");
  registry.Keep(entity);
  registry.Keep(offset);
  delete entity;
  delete static_cast<Payload*>(offset);
  EXPECT_EQ(registry.Count(), 0u);
  registry.DeleteAll();
  EXPECT_EQ(journal, (Journal{"deleted:e", "deleted:offset"}));
}

}  // namespace
}  // namespace entitytest
