// What a script value holds of an object it does not own: a checked pointer
// (kiteLivePtr) and the script class to name in errors. The owners of these
// objects free them whatever scripts still hold (the entity manager its
// entities; a scene object, a composition element, an entity, the resource
// manager, a screen or a level their sprites, animations, particle systems,
// timers and lent records), so a script that keeps one past its owner meets
// a script error, not freed memory.
#pragma once

#include <type_traits>
#include <typeinfo>

#include "engine/kite_live_id.h"
#include "framework/entity.h"

// Throws std::runtime_error("<script class>: the <kind> no longer exists"):
// the script host turns it into a "Lua error: " row.
[[noreturn]] void ThrowGoneFromScript(const char* scriptClass, const char* kind);

template <class T>
class CScriptRef {
 public:
  CScriptRef() = default;
  CScriptRef(T* object, const char* scriptClass) : m_pointer(object), m_scriptClass(scriptClass) {}

  // The object while it lives, null for an empty reference; throws once it
  // is gone.
  T* Get() const {
    if (m_pointer.IsGone())
      ThrowGoneFromScript(m_scriptClass, std::is_base_of<ROZOFramework::CEntity, T>::value ? "entity" : "object");
    return m_pointer.Raw();
  }

 private:
  kiteLivePtr<T> m_pointer;
  const char* m_scriptClass = "object";
};

// How the binding library reaches the object behind a holder.
template <class T>
T* get_pointer(const CScriptRef<T>& ref) {
  return ref.Get();
}

// Every entity travels to scripts as a CEntity.
using CEntityRef = CScriptRef<ROZOFramework::CEntity>;

// The script class named in errors is the entity's own class's, or, when
// that has none, the one of the type it was handed over as, or "CEntity".
CEntityRef MakeEntityRef(ROZOFramework::CEntity* entity, const std::type_info& handedAs);

// The script class name of a native entity class, for the errors above;
// null for a class never named.
void RegisterEntityScriptName(const std::type_info& type, const char* scriptName);
const char* EntityScriptName(const std::type_info& type);
