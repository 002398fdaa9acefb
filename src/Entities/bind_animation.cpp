// Ownership of what this file registers: effectors made by a factory, and
// every "AutoRegAnimationEffector", belong to the entity manager; an
// "AnimationEffector" from its script constructor, and elements and
// sequences not yet owned, to the registry of unowned script objects; an
// element belongs to the sequence it was added to, and a sequence to the
// entity manager once it is attached. An element's animation and effector
// are borrowed from the element. Scripts hold all of them through
// CEntityRef and never delete them. The end action of a sequence is counted
// (CPointer).
#include "Entities/bind_animation.h"

#include <memory>
#include <string>

#include "Entities/anim_ex_entity.h"
#include "Entities/animation_effector_ex.h"
#include "Entities/composition_sequence.h"
#include "Entities/entity_binding.h"
#include "Entities/script_boundary.h"
#include "Entities/texture_effector.h"

using ROZOFramework::CAnimationEffector;
using ROZOFramework::CEntity;

// The sequence reaches its end action's script function as its argument.
template <>
void PushScriptArgument<CCompositionSequence*>(lua_State* L, CCompositionSequence* sequence) {
  luabind::object(L, sequence).push(L);
}

namespace {

void SetElementBlendColor(CCompositionElement* element, double color) {
  element->SetBlendColor(ColorFromNumber(color));
}

// The link is refused when it would close a loop; nil unhangs the element.
void SetParentElement(CCompositionElement* element, CCompositionElement* parent) {
  element->SetParentElement(parent);
}

// A name the texture cache cannot resolve fails the call with its error.
CCompositionElement* CreateCompositionElement(const std::string& textureName) {
  auto* element = new CCompositionElement(std::unique_ptr<CAnimation>(CAnimation::CreateFromTextureName(textureName)));
  ROZOFramework::CUnownedScriptObjects::Instance().Keep(element);
  return element;
}

CCompositionSequence* CreateCompositionSequence() {
  auto* sequence = new CCompositionSequence;
  ROZOFramework::CUnownedScriptObjects::Instance().Keep(sequence);
  return sequence;
}

void AddElement(CCompositionSequence* sequence, CCompositionElement* element) { sequence->AddElement(element); }
void RemoveElement(CCompositionSequence* sequence, CCompositionElement* element) {
  sequence->RemoveElement(element);
}

void SetEndAction(CCompositionSequence* sequence, const std::string& functionName) {
  sequence->SetEndAction(new CScriptInvocationArg<CCompositionSequence*>(functionName));
}

void AttachEffectorToName(CAutoRegisterAnimationEffector* effector, const std::string& fullName) {
  effector->AttachToName(fullName);
}

CAutoRegisterAnimationEffector* CreateAnimationEffector() { return new CAutoRegisterAnimationEffector; }

void AttachToAnimation(CTextureEffector* effector, CAnimExEntity* target) { effector->AttachTo(target); }

CTextureEffector* CreateTextureEffector() { return new CTextureEffector; }

}  // namespace

void RegisterRenderClipperClass(lua_State* L) {
  // Through the virtual table: a scene object's own clipping is reached.
  luabind::module(L)[
      luabind::class_<CRenderClipper>("CRenderClipper")
          .def("SetClippingRect", &CRenderClipper::SetClippingRect)
          .def("ResetClippingRect", &CRenderClipper::ResetClippingRect)
          .def("AssignClippingRect", &CRenderClipper::AssignClippingRect)];
}

void RegisterCompositionElementClass(lua_State* L) {
  luabind::module(L)[
      EntityClass<CCompositionElement, CEntity>("CompositionElement")
          .def("GetTexture", &CCompositionElement::GetTexture)
          .def("GetEffector", &CCompositionElement::GetEffector)
          .def("GetParentElement", &CCompositionElement::GetParentElement)
          .def("SetParentElement", &SetParentElement)
          .def("SetHotSpot", &CCompositionElement::SetHotSpot)
          .def("SetVisible", &CCompositionElement::SetVisible)
          .def("SetBlendColor", &SetElementBlendColor),
      luabind::def("CreateCompositionElement", &CreateCompositionElement)];
}

