// The notification bus. Observers register for a notification name (empty:
// every name) and optionally one sender; a post reaches every matching
// observer in registration order.
#pragma once

#include <string>
#include <vector>

#include "App/invocation_arg.h"
#include "App/notification.h"
#include "App/pointer.h"
#include "App/ref_counter.h"
#include "engine/kite_live_id.h"

using CNotificationInvocationArg = CInvocationArg<CNotification*>;

// One observer: its callback and what it listens for.
class CNotificationHandler : public CRefCounter {
 public:
  CNotificationHandler(CNotificationInvocationArg* callback, const std::string& name, CRefCounter* sender);

  bool Matches(const CNotification& notification) const;
  CNotificationInvocationArg* GetCallback() const { return m_callback.Get(); }

 private:
  CPointer<CNotificationInvocationArg> m_callback;
  std::string m_nameFilter;
  // No reference is held on the sender: the filter only compares. The live
  // pointer tells the sender from a later object at the same address, so an
  // observer of a sender that is gone never fires again.
  kiteLivePtr<const CRefCounter> m_senderFilter;
};

class CNotificationCenter : public CRefCounter {
 public:
  // The program's center: made on first use, never destroyed.
  static CNotificationCenter* GetInstance();

  virtual void PostNotification(CNotification* /*notification*/) {}
  // Observes with the global script function of that name.
  virtual void AddObserver(const std::string& functionName, const std::string& name, CRefCounter* sender);
  virtual void AddObserver(CNotificationInvocationArg* /*callback*/, const std::string& /*name*/,
                           CRefCounter* /*sender*/) {}
  virtual void RemoveObserver(CRefCounter* /*target*/) {}
};

class CNotificationCenterImpl : public CNotificationCenter {
 public:
  using CNotificationCenter::AddObserver;

  // The post holds a reference on the notification until it ends. A null
  // notification and one without a name reach nobody.
  void PostNotification(CNotification* notification) override;
  // A null callback is ignored; the same callback added twice fires twice.
  void AddObserver(CNotificationInvocationArg* callback, const std::string& name, CRefCounter* sender) override;
  // Removes the observers whose callback is bound to the target.
  void RemoveObserver(CRefCounter* target) override;

 private:
  std::vector<CPointer<CNotificationHandler>> m_handlers;
};
