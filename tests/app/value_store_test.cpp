// Reference counting, value holders, the named value store and StringToBool.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "App/pointer.h"
#include "App/ref_counter.h"
#include "App/string_to_bool.h"
#include "App/value_holder.h"
#include "App/value_store.h"
#include "tests/leak_check.h"

namespace {

// Counts its own destructions.
class Tracked : public CRefCounter {
 public:
  // Defaults to deletion when the count reaches zero; OwnedElsewhere is passed only where another
  // owner deletes the object.
  explicit Tracked(int* destroyed, RefOwnership ownership = RefOwnership::DeletedAtZero)
      : CRefCounter(ownership), m_destroyed(destroyed) {}
  // Incrementing through the pointer lets a test see a deletion after the object is gone.
  ~Tracked() override { ++*m_destroyed; }

 private:
  int* m_destroyed;
};

TEST(PointerTest, DeletesTheObjectWithItsLastReference) {
  int destroyed = 0;
  auto* object = new Tracked(&destroyed);
  {
    // Taking the raw pointer adds the first reference: count 1.
    CPointer<Tracked> first(object);
    {
      CPointer<Tracked> second = first;
      EXPECT_EQ(object->GetRefCount(), 2);
    }
    EXPECT_EQ(object->GetRefCount(), 1);
    EXPECT_EQ(destroyed, 0);
  }
  EXPECT_EQ(destroyed, 1);
}

TEST(PointerTest, AssigningTheHeldObjectKeepsItAlive) {
  int destroyed = 0;
  CPointer<Tracked> pointer(new Tracked(&destroyed));
  Tracked* object = pointer.Get();
  // Assigning the pointer already held must take the new reference before dropping the old one.
  // Done the other way round, the count would reach 0 and delete the object before it was taken
  // again.
  pointer = object;
  EXPECT_EQ(destroyed, 0);
  EXPECT_EQ(object->GetRefCount(), 1);
  const CPointer<Tracked>& same = pointer;
  pointer = same;
  EXPECT_EQ(destroyed, 0);
  EXPECT_EQ(object->GetRefCount(), 1);
}

TEST(PointerTest, ATemporaryCopyLeavesTheCountAsItWas) {
  int destroyed = 0;
  CPointer<Tracked> pointer(new Tracked(&destroyed));
  // Passing by value adds one reference for the lambda's run (1 becomes 2), and it is dropped
  // again on return.
  const auto countThroughCopy = [](CPointer<Tracked> copy) { return copy->GetRefCount(); };
  EXPECT_EQ(countThroughCopy(pointer), 2);
  EXPECT_EQ(pointer->GetRefCount(), 1);
}

TEST(PointerTest, ReassigningReleasesTheOldObjectAfterTakingTheNew) {
  int destroyedFirst = 0;
  int destroyedSecond = 0;
  CPointer<Tracked> pointer(new Tracked(&destroyedFirst));
  // The first object's only reference is dropped by this assignment, so it is deleted here while
  // the second lives on.
  pointer = new Tracked(&destroyedSecond);
  EXPECT_EQ(destroyedFirst, 1);
  EXPECT_EQ(destroyedSecond, 0);
  pointer.Release();
  EXPECT_TRUE(pointer.IsNull());
  EXPECT_EQ(destroyedSecond, 1);
}

TEST(PointerTest, NeverDeletesAnObjectOwnedElsewhere) {
  int destroyed = 0;
  // Held the way an owner such as the entity manager holds a control, which
  // deletes it itself later.
  auto owned = std::make_unique<Tracked>(&destroyed, RefOwnership::OwnedElsewhere);
  {
    // The count still goes from 1 back to 0 when the pointer leaves scope, but with OwnedElsewhere
    // nothing is deleted. The unique_ptr frees the object.
    CPointer<Tracked> pointer(owned.get());
    EXPECT_EQ(owned->GetRefCount(), 1);
  }
  EXPECT_EQ(destroyed, 0);
  EXPECT_EQ(owned->GetRefCount(), 0);
  owned.reset();
  EXPECT_EQ(destroyed, 1);
}

TEST(RefCounterTest, IdentityDiffersForEveryObjectAndCopy) {
  int destroyed = 0;
  Tracked a(&destroyed);
  Tracked b(&destroyed);
  // Copying an object gives a new identity and a count of 0, so references held on the source
  // never pass to the copy.
  Tracked copy(a);
  EXPECT_NE(a.GetIdentity(), b.GetIdentity());
  EXPECT_NE(a.GetIdentity(), copy.GetIdentity());
  EXPECT_EQ(copy.GetRefCount(), 0);
}

// A stand-in for the texture cache: erases and deletes what nobody holds.
struct FakeCache {
  void Release(CValueHolder<int>* holder) {
    ++releases;
    // Records the count at the moment of the call; the test expects 0, meaning every handle had
    // let go first.
    releasedCount = holder->GetRefCount();
    delete holder;
  }
  int releases = 0;
  // Starts at -1 so that a count of 0 can only come from a real call.
  int releasedCount = -1;
};

TEST(ValueHolderPointerTest, TellsItsManagerOnceWhenTheLastHandleGoes) {
  FakeCache cache;
  using Handle = CValueHolderPointer<int, FakeCache>;
  auto* holder = new CValueHolder<int>(42);
  {
    Handle first(&cache, holder, &FakeCache::Release);
    Handle second = first;
    Handle third;
    third = second;
    EXPECT_EQ(holder->GetRefCount(), 3);
    EXPECT_EQ(first.GetValue(), 42);
    // Releasing one of three handles only drops the count to 2; the manager is not called.
    second.Release();
    EXPECT_TRUE(second.IsEmpty());
    EXPECT_EQ(cache.releases, 0);
  }
  // Leaving the scope drops first and third, and the manager is called exactly once, at the last
  // one.
  EXPECT_EQ(cache.releases, 1);
  EXPECT_EQ(cache.releasedCount, 0);
}

TEST(ValueHolderPointerTest, DeletesTheHolderItselfWithoutAManager) {
  using Handle = CValueHolderPointer<std::string, FakeCache>;
  // With no manager and no callback, releasing the last handle deletes the holder directly.
  Handle handle(nullptr, new CValueHolder<std::string>("font"), nullptr);
  EXPECT_EQ(handle.GetValue(), "font");
  handle.Release();  // LeakSanitizer would report the holder otherwise
  EXPECT_TRUE(handle.IsEmpty());
  EXPECT_TRUE(Handle().IsEmpty());
}

TEST(ValueStoreTest, EachTypeReadsBackUnderItsName) {
  CValueStore store;
  // The value comes first and the name second.
  store.SetIntValue(7, "count");
  store.SetBoolValue(true, "enabled");
  store.SetFloatValue(0.5f, "alpha");
  store.SetStringValue("minion", "Font name");
  int count = 0;
  bool enabled = false;
  float alpha = 0;
  std::string font;
  EXPECT_TRUE(store.GetIntValue("count", count));
  EXPECT_TRUE(store.GetBoolValue("enabled", enabled));
  EXPECT_TRUE(store.GetFloatValue("alpha", alpha));
  EXPECT_TRUE(store.GetStringValue("Font name", font));
  EXPECT_EQ(count, 7);
  EXPECT_TRUE(enabled);
  EXPECT_EQ(alpha, 0.5f);
  EXPECT_EQ(font, "minion");
}

TEST(ValueStoreTest, AbsentNameOtherTypeOrOtherCaseLeavesTheOutValueAlone) {
  CValueStore store;
  store.SetIntValue(3, "size");
  std::string text = "unchanged";
  EXPECT_FALSE(store.GetStringValue("missing", text));
  // A name holding another type fails the same way an absent one does, and the out value keeps its
  // old text.
  EXPECT_FALSE(store.GetStringValue("size", text));
  EXPECT_EQ(text, "unchanged");
  int number = -1;
  // Names compare with case: "Size" does not find "size".
  EXPECT_FALSE(store.GetIntValue("Size", number));
  EXPECT_EQ(number, -1);
  EXPECT_TRUE(store.HasValue("size"));
  EXPECT_FALSE(store.HasValue("Size"));
}

TEST(ValueStoreTest, SettingAgainReplacesTheValueAndItsType) {
  CValueStore store;
  store.SetIntValue(1, "value");
  // Setting an existing name replaces the entry's type as well, so the old int read now fails.
  store.SetStringValue("one", "value");
  int number = -1;
  std::string text;
  EXPECT_FALSE(store.GetIntValue("value", number));
  EXPECT_TRUE(store.GetStringValue("value", text));
  EXPECT_EQ(text, "one");
  store.RemoveValue("value");
  // Removing an absent name is allowed and does nothing.
  store.RemoveValue("value");
  EXPECT_FALSE(store.HasValue("value"));
}

TEST(ValueStoreTest, ReleasesHoldersOnOverwriteRemovalAndDestruction) {
  if (!testleaks::CheckerPresent()) GTEST_SKIP() << "needs the sanitizer build's leak checker";
  {
    CValueStore store;
    for (int i = 0; i < 100; ++i) {
      // Over 100 rounds, each overwrite and removal must free the holder it replaces, or the leak
      // checker counts it.
      store.SetStringValue("text " + std::to_string(i), "overwritten");
      store.SetFloatValue(static_cast<float>(i), "removed");
      store.RemoveValue("removed");
    }
    store.SetIntValue(1, "kept until the store goes");
  }
  EXPECT_EQ(testleaks::Found(), 0);
}

struct TruthCase {
  const char* text;
  bool expected;
};

TEST(StringToBoolTest, GivesADefinedResultForEveryText) {
  // As the table fixes it: only "true" in lower case, or text that begins with the number 1 (after
  // leading spaces, whatever follows), reads as true. "2", "-1", capitalised words, blanks and ""
  // all read as false.
  const std::vector<TruthCase> cases = {
      {"true", true},   {"false", false}, {"1", true},    {"0", false},   {" 1", true},
      {"True", false},  {"TRUE", false},  {"yes", false}, {"2", false},   {"-1", false},
      {"", false},      {"truex", false}, {"1abc", true}, {"  ", false},
  };
  for (const TruthCase& c : cases) EXPECT_EQ(StringToBool(c.text), c.expected) << '"' << c.text << '"';
}

}  // namespace
