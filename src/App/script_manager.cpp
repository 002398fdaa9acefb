#include "App/script_manager.h"

#include <lua.hpp>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <utility>
#include <vector>

#include "App/bind_library.h"
#include "App/script_object_ref.h"
#include "App/script_os_execute.h"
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

// The hooks the scripts set with debug.sethook, one per thread, keyed by the
// thread (weakly: a coroutine's goes with it), each a table of the function,
// the mask and the count.
const char kScriptHooksKey = 'h';
enum ScriptHookField { kHookFunction = 1, kHookMask, kHookCount };

void PushScriptHooks(lua_State* L) {
  lua_pushlightuserdata(L, const_cast<char*>(&kScriptHooksKey));
  lua_rawget(L, LUA_REGISTRYINDEX);
}

// Pushes the hook the script set on the thread found at index, or nil.
void PushScriptHook(lua_State* L, int thread) {
  lua_pushvalue(L, thread);
  PushScriptHooks(L);
  lua_insert(L, -2);
  lua_rawget(L, -2);
  lua_remove(L, -2);
}

int HookField(lua_State* L, int hook, ScriptHookField field) {
  lua_rawgeti(L, hook, field);
  const int value = static_cast<int>(lua_tointeger(L, -1));
  lua_pop(L, 1);
  return value;
}

void WatchForTheEnd(lua_State* L, lua_Debug*);
void WatchBesideTheScriptsHook(lua_State* L, lua_Debug* event);
void KeepStopping(lua_State* L, lua_Debug*);

// The watch on a thread at its pace, beside the hook the script set there
// when it asked for events: the watch then looks on each of them, and on the
// script's count where it gave one.
void WatchAtPace(lua_State* L, int scriptMask, int scriptCount) {
  if (scriptMask == 0) {
    lua_sethook(L, &WatchForTheEnd, LUA_MASKCOUNT, kStepsBetweenLooks);
  } else {
    lua_sethook(L, &WatchBesideTheScriptsHook, scriptMask | LUA_MASKCOUNT,
                scriptCount > 0 ? scriptCount : kStepsBetweenLooks);
  }
}

// Back to the pace of the running thread L, with the hook its script set.
void WatchAtPace(lua_State* L) {
  lua_pushthread(L);
  PushScriptHook(L, -1);
  const bool set = lua_istable(L, -1);
  WatchAtPace(L, set ? HookField(L, -1, kHookMask) : 0, set ? HookField(L, -1, kHookCount) : 0);
  lua_pop(L, 2);
}

// Stops the call that overstays the end with an error, and from then on
// every step, call and return of it raises again: a loop that catches errors
// meets it again outside its catch.
void StopTheCall(lua_State* L) {
  g_callStopped = true;
  lua_sethook(L, &KeepStopping, LUA_MASKCALL | LUA_MASKRET | LUA_MASKCOUNT, 1);
  luaL_error(L, kStopMessage);
}

// Looks at the request every kStepsBetweenLooks steps, on every coroutine
// too (a new one takes its creator's hook).
void WatchForTheEnd(lua_State* L, lua_Debug*) {
  if (CallOverstaysTheEnd()) StopTheCall(L);
}

// Once the request is taken (the exit save runs scripts) or another call
// began, the looks go back to their pace.
void KeepStopping(lua_State* L, lua_Debug*) {
  if (g_callStopped && CallOverstaysTheEnd()) luaL_error(L, kStopMessage);
  WatchAtPace(L);
}

// The script's hook is called as the standard library calls it: with the
// event's name and, for a line, the line. Lua runs it with hooks off, so one
// that never returns is left to the bound.
void WatchBesideTheScriptsHook(lua_State* L, lua_Debug* event) {
  static const char* const kEventNames[] = {"call", "return", "line", "count", "tail return"};
  if (CallOverstaysTheEnd()) StopTheCall(L);
  lua_pushthread(L);
  PushScriptHook(L, -1);
  if (!lua_istable(L, -1)) {
    // A coroutine that took its creator's hook: like the standard library,
    // it has no script hook of its own.
    WatchAtPace(L, 0, 0);
    return;
  }
  if (event->event == LUA_HOOKCOUNT && !(HookField(L, -1, kHookMask) & LUA_MASKCOUNT)) return;  // the watch's own
  lua_rawgeti(L, -1, kHookFunction);
  lua_pushstring(L, kEventNames[event->event]);
  if (event->currentline >= 0) {
    lua_pushinteger(L, event->currentline);
  } else {
    lua_pushnil(L);
  }
  lua_call(L, 2, 0);
}

// The thread a debug function is about, as the standard library takes it:
// the one given first, or the running one.
lua_State* ThreadArgument(lua_State* L, int& arg) {
  arg = lua_isthread(L, 1) ? 1 : 0;
  return arg != 0 ? lua_tothread(L, 1) : L;
}

