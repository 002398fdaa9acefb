#include "Entities/listener_link.h"

#include "framework/entity.h"
#include "framework/gui_listeners.h"

void CListenerLink::Set(ROZOFramework::CButtonListener* listener) {
  m_listener = listener;
  m_entityId = 0;
}

ROZOFramework::CButtonListener* CListenerLink::Get() { return m_listener; }
