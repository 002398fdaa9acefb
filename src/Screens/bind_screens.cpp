// Ownership: a screen belongs to the entity manager from its construction
// on; scripts hold it through CEntityRef. Its timer belongs to it.
#include "Screens/bind_screens.h"

#include "Entities/entity_binding.h"
#include "Screens/screen_ex.h"

namespace {

CScreenEx* CreateScreen() { return new CScreenEx(""); }

}  // namespace

template <>
void PushScriptArgument<CScreenEx*>(lua_State* L, CScreenEx* screen) {
  luabind::object(L, screen).push(L);
}

void RegisterScreenExClass(lua_State* L) {
  luabind::module(L)[
      EntityClass<CScreenEx, CScreenEntity>("CScreenEx")
          .def("GetTimer", &CScreenEx::GetTimer)
          .def("Finish", &CScreenEx::Finish),
      luabind::def("CreateScreen", &CreateScreen)];
}
