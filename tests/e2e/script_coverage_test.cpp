// The record of the script face on a small state of its own: what a script
// calls is used, through a derived class's instance too; what it only could
// call is not.
#include <gtest/gtest.h>

#include <luabind/luabind.hpp>

#include <lua.hpp>

#include <string>
#include <vector>

#include "script_coverage.h"

namespace e2etest {
namespace {

struct Base {
  virtual ~Base() = default;
  int Size() const { return 1; }
};
struct Derived : Base {};
struct Lonely {};

int Twice(int value) { return 2 * value; }
int Never() { return 0; }
void Take(const Base&) {}
Derived* MadeNatively() {
  static Derived made;
  return &made;
}

class ScriptCoverageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    luaL_openlibs(L);
    luabind::open(L);
    before_ = RegisteredNames(L);
    luabind::module(L)[luabind::class_<Base>("Base").def("Size", &Base::Size),
                       luabind::class_<Derived, Base>("Derived").def(luabind::constructor<>()),
                       luabind::class_<Lonely>("Lonely").def(luabind::constructor<>()),
                       luabind::def("Twice", &Twice), luabind::def("Never", &Never), luabind::def("Take", &Take),
                       luabind::def("MadeNatively", &MadeNatively)];
  }
  void TearDown() override { lua_close(L); }
  bool Run(const std::string& text) { return luaL_dostring(L, text.c_str()) == 0; }

  lua_State* L = luaL_newstate();
  ScriptSurface before_;
};

TEST_F(ScriptCoverageTest, CallsAndInstancesMakeUseAndTheRestIsListed) {
  const ScriptSurface surface = Without(RegisteredNames(L), before_, ScriptSurface{});
  EXPECT_EQ(surface.functions, (std::set<std::string>{"MadeNatively", "Never", "Take", "Twice"}));
  EXPECT_EQ(surface.classes, (std::set<std::string>{"Base", "Derived", "Lonely"}));
  std::vector<std::string> unused;
  {
    ScriptCoverage coverage(L);
    // Size is the base's own member, called on a derived instance: both
    // classes are used; Twice is called from inside a script function.
    ASSERT_TRUE(Run("local function four() return Twice(2) end "
                    "local d = Derived() assert(d:Size() == 1 and four() == 4)"));
    unused = coverage.Unused(surface);
  }
  EXPECT_EQ(unused, (std::vector<std::string>{"function MadeNatively", "function Never", "function Take",
                                              "class Lonely"}));
  // The hook has gone with the record.
  EXPECT_EQ(lua_gethook(L), nullptr);
}

TEST_F(ScriptCoverageTest, AnInstanceHandedToAFunctionUsesItsClassButNotItsBase) {
  const ScriptSurface surface{{}, {"Base", "Derived"}};
  ScriptCoverage coverage(L);
  // Made natively, no member of its own called: handed over, it is used.
  ASSERT_TRUE(Run("Take(MadeNatively())"));
  EXPECT_EQ(coverage.Unused(surface), (std::vector<std::string>{"class Base"}));
}

}  // namespace
}  // namespace e2etest
