// Ownership of what this file registers: scene objects and game screens
// belong to the entity manager from the moment they are made; scripts hold
// them through CEntityRef and never delete them. An object's animation is
// borrowed from the object; the animation handed to "CreateObject" becomes
// the new object's, and only one that nothing owns yet is taken.
#include "Screens/Level/bind_level.h"

#include "Entities/animation.h"
#include "Entities/animation_effector_ex.h"
#include "Entities/entity_binding.h"
#include "Entities/script_boundary.h"
#include "Screens/Level/game_object.h"
#include "Screens/Level/game_screen.h"
#include "engine/kite_animation.h"

using ROZOFramework::CEntity;

template <>
void PushScriptArgument<CGameObject*>(lua_State* L, CGameObject* object) {
  luabind::object(L, object).push(L);
}

namespace {

// Nothing for the script: the object is found by its name.
void CreateObjectFromScript(CGameScreen* screen, const std::string& name, CAnimation* animation, float x, float y,
                            float z, float angleDegrees, float scaleX, float scaleY) {
  screen->CreateObject(name, AnimationWithoutOwner(animation, "CGameScreen: CreateObject"), x, y, z, angleDegrees,
                       scaleX, scaleY);
}

// The animation as the scripts' "Animation", borrowed from the object.
kiteAnimation* GameObjectAnimation(CGameObject* object) { return object->GetAnimation(); }

void AttachEffectorToObject(CAutoRegisterAnimationEffector* effector, CGameObject* object) {
  effector->AttachTo(object);
}

// The effector's class is registered with the animation family, below the
// scene objects: the overload that takes a scene object joins its
// "AttachTo" here, beside the entity and name forms. The binding library
// then chooses among them by the argument's class.
void AddEffectorAttachToObject(lua_State* L) {
  luabind::detail::class_rep* effector =
      luabind::detail::class_registry::get_registry(L)->find_class(typeid(CAutoRegisterAnimationEffector));
  if (!effector) return;
  effector->get_table(L);
  luabind::object methods(luabind::from_stack(L, -1));
  lua_pop(L, 1);
  luabind::object attach = luabind::make_function(L, &AttachEffectorToObject);
  // A method like the others: nil for the effector is no match.
  luabind::detail::set_member_of(attach, "AttachTo", typeid(CAutoRegisterAnimationEffector));
  luabind::detail::add_overload(methods, "AttachTo", attach);
}

}  // namespace

void RegisterGameObjectClass(lua_State* L) {
  luabind::module(L)[
      EntityClass<CGameObject, CAutoRegisterEntity, CRenderClipper>("CGameObject")
          .def("GetName", &CEntity::GetName)
          .def("GetAnimation", &GameObjectAnimation)
          .def("AddParticleSystem", &CGameObject::AddParticleSystem)
          .def("HasParticleSystem", &CGameObject::HasParticleSystem)
          .def("ResetParticleSystem", &CGameObject::ResetParticleSystem)
          .def("DestroyChildren", &CGameObject::DestroyChildren)
          .def("GetMaxOpacity", &CGameObject::GetMaxOpacity)
          .def("SetMaxOpacity", &CGameObject::SetMaxOpacity)];
  AddEffectorAttachToObject(L);
}

void RegisterGameScreenClass(lua_State* L) {
  luabind::module(L)[
      EntityClass<CGameScreen, CScreenEx>("CGameScreen")
          .def("GetObject", &CGameScreen::GetObject)
          .def("CreateObject", &CreateObjectFromScript)];
}
