// Ownership: a screen belongs to the entity manager from its construction
// on; scripts hold it through CEntityRef. Its timer belongs to it; scripts
// hold the timer through CScriptRef, which refuses it once the screen
// is gone.
#include "Base/Screen/bind_screens.h"

#include "Base/Screen/screen_ex.h"
#include "Entities/anim_ex_entity.h"
#include "Entities/entity_binding.h"

namespace {

CScreenEx* CreateScreen() { return new CScreenEx(""); }
Timer* ScreenTimer(CScreenEx* screen) { return &screen->GetTimer(); }

}  // namespace

template <>
void PushScriptArgument<CScreenEx*>(lua_State* L, CScreenEx* screen) {
  luabind::object(L, screen).push(L);
}

void RegisterScreenExClass(lua_State* L) {
  luabind::module(L)[
      EntityClass<CScreenEx, CScreenEntity>("CScreenEx")
          .def("GetTimer", &ScreenTimer)
          .def("CreateAnimation", &CScreenEx::CreateAnimation)
          .def("CreateAnimationByRef", &CScreenEx::CreateAnimationByRef)
          .def("Finish", &CScreenEx::Finish)
          .def("AttachElement", &CScreenEx::AttachElement),
      luabind::def("CreateScreen", &CreateScreen)];
}
