// Callbacks with one argument. CInvocationArg is the reference-counted
// callback a control keeps for its action, a composition sequence for its
// end and the notification center for each observer; CScriptInvocationArg
// calls a script function by name: as a method of a script object when it
// has one, else as a global function.
#pragma once

#include <string>
#include <utility>

#include "App/ref_counter.h"
#include "App/script_manager.h"
#include "App/script_object_ref.h"

struct lua_State;

template <class T>
class CInvocationArg : public CRefCounter {
 public:
  // The object the callback is bound to, for removing observers by object.
  virtual CRefCounter* GetTarget() const { return nullptr; }
  virtual void Invoke(T /*argument*/) {}
};

// Puts a native argument on the script stack as a script value. Each
// argument type has its specialisation in the binding file of its class.
template <class T>
void PushScriptArgument(lua_State* L, T argument);

template <class T>
class CScriptInvocationArg : public CInvocationArg<T> {
 public:
  explicit CScriptInvocationArg(std::string functionName) : m_functionName(std::move(functionName)) {}
  CScriptInvocationArg(std::string functionName, CScriptObjectRef object)
      : m_functionName(std::move(functionName)), m_object(std::move(object)) {}

  // A script error is reported by the script host and ends only this call.
  void Invoke(T argument) override {
    const auto pushArgument = [argument](lua_State* L) {
      PushScriptArgument<T>(L, argument);
      return 1;
    };
    CScriptManager* host = CScriptManager::GetInstance();
    if (m_object.IsEmpty()) {
      host->CallFunction(m_functionName, pushArgument);
    } else {
      host->CallMethod(m_object, m_functionName, pushArgument);
    }
  }

  const std::string& GetFunctionName() const { return m_functionName; }
  // The object the function is a method of; empty for a global function.
  const CScriptObjectRef& GetObject() const { return m_object; }

 private:
  std::string m_functionName;
  CScriptObjectRef m_object;
};
