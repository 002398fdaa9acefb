/*
 * Maps native entity types to script class names for error messages, and builds entity references
 * that carry the most specific name found. Registering a type again replaces its name.
 */
#include "Entities/script_ref.h"

#include <map>
#include <stdexcept>
#include <string>
#include <typeindex>

namespace {

std::map<std::type_index, const char*>& ScriptNames() {
  // Built on first use, so registrations made from other files' static initialisers find it.
  static std::map<std::type_index, const char*> s_names;
  return s_names;
}

}  // namespace

void ThrowGoneFromScript(const char* scriptClass, const char* kind) {
  throw std::runtime_error(std::string(scriptClass) + ": the " + kind + " no longer exists");
}

void RegisterEntityScriptName(const std::type_info& type, const char* scriptName) {
  ScriptNames()[std::type_index(type)] = scriptName;
}

const char* EntityScriptName(const std::type_info& type) {
  auto found = ScriptNames().find(std::type_index(type));
  return found != ScriptNames().end() ? found->second : nullptr;
}

CEntityRef MakeEntityRef(ROZOFramework::CEntity* entity, const std::type_info& handedAs) {
  // typeid on the dereferenced entity yields its dynamic class, not the pointer's static type.
  const char* name = entity ? EntityScriptName(typeid(*entity)) : nullptr;
  if (!name) name = EntityScriptName(handedAs);
  return CEntityRef(entity, name ? name : "CEntity");
}
