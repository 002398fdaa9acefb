// The process-wide instance: a construction that announces itself and then
// throws leaves no instance behind, and the next request tries again.
#include <gtest/gtest.h>

#include <stdexcept>

#include "Base/GameManager/singleton.h"

namespace gametest {
namespace {

struct FailsFirst {
  static inline int s_attempts = 0;
  FailsFirst() {
    CSingleton<FailsFirst>::Building(this);
    if (++s_attempts == 1) throw std::runtime_error("the first construction fails");
  }
};

TEST(SingletonTest, AFailedConstructionLeavesNothingAnnouncedAndTheNextRequestBuildsAgain) {
  EXPECT_THROW(CSingleton<FailsFirst>::GetInstance(), std::runtime_error);
  EXPECT_EQ(CSingleton<FailsFirst>::PeekInstance(), nullptr);
  FailsFirst* made = CSingleton<FailsFirst>::GetInstance();
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(CSingleton<FailsFirst>::PeekInstance(), made);
  EXPECT_EQ(FailsFirst::s_attempts, 2);
  CSingleton<FailsFirst>::DestroyInstance();
  EXPECT_EQ(CSingleton<FailsFirst>::PeekInstance(), nullptr);
}

}  // namespace
}  // namespace gametest
