// Checks that our luabind build (compiled against Lua 5.1) works, and pins the
// luabind behaviours the script host relies on or has to work around.
#include <gtest/gtest.h>

#include <luabind/luabind.hpp>
#include <luabind/exception_handler.hpp>
#include <lua.hpp>  // luaL_openlibs; wraps the C headers in extern "C"

#include <memory>
#include <stdexcept>
#include <string>

namespace {

// Owns a Lua 5.1 state with the standard library and luabind opened.
struct LuaState {
  LuaState() : L(luaL_newstate()) {
    luaL_openlibs(L);
    luabind::open(L);
  }
  ~LuaState() { lua_close(L); }
  LuaState(const LuaState&) = delete;
  LuaState& operator=(const LuaState&) = delete;

  // Runs a chunk; returns the error text, or "" on success.
  std::string Run(const char* code) {
    if (luaL_dostring(L, code) == 0) return "";
    std::string message = lua_tostring(L, -1);
    lua_pop(L, 1);
    return message;
  }

  lua_State* L;
};

// A C++ class that scripts extend by deriving from it.
class Actor {
 public:
  virtual ~Actor() = default;
  virtual int Act(int x) { return x + 1; }
};

// Routes Act to a Lua override when the script defines one, else to the C++
// default. Two traps:
// - wrap_base::call<void> (like call_member<void>) makes the call in a
//   destructor that is implicitly noexcept: a script error there ends the
//   program with std::terminate. call<luabind::object> makes the call while
//   converting the result, so the error leaves as luabind::error.
// - Calling self["act"](self, x) instead would find the C++ binding itself when
//   the script does not override it, and recurse until Lua's C stack overflows.
//   call() picks the default implementation (DefaultAct) in that case.
class ActorWrapper : public Actor, public luabind::wrap_base {
 public:
  int Act(int x) override {
    luabind::object result = call<luabind::object>("act", x);
    return luabind::object_cast<int>(result);
  }
  static int DefaultAct(Actor* actor, int x) { return actor->Actor::Act(x); }
};

// Counts destructions, to see whether Lua's collector deletes objects it does
// not own.
struct Texture {
  static int destroyed;
  ~Texture() { ++destroyed; }
  int Width() const { return 64; }
};
int Texture::destroyed = 0;

void LoadTexture(const std::string& name) {
  if (name != "hero.png") throw std::runtime_error("Specified wrong texture file name");
}

void BindAll(lua_State* L) {
  using namespace luabind;
  module(L)[
      class_<Actor, ActorWrapper>("Actor")
          .def(constructor<>())
          .def("act", &Actor::Act, &ActorWrapper::DefaultAct),
      // No constructor: scripts only ever see textures owned by C++.
      class_<Texture>("Texture").def("width", &Texture::Width),
      def("load_texture", &LoadTexture)];
}

TEST(LuabindSmokeTest, RunsOnLua51) {
  LuaState lua;
  ASSERT_EQ(lua.Run("assert(_VERSION == 'Lua 5.1', _VERSION)"), "");
  // 5.1's standard library, which 5.2 changed or removed.
  ASSERT_EQ(lua.Run("assert(type(unpack) == 'function')\n"
                    "assert(type(setfenv) == 'function')\n"
                    "assert(type(loadstring) == 'function')\n"
                    "assert(type(table.getn) == 'function')"),
            "");
}

TEST(LuabindSmokeTest, LuaClassOverridesCppVirtual) {
  LuaState lua;
  BindAll(lua.L);
  ASSERT_EQ(lua.Run("class 'Hero' (Actor)\n"
                    "function Hero:__init() Actor.__init(self) end\n"
                    "function Hero:act(x) return x * 10 end\n"
                    "class 'Plain' (Actor)\n"
                    "function Plain:__init() Actor.__init(self) end\n"
                    "hero = Hero()\n"
                    "plain = Plain()\n"
                    "base = Actor()\n"
                    "assert(hero:act(2) == 20)\n"
                    "assert(plain:act(2) == 3)\n"
                    "assert(base:act(2) == 3)"),
            "");

  luabind::object hero = luabind::globals(lua.L)["hero"];
  Actor* actor = luabind::object_cast<Actor*>(hero);
  ASSERT_NE(actor, nullptr);
  EXPECT_EQ(actor->Act(4), 40);  // C++ virtual call reaches the Lua override

  // A Lua class that does not override falls back to the C++ method.
  luabind::object plain = luabind::globals(lua.L)["plain"];
  EXPECT_EQ(luabind::object_cast<Actor*>(plain)->Act(4), 5);
  luabind::object base = luabind::globals(lua.L)["base"];
  EXPECT_EQ(luabind::object_cast<Actor*>(base)->Act(4), 5);

  // Calling a method by name with self passed explicitly, from outside the
  // wrapper: reaches the override, or the C++ method through the wrapper.
  luabind::object result = hero["act"](hero, 7);
  EXPECT_EQ(luabind::object_cast<int>(result), 70);
  result = plain["act"](plain, 7);
  EXPECT_EQ(luabind::object_cast<int>(result), 8);
}

TEST(LuabindSmokeTest, ScriptErrorsThrowAndKeepTheStackBalanced) {
  LuaState lua;
  BindAll(lua.L);
  ASSERT_EQ(lua.Run("class 'Broken' (Actor)\n"
                    "function Broken:__init() Actor.__init(self) end\n"
                    "function Broken:act(x) error('script failed ' .. x) end\n"
                    "broken = Broken()"),
            "");
  luabind::object broken = luabind::globals(lua.L)["broken"];
  Actor* actor = luabind::object_cast<Actor*>(broken);

  const int top = lua_gettop(lua.L);
  // luabind::error carries no text: the message is left on top of the Lua
  // stack, and the catcher must pop it.
  try {
    actor->Act(1);
    FAIL() << "expected luabind::error";
  } catch (const luabind::error& e) {
    EXPECT_EQ(e.state(), lua.L);
    ASSERT_EQ(lua_gettop(lua.L), top + 1);
    EXPECT_NE(std::string(lua_tostring(lua.L, -1)).find("script failed 1"), std::string::npos);
    lua_pop(lua.L, 1);
  }

  int caught = 0;
  for (int i = 0; i < 1000; ++i) {
    try {
      if (i % 2 == 0) {
        actor->Act(i);  // through the C++ virtual and the wrapper
      } else {
        luabind::object r = broken["act"](broken, i);  // through a luabind::object call
      }
    } catch (const luabind::error&) {
      ++caught;
      lua_pop(lua.L, 1);
    }
  }
  EXPECT_EQ(caught, 1000);
  EXPECT_EQ(lua_gettop(lua.L), top);
}

TEST(LuabindSmokeTest, NativeExceptionBecomesLuaErrorWithBareMessage) {
  LuaState lua;
  BindAll(lua.L);
  // Without a handler luabind decorates the text with the exception type.
  ASSERT_EQ(lua.Run("local ok, msg = pcall(load_texture, 'nope.png')\n"
                    "assert(not ok)\n"
                    "assert(msg == \"std::runtime_error: 'Specified wrong texture file name'\", msg)"),
            "");

  // Handlers are process-wide and never freed: register them once.
  static const bool registered = [] {
    luabind::register_exception_handler<std::runtime_error>(
        [](lua_State* L, const std::runtime_error& e) { lua_pushstring(L, e.what()); });
    return true;
  }();
  ASSERT_TRUE(registered);

  ASSERT_EQ(lua.Run("local ok, msg = pcall(load_texture, 'nope.png')\n"
                    "assert(not ok)\n"
                    "assert(msg == 'Specified wrong texture file name', msg)\n"
                    "load_texture('hero.png')"),
            "");
  // Uncaught in the script, the same text reaches the host.
  EXPECT_EQ(lua.Run("load_texture('nope.png')"), "Specified wrong texture file name");
}

TEST(LuabindSmokeTest, RawPointersAreNotOwnedByLua) {
  Texture::destroyed = 0;
  auto texture = std::make_unique<Texture>();
  {
    LuaState lua;
    BindAll(lua.L);
    luabind::globals(lua.L)["tex"] = texture.get();
    ASSERT_EQ(lua.Run("assert(tex:width() == 64)\n"
                      "local copy = tex\n"
                      "tex = nil\n"
                      "copy = nil\n"
                      "collectgarbage('collect')\n"
                      "collectgarbage('collect')"),
              "");
    EXPECT_EQ(Texture::destroyed, 0);
    // Without a constructor scripts cannot make their own.
    EXPECT_NE(lua.Run("local t = Texture()"), "");
  }
  EXPECT_EQ(Texture::destroyed, 0);  // closing the state does not delete it either
  EXPECT_EQ(texture->Width(), 64);
}

// wrap_base::call<void> / call_member<void> run the call in a destructor that
// is implicitly noexcept, so a script error aborts the program.
TEST(LuabindSmokeDeathTest, CallMemberVoidTerminatesOnScriptError) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_DEATH(
      {
        LuaState lua;
        BindAll(lua.L);
        lua.Run("class 'Broken' (Actor)\n"
                "function Broken:__init() Actor.__init(self) end\n"
                "function Broken:act(x) error('boom') end\n"
                "broken = Broken()");
        luabind::object broken = luabind::globals(lua.L)["broken"];
        luabind::call_member<void>(broken, "act", 1);
      },
      "terminate called after throwing an instance of 'luabind::error'");
}

}  // namespace
