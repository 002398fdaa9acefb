// The script host: running texts and files, calling global functions, and
// how every kind of script error is reported: one console line and one
// "Lua error: " log row, with the caller carrying on and the stack intact.
// The one app test that includes luabind: it binds native functions and a
// class for scripts to derive from.
#include <gtest/gtest.h>

#include <luabind/luabind.hpp>
#include <lua.hpp>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "App/script_manager.h"
#include "platform/termination.h"
#include "script_error_capture.h"

namespace {

using apptest::ScriptErrorCapture;

// Tests the process-wide script host (CScriptManager) through bound native functions,
// script-defined globals and a fresh ScriptErrorCapture per test, which records console lines and
// "Lua error: " log rows. SetUpTestSuite binds ThrowNative, CallByName and the Greeter class once,
// then defines RaiseX and RaiseTable. ErrorCases builds a table of failing runs that two tests
// share, and ExpectedMessage and MessageMatches judge the messages those runs report. Most tests
// compare the Lua stack top before and after a run to show nothing is left behind. The hook test
// uses SeenInPlainLua to run each chunk in a fresh standard Lua state and expects the host to give
// the same result.
void ThrowNative() { throw std::runtime_error("Specified wrong texture file name"); }

// Lets a script re-enter the host by name. CallFunction's success flag is dropped, so a failing
// inner call never stops the script that made it.
void CallByName(const std::string& name) { CScriptManager::GetInstance()->CallFunction(name); }

// A native class that scripts extend; native code calls its virtual.
class Greeter {
 public:
  virtual ~Greeter() = default;
  // The native default; a script class that does not override Greet, such as Quiet below, is
  // expected to end up here.
  virtual std::string Greet(const std::string& name) { return "Hello, " + name; }
};

// Named as the wrapper in class_<Greeter, GreeterWrapper>, so objects that scripts create are
// GreeterWrappers, and a native virtual call on them comes here first.
class GreeterWrapper : public Greeter, public luabind::wrap_base {
 public:
  std::string Greet(const std::string& name) override {
    // Calls the Lua object's "Greet". It comes back as a plain object and is then cast, so a
    // result that is not a string throws luabind::cast_failed rather than failing inside call.
    luabind::object result = call<luabind::object>("Greet", name);
    return luabind::object_cast<std::string>(result);
  }
  // The qualified call skips virtual dispatch; calling greeter->Greet here would come back into
  // the wrapper and call into Lua again.
  static std::string DefaultGreet(Greeter* greeter, const std::string& name) { return greeter->Greeter::Greet(name); }
};

// How native code calls a script override: a failure has been reported by
// the host and leaves its message on the stack for the catcher.
std::string AskGreeting(Greeter& greeter, const std::string& name) {
  // Taken before the try so the error handler can pop the message the failed call leaves.
  lua_State* L = CScriptManager::GetInstance()->GetLuaState();
  try {
    // A Lua error raised inside the override reaches native code as a luabind::error.
    return greeter.Greet(name);
  } catch (const luabind::error&) {
    // Removes the error message the host left on the stack after reporting it; without this pop,
    // each failed call would leave the stack one higher.
    lua_pop(L, 1);
  } catch (const luabind::cast_failed&) {
  }
  // Both kinds of failure end with an empty greeting. Only the luabind::error path pops anything.
  return "";
}

class ScriptHostTest : public ::testing::Test {
 protected:
  // Runs before the suite's first test, so the bindings and the two raising functions stay in the
  // shared state for every test that follows.
  static void SetUpTestSuite() {
    using namespace luabind;
    CScriptManager* host = CScriptManager::GetInstance();
    module(host->GetLuaState())[
        def("ThrowNative", &ThrowNative),
        def("CallByName", &CallByName),
        class_<Greeter, GreeterWrapper>("Greeter")
            .def(constructor<>())
            .def("Greet", &Greeter::Greet, &GreeterWrapper::DefaultGreet)];
    // RaiseX fails with a string; RaiseTable fails with a table, which tests how a message that is
    // not text is reported.
    ASSERT_TRUE(host->DoString("function RaiseX() error('x') end\n"
                               "function RaiseTable() error({}) end"));
  }