void RegisterCompositionSequenceClass(lua_State* L) {
  luabind::module(L)[
      EntityClass<CCompositionSequence, CCompositionElement, CRenderClipper>("CompositionSequence")
          .def("Play", &CCompositionSequence::Play)
          .def("PlayAt", &CCompositionSequence::PlayAt)
          .def("AddElement", &AddElement)
          .def("RemoveElement", &RemoveElement)
          .def("RegisterParentInfo", &CCompositionSequence::RegisterParentInfo)
          .def("GetDuration", &CCompositionSequence::GetDuration)
          .def("SetDuration", &CCompositionSequence::SetDuration)
          .def("GetSpeed", &CCompositionSequence::GetSpeed)
          .def("SetSpeed", &CCompositionSequence::SetSpeed)
          .def("IsCyclic", &CCompositionSequence::IsCyclic)
          .def("SetCyclic", &CCompositionSequence::SetCyclic)
          .def("Rewind", &CCompositionSequence::Rewind)
          .def("DestroysOnEnd", &CCompositionSequence::DestroysOnEnd)
          .def("SetDestroysOnEnd", &CCompositionSequence::SetDestroysOnEnd)
          .def("Pause", &CCompositionSequence::Pause)
          .def("Resume", &CCompositionSequence::Resume)
          .def("SetConsiderParentOpacity", &CCompositionSequence::SetConsiderParentOpacity)
          .def("GetCurrentTime", &CCompositionSequence::GetCurrentTime)
          .def("SetEndAction", &SetEndAction)
          .def("GetElementByName", &CCompositionSequence::GetElementByName),
      luabind::def("CreateCompositionSequence", &CreateCompositionSequence)];
}

void RegisterAnimationEffectorClasses(lua_State* L) {
  luabind::module(L)[
      EntityClass<CAnimationEffector, CEntity>("ROZOAnimationEffector")
          .def("SetAnimationTime", &CAnimationEffector::SetAnimationTime),
      EntityClass<CAnimationEffectorEx, CAnimationEffector>("AnimationEffector")
          .def("__init", &ConstructUnownedEntity<CAnimationEffectorEx>)
          .def("AttachTo", &CEntity::AttachTo)
          .def("SetMode", &CAnimationEffector::SetMode)
          .def("SetKey", &CAnimationEffector::SetKey)
          .def("Play", &CAnimationEffector::Play)
          .def("Stop", &CEntity::Stop)
          .def("IsPaused", &CEntity::IsPaused)
          .def("Destroy", &CEntity::Destroy)
          .def("SetLifeTime", &CAnimationEffectorEx::SetLifeTime)
          .def("SetAnimationTime", &CAnimationEffector::SetAnimationTime)
          .def("PlayAt", &CAnimationEffectorEx::PlayAt)
          .def("SetToStart", &CAnimationEffectorEx::SetToStart)
          .def("SetToFinish", &CAnimationEffectorEx::SetToFinish)];
}

void RegisterAutoRegAnimationEffectorClass(lua_State* L) {
  luabind::module(L)[
      EntityClass<CAutoRegisterAnimationEffector, CAnimationEffectorEx>("AutoRegAnimationEffector")
          // Every instance is in the entity manager's hands from the start.
          .def("__init", &ConstructSelfRegisteringEntity<CAutoRegisterAnimationEffector>)
          .def("AttachTo", &CEntity::AttachTo)
          .def("AttachTo", &AttachEffectorToName),
      luabind::def("CreateAnimationEffector", &CreateAnimationEffector)];
}

void RegisterTextureEffectorClass(lua_State* L) {
  luabind::module(L)[
      EntityClass<CTextureEffector, CEntity>("TextureEffector")
          .def("AttachToAnimation", &AttachToAnimation)
          .def("Play", &CTextureEffector::Play)
          .def("GetSpeed", &CTextureEffector::GetSpeed)
          .def("SetSpeed", &CTextureEffector::SetSpeed),
      luabind::def("CreateTextureEffector", &CreateTextureEffector)];
}
