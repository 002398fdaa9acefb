// A listener that an object calls but does not own. Listeners are often
// screens, which the entity manager may delete while the caller lives on; a
// listener that is an entity is therefore reached only while that entity
// still exists, and forgotten once it is gone.
#pragma once

#include <cstdint>

#include "framework/entity.h"

namespace ROZOFramework {
class CButtonListener;
}

template <class Listener>
class CListenerLinkTo {
 public:
  CListenerLinkTo() = default;
  explicit CListenerLinkTo(Listener* listener) { Set(listener); }

  void Set(Listener* listener) {
    m_listener = listener;
    const auto* entity = dynamic_cast<const ROZOFramework::CEntity*>(listener);
    m_entityId = entity ? entity->GetId() : 0;
  }

  // The listener, or null when there is none or its entity has been deleted;
  // a deleted one is dropped for good.
  Listener* Get() {
    if (m_entityId != 0 && !ROZOFramework::CEntity::IsLive(m_entityId)) {
      m_listener = nullptr;
      m_entityId = 0;
    }
    return m_listener;
  }

 private:
  Listener* m_listener = nullptr;
  // The id of the listener's entity; 0 for a listener that is no entity.
  std::uint64_t m_entityId = 0;
};

// The listener of a button.
using CListenerLink = CListenerLinkTo<ROZOFramework::CButtonListener>;
