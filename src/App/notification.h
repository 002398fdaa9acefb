// A named event with its sender, posted through the notification center.
#pragma once

#include <string>

#include "App/invocation_arg.h"
#include "App/pointer.h"
#include "App/ref_counter.h"

// Posted by a text field whenever its text changes.
constexpr char kTextChangedNotification[] = "TextChanged";

class CNotification : public CRefCounter {
 public:
  // A new notification with no references yet; the center's post takes
  // one, so a notification nobody else holds is gone when the post ends.
  static CNotification* Create(const std::string& name, CRefCounter* object);

  const std::string& GetName() const { return m_name; }
  CRefCounter* GetObject() const { return m_object.Get(); }

 private:
  CNotification(const std::string& name, CRefCounter* object);

  std::string m_name;
  // The sender. The reference keeps a sender that lives by its count alive;
  // a sender owned elsewhere (a control) is never ended by it.
  CPointer<CRefCounter> m_object;
};

// Script observers receive the notification as a counted reference: a
// script that keeps it keeps it alive.
template <>
void PushScriptArgument<CNotification*>(lua_State* L, CNotification* notification);
