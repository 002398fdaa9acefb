/*
 * Gives scripts the notification center and its notifications through luabind, using wrappers that
 * take only strings and CRefCounter pointers. A notification's sender reaches scripts in one of
 * two ways: counted senders go in a CPointer, and senders owned elsewhere go through the pusher
 * that the owner layer sets with SetOwnedElsewherePusher. Without that pusher, asking for such a
 * sender throws.
 */
#include "App/bind_app.h"

#include <luabind/luabind.hpp>
#include <lua.hpp>

#include <stdexcept>
#include <string>

#include "App/notification.h"
#include "App/notification_center.h"
#include "App/pointer.h"
#include "App/ref_counter.h"

namespace {

// The script methods of the center take what scripts have: names and objects.

void PostFromScript(CNotificationCenter* center, const std::string& name, CRefCounter* sender) {
  // A new notification with this name and sender goes to the center's PostNotification.
  center->PostNotification(CNotification::Create(name, sender));
}

void AddObserverFromScript(CNotificationCenter* center, const std::string& functionName, const std::string& name,
                           CRefCounter* sender) {
  center->AddObserver(functionName, name, sender);
}

void RemoveObserverFromScript(CNotificationCenter* center, CRefCounter* target) { center->RemoveObserver(target); }

std::string NotificationName(const CNotification* notification) { return notification->GetName(); }

// Null until the owner layer installs its pusher.
OwnedElsewherePusher g_pushOwnedElsewhere = nullptr;

// The sender as a value scripts may keep: a counted sender goes counted, so
// the value keeps it alive; one owned elsewhere goes in its owner layer's
// checked holder.
luabind::object NotificationSender(lua_State* L, const CNotification* notification) {
  CRefCounter* sender = notification->GetObject();
  // No sender gives an empty object.
  if (!sender) return luabind::object();
  if (sender->IsDeletedAtZero()) return luabind::object(L, CPointer<CRefCounter>(sender));
  // A std::runtime_error, which the handler from OpenScriptBindingLibrary turns into a script
  // error carrying this message.
  if (!g_pushOwnedElsewhere) throw std::runtime_error("CNotification: the sender cannot be handed to scripts");
  g_pushOwnedElsewhere(L, sender);
  // The pusher leaves its value on top of the stack; it is wrapped and then popped, so the stack
  // ends as it began.
  luabind::object result(luabind::from_stack(L, -1));
  lua_pop(L, 1);
  return result;
}

}  // namespace

void SetOwnedElsewherePusher(OwnedElsewherePusher push) { g_pushOwnedElsewhere = push; }

void RegisterRefCounterClass(lua_State* L) {
  luabind::module(L)[luabind::class_<CRefCounter>("RefCounter")];
}

void RegisterNotificationClasses(lua_State* L) {
  using luabind::class_;
  luabind::module(L)[
      class_<CNotificationCenter>("CNotificationCenter")
          .def("PostNotification", &PostFromScript)
          .def("AddObserver", &AddObserverFromScript)
          .def("RemoveObserver", &RemoveObserverFromScript),
      class_<CNotification>("CNotification")
          .def("GetName", &NotificationName)
          .def("GetObject", &NotificationSender),
      class_<CNotificationCenterImpl, luabind::bases<CNotificationCenter>>("NotificationCenterImpl")];
  // Set after the classes are registered, so luabind knows the center's type when the global is
  // assigned.
  luabind::globals(L)["NotificationCenter"] = CNotificationCenter::GetInstance();
}

template <>
void PushScriptArgument<CNotification*>(lua_State* L, CNotification* notification) {
  // Pushed counted, so the notification stays alive while a script holds it.
  luabind::object(L, CPointer<CNotification>(notification)).push(L);
}
