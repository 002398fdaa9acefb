// Ownership of what this file registers: entities belong to the entity
// manager (factory-made and auto-registered ones) or to the registry of
// unowned script objects (script-constructed ones); scripts hold them
// through CEntityRef and never delete them. Sprites and animations are
// borrowed from their native owners; an animation made by
// "CreateAnimationByTextureName" waits in the registry of unowned script
// objects until an owner takes it. "Vector" and "Rect" are values that the
// scripts own.
#include "Entities/bind_entities.h"

#include <luabind/operator.hpp>
#include <luabind/return_reference_to_policy.hpp>

#include <stdexcept>
#include <string>

#include "Entities/anim_ex_entity.h"
#include "Entities/animation.h"
#include "Entities/auto_register_entity.h"
#include "Entities/entity_binding.h"
#include "Entities/entity_ownership.h"
#include "Entities/script_boundary.h"
#include "Entities/sprite_ex_entity.h"
#include "Entities/texture_scroll.h"
#include "engine/kite_animation.h"
#include "engine/kite_rect.h"
#include "engine/kite_resource_manager.h"
#include "engine/kite_sprite.h"
#include "engine/kite_vector.h"
#include "framework/engine.h"

using ROZOFramework::CEntity;

namespace {

// ---- "Animation" ----

float HotX(const kiteAnimation* animation) {
  // Both axes come back through out-parameters in one call. This method keeps only x, and HotY
  // below repeats the same call to keep y.
  float x = 0, y = 0;
  animation->GetHotSpot(&x, &y);
  return x;
}

float HotY(const kiteAnimation* animation) {
  float x = 0, y = 0;
  animation->GetHotSpot(&x, &y);
  return y;
}

// The colour arrives as script text and goes through ColorFromText. AnimationColorText below gives
// it back in the same text form, read from corner 0 only.
void SetAnimationColor(kiteAnimation* animation, const std::string& text) {
  animation->SetColor(ColorFromText(text));
}

std::string AnimationColorText(const kiteAnimation* animation) { return ColorToText(animation->GetColor(0)); }

// A sprite has four corners; any other index would read past them.
std::uint32_t CornerColor(const kiteAnimation* animation, int corner) {
  // The exception reaches the script as an error from its GetColor call. Indices 0 to 3 pass
  // unchanged to the animation.
  if (corner < 0 || corner > 3) throw std::runtime_error("Animation: GetColor takes a corner from 0 to 3");
  return animation->GetColor(corner);
}

// The shift by dx and dy is left to ChangeTextureRect, which is handed the animation itself.
void ScrollAnimationTexture(kiteAnimation* animation, float dx, float dy) { ChangeTextureRect(*animation, dx, dy); }

void SetAnimationTextureRect(kiteAnimation* animation, float x, float y, float w, float h) {
  animation->SetTextureRect(x, y, w, h, true);
  // Sets the frame to the one already current, after the new rectangle is in place. The frame
  // number stays where it was.
  animation->SetFrame(animation->GetFrame());
}

CAnimation* CreateAnimationByTextureName(const std::string& name) {
  CAnimation* animation = CAnimation::CreateFromTextureName(name);
  // The animation waits in the registry of unowned script objects until an owner takes it. The
  // script only gets a pointer to it.
  ROZOFramework::CUnownedScriptObjects::Instance().Keep(animation);
  return animation;
}

// ---- "Sprite" ----

void SetSpriteTexture(CSpriteExEntity* entity, const std::string& name) { entity->SetTexture(name); }

void SetSpriteHotSpot(CSpriteExEntity* entity, float x, float y) {
  // An entity with no sprite yet ignores the call instead of failing.
  if (kiteSprite* sprite = entity->GetSprite()) sprite->SetHotSpot(x, y);
}

// Left and top, then width and height in the places of right and bottom.
kiteRect SpriteTextureRect(CSpriteExEntity* entity) {
  // With no sprite the rectangle comes back as kiteRect's default construction leaves it.
  kiteRect rect;
  if (kiteSprite* sprite = entity->GetSprite()) sprite->GetTextureRect(&rect.x1, &rect.y1, &rect.x2, &rect.y2);
  return rect;
}

void SetSpriteTextureRect(CSpriteExEntity* entity, const kiteRect& rect) {
  // The fields go in the same slots that GetTextureRect fills. A rectangle read from
  // SpriteTextureRect can therefore be written back unchanged, with width and height in x2 and y2.
  if (kiteSprite* sprite = entity->GetSprite()) sprite->SetTextureRect(rect.x1, rect.y1, rect.x2, rect.y2, true);
}

CSpriteExEntity* CreateSprite() {
  auto* entity = new CSpriteExEntity;
  // The Sprite script constructor leaves its entity in the unowned registry. This factory instead
  // gives the entity to the entity manager before the script sees it.
  GiveToEntityManager(entity);
  return entity;
}

// ---- "AnimEntity" ----

void SetAnimRef(CAnimExEntity* entity, const std::string& name) {
  // Each link may be missing. An entity with no owner engine, or an engine with no resource
  // manager, gets a null animation rather than an error.
  ROZOFramework::CEngine* engine = entity->GetOwner();
  kiteResourceManager* resources = engine ? engine->GetResourceManager() : nullptr;
  entity->SetAnimation(resources ? resources->GetAnimation(name.c_str()) : nullptr);
}

void SetEntityHotSpot(CAnimExEntity* entity, float x, float y) {
  // The entity methods that forward to the animation skip the call when none is set. For example,
  // SetHotSpot before any SetAnimRef does nothing.
  if (kiteAnimation* animation = entity->GetAnimation()) animation->SetHotSpot(x, y);
}

void PlayEntityAnimation(CAnimExEntity* entity) {
  if (kiteAnimation* animation = entity->GetAnimation()) animation->Play();
}

void SetEntityFrame(CAnimExEntity* entity, int frame) {
  if (kiteAnimation* animation = entity->GetAnimation()) animation->SetFrame(frame);
}

void SetEntityFlip(CAnimExEntity* entity, bool flipX, bool flipY, bool flipHotSpot) {
  if (kiteAnimation* animation = entity->GetAnimation()) animation->SetFlip(flipX, flipY, flipHotSpot);
}

void SetEntityScaleXY(CAnimExEntity* entity, float x, float y) {
  // Sets each axis on its own, so a script can scale by 2 across and 1 down in one call.
  entity->SetScaleX(x);
  entity->SetScaleY(y);
}

// Uses ColorFromText, the same conversion as Animation's SetColor.
void SetEntityColor(CAnimExEntity* entity, const std::string& text) { entity->SetColor(ColorFromText(text)); }

void SetEntityBlendMode(CAnimExEntity* entity, int blend) {
  if (kiteAnimation* animation = entity->GetAnimation()) animation->SetBlendMode(blend);
}

void SetEntityMode(CAnimExEntity* entity, int mode) {
  if (kiteAnimation* animation = entity->GetAnimation()) animation->SetMode(mode);
}

// The animation is borrowed and is null when none is set; the script value never owns it.
kiteAnimation* EntityAnimation(CAnimExEntity* entity) { return entity->GetAnimation(); }

CAnimExEntity* CreateAnimationEntity() {
  auto* entity = new CAnimExEntity;
  GiveToEntityManager(entity);
  return entity;
}

// ---- "CEntity", "Vector" ----

kiteVector LocalPosition(const CEntity* entity) { return kiteVector(entity->GetX(), entity->GetY()); }

// Only an auto-registered entity answers "GetPosition": any other is no
// match for the argument and fails in the binding layer.
kiteVector AutoRegisterPosition(CAutoRegisterEntity* entity) { return LocalPosition(entity); }

// Unlike CreateSprite and CreateAnimationEntity, nothing here hands the entity to the manager or
// to the registry. By the ownership note above, an auto-registered entity belongs to the entity
// manager.
CAutoRegisterEntity* CreateAutoRegisterEntity() { return new CAutoRegisterEntity; }


// Rotate changes the vector in place and returns it. return_reference_to in the binding gives the
// script back the very value it called on.
kiteVector* RotateVector(kiteVector* vector, float angle) { return vector->Rotate(angle); }
float DirectionAngle(const kiteVector* vector) { return vector->Angle(); }
// Two overloads share the script name "Angle". With no argument it gives the vector's own
// direction; with another vector it gives the angle between the two.
float AngleBetween(const kiteVector* vector, const kiteVector* other) { return vector->Angle(other); }

}  // namespace

