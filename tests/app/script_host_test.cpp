// The script host: running texts and files, calling global functions, and
// how every kind of script error is reported: one console line and one
// "Lua error: " log row, with the caller carrying on and the stack intact.
// The one app test that includes luabind: it binds native functions and a
// class for scripts to derive from.
#include <gtest/gtest.h>

#include <luabind/luabind.hpp>
#include <lua.hpp>

#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "App/script_manager.h"
#include "script_error_capture.h"

namespace {

using apptest::ScriptErrorCapture;

void ThrowNative() { throw std::runtime_error("Specified wrong texture file name"); }

void CallByName(const std::string& name) { CScriptManager::GetInstance()->CallFunction(name); }

// A native class that scripts extend; native code calls its virtual.
class Greeter {
 public:
  virtual ~Greeter() = default;
  virtual std::string Greet(const std::string& name) { return "Hello, " + name; }
};

class GreeterWrapper : public Greeter, public luabind::wrap_base {
 public:
  std::string Greet(const std::string& name) override {
    luabind::object result = call<luabind::object>("Greet", name);
    return luabind::object_cast<std::string>(result);
  }
  static std::string DefaultGreet(Greeter* greeter, const std::string& name) { return greeter->Greeter::Greet(name); }
};

// How native code calls a script override: a failure has been reported by
// the host and leaves its message on the stack for the catcher.
std::string AskGreeting(Greeter& greeter, const std::string& name) {
  lua_State* L = CScriptManager::GetInstance()->GetLuaState();
  try {
    return greeter.Greet(name);
  } catch (const luabind::error&) {
    lua_pop(L, 1);
  } catch (const luabind::cast_failed&) {
  }
  return "";
}

class ScriptHostTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    using namespace luabind;
    CScriptManager* host = CScriptManager::GetInstance();
    module(host->GetLuaState())[
        def("ThrowNative", &ThrowNative),
        def("CallByName", &CallByName),
        class_<Greeter, GreeterWrapper>("Greeter")
            .def(constructor<>())
            .def("Greet", &Greeter::Greet, &GreeterWrapper::DefaultGreet)];
    ASSERT_TRUE(host->DoString("function RaiseX() error('x') end\n"
                               "function RaiseTable() error({}) end"));
  }

  CScriptManager* Host() const { return CScriptManager::GetInstance(); }
  int StackTop() const { return lua_gettop(Host()->GetLuaState()); }
  ::testing::AssertionResult Holds(const std::string& expression) {
    if (Host()->DoString("assert(" + expression + ")")) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "script errors: " << ::testing::PrintToString(capture.ConsoleLines());
  }

  ScriptErrorCapture capture;
};

struct ErrorCase {
  const char* what;
  std::function<bool(CScriptManager*)> run;
  const char* expectedMessage;  // the whole message, or its end after "..."
};

std::vector<ErrorCase> ErrorCases(const std::string& folder) {
  const std::string brokenFile = folder + "broken.lua";
  frameworktest::WriteFile(brokenFile, "local ok = true\nlocal t = nil\nreturn t.field\n");
  return {
      {"syntax error", [](CScriptManager* h) { return h->DoString("x = = 1"); },
       "[string \"x = = 1\"]:1: unexpected symbol near '='"},
      {"run-time error", [](CScriptManager* h) { return h->DoString("local t = nil\nreturn t.field"); },
       "...:2: attempt to index local 't' (a nil value)"},
      {"undefined global function", [](CScriptManager* h) { return h->CallFunction("NoSuchFunction"); },
       "attempt to call a nil value"},
      {"error('x') in a called function", [](CScriptManager* h) { return h->CallFunction("RaiseX"); },
       "...:1: x"},
      {"error value that is not text", [](CScriptManager* h) { return h->CallFunction("RaiseTable"); },
       "(error object is a table value)"},
      {"native exception in a text", [](CScriptManager* h) { return h->DoString("ThrowNative()"); },
       "Specified wrong texture file name"},
      {"native exception called by name", [](CScriptManager* h) { return h->CallFunction("ThrowNative"); },
       "Specified wrong texture file name"},
      {"missing file", [folder](CScriptManager* h) { return h->DoFile(folder + "missing.lua"); }, nullptr},
      {"error in a file", [brokenFile](CScriptManager* h) { return h->DoFile(brokenFile); }, nullptr},
  };
}

