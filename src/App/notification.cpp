#include "App/notification.h"

CNotification* CNotification::Create(const std::string& name, CRefCounter* object) {
  return new CNotification(name, object);
}

CNotification::CNotification(const std::string& name, CRefCounter* object) : m_name(name), m_object(object) {}