void RegisterDrawableClasses(lua_State* L) {
  using luabind::class_;
  // "spr" is registered in the same block as "Animation" so that the derived class can name it as
  // a base. "CAnimation" adds no methods and inherits all of Animation's.
  luabind::module(L)[
      class_<kiteSprite>("spr").def("SetFlip", &kiteSprite::SetFlip),
      class_<kiteAnimation, kiteSprite>("Animation")
          .def("Play", &kiteAnimation::Play)
          .def("Stop", &kiteAnimation::Stop)
          .def("Resume", &kiteAnimation::Resume)
          .def("IsPlaying", &kiteAnimation::IsPlaying)
          .def("GetFrame", &kiteAnimation::GetFrame)
          .def("SetFrame", &kiteAnimation::SetFrame)
          .def("GetFrames", &kiteAnimation::GetFrames)
          .def("SetFrames", &kiteAnimation::SetFrames)
          .def("Rewind", &kiteAnimation::Rewind)
          .def("SetMode", &kiteAnimation::SetMode)
          .def("GetMode", &kiteAnimation::GetMode)
          .def("SetHotSpot", &kiteAnimation::SetHotSpot)
          .def("SetBlendMode", &kiteAnimation::SetBlendMode)
          .def("GetWidth", &kiteAnimation::GetWidth)
          .def("GetHeight", &kiteAnimation::GetHeight)
          .def("GetSpeed", &kiteAnimation::GetSpeed)
          .def("SetSpeed", &kiteAnimation::SetSpeed)
          .def("GetHotX", &HotX)
          .def("GetHotY", &HotY)
          .def("SetColor", &SetAnimationColor)
          .def("GetColorStr", &AnimationColorText)
          .def("GetColor", &CornerColor)
          .def("ChangeTextureRect", &ScrollAnimationTexture)
          .def("SetTextureRect", &SetAnimationTextureRect),
      class_<CAnimation, kiteAnimation>("CAnimation"),
      luabind::def("CreateAnimationByTextureName", &CreateAnimationByTextureName)];
}

