/*
 * Chooses at construction how the sender is held: by counted reference when it is deleted at zero,
 * else by a live pointer. GetObject reads whichever of the two was set.
 */
#include "App/notification.h"

CNotification* CNotification::Create(const std::string& name, CRefCounter* object) {
  return new CNotification(name, object);
}

CNotification::CNotification(const std::string& name, CRefCounter* object) : m_name(name) {
  if (object && !object->IsDeletedAtZero())
    m_ownedElsewhere.Set(object);
  else
    m_countedObject = object;
}

CRefCounter* CNotification::GetObject() const {
  if (m_ownedElsewhere.Raw()) return m_ownedElsewhere.Get();
  return m_countedObject.Get();
}