void PushThreadArgument(lua_State* L, int arg) {
  if (arg != 0) {
    lua_pushvalue(L, 1);
  } else {
    lua_pushthread(L);
  }
}

int MaskOf(const char* text, int count) {
  int mask = 0;
  if (std::strchr(text, 'c')) mask |= LUA_MASKCALL;
  if (std::strchr(text, 'r')) mask |= LUA_MASKRET;
  if (std::strchr(text, 'l')) mask |= LUA_MASKLINE;
  if (count > 0) mask |= LUA_MASKCOUNT;
  return mask;
}

void PushMaskText(lua_State* L, int mask) {
  std::string text;
  if (mask & LUA_MASKCALL) text += 'c';
  if (mask & LUA_MASKRET) text += 'r';
  if (mask & LUA_MASKLINE) text += 'l';
  lua_pushstring(L, text.c_str());
}

// debug.sethook([thread,] hook, mask [, count]), as the standard library's,
// except that the watch stays: a hook set goes beside it, and hooks off
// leave the watch alone.
int SetScriptHook(lua_State* L) {
  int arg = 0;
  lua_State* thread = ThreadArgument(L, arg);
  int mask = 0;
  int count = 0;
  if (lua_isnoneornil(L, arg + 1)) {
    lua_settop(L, arg + 1);  // hooks off
  } else {
    const char* maskText = luaL_checkstring(L, arg + 2);
    luaL_checktype(L, arg + 1, LUA_TFUNCTION);
    count = luaL_optint(L, arg + 3, 0);
    mask = MaskOf(maskText, count);
  }
  PushScriptHooks(L);
  PushThreadArgument(L, arg);
  if (lua_isnil(L, arg + 1)) {
    lua_pushnil(L);
  } else {
    lua_createtable(L, 3, 0);
    lua_pushvalue(L, arg + 1);
    lua_rawseti(L, -2, kHookFunction);
    lua_pushinteger(L, mask);
    lua_rawseti(L, -2, kHookMask);
    lua_pushinteger(L, count);
    lua_rawseti(L, -2, kHookCount);
  }
  lua_rawset(L, -3);
  // A stopped call stays stopped; its thread takes the hook once it is over.
  if (lua_gethook(thread) != &KeepStopping) WatchAtPace(thread, mask, count);
  return 0;
}

// debug.gethook([thread]): what the script set there (nil, "", 0 for
// nothing), the watch unseen; a hook set from outside the scripts (a tool's)
// is named as the standard library names it.
int GetScriptHook(lua_State* L) {
  int arg = 0;
  lua_State* thread = ThreadArgument(L, arg);
  const lua_Hook hook = lua_gethook(thread);
  if (hook != nullptr && hook != &WatchForTheEnd && hook != &WatchBesideTheScriptsHook && hook != &KeepStopping) {
    lua_pushliteral(L, "external hook");
    PushMaskText(L, lua_gethookmask(thread));
    lua_pushinteger(L, lua_gethookcount(thread));
    return 3;
  }
  PushThreadArgument(L, arg);
  PushScriptHook(L, -1);
  const int set = lua_gettop(L);
  if (!lua_istable(L, set)) {
    lua_pushnil(L);
    lua_pushliteral(L, "");
    lua_pushinteger(L, 0);
    return 3;
  }
  lua_rawgeti(L, set, kHookFunction);
  PushMaskText(L, HookField(L, set, kHookMask));
  lua_pushinteger(L, HookField(L, set, kHookCount));
  return 3;
}

// The watch on the state, and so on every coroutine it makes, and the debug
// library's hook functions that keep it.
void InstallTheWatch(lua_State* L) {
  lua_pushlightuserdata(L, const_cast<char*>(&kScriptHooksKey));
  lua_newtable(L);
  lua_createtable(L, 0, 1);
  lua_pushliteral(L, "k");
  lua_setfield(L, -2, "__mode");
  lua_setmetatable(L, -2);
  lua_rawset(L, LUA_REGISTRYINDEX);
  lua_getglobal(L, "debug");
  lua_pushcfunction(L, &SetScriptHook);
  lua_setfield(L, -2, "sethook");
  lua_pushcfunction(L, &GetScriptHook);
  lua_setfield(L, -2, "gethook");
  lua_pop(L, 1);
  WatchAtPace(L, 0, 0);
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
  OpenScriptOsExecute(m_state);
  CScriptObjectRef::MarkMainState(m_state);
  OpenScriptBindingLibrary(m_state, &CScriptManager::LuaErrorHandler);
  InstallTheWatch(m_state);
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
  const bool stop = g_callDepth > 0 && g_callStopped;
  SendToConsole(message);
  WriteLogRow(message);
  // Set last: showing the console may run scripts of its own, whose errors
  // must not stand for this one.
  m_lastError = message;
  m_lastErrorWasTheStop = stop;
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
