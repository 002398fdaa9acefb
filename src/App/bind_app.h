// The script face of the application core. The binding library stays in
// bind_app.cpp: its headers cost seconds and most of a gigabyte per file.
#pragma once

struct lua_State;

// "RefCounter", with no methods: the script base of the controls, and what
// scripts see of a sender no more derived class describes.
void RegisterRefCounterClass(lua_State* L);

// "CNotificationCenter", "CNotification", "NotificationCenterImpl" and the
// global "NotificationCenter".
void RegisterNotificationClasses(lua_State* L);

class CRefCounter;
// How a notification's sender that another owner deletes (a control, which
// the entity manager deletes) reaches the scripts: pushed by the layer that
// owns such objects, in a holder that checks it on each use. Without one,
// "CNotification:GetObject" refuses such a sender.
using OwnedElsewherePusher = void (*)(lua_State* L, CRefCounter* object);
void SetOwnedElsewherePusher(OwnedElsewherePusher push);
