// A script value kept alive from native code: a reference in the Lua
// registry, dropped again when this goes. Lets native code hold a script
// object (the owner of a handler method) without the binding library's
// headers.
//
// The reference is made and released through the main state of the script
// host, whichever thread's stack the value came from: a coroutine's state is
// freed once the coroutine is collected, while the main state lives as long
// as the registry itself.
#pragma once

struct lua_State;

class CScriptObjectRef {
 public:
  CScriptObjectRef() = default;  // no object
  // References the value at the index of L's stack; nil gives no object.
  // L is the main state or one of its threads; a thread's main state must
  // have been marked with MarkMainState (std::logic_error otherwise).
  static CScriptObjectRef FromStack(lua_State* L, int index);
  // Records L, which must be a main state, in its registry, so that
  // references made from its threads find it. The script host calls it once
  // when it opens the state.
  static void MarkMainState(lua_State* L);
  // The main state of L's script host: L itself when it is one.
  static lua_State* MainState(lua_State* L);

  CScriptObjectRef(CScriptObjectRef&& other) noexcept;
  CScriptObjectRef& operator=(CScriptObjectRef&& other) noexcept;
  CScriptObjectRef(const CScriptObjectRef&) = delete;
  CScriptObjectRef& operator=(const CScriptObjectRef&) = delete;
  ~CScriptObjectRef();

  bool IsEmpty() const { return m_state == nullptr; }
  // The main state the reference lives in; null for no object.
  lua_State* GetState() const { return m_state; }
  // Pushes the object (nil for no object) onto the stack of L, which must
  // be the main state or one of its threads.
  void Push(lua_State* L) const;

 private:
  void Reset();

  lua_State* m_state = nullptr;
  int m_ref = 0;
};
