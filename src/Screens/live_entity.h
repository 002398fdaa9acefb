// A pointer to an entity that the entity manager may delete behind the
// holder's back (a script destroying it, or its parent going first): it
// reads as null once the entity is gone.
#pragma once

#include <cstdint>

#include "framework/entity.h"

template <class T>
class CLiveEntity {
 public:
  CLiveEntity() = default;
  explicit CLiveEntity(T* entity) { Set(entity); }

  void Set(T* entity) {
    m_entity = entity;
    m_id = entity ? entity->GetId() : 0;
  }
  T* Get() const { return m_entity && ROZOFramework::CEntity::IsLive(m_id) ? m_entity : nullptr; }
  // The pointer as it was set, alive or not, for comparisons only.
  T* Raw() const { return m_entity; }

 private:
  T* m_entity = nullptr;
  std::uint64_t m_id = 0;
};
