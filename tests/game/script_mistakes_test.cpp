// Ordinary script mistakes are script errors, never crashes: every method of
// every bound class called with nil for its object, constructors called on
// objects that exist, and operators with an object on either side. Each
// gives one "Lua error: " row and the game goes on.
#include <luabind/detail/class_registry.hpp>
#include <luabind/detail/class_rep.hpp>
#include <luabind/luabind.hpp>
#include <luabind/make_function.hpp>

#include <lua.hpp>

#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "App/script_manager.h"
#include "game_app.h"
#include "game_fixture.h"

namespace gametest {
namespace {

using luabind::detail::class_rep;
using luabind::detail::function_object;

// One overload of a member of a bound class, and a call of it with nil in
// the place of its object and values of the right kinds for the rest.
struct NilObjectCall {
  std::string member;     // "<class>.<member>"
  std::string signature;  // as the binding library writes it
  std::string arguments;
  int probe;  // the member's index in the script table "probes"
};

// A script value that the binding library converts to the parameter whose
// type it writes so; nil for any other object, which a pointer takes.
std::string ValueFor(const std::string& type) {
  if (type.find("std::string") != std::string::npos || type.find("char const*") != std::string::npos) return "'x'";
  if (type == "bool") return "true";
  if (type.find("custom [f]") == 0 || type.find("custom [d]") == 0) return "1";
  for (const char* integer : {"int", "unsigned int", "long", "unsigned long", "short", "unsigned short", "char",
                              "unsigned char"})
    if (type == integer) return "1";
  if (type.find("luabind::object") == 0) return "1";
  if (type.back() != '*') {
    if (type.find("Vector") == 0) return "Vector(1, 2)";
    if (type.find("Rect") == 0) return "Rect()";
  }
  return "nil";
}

// nil for the object, then a value for each other parameter, from a
// signature written "<result> <name>(<type>,<type>...)".
std::string ArgumentsWithNilObject(const std::string& signature) {
  const std::size_t open = signature.find('(');
  const std::size_t close = signature.rfind(')');
  std::string arguments;
  std::istringstream types(signature.substr(open + 1, close - open - 1));
  std::string type;
  while (std::getline(types, type, ',')) {
    // The state parameter takes no script value.
    if (type == "lua_State*") continue;
    arguments += arguments.empty() ? "nil" : ", " + ValueFor(type);
  }
  return arguments;
}

// Every overload of every function that a native class defines or inherits,
// each function once; the functions go to the script table "probes".
std::vector<NilObjectCall> NilObjectCalls(lua_State* L) {
  std::vector<NilObjectCall> calls;
  std::set<const void*> seen;
  lua_newtable(L);
  int probes = 0;
  for (const auto& entry : luabind::detail::class_registry::get_registry(L)->get_classes()) {
    class_rep* type = entry.second;
    if (type->get_class_type() != class_rep::cpp_class) continue;
    type->get_table(L);
    lua_pushnil(L);
    while (lua_next(L, -2)) {
      if (lua_type(L, -2) == LUA_TSTRING && lua_iscfunction(L, -1) &&
          luabind::detail::is_luabind_function(L, -1) && seen.insert(lua_topointer(L, -1)).second) {
        lua_pushvalue(L, -1);
        lua_rawseti(L, -5, ++probes);
        lua_getupvalue(L, -1, 1);
        const auto* overload = *static_cast<function_object* const*>(lua_touserdata(L, -1));
        lua_pop(L, 1);
        for (; overload; overload = overload->next) {
          overload->format_signature(L, overload->name.c_str());
          const std::string signature = lua_tostring(L, -1);
          lua_pop(L, 1);
          calls.push_back({std::string(type->name()) + "." + lua_tostring(L, -2), signature,
                           ArgumentsWithNilObject(signature), probes});
        }
      }
      lua_pop(L, 1);
    }
    lua_pop(L, 1);
  }
  lua_setglobal(L, "probes");
  return calls;
}

class ScriptMistakesTest : public GameTest {
 protected:
  // The game application, whose own class joins the others.
  std::unique_ptr<CApplication> MakeApplication() override {
    auto app = std::make_unique<GameApp>();
    app->SetUrlOpener([](const std::string&) { return true; });
    return app;
  }

  void SetUp() override {
    GameTest::SetUp();
    GM();
  }

  // Runs the text, which must fail with one new script error; its message.
  std::string OneError(const std::string& lua) {
    // A row of its own before each case keeps equal errors apart.
    Run("Log('case')");
    const std::size_t before = LuaErrors().size();
    EXPECT_FALSE(Run(lua)) << lua;
    const std::vector<std::string> errors = LuaErrors();
    EXPECT_EQ(errors.size(), before + 1) << lua;
    return errors.size() > before ? errors.back() : std::string();
  }