void RegisterEntityClasses(lua_State* L) {
  // "GetPosition" and "GetPos" both build a Vector from the local X and Y. Only "GetPosition"
  // limits which entities it accepts.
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

void RegisterSpriteClasses(lua_State* L) {
  // A Sprite comes either from the script constructor, which leaves it in the unowned registry, or
  // from CreateSprite, which gives it to the entity manager.
  luabind::module(L)[
      EntityClass<CSpriteExEntity, CEntity>("Sprite")
          .def("__init", &ConstructUnownedEntity<CSpriteExEntity>)
          .def("AttachTo", &CEntity::AttachTo)
          .def("SetSprite", &SetSpriteTexture)
          .def("SetHotSpot", &SetSpriteHotSpot)
          .def("GetTextureRect", &SpriteTextureRect)
          .def("SetTextureRect", &SetSpriteTextureRect),
      luabind::def("CreateSprite", &CreateSprite)];
}

void RegisterAnimEntityClasses(lua_State* L) {
  // "SetPosXY" and "SetPosZ" are CEntity's SetXY and SetZ under other names. Every other method
  // here goes through a helper that checks the animation first, except "SetScaleXY" and
  // "SetColor".
  luabind::module(L)[
      EntityClass<CAnimExEntity, CEntity>("AnimEntity")
          .def("__init", &ConstructUnownedEntity<CAnimExEntity>)
          .def("SetAnimRef", &SetAnimRef)
          .def("SetHotSpot", &SetEntityHotSpot)
          .def("Play", &PlayEntityAnimation)
          .def("SetFrame", &SetEntityFrame)
          .def("SetFlip", &SetEntityFlip)
          .def("SetPosXY", &CEntity::SetXY)
          .def("SetScaleXY", &SetEntityScaleXY)
          .def("SetPosZ", &CEntity::SetZ)
          .def("SetColor", &SetEntityColor)
          .def("SetBlendMode", &SetEntityBlendMode)
          .def("SetMode", &SetEntityMode)
          .def("GetAnimation", &EntityAnimation),
      luabind::def("CreateAnimationEntity", &CreateAnimationEntity)];
}

void RegisterVectorAndRect(lua_State* L) {
  // The script state lives for the process and a class registers once in
  // it; the game manager's block and code without a game manager (tests of
  // this layer) may both ask.
  static bool registered = false;
  // The flag is a single static for the whole process, not one per state. A later call returns at
  // once even if it passes a different lua_State.
  if (registered) return;
  registered = true;
  using luabind::constructor;
  using luabind::const_self;
  using luabind::other;
  // "Rect" has only a default constructor, so a script fills its four fields after creating it.
  // "Vector" also takes x and y, and its operators let scripts write a + b, a - b, a * 2, a / 2,
  // -a and a == b.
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
