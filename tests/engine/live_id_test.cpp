// Live ids and checked pointers: a pointer reads its object as live exactly
// while that object exists, not once it is freed, nor when another object
// takes its place at the same address.
#include <gtest/gtest.h>

#include <cstdint>
#include <new>

#include "engine/kite_live_id.h"
#include "tests/case_name.h"

namespace {

struct Held {
  kiteLiveId liveId;
  std::uint64_t GetLiveId() const { return liveId.Get(); }
};

// One place for a Held that the cases free and build again.
class Place {
 public:
  Place() { Build(); }
  ~Place() {
    if (m_built) Free();
  }
  Held* Build() {
    m_built = true;
    return new (m_storage) Held;
  }
  void Free() {
    Object()->~Held();
    m_built = false;
  }
  Held* Object() { return std::launder(reinterpret_cast<Held*>(m_storage)); }

 private:
  alignas(Held) unsigned char m_storage[sizeof(Held)];
  bool m_built = false;
};

struct LivePtrCase {
  const char* what;
  // What happens to the held object after the pointer was set.
  void (*after)(Place& place);
  bool live;
};

const LivePtrCase kLivePtrCases[] = {
    {"left alone", [](Place&) {}, true},
    {"assigned another object's value", [](Place& place) { *place.Object() = Held(); }, true},
    {"freed", [](Place& place) { place.Free(); }, false},
    {"freed and another built at its address",
     [](Place& place) {
       place.Free();
       place.Build();
     },
     false},
    {"copied, then freed",
     [](Place& place) {
       Held copy(*place.Object());
       place.Free();
       EXPECT_TRUE(kiteLivePtr<Held>(&copy).Get()) << "the copy is another object, live on its own";
     },
     false},
};

class LivePtrObjectTest : public ::testing::TestWithParam<LivePtrCase> {};

TEST_P(LivePtrObjectTest, ReadsTheObjectOnlyWhileItLives) {
  const LivePtrCase& c = GetParam();
  Place place;
  Held* const address = place.Object();
  const kiteLivePtr<Held> pointer(address);
  c.after(place);

  EXPECT_EQ(pointer.Get(), c.live ? address : nullptr);
  EXPECT_EQ(pointer.IsGone(), !c.live);
  EXPECT_EQ(pointer.Raw(), address) << "kept for comparisons, alive or not";
}

INSTANTIATE_TEST_SUITE_P(Objects, LivePtrObjectTest, ::testing::ValuesIn(kLivePtrCases), testcases::ByWhat());

TEST(LivePtrTest, AnEmptyPointerIsNullButNotGone) {
  kiteLivePtr<Held> pointer;
  EXPECT_EQ(pointer.Get(), nullptr);
  EXPECT_FALSE(pointer.IsGone());
  EXPECT_FALSE(kiteLiveId::IsLive(0));

  // Set to nothing after its object went, it is empty again.
  {
    Held held;
    pointer.Set(&held);
  }
  EXPECT_TRUE(pointer.IsGone());
  pointer.Set(nullptr);
  EXPECT_FALSE(pointer.IsGone());
  EXPECT_EQ(pointer.Raw(), nullptr);
}

}  // namespace
