// Ownership of what this file registers: the game application is the
// program's engine object and outlives every script call; the mouse holder
// belongs to the entity manager and travels as CEntityRef.
#include "bind_game_app.h"

#include <string>

#include "Entities/entity_binding.h"
#include "Entities/mouse_holder.h"
#include "framework/engine.h"
#include "game_app.h"

namespace {

// Both functions are registered as "SetCustomCursor", so luabind picks by the arguments given: a
// name alone switches now, a name and delay waits.
void SetCustomCursorNow(GameApp* app, const std::string& name) { app->SetCustomCursor(name); }
void SetCustomCursorLater(GameApp* app, const std::string& name, float delay) {
  app->SetCustomCursorDelayed(name, delay);
}
// Scripts pass the mode as a plain integer, cast here to the enum.
void SetCursorMode(GameApp* app, int mode) { app->SetCursorMode(static_cast<ECursorDisplayMode>(mode)); }
int GetCursorMode(const GameApp* app) { return app->GetCursorMode(); }
// 0 when the application has no engine object yet.
float GetCurrentTime(const GameApp* app) { return app->GetKite() ? app->GetKite()->Timer_GetTime() : 0.0f; }
bool Exit(GameApp* app) { return app->OnExit(); }
bool IsFullScreen(const GameApp* app) { return app->IsFullScreen(); }
void Minimize(GameApp* app) { app->Minimize(); }

}  // namespace

void RegisterGameAppClass(lua_State* L) {
  // A process-wide flag: later calls, even with another state, return at once.
  static bool registered = false;
  if (registered) return;
  registered = true;
  // GameApp is exposed with CEngine as its script base, so engine methods bound elsewhere apply to
  // it; PerformExit and OpenUrlFromFile are bound directly as members.
  luabind::module(L)[luabind::class_<GameApp, luabind::bases<ROZOFramework::CEngine>>("GameApp")
                         .def("SetCustomCursor", &SetCustomCursorNow)
                         .def("SetCustomCursor", &SetCustomCursorLater)
                         .def("SetCursorMode", &SetCursorMode)
                         .def("GetCursorMode", &GetCursorMode)
                         .def("GetCurrentTime", &GetCurrentTime)
                         .def("Exit", &Exit)
                         .def("PerformExit", &GameApp::PerformExit)
                         .def("IsFullScreen", &IsFullScreen)
                         .def("OpenUrlFromFile", &GameApp::OpenUrlFromFile)
                         .def("Minimize", &Minimize),
                     luabind::def("GetGameApp", &GetGameApp)];
}

void SetGameAppGlobals(lua_State* L, GameApp* app) {
  // The app pointer goes in as given; MouseHolder is whatever GetMouseHolder returns at this
  // moment.
  luabind::globals(L)["APP"] = app;
  luabind::globals(L)["MouseHolder"] = GetMouseHolder();
}
