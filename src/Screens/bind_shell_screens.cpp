// Ownership: every screen belongs to the entity manager from its
// construction on; scripts hold screens, and the progress bar a loading
// screen is given, through CEntityRef. A bar handed to a loading screen
// belongs to the entity manager from then on.
#include "Screens/bind_shell_screens.h"

#include "Entities/entity_binding.h"
#include "Entities/progress_bar.h"
#include "Screens/credits_screen.h"
#include "Screens/load_screen.h"
#include "Screens/logo_screen.h"
#include "Screens/menu_screen.h"
#include "Screens/movie_screen.h"
#include "Screens/players_screen.h"

namespace {

// Script factories. The movie, logo, menu and load screens take the script's name, while the
// credits and players screens take fixed ones.
CMovieScreen* CreateMovieScreen(const std::string& name) { return new CMovieScreen(name); }
CLogoScreen* CreateLogoScreen(const std::string& name) { return new CLogoScreen(name); }
CMenuScreen* CreateMenuScreen(const std::string& name) { return new CMenuScreen(name); }
// Always named "credits", and this factory takes no argument.
CreditsScreen* CreateCreditsScreen() { return new CreditsScreen("credits"); }
CLoadScreen* CreateLoadScreen(const std::string& name) { return new CLoadScreen(name); }
// Created with an empty name.
CPlayersScreen* CreatePlayersScreen() { return new CPlayersScreen(""); }

// A free function whose first parameter is the screen, so .def binds it as a method of
// PlayersScreen; the script receives a copy of the string.
std::string GetSelectedPlayer(const CPlayersScreen* screen) { return screen->GetSelectedPlayer(); }

}  // namespace

// Because of the script base CScreenEx, a movie screen also offers GetTimer, and its own Finish is
// bound here under the same name.
void RegisterMovieScreenClass(lua_State* L) {
  luabind::module(L)[
      EntityClass<CMovieScreen, CScreenEx>("MovieScreen")
          .def("Finish", &CMovieScreen::Finish)
          .def("Precache", &CMovieScreen::Precache)
          .def("Purge", &CMovieScreen::Purge)
          .def("SetDuration", &CMovieScreen::SetDuration)
          .def("TerminatesOnAnyKey", &CMovieScreen::TerminatesOnAnyKey)
          .def("SetTerminatesOnAnyKey", &CMovieScreen::SetTerminatesOnAnyKey)
          .def("FadesOutOnEnd", &CMovieScreen::FadesOutOnEnd)
          .def("SetFadesOutOnEnd", &CMovieScreen::SetFadesOutOnEnd),
      luabind::def("CreateMovieScreen", &CreateMovieScreen)];
}

// A logo screen offers every MovieScreen method listed above plus SetLogo.
void RegisterLogoScreenClass(lua_State* L) {
  luabind::module(L)[
      EntityClass<CLogoScreen, CMovieScreen>("LogoScreen").def("SetLogo", &CLogoScreen::SetLogo),
      luabind::def("CreateLogoScreen", &CreateLogoScreen)];
}

// No methods of its own; listing CButtonListener as a base lets a menu screen pass wherever a
// script expects a button listener.
void RegisterMenuScreenClass(lua_State* L) {
  luabind::module(L)[
      EntityClass<CMenuScreen, CScreenEx, ROZOFramework::CButtonListener>("CMenuScreen"),
      luabind::def("CreateMenuScreen", &CreateMenuScreen)];
}

// Unlike the other registrations, the factory is listed before the class.
void RegisterCreditsScreenClass(lua_State* L) {
  luabind::module(L)[
      luabind::def("CreateCreditsScreen", &CreateCreditsScreen),
      EntityClass<CreditsScreen, CScreenEx, CRenderClipper>("CreditsScreen")
          .def("SetCyclic", &CreditsScreen::SetCyclic)
          .def("SetSpeed", &CreditsScreen::SetSpeed)
          .def("SetRect", &CreditsScreen::SetRect)];
}

// The load screen's bar can be read back and replaced from scripts.
void RegisterLoadScreenClass(lua_State* L) {
  luabind::module(L)[
      EntityClass<CLoadScreen, CScreenEx>("LoadScreen")
          .def("GetProgressBar", &CLoadScreen::GetProgressBar)
          .def("SetProgressBar", &CLoadScreen::SetProgressBar),
      luabind::def("CreateLoadScreen", &CreateLoadScreen)];
}

// The scroll queries let a script grey out its arrows, and ReloadData refreshes the list shown.
void RegisterPlayersScreenClass(lua_State* L) {
  luabind::module(L)[
      EntityClass<CPlayersScreen, CScreenEx>("PlayersScreen")
          .def("PerformOK", &CPlayersScreen::PerformOK)
          .def("GetSelectedPlayer", &GetSelectedPlayer)
          .def("ScrollUp", &CPlayersScreen::ScrollUp)
          .def("ScrollDown", &CPlayersScreen::ScrollDown)
          .def("ScrollUpEnabled", &CPlayersScreen::ScrollUpEnabled)
          .def("ScrollDownEnabled", &CPlayersScreen::ScrollDownEnabled)
          .def("ReloadData", &CPlayersScreen::ReloadData),
      luabind::def("CreatePlayersScreen", &CreatePlayersScreen)];
}
