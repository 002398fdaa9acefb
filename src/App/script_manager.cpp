#include "App/script_manager.h"

#include <lua.hpp>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <utility>
#include <vector>

#include "App/bind_library.h"
#include "App/script_object_ref.h"
#include "framework/log.h"
#include "platform/system.h"
#include "platform/termination.h"

namespace {

constexpr char kLogPrefix[] = "Lua error: ";

CScriptManager* g_instance = nullptr;

// Lua turns only strings and numbers into text; anything else (a table
// raised with error{...}) is named by its type, so the report still says
// what happened.
std::string ErrorText(lua_State* L, int index) {
  if (lua_type(L, index) == LUA_TSTRING || lua_type(L, index) == LUA_TNUMBER) {
    lua_pushvalue(L, index);  // converting a number changes the value in place
    std::size_t length = 0;
    const char* text = lua_tolstring(L, -1, &length);
    std::string result(text, length);
    lua_pop(L, 1);
    return result;
  }
  return std::string("(error object is a ") + luaL_typename(L, index) + " value)";
}

// The lookups run inside the protected call, so a failing one (a globals
// table or object whose metamethods raise) is reported like the call itself.

// Stack: function name, arguments...
int CallGlobalInProtectedMode(lua_State* L) {
  const int argumentCount = lua_gettop(L) - 1;
  lua_pushvalue(L, 1);
  lua_gettable(L, LUA_GLOBALSINDEX);
  lua_replace(L, 1);
  lua_call(L, argumentCount, 1);
  return 1;
}

// Stack: object, method name, arguments...
int CallMethodInProtectedMode(lua_State* L) {
  const int argumentCount = lua_gettop(L) - 2;
  lua_pushvalue(L, 2);
  lua_gettable(L, 1);  // object[name]
  lua_replace(L, 2);   // object, function, arguments
  lua_pushvalue(L, 1);
  lua_pushvalue(L, 2);
  lua_replace(L, 1);
  lua_replace(L, 2);  // function, object, arguments
  lua_call(L, argumentCount + 1, 1);
  return 1;
}

// The script calls under way (a call the scripts make back into the host
// counts too), and whether the watch stopped the outermost one.
int g_callDepth = 0;
bool g_callStopped = false;

// A script call under way, for as long as it lives.
class CallUnderWay {
 public:
  CallUnderWay() {
    if (g_callDepth++ == 0) g_callStopped = false;
  }
  ~CallUnderWay() { --g_callDepth; }
  CallUnderWay(const CallUnderWay&) = delete;
  CallUnderWay& operator=(const CallUnderWay&) = delete;
};

// While the program is asked to end, the scripts are let run this long from
// the request, all their calls together, before a call still running is
// stopped: one that ends in ordinary time is never cut between two changes
// that the exit save would then keep half made, and a frame that makes many
// calls still returns with the exit save's time left. A call that starts
// once this is spent runs until the watch's next look.
constexpr std::int64_t kStopGraceNs = 250'000'000;
// How many steps a script runs between two looks at the request: a look is a
// load or two, and a call is stopped within a few microseconds of its grace.
constexpr int kStepsBetweenLooks = 1000;
constexpr char kStopMessage[] = "stopped: the game is asked to end";

bool CallOverstaysTheEnd() {
  const std::int64_t askedAt = platform::TerminationRequestTime();
  if (askedAt == 0 || g_callDepth == 0) return false;
  return platform::SteadyNanoseconds() - askedAt >= kStopGraceNs;
}

void KeepStopping(lua_State* L, lua_Debug*);

// Looks at the request every kStepsBetweenLooks steps, on every coroutine
// too (a new one takes its creator's hook). A call that overstays the end
// raises an error, and from then on so does every step, call and return of
// it: a loop that catches errors meets it again outside its catch.
void WatchForTheEnd(lua_State* L, lua_Debug*) {
  if (CallOverstaysTheEnd()) {
    g_callStopped = true;
    lua_sethook(L, &KeepStopping, LUA_MASKCALL | LUA_MASKRET | LUA_MASKCOUNT, 1);
    luaL_error(L, kStopMessage);
  }
}

// Once the request is taken (the exit save runs scripts) or another call
// began, the looks go back to their pace.
void KeepStopping(lua_State* L, lua_Debug*) {
  if (g_callStopped && CallOverstaysTheEnd()) luaL_error(L, kStopMessage);
  lua_sethook(L, &WatchForTheEnd, LUA_MASKCOUNT, kStepsBetweenLooks);
}

}  // namespace

CScriptManager* CScriptManager::GetInstance() {
  if (!g_instance) {
    g_instance = new CScriptManager();
    std::atexit(&CScriptManager::DestroyInstance);
  }
  return g_instance;
}

void CScriptManager::DestroyInstance() {
  delete g_instance;
  g_instance = nullptr;
}

CScriptManager::CScriptManager() : m_state(luaL_newstate()) {
  luaL_openlibs(m_state);  // base, package, table, io, os, string, math and debug
  CScriptObjectRef::MarkMainState(m_state);
  OpenScriptBindingLibrary(m_state, &CScriptManager::LuaErrorHandler);
  lua_sethook(m_state, &WatchForTheEnd, LUA_MASKCOUNT, kStepsBetweenLooks);
}

CScriptManager::~CScriptManager() { lua_close(m_state); }

