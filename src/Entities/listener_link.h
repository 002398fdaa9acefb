// A listener that an object calls but does not own. Listeners are often
// screens, which the entity manager may delete while the caller lives on; a
// listener that is an entity is therefore reached only while that entity
// still exists, and forgotten once it is gone.
#pragma once

#include "engine/kite_live_id.h"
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
    m_entity.Set(dynamic_cast<const ROZOFramework::CEntity*>(listener));
  }

  // The listener, or null when there is none or its entity has been deleted;
  // a deleted one is dropped for good.
  Listener* Get() {
    if (m_entity.IsGone()) Set(nullptr);
    return m_listener;
  }

 private:
  Listener* m_listener = nullptr;
  // The listener's entity; empty for a listener that is no entity.
  kiteLivePtr<const ROZOFramework::CEntity> m_entity;
};

// The listener of a button.
using CListenerLink = CListenerLinkTo<ROZOFramework::CButtonListener>;