std::string ExpectedMessage(const ErrorCase& c, const std::string& folder) {
  if (c.expectedMessage) return c.expectedMessage;
  if (std::string(c.what) == "missing file") return "cannot open " + folder + "missing.lua";
  return folder + "broken.lua:3: attempt to index local 't' (a nil value)";
}

bool MessageMatches(const std::string& message, const std::string& expected) {
  if (expected.compare(0, 3, "...") != 0) return message == expected;
  const std::string tail = expected.substr(3);
  return message.size() >= tail.size() && message.compare(message.size() - tail.size(), tail.size(), tail) == 0;
}

TEST_F(ScriptHostTest, EveryScriptErrorGivesOneConsoleLineAndOneLogRow) {
  const std::string folder = capture.Folder().Path();
  for (const ErrorCase& c : ErrorCases(folder)) {
    SCOPED_TRACE(c.what);
    const std::size_t linesBefore = capture.ConsoleLines().size();
    const std::size_t rowsBefore = capture.LogErrorMessages().size();
    const int top = StackTop();

    EXPECT_FALSE(c.run(Host()));

    ASSERT_EQ(capture.ConsoleLines().size(), linesBefore + 1);
    const std::vector<std::string> rows = capture.LogErrorMessages();
    ASSERT_EQ(rows.size(), rowsBefore + 1);
    const std::string& line = capture.ConsoleLines().back();
    EXPECT_TRUE(MessageMatches(line, ExpectedMessage(c, folder))) << line;
    EXPECT_EQ(rows.back(), line);
    EXPECT_EQ(StackTop(), top);
  }
}

TEST_F(ScriptHostTest, AThousandFailuresLeaveTheStackAsItWas) {
  const std::vector<ErrorCase> cases = ErrorCases(capture.Folder().Path());
  const int top = StackTop();
  constexpr int kFailures = 1000;
  int failed = 0;
  for (int i = 0; i < kFailures; ++i) failed += cases[i % cases.size()].run(Host()) ? 0 : 1;
  EXPECT_EQ(failed, kFailures);
  EXPECT_EQ(StackTop(), top);
  EXPECT_EQ(capture.ConsoleLines().size(), static_cast<std::size_t>(kFailures));
  EXPECT_EQ(capture.LogErrorMessages().size(), static_cast<std::size_t>(kFailures));
  EXPECT_TRUE(Host()->DoString("host_still_works = true"));
  EXPECT_TRUE(Holds("host_still_works"));
}

TEST_F(ScriptHostTest, SuccessfulRunsReportNothingAndDropTheirResults) {
  const int top = StackTop();
  EXPECT_TRUE(Host()->DoString("return 1, 2, 3"));
  EXPECT_TRUE(Host()->DoString("function Answer() answered = 42 return 'ignored' end"));
  EXPECT_TRUE(Host()->CallFunction("Answer"));
  EXPECT_TRUE(Holds("answered == 42"));
  EXPECT_EQ(StackTop(), top);
  EXPECT_TRUE(capture.ConsoleLines().empty());
  EXPECT_TRUE(capture.LogErrorMessages().empty());
}

TEST_F(ScriptHostTest, FilesAreFoundThroughThePathResolver) {
  const std::string folder = capture.Folder().Path();
  ASSERT_TRUE(std::filesystem::create_directory(folder + "Lua"));
  frameworktest::WriteFile(folder + "Lua/GameInit.lua", "game_init_ran = (game_init_ran or 0) + 1\n");
  EXPECT_TRUE(Host()->DoFile(folder + "Lua/GameInit.lua"));
  EXPECT_TRUE(Host()->DoFile(folder + "lua\\gameinit.LUA"));
  EXPECT_TRUE(Holds("game_init_ran == 2"));
}

TEST_F(ScriptHostTest, CallsPassTheirArguments) {
  ASSERT_TRUE(Host()->DoString("function Sum(a, b) sum = a + b end"));
  const int top = StackTop();
  EXPECT_TRUE(Host()->CallFunction("Sum", [](lua_State* L) {
    lua_pushinteger(L, 40);
    lua_pushinteger(L, 2);
    return 2;
  }));
  EXPECT_TRUE(Holds("sum == 42"));
  EXPECT_EQ(StackTop(), top);
}

