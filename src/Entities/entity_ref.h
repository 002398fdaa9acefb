// What a script value holds of an entity: a pointer that does not own it,
// and the entity's id to tell whether it still lives. The entity manager
// deletes entities whatever scripts still refer to them, so a script that
// keeps a value past Destroy must meet a script error, not freed memory.
#pragma once

#include <cstdint>
#include <typeinfo>

#include "framework/entity.h"

class CEntityRef {
 public:
  CEntityRef() = default;
  // The script class named in errors is the entity's own class's, or,
  // when that has none, the one of the type it was handed over as.
  explicit CEntityRef(ROZOFramework::CEntity* entity, const std::type_info& handedAs = typeid(ROZOFramework::CEntity));

  // The entity while it lives, null for an empty reference. Throws
  // std::runtime_error("<script class>: ...") once the entity is gone: the
  // script host turns that into a "Lua error: " row.
  ROZOFramework::CEntity* Get() const;
  bool IsLive() const { return m_entity && ROZOFramework::CEntity::IsLive(m_id); }
  const char* GetScriptClassName() const { return m_scriptClass; }

 private:
  ROZOFramework::CEntity* m_entity = nullptr;
  std::uint64_t m_id = 0;
  const char* m_scriptClass = "CEntity";
};

// How the binding library reaches the object behind a holder.
inline ROZOFramework::CEntity* get_pointer(const CEntityRef& ref) { return ref.Get(); }

// The script class name of a native entity class, for the errors above;
// null for a class never named.
void RegisterEntityScriptName(const std::type_info& type, const char* scriptName);
const char* EntityScriptName(const std::type_info& type);