  lua_State* State() { return CScriptManager::GetInstance()->GetLuaState(); }
};

TEST_F(ScriptMistakesTest, EveryMethodCalledOnNilIsOneScriptErrorNamingClassAndMethod) {
  const std::vector<NilObjectCall> calls = NilObjectCalls(State());
  ASSERT_GT(calls.size(), 200u);
  for (const NilObjectCall& call : calls) {
    SCOPED_TRACE(call.member + ", " + call.signature + " with (" + call.arguments + ")");
    const std::string error = OneError("probes[" + std::to_string(call.probe) + "](" + call.arguments + ")");
    // A method names its class and itself; an operator or a constructor
    // lists its forms, which name both.
    const std::string name = call.member.substr(call.member.find('.') + 1);
    EXPECT_NE(error.find(name), std::string::npos) << error;
  }
  StepGame(2);
  EXPECT_TRUE(Run("probes = nil after = 1"));
}

TEST_F(ScriptMistakesTest, AMethodCalledWithADotOnNilNamesTheClassAndTheMethod) {
  ASSERT_TRUE(Run("s = CreateSprite() f = s.SetSprite"));
  EXPECT_EQ(OneError("f(nil, 'x')"), "Sprite: SetSprite needs a Sprite object to be called on, got nil");
  EXPECT_EQ(OneError("s.SetXY(1, 2)"), "CEntity: SetXY needs a CEntity object to be called on, got number");
  EXPECT_TRUE(Run("s:SetXY(3, 4)"));
  EXPECT_EQ(Number("s:GetX()"), 3);
}

TEST_F(ScriptMistakesTest, AConstructorTakesOnlyTheObjectItsClassIsMaking) {
  ASSERT_TRUE(Run("v = Vector(1, 2) s = Sprite() n = 0"));
  for (const char* call : {"v.__init(5, 3, 4)", "v.__init(v, 3, 4)", "v.__init(nil, 3, 4)", "s.__init(s)",
                           "s.__init(7)", "s.__init(v)"}) {
    SCOPED_TRACE(call);
    EXPECT_NE(OneError(call).find("__init"), std::string::npos);
  }
  EXPECT_EQ(Number("v.x * 10 + v.y"), 12);
  EXPECT_TRUE(Run("w = Vector(5, 6) s2 = Sprite()"));
  EXPECT_EQ(Number("w.y"), 6);
}

TEST_F(ScriptMistakesTest, AnOperatorTheClassDoesNotDefineIsOneScriptErrorOnEitherSide) {
  ASSERT_TRUE(Run("s = CreateSprite() v = Vector(1, 2) gm = GetGameManager()"));
  const struct {
    const char* expression;
    const char* message;
  } cases[] = {
      {"'made ' .. s", "no __concat operator"},  {"s .. 'x'", "no __concat operator"},
      {"'x' .. v", "no __concat operator"},      {"v .. 'x'", "no __concat operator"},
      {"nil .. s", "no __concat operator"},      {"1 + gm", "no __add operator"},
      {"gm + 1", "no __add operator"},           {"-gm", "no __unm operator"},
      {"#s", "no __len operator"},               {"s < s", "no __lt operator"},
      {"s()", "no __call operator"},             {"2 * v", "No matching overload"},
      {"v + 1", "No matching overload"},         {"1 + v", "No matching overload"},
      {"s .. v", "no __concat operator"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.expression);
    const std::string error = OneError(std::string("x = ") + c.expression);
    EXPECT_NE(error.find(c.message), std::string::npos) << error;
  }
  // The console's own report of an unknown line.
  EXPECT_NE(OneError("x = 'unknown command: ' .. gm").find("CGameManager"), std::string::npos);
  StepGame(2);

  // What the classes define works, the object on the right included.
  ASSERT_TRUE(Run("a = Vector(1, 2) + Vector(3, 4) b = -Vector(1, 2) c = Vector(2, 4) / 2 "
                  "d = Vector(1, 1) == Vector(1, 1) t = tostring(s)"));
  EXPECT_EQ(Number("a.x * 10 + a.y"), 46);
  EXPECT_EQ(Number("b.x"), -1);
  EXPECT_EQ(Number("c.y"), 2);
  EXPECT_TRUE(Bool("d"));
  EXPECT_EQ(Text("t:sub(1, 14)"), "Sprite object:");
}

TEST_F(ScriptMistakesTest, ComparingOrPrintingADestroyedEntityIsOneScriptError) {
  ASSERT_TRUE(Run("gone = CreateSprite() other = CreateSprite() gone:Destroy()"));
  StepGame(2);
  for (const char* expression : {"tostring(gone)", "gone == other", "other == gone"}) {
    SCOPED_TRACE(expression);
    EXPECT_NE(OneError(std::string("x = ") + expression).find("no longer exists"), std::string::npos);
  }
  StepGame(2);
  EXPECT_TRUE(Bool("other == other"));
}

TEST_F(ScriptMistakesTest, AParticleSystemsSettingsKeptPastItsEntityAreAScriptError) {
  std::ifstream in(std::string(QB_ENGINE_TEST_DATA) + "/particles/spark.psi", std::ios::binary);
  WriteFile("spark.psi", std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()));
  ASSERT_TRUE(Run("e = CreateParticleSystemEntity('spark.psi', '') info = e:GetParticleSystem().info "
                  "info.fDirection = 2 kept = e:GetParticleSystem()"));
  // The settings are the system's own, not a copy.
  EXPECT_FLOAT_EQ(Number("e:GetParticleSystem().info.fDirection"), 2.0f);
  ASSERT_TRUE(Run("kept.info = info e:Destroy()"));
  StepGame(2);
  EXPECT_NE(OneError("info.fDirection = 1").find("no longer exists"), std::string::npos);
  EXPECT_NE(OneError("d = info.fDirection").find("no longer exists"), std::string::npos);
  EXPECT_NE(OneError("kept.info = info").find("no longer exists"), std::string::npos);
  EXPECT_TRUE(Run("after = 1"));
}

}  // namespace
}  // namespace gametest
