// For binding files only (it includes the binding library): how scripts
// hold entities. Include it in every binding file that registers an entity
// class or passes entity pointers, before the registrations.
//
// Ownership: scripts never own an entity. Every entity pointer handed to a
// script travels in a CEntityRef, which does not own and knows whether its
// entity still lives; a call through a value whose entity is gone is a
// script error. Entities made by a script constructor go to the registry of
// unowned script objects. Sprites, animations, particle systems and lent
// records that others own travel the same way, in a CScriptRef.
#pragma once

#include <luabind/luabind.hpp>
#include <luabind/detail/class_registry.hpp>
#include <luabind/detail/class_rep.hpp>

#include <type_traits>
#include <typeinfo>
#include <utility>

#include "Entities/script_ref.h"
#include "engine/kite_particle.h"
#include "engine/kite_sprite.h"
#include "framework/entity.h"
#include "framework/unowned_script_objects.h"

namespace luabind {

// An entity pointer reaches the scripts inside a CEntityRef; from the
// scripts it comes back through that holder, which refuses a dead entity.
template <class T>
struct default_converter<T*, typename std::enable_if<std::is_base_of<ROZOFramework::CEntity, T>::value>::type>
    : std::conditional<std::is_const<T>::value, detail::const_pointer_converter, detail::pointer_converter>::type {
  using Base =
      typename std::conditional<std::is_const<T>::value, detail::const_pointer_converter, detail::pointer_converter>::type;
  using Base::apply;

  void apply(lua_State* L, T* entity) {
    if (!entity) {
      lua_pushnil(L);
      return;
    }
    using Entity = typename std::remove_const<T>::type;
    detail::make_instance(L, MakeEntityRef(const_cast<Entity*>(entity), typeid(Entity)));
  }
};

// A pointer held in a const variable (as luabind::globals assignments pass
// it) travels the same way.
template <class T>
struct default_converter<T* const, typename std::enable_if<std::is_base_of<ROZOFramework::CEntity, T>::value>::type>
    : default_converter<T*> {};

// The objects that scripts hold without owning them and whose owners free
// them: whatever carries a live id (sprites, animations, particle systems,
// and the records a level lends, such as its tasks and tool records).
template <class T, class = void>
struct IsEngineObject : std::false_type {};
template <class T>
struct IsEngineObject<T, std::void_t<decltype(std::declval<const T&>().GetLiveId())>> : std::true_type {};

// Such a pointer reaches the scripts inside a CScriptRef, which
// refuses the object once its owner has freed it.
template <class T>
struct default_converter<T*, typename std::enable_if<IsEngineObject<T>::value>::type>
    : std::conditional<std::is_const<T>::value, detail::const_pointer_converter, detail::pointer_converter>::type {
  using Base =
      typename std::conditional<std::is_const<T>::value, detail::const_pointer_converter, detail::pointer_converter>::type;
  using Base::apply;

  void apply(lua_State* L, T* object) {
    if (!object) {
      lua_pushnil(L);
      return;
    }
    using Object = typename std::remove_const<T>::type;
    const detail::class_rep* type = detail::class_registry::get_registry(L)->find_class(typeid(Object));
    detail::make_instance(L, CScriptRef<Object>(const_cast<Object*>(object), type ? type->name() : "object"));
  }
};

template <class T>
struct default_converter<T* const, typename std::enable_if<IsEngineObject<T>::value>::type> : default_converter<T*> {};

}  // namespace luabind

// A script class for an entity class: records its script name for the
// errors of CEntityRef.
template <class T, class... Bases>
luabind::class_<T, luabind::bases<Bases...>> EntityClass(const char* scriptName) {
  RegisterEntityScriptName(typeid(T), scriptName);
  return luabind::class_<T, luabind::bases<Bases...>>(scriptName);
}

// Makes the script value under construction refer to the entity, without
// owning it.
template <class T>
void BindConstructedEntity(const luabind::argument& self, T* entity) {
  luabind::detail::object_rep* instance = luabind::touserdata<luabind::detail::object_rep>(self);
  using Holder = luabind::detail::pointer_holder<CEntityRef>;
  void* storage = instance->allocate(sizeof(Holder), alignof(Holder));
  instance->set_instance(new (storage) Holder(MakeEntityRef(entity, typeid(T)), luabind::detail::registered_class<T>::id,
                                              static_cast<void*>(entity)));
}

// The script constructor without arguments of an entity that nobody owns:
// `.def("__init", &ConstructUnownedEntity<T>)`. The registry of unowned
// script objects keeps it; the script value only refers to it.
template <class T>
void ConstructUnownedEntity(const luabind::argument& self) {
  T* entity = new T;
  ROZOFramework::CUnownedScriptObjects::Instance().Keep(entity);
  BindConstructedEntity(self, entity);
}

// The script constructor without arguments of an entity that hands itself
// to the entity manager as it is built.
template <class T>
void ConstructSelfRegisteringEntity(const luabind::argument& self) {
  BindConstructedEntity(self, new T);
}