  CScriptManager* Host() const { return CScriptManager::GetInstance(); }
  // Each test records this before a run and compares it after, to show a run neither leaks values
  // onto the stack nor pops what it did not push.
  int StackTop() const { return lua_gettop(Host()->GetLuaState()); }
  ::testing::AssertionResult Holds(const std::string& expression) {
    // A false expression makes assert raise, which the host reports as a console line; the failure
    // text therefore prints the captured lines.
    if (Host()->DoString("assert(" + expression + ")")) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "script errors: " << ::testing::PrintToString(capture.ConsoleLines());
  }

  // Built fresh for every test: a new folder and Log.html, plus the console sink, which its
  // destructor detaches.
  ScriptErrorCapture capture;
};

struct ErrorCase {
  const char* what;
  // Returns the host's success flag; every case is expected to return false.
  std::function<bool(CScriptManager*)> run;
  const char* expectedMessage;  // the whole message, or its end after "..."
};

// Writes broken.lua again on each call. Its third line indexes a nil local, so the reported
// position is ":3:". The two file cases depend on the folder path, so they carry no fixed message
// and ExpectedMessage builds it.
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

// With the folder "/t/", for example, the missing-file case expects "cannot open /t/missing.lua".
std::string ExpectedMessage(const ErrorCase& c, const std::string& folder) {
  if (c.expectedMessage) return c.expectedMessage;
  if (std::string(c.what) == "missing file") return "cannot open " + folder + "missing.lua";
  return folder + "broken.lua:3: attempt to index local 't' (a nil value)";
}

bool MessageMatches(const std::string& message, const std::string& expected) {
  // Starting with "..." means the message need only end with the rest. For example, "...:1: x"
  // keeps ":1: x", which matches "[string \"...\"]:1: x". A message shorter than the tail fails
  // the size check before any compare is made.
  if (expected.compare(0, 3, "...") != 0) return message == expected;
  const std::string tail = expected.substr(3);
  return message.size() >= tail.size() && message.compare(message.size() - tail.size(), tail.size(), tail) == 0;
}

TEST_F(ScriptHostTest, EveryScriptErrorGivesOneConsoleLineAndOneLogRow) {
  const std::string folder = capture.Folder().Path();
  for (const ErrorCase& c : ErrorCases(folder)) {
    SCOPED_TRACE(c.what);
    // Counts are taken per case, so rows left by earlier cases in the same log do not count
    // against this one.
    const std::size_t linesBefore = capture.ConsoleLines().size();
    const std::size_t rowsBefore = capture.LogErrorMessages().size();
    const int top = StackTop();

    EXPECT_FALSE(c.run(Host()));

    // ASSERT rather than EXPECT, so that the back() calls below always have a line to read.
    ASSERT_EQ(capture.ConsoleLines().size(), linesBefore + 1);
    const std::vector<std::string> rows = capture.LogErrorMessages();
    ASSERT_EQ(rows.size(), rowsBefore + 1);
    const std::string& line = capture.ConsoleLines().back();
    EXPECT_TRUE(MessageMatches(line, ExpectedMessage(c, folder))) << line;
    // The log row must carry exactly the console text.
    EXPECT_EQ(rows.back(), line);
    EXPECT_EQ(StackTop(), top);
  }
}

TEST_F(ScriptHostTest, AThousandFailuresLeaveTheStackAsItWas) {
  const std::vector<ErrorCase> cases = ErrorCases(capture.Folder().Path());
  const int top = StackTop();
  constexpr int kFailures = 1000;
  int failed = 0;
  // Cycles through the nine cases about 111 times each and counts the runs that report failure.
  for (int i = 0; i < kFailures; ++i) failed += cases[i % cases.size()].run(Host()) ? 0 : 1;
  EXPECT_EQ(failed, kFailures);
  EXPECT_EQ(StackTop(), top);
  // Exactly one console line per failure, even after a thousand of them.
  EXPECT_EQ(capture.ConsoleLines().size(), static_cast<std::size_t>(kFailures));
  EXPECT_EQ(capture.LogErrorMessages().size(), static_cast<std::size_t>(kFailures));
  // The host must still run new code afterwards.
  EXPECT_TRUE(Host()->DoString("host_still_works = true"));
  EXPECT_TRUE(Holds("host_still_works"));
}

TEST_F(ScriptHostTest, SuccessfulRunsReportNothingAndDropTheirResults) {
  const int top = StackTop();
  // The three returned values must be dropped; the stack-top check below catches any that stay.
  EXPECT_TRUE(Host()->DoString("return 1, 2, 3"));
  EXPECT_TRUE(Host()->DoString("function Answer() answered = 42 return 'ignored' end"));
  // The 'ignored' return value is also dropped; only the global side effect is kept.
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
  // Different case and backslashes name the same file; the counter reaches 2 only if this spelling
  // also ran.
  EXPECT_TRUE(Host()->DoFile(folder + "lua\\gameinit.LUA"));
  EXPECT_TRUE(Holds("game_init_ran == 2"));
}

TEST_F(ScriptHostTest, CallsPassTheirArguments) {
  ASSERT_TRUE(Host()->DoString("function Sum(a, b) sum = a + b end"));
  const int top = StackTop();
  // The pusher returns how many values it pushed, here 2. They arrive in push order as a = 40 and
  // b = 2.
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
  // A number gives "" although Lua could convert 42 to text; only a string result is passed back.
  EXPECT_EQ(Host()->CallFunctionForText("Number", line), "");
  EXPECT_EQ(Host()->CallFunctionForText("Nothing", line), "");
  EXPECT_TRUE(capture.ConsoleLines().empty());
  // This call and the next each add one console line, which is why the count below is 2.
  EXPECT_EQ(Host()->CallFunctionForText("RaiseX", line), "");
  EXPECT_EQ(Host()->CallFunctionForText("ProcessNoSuchCommand", line), "");
  EXPECT_EQ(capture.ConsoleLines().size(), 2u);
  EXPECT_EQ(StackTop(), top);
}

TEST_F(ScriptHostTest, NestedCallsShareTheStateAndAnInnerErrorEndsOnlyTheInnerCall) {
  ASSERT_TRUE(Host()->DoString("function Inner() inner_ran = true end\n"
                               "function Outer() CallByName('Inner') CallByName('RaiseX') outer_finished = true end"));
  const int top = StackTop();
  // Succeeds although RaiseX failed inside it, because CallByName drops the inner failure;
  // outer_finished shows that the rest of Outer ran.
  EXPECT_TRUE(Host()->CallFunction("Outer"));
  EXPECT_TRUE(Holds("inner_ran and outer_finished"));
  EXPECT_EQ(capture.ConsoleLines().size(), 1u);
  EXPECT_EQ(capture.LogErrorMessages().size(), 1u);
  EXPECT_EQ(StackTop(), top);
}

TEST_F(ScriptHostTest, NativeCodeReachesAScriptOverrideOfABoundClass) {
  // Pirate overrides Greet, Quiet does not, and Broken raises. Each __init calls Greeter.__init so
  // the native part of the object is built.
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
  // Casts the script global to a native Greeter*, which points at the wrapper object created for
  // the script instance.
  const auto greeter = [L](const char* name) {
    return luabind::object_cast<Greeter*>(luabind::globals(L)[name]);
  };
  const int top = StackTop();

  EXPECT_EQ(AskGreeting(*greeter("pirate"), "Ann"), "Ahoy, Ann");
  EXPECT_EQ(AskGreeting(*greeter("quiet"), "Ann"), "Hello, Ann");
  EXPECT_TRUE(capture.ConsoleLines().empty());

  // The host reports Broken's error once, and AskGreeting then pops the message it left.
  EXPECT_EQ(AskGreeting(*greeter("broken"), "Ann"), "");
  ASSERT_EQ(capture.ConsoleLines().size(), 1u);
  // The message starts with a chunk position, so only its end is compared.
  EXPECT_TRUE(MessageMatches(capture.ConsoleLines()[0], "...: no greeting for Ann")) << capture.ConsoleLines()[0];
  EXPECT_EQ(capture.LogErrorMessages(), capture.ConsoleLines());
  EXPECT_EQ(StackTop(), top);
}

TEST_F(ScriptHostTest, ReportErrorLogsTheTextOnTopOfTheStack) {
  lua_State* L = Host()->GetLuaState();
  lua_pushstring(L, "reported by hand");
  // Logs the top value without popping it, so the test pops it itself; no console line is written.
  Host()->ReportError();
  lua_pop(L, 1);
  EXPECT_EQ(capture.LogErrorMessages(), std::vector<std::string>{"reported by hand"});
  EXPECT_TRUE(capture.ConsoleLines().empty());
}

// What a chunk leaves in the global "seen", run in a state as the standard
// libraries make it, or the error it ended with.
std::string SeenInPlainLua(const std::string& chunk) {
  // A separate state from the host's, closed by the deleter on every return path.
  const std::unique_ptr<lua_State, void (*)(lua_State*)> plain(luaL_newstate(), &lua_close);
  luaL_openlibs(plain.get());
  // An error result is marked with "error: " so it cannot be mistaken for a value of "seen".
  if (luaL_dostring(plain.get(), chunk.c_str()) != 0) return std::string("error: ") + lua_tostring(plain.get(), -1);
  lua_getglobal(plain.get(), "seen");
  // "nil" when "seen" was never set or holds neither a string nor a number.
  return lua_tostring(plain.get(), -1) ? lua_tostring(plain.get(), -1) : "nil";
}

// Scripts see the hooks they set as they would in plain Lua 5.1, never the
// host's own watch: what debug.gethook gives, the save-and-restore idiom of
// a profiler or tracer, the events their hooks get, a coroutine's hook of
// its own and the argument errors.
TEST_F(ScriptHostTest, ScriptsSeeTheirOwnHooksAsInPlainLua) {
  struct Case {
    const char* what;
    const char* chunk;  // leaves what it saw in "seen"
  };
  const Case cases[] = {
      {"nothing set",
       "seen = select('#', debug.gethook()) .. ' ' .. tostring((debug.gethook())) .. ' ' .. "
       "select(2, debug.gethook()) .. ' ' .. select(3, debug.gethook())"},
      {"the save-and-restore idiom",
       "local lines = 0\n"
       "local h, m, c = debug.gethook()\n"
       "debug.sethook(function() lines = lines + 1 end, 'l')\n"
       "local x = 1\n"
       "x = x + 1\n"
       "debug.sethook(h, m, c)\n"
       "local during = lines\n"
       "x = x + 1\n"
       "seen = during .. ' ' .. lines .. ' ' .. tostring((debug.gethook()))"},
      {"a hook restored over another",
       "local function tracer() end\n"
       "debug.sethook(tracer, 'cr', 5)\n"
       "local h, m, c = debug.gethook()\n"
       "debug.sethook(function() end, 'l')\n"
       "debug.sethook(h, m, c)\n"
       "local restored, mask, count = debug.gethook()\n"
       "debug.sethook()\n"
       "seen = tostring(restored == tracer) .. ' ' .. mask .. ' ' .. count"},
      {"call, return, line and count events",
       "local events = {}\n"
       "local function sum(n)\n"
       "  local s = 0\n"
       "  for i = 1, n do s = s + i end\n"
       "  return s\n"
       "end\n"
       "debug.sethook(function(event, line) events[#events + 1] = event .. ':' .. tostring(line) end, 'crl', 7)\n"
       "sum(5)\n"
       "local h, m, c = debug.gethook()\n"
       "debug.sethook()\n"
       "seen = table.concat(events, ' ') .. ' | ' .. m .. ' ' .. c"},
      {"a coroutine's own hook",
       "local events = {}\n"
       "local co = coroutine.create(function()\n"
       "  local a = 1\n"
       "  coroutine.yield()\n"
       "  a = a + 1\n"
       "end)\n"
       "local function hook(event, line) events[#events + 1] = event .. ':' .. tostring(line) end\n"
       "debug.sethook(co, hook, 'l')\n"
       "coroutine.resume(co)\n"
       "local between = 0\n"
       "coroutine.resume(co)\n"
       "local h, m, c = debug.gethook(co)\n"
       "seen = table.concat(events, ' ') .. ' | ' .. tostring(h == hook) .. ' ' .. m .. ' ' .. c .. ' | ' .. "
       "tostring((debug.gethook()))"},
      {"wrong arguments",
       "local co = coroutine.create(function() end)\n"
       "local function hook() end\n"
       "local function failure(...)\n"
       "  local arguments = {...}\n"
       "  return select(2, pcall(function() debug.sethook(unpack(arguments)) end))\n"
       "end\n"
       "seen = table.concat({failure(hook), failure(1, 'l'), failure(hook, 'l', 'x'), failure(co, hook)}, ' | ')"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Clears the global so a value left by the previous case cannot pass this one.
    ASSERT_TRUE(Host()->DoString("seen = nil"));
    // The plain Lua result is the expected one; the host must match it exactly.
    const std::string expected = SeenInPlainLua(c.chunk);
    EXPECT_TRUE(Host()->DoString(c.chunk));
    lua_State* L = Host()->GetLuaState();
    lua_getglobal(L, "seen");
    EXPECT_EQ(lua_tostring(L, -1) ? lua_tostring(L, -1) : "nil", expected);
    lua_pop(L, 1);
  }
  // None of these chunks should raise an error in the host.
  EXPECT_TRUE(capture.ConsoleLines().empty()) << ::testing::PrintToString(capture.ConsoleLines());
}

// The host's watch stays whatever hooks a script sets: a loop that runs on
// once the game is asked to end is stopped, also where the script switched
// hooks off (on its thread or a coroutine's, or in the stop's own error
// handler) or set a line or count hook of its own, and the host tells its
// stop from the scripts' own errors. The request is made as a desktop makes
// it, with a signal to this process, and nothing takes it.
TEST_F(ScriptHostTest, ALoopIsStoppedWhenTheGameIsAskedToEndWhateverHooksTheScriptSet) {
  struct Case {
    const char* what;
    const char* hooks;  // Lua run before the loop
  };
  // In the last case, xpcall catches each stop and its handler switches hooks off, yet the loop
  // still ends as the stop, since the host's watch outlasts the handler.
  const Case cases[] = {
      {"none set", ""},
      {"hooks switched off", "debug.sethook()"},
      {"a line hook of its own", "debug.sethook(function() end, 'l')"},
      {"a count hook of its own", "debug.sethook(function() end, '', 100)"},
      {"a coroutine's hooks switched off", "coroutine.wrap(function() debug.sethook() RunOn() end)()"},
      {"hooks switched off in the stop's error handler",
       "while os.clock() < deadline do xpcall(RunOn, function() debug.sethook() end) end"},
  };
  // Installed before SIGTERM is raised, so the signal is recorded as a request instead of ending
  // the process.
  platform::InstallTerminationHandlers();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // No bound: this process goes on after the request.
    platform::SetEndingTimesForTests(platform::kSignalsTogether, std::chrono::milliseconds(0));
    // The request is made with a real signal to this process, and the next line checks that the
    // handler recorded it.
    ASSERT_EQ(std::raise(SIGTERM), 0);
    ASSERT_TRUE(platform::TerminationRequested());
    // Runs on for seconds, far past the stop, and then ends by itself.
    const bool ended = Host()->DoString(std::string("deadline = os.clock() + 3\n"
                                                    "function RunOn() while os.clock() < deadline do end end\n") +
                                        c.hooks + "\nRunOn()");
    // Cleared at once, before the checks, so that a failed assertion cannot leave the request set
    // for later cases.
    platform::ResetTerminationForTests();
    EXPECT_FALSE(ended);
    // Only the end of the message is fixed; what comes before it depends on where the loop was
    // stopped.
    EXPECT_TRUE(MessageMatches(Host()->GetLastError(), "...stopped: the game is asked to end"))
        << Host()->GetLastError();
    // The host must tell its own stop from an ordinary script error.
    EXPECT_TRUE(Host()->LastErrorWasTheStop());
    // Removes any hook the case set, so the next case starts with no script hooks.
    EXPECT_TRUE(Host()->DoString("debug.sethook()"));
  }
}

}  // namespace
