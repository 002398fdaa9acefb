// A script value kept alive from native code: a reference in the Lua
// registry, dropped again when this goes. Lets native code hold a script
// object (the owner of a handler method) without the binding library's
// headers. The state must outlive the reference.
#pragma once

struct lua_State;

class CScriptObjectRef {
 public:
  CScriptObjectRef() = default;  // no object
  // References the value at the index; nil gives no object.
  static CScriptObjectRef FromStack(lua_State* L, int index);

  CScriptObjectRef(CScriptObjectRef&& other) noexcept;
  CScriptObjectRef& operator=(CScriptObjectRef&& other) noexcept;
  CScriptObjectRef(const CScriptObjectRef&) = delete;
  CScriptObjectRef& operator=(const CScriptObjectRef&) = delete;
  ~CScriptObjectRef();

  bool IsEmpty() const { return m_state == nullptr; }
  lua_State* GetState() const { return m_state; }
  // Pushes the object (nil for no object) onto the stack of L, which must
  // be the referencing state or one of its threads.
  void Push(lua_State* L) const;

 private:
  void Reset();

  lua_State* m_state = nullptr;
  int m_ref = 0;
};
