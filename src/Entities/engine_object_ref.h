// What a script value holds of a sprite, an animation or a particle system:
// a pointer that does not own it, and the object's live id. Their owners (a
// scene object, a composition element, an entity, the resource manager)
// free them whatever scripts still hold, so a script that keeps one past
// its owner must meet a script error, not freed memory; the same rule as
// for entities (CEntityRef).
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

#include "engine/kite_live_id.h"

template <class T>
class CEngineObjectRef {
 public:
  // The script class is named in the error.
  CEngineObjectRef(T* object, const char* scriptClass)
      : m_object(object), m_id(object ? object->GetLiveId() : 0), m_scriptClass(scriptClass) {}

  // The object while it lives, null for an empty reference. Throws
  // std::runtime_error("<script class>: ...") once it is gone: the script
  // host turns that into a "Lua error: " row.
  T* Get() const {
    if (m_object && !kiteLiveId::IsLive(m_id))
      throw std::runtime_error(std::string(m_scriptClass) + ": the object no longer exists");
    return m_object;
  }

 private:
  T* m_object;
  std::uint64_t m_id;
  const char* m_scriptClass;
};

// How the binding library reaches the object behind a holder.
template <class T>
T* get_pointer(const CEngineObjectRef<T>& ref) {
  return ref.Get();
}