bool CScriptManager::DoString(const std::string& text) {
  // The chunk is named by its own text; Lua shortens it in messages.
  return RunLoadedChunk(luaL_loadbuffer(m_state, text.data(), text.size(), text.c_str()));
}

bool CScriptManager::DoFile(const std::string& path) {
  std::vector<std::uint8_t> bytes;
  if (!platform::ReadWholeFile(path, bytes)) {
    lua_pushstring(m_state, ("cannot open " + path).c_str());
    return RunLoadedChunk(LUA_ERRFILE);
  }
  // "@" makes Lua name the chunk by the path in its messages.
  const std::string chunkName = "@" + path;
  return RunLoadedChunk(luaL_loadbuffer(m_state, reinterpret_cast<const char*>(bytes.data()), bytes.size(),
                                        chunkName.c_str()));
}

// Expects the loaded chunk, or the load error, on top of the stack.
bool CScriptManager::RunLoadedChunk(int loadResult) {
  lua_State* L = m_state;
  const int top = lua_gettop(L) - 1;
  if (loadResult != 0) {
    ReportErrorOnTop();
    lua_settop(L, top);
    return false;
  }
  lua_pushcfunction(L, &CScriptManager::LuaErrorHandler);
  lua_insert(L, top + 1);
  const CallUnderWay underWay;
  const bool succeeded = lua_pcall(L, 0, LUA_MULTRET, top + 1) == 0;
  lua_settop(L, top);
  return succeeded;
}

bool CScriptManager::CallFunction(const std::string& name) {
  return CallFunction(name, [](lua_State*) { return 0; });
}

bool CScriptManager::CallFunction(const std::string& name, const ArgumentPusher& pushArguments) {
  return CallGlobal(name, pushArguments, nullptr);
}

std::string CScriptManager::CallFunctionForText(const std::string& name, const ArgumentPusher& pushArguments) {
  std::string text;
  CallGlobal(name, pushArguments, [&text](lua_State* L) {
    // Like the binding library's conversion to text, only a string converts.
    if (lua_type(L, -1) == LUA_TSTRING) {
      std::size_t length = 0;
      const char* result = lua_tolstring(L, -1, &length);
      text.assign(result, length);
    }
    return true;
  });
  return text;
}

bool CScriptManager::CallFunctionForNumber(const std::string& name, const ArgumentPusher& pushArguments,
                                           double* number) {
  return CallGlobal(name, pushArguments, [this, &name, number](lua_State* L) {
    if (lua_type(L, -1) == LUA_TNUMBER) {
      *number = lua_tonumber(L, -1);
      return true;
    }
    lua_pushstring(L, (name + ": the result is not a number").c_str());
    ReportErrorOnTop();
    return false;
  });
}

bool CScriptManager::CallGlobal(const std::string& name, const ArgumentPusher& pushArguments,
                                const ResultReader& readResult) {
  return ProtectedCall(
      &CallGlobalInProtectedMode,
      [&] {
        lua_pushlstring(m_state, name.data(), name.size());
        return 1 + pushArguments(m_state);
      },
      readResult);
}

bool CScriptManager::CallMethod(const CScriptObjectRef& object, const std::string& name,
                                const ArgumentPusher& pushArguments) {
  return ProtectedCall(&CallMethodInProtectedMode, [&] {
    object.Push(m_state);
    lua_pushlstring(m_state, name.data(), name.size());
    return 2 + pushArguments(m_state);
  });
}

bool CScriptManager::ProtectedCall(int (*thunk)(lua_State*), const std::function<int()>& pushOperands,
                                   const ResultReader& readResult) {
  lua_State* L = m_state;
  const int top = lua_gettop(L);
  lua_pushcfunction(L, &CScriptManager::LuaErrorHandler);
  lua_pushcfunction(L, thunk);
  int operandCount = 0;
  try {
    operandCount = pushOperands();
  } catch (const std::exception& e) {
    // An argument the binding cannot convert: the call cannot be made, and
    // the report says why, like a script error.
    lua_settop(L, top);
    lua_pushstring(L, e.what());
    ReportErrorOnTop();
    lua_settop(L, top);
    return false;
  }
  bool succeeded = false;
  {
    const CallUnderWay underWay;
    succeeded = lua_pcall(L, operandCount, 1, top + 1) == 0;
  }
  if (succeeded && readResult) succeeded = readResult(L);
  lua_settop(L, top);
  return succeeded;
}

void CScriptManager::ReportError() { WriteLogRow(ErrorText(m_state, -1)); }

void CScriptManager::ReportErrorOnTop() { Report(ErrorText(m_state, -1)); }

void CScriptManager::Report(const std::string& message) {
  SendToConsole(message);
  WriteLogRow(message);
  // Set last: showing the console may run scripts of its own, whose errors
  // must not stand for this one.
  m_lastError = message;
}

void CScriptManager::WriteLogRow(const std::string& message) {
  ROZOFramework::CLog::GetInstance()->Error(kLogPrefix + message);
}

void CScriptManager::SetConsoleSink(ConsoleSink sink) { m_consoleSink = std::move(sink); }

void CScriptManager::SendToConsole(const std::string& message) const {
  if (m_consoleSink) {
    m_consoleSink(message);
  } else {
    std::fprintf(stderr, "%s\n", message.c_str());
  }
}

int CScriptManager::LuaErrorHandler(lua_State* L) {
  // Runs inside Lua's error path, which has no room for a C++ exception.
  try {
    GetInstance()->Report(ErrorText(L, -1));
  } catch (...) {
  }
  return 1;
}
