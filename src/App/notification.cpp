#include "App/notification.h"

CNotification* CNotification::Create(const std::string& name, CRefCounter* object) {
  return new CNotification(name, object);
}

CNotification::CNotification(const std::string& name, CRefCounter* object) : m_name(name) {
  if (object && !object->IsDeletedAtZero()) {
    m_ownedElsewhere = object;
    m_ownedElsewhereIdentity = object->GetIdentity();
  } else {
    m_countedObject = object;
  }
}

CRefCounter* CNotification::GetObject() const {
  if (!m_ownedElsewhere) return m_countedObject.Get();
  return CRefCounter::IsOwnedElsewhereAndLive(m_ownedElsewhereIdentity) ? m_ownedElsewhere : nullptr;
}
