/*
 * Keeps a list of handlers, each a callback with an optional name filter and sender filter. Each
 * posted notification goes to every matching handler, in list order. AddObserver with a function
 * name wraps that name into a script callback, and RemoveObserver drops handlers by their
 * callback's target.
 */
#include "App/notification_center.h"

#include <algorithm>

CNotificationHandler::CNotificationHandler(CNotificationInvocationArg* callback, const std::string& name,
                                           CRefCounter* sender)
    : m_callback(callback), m_nameFilter(name), m_senderFilter(sender) {}

bool CNotificationHandler::Matches(const CNotification& notification) const {
  // An empty name filter matches every name.
  if (!m_nameFilter.empty() && m_nameFilter != notification.GetName()) return false;
  if (!m_senderFilter.Raw()) return true;
  // A filter that was given a sender matches only while Get still yields it; once that is null, it
  // matches nothing.
  const CRefCounter* sender = m_senderFilter.Get();
  return sender && notification.GetObject() == sender;
}

CNotificationCenter* CNotificationCenter::GetInstance() {
  static CNotificationCenter* const center = new CNotificationCenterImpl();
  return center;
}

void CNotificationCenter::AddObserver(const std::string& functionName, const std::string& name,
                                      CRefCounter* sender) {
  AddObserver(new CScriptInvocationArg<CNotification*>(functionName), name, sender);
}

void CNotificationCenterImpl::PostNotification(CNotification* notification) {
  // The reference is taken before the early return, so a fresh notification from Create is freed
  // on either path.
  const CPointer<CNotification> heldForThePost(notification);
  if (!notification || notification->GetName().empty()) return;
  // Observers added by an observer are appended and reached by this post,
  // so walk by index: the list may grow (and move) under the walk.
  for (std::size_t i = 0; i < m_handlers.size(); ++i) {
    // Holding the handler by reference keeps it alive if an observer removes it during its own
    // call.
    const CPointer<CNotificationHandler> handler = m_handlers[i];
    if (handler->Matches(*notification)) handler->GetCallback()->Invoke(notification);
  }
}

void CNotificationCenterImpl::AddObserver(CNotificationInvocationArg* callback, const std::string& name,
                                          CRefCounter* sender) {
  if (!callback) return;
  m_handlers.push_back(new CNotificationHandler(callback, name, sender));
}

void CNotificationCenterImpl::RemoveObserver(CRefCounter* target) {
  if (!target) return;
  // Callbacks whose GetTarget is null are never removed here, since target is non-null.
  m_handlers.erase(std::remove_if(m_handlers.begin(), m_handlers.end(),
                                  [target](const CPointer<CNotificationHandler>& handler) {
                                    return handler->GetCallback()->GetTarget() == target;
                                  }),
                   m_handlers.end());
}
