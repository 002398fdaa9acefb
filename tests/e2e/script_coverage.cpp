/*
 * Finds which parts of the game layers' script face a run calls. RegisteredNames reads global C
 * functions and native classes from a state, and Without subtracts the names that were already
 * there and the core names found in a scratch state. A ScriptCoverage installs a call hook that
 * records the address of each luabind function called and the class of each luabind instance
 * passed in, keeping every recorded function alive in a registry table. Unused labels those
 * addresses only when asked, so it must run while the state and the record still exist; the
 * destructor puts the earlier hook back.
 */
#include "script_coverage.h"

#include <luabind/detail/class_registry.hpp>
#include <luabind/detail/class_rep.hpp>
#include <luabind/detail/object_rep.hpp>
#include <luabind/luabind.hpp>
#include <luabind/make_function.hpp>

#include <lua.hpp>

#include <algorithm>
#include <cstdio>
#include <exception>
#include <iterator>

#include "App/bind_app.h"
#include "App/bind_console.h"
#include "App/bind_library.h"
#include "App/script_manager.h"
#include "startup_registration.h"

namespace e2etest {
namespace {

using luabind::detail::class_rep;

// The start-up rows of the application core.
bool IsApplicationCoreRow(void (*registration)(lua_State*)) {
  // Core rows are recognised by comparing registration function pointers.
  return registration == &RegisterRefCounterClass || registration == &RegisterNotificationClasses ||
         registration == &RegisterConsoleClass;
}

std::vector<class_rep*> NativeClasses(lua_State* L) {
  std::vector<class_rep*> classes;
  for (const auto& entry : luabind::detail::class_registry::get_registry(L)->get_classes())
    if (entry.second->get_class_type() == class_rep::cpp_class) classes.push_back(entry.second);
  return classes;
}

std::set<std::string> Difference(const std::set<std::string>& all, const std::set<std::string>& known,
                                 const std::set<std::string>& core) {
  std::set<std::string> left;
  for (const std::string& name : all)
    if (!known.count(name) && !core.count(name)) left.insert(name);
  return left;
}

// The C hook receives no user data, so it reaches the active record through this pointer; only one
// record can be active.
ScriptCoverage* g_recording = nullptr;

void CallHook(lua_State* L, lua_Debug* activation) {
  if (g_recording) g_recording->OnCall(L, activation);
}

// The registry key of the table that keeps the called functions alive.
char g_keptFunctions = 0;

// What a function of the face is: the global it is, or the classes of the
// face that define it as a member.
struct Label {
  std::string function;
  std::vector<std::string> owners;
};

class Labeller {
 public:
  Labeller(lua_State* L, const ScriptSurface& surface) : m_state(L) {
    lua_checkstack(L, 16);
    for (const std::string& name : surface.functions) {
      lua_getfield(L, LUA_GLOBALSINDEX, name.c_str());
      // Labels are keyed by the function object's address; globals that are not functions get no
      // label.
      if (lua_isfunction(L, -1)) m_labels[lua_topointer(L, -1)].function = name;
      lua_pop(L, 1);
    }
    for (class_rep* type : NativeClasses(L))
      if (surface.classes.count(type->name())) LabelMembers(type);
  }
  const Label* Find(const void* address) const {
    const auto found = m_labels.find(address);
    return found == m_labels.end() ? nullptr : &found->second;
  }

 private:
  // The members the class defines rather than inherits, with the accessors
  // of its properties.
  void LabelMembers(class_rep* type) {
    lua_State* L = m_state;
    // Pushes the class's member table; lua_next then leaves key and value on top of it.
    type->get_table(L);
    lua_pushnil(L);
    while (lua_next(L, -2)) {
      // An inherited member gets an empty owner, which Add ignores.
      const std::string owner = InheritedByTop(type) ? std::string() : type->name();
      // A property is a C function whose upvalues hold its accessors; each accessor present is
      // labelled with the owner, and so is the property itself.
      if (lua_tocfunction(L, -1) == &luabind::detail::property_tag) {
        for (int accessor = 1; accessor <= 2; ++accessor) {
          if (!lua_getupvalue(L, -1, accessor)) continue;
          Add(owner);
          lua_pop(L, 1);
        }
      }
      Add(owner);
      lua_pop(L, 1);
    }
    lua_pop(L, 1);
  }
  // Whether the member at the top of the stack (its name below it) is one
  // that a base gave the class.
  bool InheritedByTop(class_rep* type) {
    lua_State* L = m_state;
    bool inherited = false;
    for (class_rep* base : type->bases()) {
      base->get_table(L);
      // With the base's table pushed, the key sits at -3; after rawget, the base's value (-1) is
      // compared with the class's value (now at -3).
      lua_pushvalue(L, -3);
      lua_rawget(L, -2);
      // One base holding the very same function object is enough to count the member as inherited.
      inherited = inherited || lua_rawequal(L, -1, -3);
      lua_pop(L, 2);
    }
    return inherited;
  }
  void Add(const std::string& owner) {
    if (owner.empty() || !lua_isfunction(m_state, -1)) return;
    Label& label = m_labels[lua_topointer(m_state, -1)];
    // The same function reached through two classes keeps both owners once each.
    if (std::find(label.owners.begin(), label.owners.end(), owner) == label.owners.end())
      label.owners.push_back(owner);
  }

