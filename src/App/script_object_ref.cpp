#include "App/script_object_ref.h"

#include <lua.hpp>

#include <utility>

CScriptObjectRef CScriptObjectRef::FromStack(lua_State* L, int index) {
  CScriptObjectRef ref;
  if (lua_isnoneornil(L, index)) return ref;
  lua_pushvalue(L, index);
  ref.m_ref = luaL_ref(L, LUA_REGISTRYINDEX);
  ref.m_state = L;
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
  if (m_state) luaL_unref(m_state, LUA_REGISTRYINDEX, m_ref);
  m_state = nullptr;
}
