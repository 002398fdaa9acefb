/*
 * Pairs a button listener with its entity id and drops the listener once that entity is deleted.
 */
#include "Entities/listener_link.h"

#include "framework/entity.h"
#include "framework/gui_listeners.h"

void CListenerLink::Set(ROZOFramework::CButtonListener* listener) {
  m_listener = listener;
  const auto* entity = dynamic_cast<const ROZOFramework::CEntity*>(listener);
  // Id 0 marks a listener that is no entity; such a listener is never dropped.
  m_entityId = entity ? entity->GetId() : 0;
}

ROZOFramework::CButtonListener* CListenerLink::Get() {
  if (m_entityId != 0 && !ROZOFramework::CEntity::IsLive(m_entityId)) {
    m_listener = nullptr;
    m_entityId = 0;
  }
  return m_listener;
}
