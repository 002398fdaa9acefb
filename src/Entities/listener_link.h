// A button listener that a control calls but does not own. Listeners are
// often screens, which the entity manager may delete while the control
// lives on; a listener that is an entity is therefore reached only while
// that entity still exists, and forgotten once it is gone.
#pragma once

#include <cstdint>

namespace ROZOFramework {
class CButtonListener;
}

class CListenerLink {
 public:
  CListenerLink() = default;
  explicit CListenerLink(ROZOFramework::CButtonListener* listener) { Set(listener); }

  void Set(ROZOFramework::CButtonListener* listener);
  // The listener, or null when there is none or its entity has been deleted;
  // a deleted one is dropped for good.
  ROZOFramework::CButtonListener* Get();

 private:
  ROZOFramework::CButtonListener* m_listener = nullptr;
  // The id of the listener's entity; 0 for a listener that is no entity.
  std::uint64_t m_entityId = 0;
};
