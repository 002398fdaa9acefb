// Which parts of the game layers' script face a run uses. The face is read
// from the script state itself, so that it cannot go stale: what the
// registrations left in the state, less what was there before them and what
// the application core's own start-up rows register (found by running those
// rows into a scratch state).
#pragma once

#include <set>
#include <string>
#include <unordered_set>
#include <vector>

struct lua_State;
struct lua_Debug;

namespace e2etest {

struct ScriptSurface {
  std::set<std::string> functions;  // global native functions, by name
  std::set<std::string> classes;    // native script classes, by name
};

// The global native functions and the native classes the state holds now.
ScriptSurface RegisteredNames(lua_State* L);

// What the application core's start-up rows register, with the script
// library's own functions.
ScriptSurface ApplicationCoreNames();

// The names of all that are in neither of the others.
ScriptSurface Without(const ScriptSurface& all, const ScriptSurface& known, const ScriptSurface& core);

// A record of the native functions called in the state, through a call hook
// from construction to destruction (one record at a time); the state's own
// hook is put back after.
class ScriptCoverage {
 public:
  explicit ScriptCoverage(lua_State* L);
  ~ScriptCoverage();
  ScriptCoverage(const ScriptCoverage&) = delete;
  ScriptCoverage& operator=(const ScriptCoverage&) = delete;

  // "function <name>" and "class <name>" for each part of the face that was
  // not used, sorted. A global function is used when it was called; a class
  // when its constructor, or a method or property accessor that it defines
  // (rather than inherits), was called, or when one of its instances was
  // handed to a native function (the instance a method is called on, a
  // constructor's new instance, or any other argument).
  std::vector<std::string> Unused(const ScriptSurface& surface) const;

  // For the hook.
  void OnCall(lua_State* L, void* activation);

 private:
  lua_State* m_state;
  void (*m_previousHook)(lua_State*, lua_Debug*);
  int m_previousMask;
  int m_previousCount;
  // Each native function called, by its address. The record keeps every
  // one of them alive, so that no later function can take the same address.
  std::unordered_set<const void*> m_called;
  // The classes of the instances handed to native functions.
  std::set<std::string> m_instanceClasses;
};

}  // namespace e2etest