  lua_State* m_state;
  std::unordered_map<const void*, Label> m_labels;
};

}  // namespace

ScriptSurface RegisteredNames(lua_State* L) {
  ScriptSurface names;
  lua_pushnil(L);
  while (lua_next(L, LUA_GLOBALSINDEX)) {
    // Only string keys bound to C functions count, so library functions are included as well;
    // callers subtract them with Without.
    if (lua_type(L, -2) == LUA_TSTRING && lua_iscfunction(L, -1)) names.functions.insert(lua_tostring(L, -2));
    lua_pop(L, 1);
  }
  for (const class_rep* type : NativeClasses(L)) names.classes.insert(type->name());
  return names;
}

ScriptSurface ApplicationCoreNames() {
  lua_State* L = luaL_newstate();
  luaL_openlibs(L);
  OpenScriptBindingLibrary(L, &CScriptManager::LuaErrorHandler);
  for (const StartupRegistrationRow& row : StartupRegistrationTable()) {
    if (!IsApplicationCoreRow(row.registerBindings)) continue;
    try {
      // A row that throws is reported on stderr, and the remaining rows still run.
      row.registerBindings(L);
    } catch (const std::exception& e) {
      std::fprintf(stderr, "Registering %s in a scratch state failed: %s\n", row.scriptNames, e.what());
    }
  }
  ScriptSurface names = RegisteredNames(L);
  // The names are copied strings, so closing the scratch state leaves them valid.
  lua_close(L);
  return names;
}

ScriptSurface Without(const ScriptSurface& all, const ScriptSurface& known, const ScriptSurface& core) {
  return ScriptSurface{Difference(all.functions, known.functions, core.functions),
                       Difference(all.classes, known.classes, core.classes)};
}

ScriptCoverage::ScriptCoverage(lua_State* L)
    : m_state(L), m_previousHook(lua_gethook(L)), m_previousMask(lua_gethookmask(L)),
      m_previousCount(lua_gethookcount(L)) {
  // Registry entry keyed by g_keptFunctions' address: a table whose keys are the functions called.
  lua_pushlightuserdata(L, &g_keptFunctions);
  lua_newtable(L);
  lua_rawset(L, LUA_REGISTRYINDEX);
  g_recording = this;
  // Call events only, with no count hook.
  lua_sethook(L, &CallHook, LUA_MASKCALL, 0);
}

ScriptCoverage::~ScriptCoverage() {
  // The previous hook goes back before the pointer is cleared; dropping the table then lets the
  // kept functions be collected.
  lua_sethook(m_state, m_previousHook, m_previousMask, m_previousCount);
  g_recording = nullptr;
  lua_pushlightuserdata(m_state, &g_keptFunctions);
  lua_pushnil(m_state);
  lua_rawset(m_state, LUA_REGISTRYINDEX);
}

void ScriptCoverage::OnCall(lua_State* L, void* activation) {
  auto* call = static_cast<lua_Debug*>(activation);
  // Other events are ignored; getinfo with "f" pushes the called function.
  if (call->event != LUA_HOOKCALL || !lua_getinfo(L, "f", call)) return;
  if (!lua_iscfunction(L, -1) || !luabind::detail::is_luabind_function(L, -1)) {
    lua_pop(L, 1);
    return;
  }
  // Only the first call stores the function: the stack goes [f], [f, kept], [f, kept, f, true],
  // and after rawset and the pop it is [f] again.
  if (m_called.insert(lua_topointer(L, -1)).second) {
    lua_pushlightuserdata(L, &g_keptFunctions);
    lua_rawget(L, LUA_REGISTRYINDEX);
    lua_pushvalue(L, -2);
    lua_pushboolean(L, 1);
    lua_rawset(L, -3);
    lua_pop(L, 1);
  }
  lua_pop(L, 1);
  // The arguments: a method's instance comes first, a constructor's new
  // instance too.
  for (int argument = 1; lua_getlocal(L, call, argument); ++argument) {
    // The name is taken from the instance's own class, so a Derived passed where a Base is
    // expected counts as Derived.
    if (const luabind::detail::object_rep* instance = luabind::detail::get_instance(L, -1))
      m_instanceClasses.insert(instance->crep()->name());
    lua_pop(L, 1);
  }
}

std::vector<std::string> ScriptCoverage::Unused(const ScriptSurface& surface) const {
  // Labels are built from the state as it is now; the kept table ensures that recorded addresses
  // still name their functions.
  const Labeller labels(m_state, surface);
  std::set<std::string> functions;
  std::set<std::string> classes = m_instanceClasses;
  for (const void* address : m_called) {
    const Label* label = labels.Find(address);
    // Called functions outside the face have no label and are skipped.
    if (!label) continue;
    if (!label->function.empty()) functions.insert(label->function);
    classes.insert(label->owners.begin(), label->owners.end());
  }
  std::vector<std::string> unused;
  // The surface sets are ordered, so functions come first and classes after, each in name order.
  for (const std::string& name : surface.functions)
    if (!functions.count(name)) unused.push_back("function " + name);
  for (const std::string& name : surface.classes)
    if (!classes.count(name)) unused.push_back("class " + name);
  return unused;
}

}  // namespace e2etest