TEST_F(ScriptHostTest, ATextResultIsEmptyAfterAnErrorOrForAnythingButAString) {
  ASSERT_TRUE(Host()->DoString("function Echo(line) return 'echo ' .. line end\n"
                               "function Number(line) return 42 end\n"
                               "function Nothing(line) end"));
  const auto line = [](lua_State* L) {
    lua_pushstring(L, "help");
    return 1;
  };
  const int top = StackTop();
  EXPECT_EQ(Host()->CallFunctionForText("Echo", line), "echo help");
  EXPECT_EQ(Host()->CallFunctionForText("Number", line), "");
  EXPECT_EQ(Host()->CallFunctionForText("Nothing", line), "");
  EXPECT_TRUE(capture.ConsoleLines().empty());
  EXPECT_EQ(Host()->CallFunctionForText("RaiseX", line), "");
  EXPECT_EQ(Host()->CallFunctionForText("ProcessNoSuchCommand", line), "");
  EXPECT_EQ(capture.ConsoleLines().size(), 2u);
  EXPECT_EQ(StackTop(), top);
}

TEST_F(ScriptHostTest, NestedCallsShareTheStateAndAnInnerErrorEndsOnlyTheInnerCall) {
  ASSERT_TRUE(Host()->DoString("function Inner() inner_ran = true end\n"
                               "function Outer() CallByName('Inner') CallByName('RaiseX') outer_finished = true end"));
  const int top = StackTop();
  EXPECT_TRUE(Host()->CallFunction("Outer"));
  EXPECT_TRUE(Holds("inner_ran and outer_finished"));
  EXPECT_EQ(capture.ConsoleLines().size(), 1u);
  EXPECT_EQ(capture.LogErrorMessages().size(), 1u);
  EXPECT_EQ(StackTop(), top);
}

TEST_F(ScriptHostTest, NativeCodeReachesAScriptOverrideOfABoundClass) {
  ASSERT_TRUE(Host()->DoString("class 'Pirate' (Greeter)\n"
                               "function Pirate:__init() Greeter.__init(self) end\n"
                               "function Pirate:Greet(name) return 'Ahoy, ' .. name end\n"
                               "class 'Quiet' (Greeter)\n"
                               "function Quiet:__init() Greeter.__init(self) end\n"
                               "class 'Broken' (Greeter)\n"
                               "function Broken:__init() Greeter.__init(self) end\n"
                               "function Broken:Greet(name) error('no greeting for ' .. name) end\n"
                               "pirate, quiet, broken = Pirate(), Quiet(), Broken()"));
  lua_State* L = Host()->GetLuaState();
  const auto greeter = [L](const char* name) {
    return luabind::object_cast<Greeter*>(luabind::globals(L)[name]);
  };
  const int top = StackTop();

  EXPECT_EQ(AskGreeting(*greeter("pirate"), "Ann"), "Ahoy, Ann");
  EXPECT_EQ(AskGreeting(*greeter("quiet"), "Ann"), "Hello, Ann");
  EXPECT_TRUE(capture.ConsoleLines().empty());

  EXPECT_EQ(AskGreeting(*greeter("broken"), "Ann"), "");
  ASSERT_EQ(capture.ConsoleLines().size(), 1u);
  EXPECT_TRUE(MessageMatches(capture.ConsoleLines()[0], "...: no greeting for Ann")) << capture.ConsoleLines()[0];
  EXPECT_EQ(capture.LogErrorMessages(), capture.ConsoleLines());
  EXPECT_EQ(StackTop(), top);
}

TEST_F(ScriptHostTest, ReportErrorLogsTheTextOnTopOfTheStack) {
  lua_State* L = Host()->GetLuaState();
  lua_pushstring(L, "reported by hand");
  Host()->ReportError();
  lua_pop(L, 1);
  EXPECT_EQ(capture.LogErrorMessages(), std::vector<std::string>{"reported by hand"});
  EXPECT_TRUE(capture.ConsoleLines().empty());
}

}  // namespace
