// Ownership of what this file registers: entities belong to the entity
// manager (factory-made and auto-registered ones) or to the registry of
// unowned script objects (script-constructed ones); scripts hold them
// through CEntityRef and never delete them. "Vector" and "Rect" are values
// that the scripts own.
#include "Entities/bind_entities.h"

#include <luabind/operator.hpp>
#include <luabind/return_reference_to_policy.hpp>

#include "Entities/auto_register_entity.h"
#include "Entities/entity_binding.h"
#include "engine/kite_rect.h"
#include "engine/kite_vector.h"

using ROZOFramework::CEntity;

namespace {

kiteVector LocalPosition(const CEntity* entity) { return kiteVector(entity->GetX(), entity->GetY()); }

// Only an auto-registered entity answers "GetPosition": any other is no
// match for the argument and fails in the binding layer.
kiteVector AutoRegisterPosition(CAutoRegisterEntity* entity) { return LocalPosition(entity); }

CAutoRegisterEntity* CreateAutoRegisterEntity() { return new CAutoRegisterEntity; }

kiteVector* RotateVector(kiteVector* vector, float angle) { return vector->Rotate(angle); }
float DirectionAngle(const kiteVector* vector) { return vector->Angle(); }
float AngleBetween(const kiteVector* vector, const kiteVector* other) { return vector->Angle(other); }

}  // namespace

void RegisterEntityClasses(lua_State* L) {
  luabind::module(L)[
      EntityClass<CEntity>("CEntity")
          .def("SetX", &CEntity::SetX)
          .def("SetY", &CEntity::SetY)
          .def("SetXY", &CEntity::SetXY)
          .def("SetScrXY", &CEntity::SetScrXY)
          .def("SetScale", &CEntity::SetScale)
          .def("GetScale", &CEntity::GetScale)
          .def("SetScaleX", &CEntity::SetScaleX)
          .def("SetScaleY", &CEntity::SetScaleY)
          .def("GetX", &CEntity::GetX)
          .def("GetY", &CEntity::GetY)
          .def("GetScrX", &CEntity::GetScrX)
          .def("GetScrY", &CEntity::GetScrY)
          .def("GetPosition", &AutoRegisterPosition)
          .def("GetPos", &LocalPosition)
          .def("SetAngle", &CEntity::SetAngle)
          .def("GetAngle", &CEntity::GetAngle)
          .def("IsVisible", &CEntity::IsVisible)
          .def("SetVisible", &CEntity::SetVisible)
          // Through the virtual table: a script reaches the concrete class's
          // override.
          .def("Show", &CEntity::Show)
          .def("Hide", &CEntity::Hide)
          .def("SetOpacity", &CEntity::SetOpacity)
          .def("GetOpacity", &CEntity::GetOpacity)
          .def("GetZ", &CEntity::GetZ)
          .def("GetScrZ", &CEntity::GetScrZ)
          .def("SetZ", &CEntity::SetZ)
          .def("AttachTo", &CEntity::AttachTo)
          .def("Go", &CEntity::Go)
          .def("Stop", &CEntity::Stop)
          .def("SetLayer", &CEntity::SetLayer)
          .def("GetLayer", &CEntity::GetLayer)
          .def("SetName", &CEntity::SetName)
          .def("Destroy", &CEntity::Destroy)
          .def("IsPaused", &CEntity::IsPaused),
      EntityClass<CAutoRegisterEntity, CEntity>("CAutoRegisterEntity"),
      luabind::def("CreateAutoRegisterEntity", &CreateAutoRegisterEntity)];
}

void RegisterVectorAndRect(lua_State* L) {
  using luabind::constructor;
  using luabind::const_self;
  using luabind::other;
  luabind::module(L)[
      luabind::class_<kiteRect>("Rect")
          .def(constructor<>())
          .def_readwrite("x1", &kiteRect::x1)
          .def_readwrite("y1", &kiteRect::y1)
          .def_readwrite("x2", &kiteRect::x2)
          .def_readwrite("y2", &kiteRect::y2),
      luabind::class_<kiteVector>("Vector")
          .def(constructor<>())
          .def(constructor<float, float>())
          .def("Length", &kiteVector::Length)
          // Rotates in place and gives back the same script value.
          .def("Rotate", &RotateVector, luabind::return_reference_to(_1))
          .def("Angle", &DirectionAngle)
          .def("Angle", &AngleBetween)
          .def_readwrite("x", &kiteVector::x)
          .def_readwrite("y", &kiteVector::y)
          .def(-const_self)
          .def(const_self + other<const kiteVector&>())
          .def(const_self - other<const kiteVector&>())
          .def(const_self * float())
          .def(const_self / float())
          .def(const_self == other<const kiteVector&>())];
}
