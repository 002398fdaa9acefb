/*
 * Keeps a script value alive from native code as an integer reference in the registry of the
 * script host's main state. MarkMainState stores the main state under this file's key so that
 * calls made from a coroutine can find it. FromStack moves the value to the main stack before
 * taking the reference, Push reads it back by number, and Reset releases it. A move hands the
 * state over and leaves the source empty, so only one object ever releases a given reference.
 */
#include "App/script_object_ref.h"

#include <lua.hpp>

#include <stdexcept>
#include <utility>

namespace {

// The registry key of the main state: this variable's address.
char g_mainStateKey;

}  // namespace

void CScriptObjectRef::MarkMainState(lua_State* L) {
  // lua_pushthread answers 1 only for the main thread and pushes the thread in every case, so both
  // branches pop it.
  if (lua_pushthread(L) != 1) {
    lua_pop(L, 1);
    throw std::logic_error("CScriptObjectRef: only a main state can be marked as one");
  }
  lua_pop(L, 1);
  lua_pushlightuserdata(L, &g_mainStateKey);
  lua_pushlightuserdata(L, L);
  lua_rawset(L, LUA_REGISTRYINDEX);
}

lua_State* CScriptObjectRef::MainState(lua_State* L) {
  const bool isMain = lua_pushthread(L) == 1;
  lua_pop(L, 1);
  if (isMain) return L;
  lua_pushlightuserdata(L, &g_mainStateKey);
  lua_rawget(L, LUA_REGISTRYINDEX);
  // An unmarked registry yields nil here, which lua_touserdata turns into null.
  auto* main = static_cast<lua_State*>(lua_touserdata(L, -1));
  lua_pop(L, 1);
  if (!main) throw std::logic_error("CScriptObjectRef: the thread's main state was never marked");
  return main;
}

CScriptObjectRef CScriptObjectRef::FromStack(lua_State* L, int index) {
  CScriptObjectRef ref;
  if (lua_isnoneornil(L, index)) return ref;
  lua_State* main = MainState(L);
  lua_pushvalue(L, index);
  if (main != L) {
    // luaL_ref pops from the stack it is given, so the value has to sit on the main stack first.
    if (!lua_checkstack(main, 1)) throw std::runtime_error("CScriptObjectRef: no room on the main stack");
    lua_xmove(L, main, 1);
  }
  ref.m_ref = luaL_ref(main, LUA_REGISTRYINDEX);
  ref.m_state = main;
  return ref;
}

CScriptObjectRef::CScriptObjectRef(CScriptObjectRef&& other) noexcept
    : m_state(std::exchange(other.m_state, nullptr)), m_ref(other.m_ref) {}

CScriptObjectRef& CScriptObjectRef::operator=(CScriptObjectRef&& other) noexcept {
  if (this != &other) {
    Reset();
    m_state = std::exchange(other.m_state, nullptr);
    m_ref = other.m_ref;
  }
  return *this;
}

CScriptObjectRef::~CScriptObjectRef() { Reset(); }

void CScriptObjectRef::Push(lua_State* L) const {
  if (IsEmpty()) {
    lua_pushnil(L);
  } else {
    lua_rawgeti(L, LUA_REGISTRYINDEX, m_ref);
  }
}

void CScriptObjectRef::Reset() {
  // m_ref is left as it was, because IsEmpty checks only m_state.
  if (m_state) luaL_unref(m_state, LUA_REGISTRYINDEX, m_ref);
  m_state = nullptr;
}
