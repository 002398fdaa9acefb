// A named event with its sender, posted through the notification center.
#pragma once

#include <string>

#include "App/invocation_arg.h"
#include "App/pointer.h"
#include "App/ref_counter.h"
#include "engine/kite_live_id.h"

// Posted by a text field whenever its text changes.
constexpr char kTextChangedNotification[] = "TextChanged";

class CNotification : public CRefCounter {
 public:
  // A new notification with no references yet; the center's post takes
  // one, so a notification nobody else holds is gone when the post ends.
  static CNotification* Create(const std::string& name, CRefCounter* object);

  const std::string& GetName() const { return m_name; }
  // The sender; null once a sender owned elsewhere has been deleted.
  CRefCounter* GetObject() const;

 private:
  CNotification(const std::string& name, CRefCounter* object);

  std::string m_name;
  // The sender. The reference keeps a sender that lives by its count alive.
  // A sender owned elsewhere (a control, which the entity manager deletes)
  // gets no reference: a script may keep the notification longer than the
  // sender lives, so it is held through a live pointer.
  CPointer<CRefCounter> m_countedObject;
  kiteLivePtr<CRefCounter> m_ownedElsewhere;
};

// Script observers receive the notification as a counted reference: a
// script that keeps it keeps it alive.
template <>
void PushScriptArgument<CNotification*>(lua_State* L, CNotification* notification);
