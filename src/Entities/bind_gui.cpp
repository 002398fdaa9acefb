// Ownership of what this file registers: sliders, check boxes, text fields,
// labels and buttons made by their factories (and buttons made by their
// script constructor) belong to the entity manager; labels made by their
// script constructor and progress bars belong to the registry of unowned
// script objects until a parent's owner takes them. Scripts hold every
// control through CEntityRef and never delete one. Handlers are counted and
// owned by their control; the value "GetAction" gives a script holds a
// reference of its own.
#include "Entities/bind_gui.h"

#include <lua.hpp>

#include <stdexcept>
#include <string>

#include "App/bind_app.h"
#include "App/localized_strings.h"
#include "App/pointer.h"
#include "App/script_object_ref.h"
#include "Entities/animation.h"
#include "Entities/button_ex_entity.h"
#include "Entities/check_box.h"
#include "Entities/entity_binding.h"
#include "Entities/progress_bar.h"
#include "Entities/screen_entity.h"
#include "Entities/slider.h"
#include "Entities/text_entity.h"
#include "Entities/text_field.h"
#include "framework/entity_manager.h"
#include "framework/gui_listeners.h"
#include "framework/unowned_script_objects.h"
#include "framework/utilities.h"

using ROZOFramework::CButtonListener;
using ROZOFramework::CEntity;

namespace {

using ScriptHandler = CScriptInvocationArg<CGUIControl*>;

// ---- control base ----

void SetGlobalAction(CGUIControl* control, const std::string& functionName) {
  control->SetAction(new ScriptHandler(functionName));
}

// Called from a coroutine, the object arrives on the coroutine's stack; the
// reference itself lives in the main state (see CScriptObjectRef).
void SetMethodAction(CGUIControl* control, const std::string& functionName, const luabind::object& object) {
  lua_State* L = object.interpreter();
  object.push(L);
  CScriptObjectRef reference = CScriptObjectRef::FromStack(L, -1);
  lua_pop(L, 1);
  control->SetAction(new ScriptHandler(functionName, std::move(reference)));
}

// The handler has no script class of its own: scripts see it as a counted
// object and may only hand it back or keep it.
CPointer<CRefCounter> GetAction(const CGUIControl* control) { return control->GetAction(); }

// Both forms take the value first: a script number stores a number, a
// script string a text.
void SetNumberAttribute(CGUIControl* control, float value, const std::string& name) {
  control->GetAttributes().SetFloatValue(value, name);
}
void SetTextAttribute(CGUIControl* control, const std::string& value, const std::string& name) {
  control->GetAttributes().SetStringValue(value, name);
}

// Controls the entity manager owns from their first frame.
template <class Control>
Control* Managed(Control* control) {
  if (ROZOFramework::CEntityManager* manager = ROZOFramework::CEntityManager::GetCurrent()) manager->AddEntity(control);
  return control;
}

template <class Control>
Control* Unowned(Control* control) {
  ROZOFramework::CUnownedScriptObjects::Instance().Keep(control);
  return control;
}

// Images are set by texture name: a one-frame animation over the whole
// texture, which the control owns from then on. A name the texture cache
// cannot resolve reaches the script as the cache's error.
template <class Control, void (Control::*SetImage)(OwnedImage)>
void SetImageByTextureName(Control* control, const std::string& textureName) {
  (control->*SetImage)(OwnImage(CAnimation::CreateFromTextureName(textureName)));
}

CSlider* CreateSlider() { return Managed(new CSlider); }
CCheckBox* CreateCheckBox() { return Managed(new CCheckBox); }
// Drawn once attached to a drawn parent; never given to the manager.
CProgressBar* CreateProgressBar() { return Unowned(new CProgressBar); }
CTextField* CreateTextField() { return Managed(new CTextField); }

// ---- labels ----

CTextEntity* MakeLabel(const std::string& fontName, const std::string& text) {
  auto* label = new CTextEntity("", nullptr);
  label->SetFont(fontName);
  label->SetText(text);
  return Managed(label);
}

CTextEntity* CreateTextEntityWOLocalization(const std::string& fontName, const std::string& text) {
  return MakeLabel(fontName, text);
}

CTextEntity* CreateTextEntity(const std::string& fontName, const std::string& key) {
  return MakeLabel(fontName, CLocalizedStrings::GetInstance()->GetString(key));
}

// AARRGGBB; only the last eight digits count, so "0x" may lead.
void SetLabelColor(CTextEntity* label, const std::string& color) { label->SetColor(ROZOFramework::HexToUInt(color)); }
void SetLabelHighlightColor(CTextEntity* label, const std::string& color) {
  label->SetHighlightColor(ROZOFramework::HexToUInt(color));
}

void ConstructLabel(const luabind::argument& self, const std::string& name, CButtonListener* listener) {
  BindConstructedEntity(self, Unowned(new CTextEntity(name, listener)));
}

// ---- buttons ----

CButtonExEntity* CreateButton(const std::string& up, const std::string& over, const std::string& down,
                              const std::string& name, CButtonListener* listener) {
  return new CButtonExEntity(up, over, down, name, listener);
}

// The button adds itself to the entity manager; the script value only
// refers to it.
void ConstructButton(const luabind::argument& self, const std::string& up, const std::string& over,
                     const std::string& down, const std::string& name, CButtonListener* listener) {
  BindConstructedEntity(self, CreateButton(up, over, down, name, listener));
}

}  // namespace

template <>
void PushScriptArgument<CGUIControl*>(lua_State* L, CGUIControl* control) {
  // The control arrives as its own script class ("CButtonExEntity" for a
  // button), like every entity a script is handed.
  luabind::object(L, control).push(L);
}

void RegisterGUIControlClass(lua_State* L) {
  // Controls are the senders of notifications that the entity manager
  // deletes: they reach observers as entities, checked on each use.
  SetOwnedElsewherePusher([](lua_State* state, CRefCounter* sender) {
    luabind::object(state, dynamic_cast<CEntity*>(sender)).push(state);
  });
  luabind::module(L)[
      EntityClass<CGUIControl, CEntity, CRefCounter>("GUIControl")
          .def("SetRect", &CGUIControl::SetRect)
          .def("GetTag", &CGUIControl::GetTag)
          .def("SetTag", &CGUIControl::SetTag)
          .def("GetAction", &GetAction)
          .def("SetAction", &SetGlobalAction)
          .def("SetAction", &SetMethodAction)
          .def("IsEnabled", &CGUIControl::IsEnabled)
          .def("SetEnabled", &CGUIControl::SetEnabled)
          .def("SetActionSound", &CGUIControl::SetActionSound)
          .def("SetAttribute", &SetNumberAttribute)
          .def("SetAttribute", &SetTextAttribute)
          .def("GetKeyEquivalent", &CGUIControl::GetKeyEquivalent)
          .def("SetKeyEquivalent", &CGUIControl::SetKeyEquivalent)];
}

void RegisterSliderClass(lua_State* L) {
  luabind::module(L)[
      EntityClass<CSlider, CGUIControl>("Slider")
          .def("GetValue", &CSlider::GetValue)
          .def("SetValue", &CSlider::SetValue)
          .def("GetKnobSize", &CSlider::GetKnobSize)
          .def("SetKnobSize", &CSlider::SetKnobSize)
          .def("IsContinuous", &CSlider::IsContinuous)
          .def("SetContinuous", &CSlider::SetContinuous)
          .def("SetBackgroundTexture", &SetImageByTextureName<CSlider, &CSlider::SetBackgroundImage>)
          .def("SetKnobTexture", &SetImageByTextureName<CSlider, &CSlider::SetKnobImage>),
      luabind::def("CreateSlider", &CreateSlider)];
}

void RegisterCheckBoxClass(lua_State* L) {
  luabind::module(L)[
      EntityClass<CCheckBox, CGUIControl>("CheckBox")
          .def("GetState", &CCheckBox::GetState)
          .def("SetState", &CCheckBox::SetState)
          .def("SetOnTexture", &SetImageByTextureName<CCheckBox, &CCheckBox::SetOnImage>)
          .def("SetOffTexture", &SetImageByTextureName<CCheckBox, &CCheckBox::SetOffImage>),
      luabind::def("CreateCheckBox", &CreateCheckBox)];
}

void RegisterProgressBarClass(lua_State* L) {
  luabind::module(L)[
      EntityClass<CProgressBar, CGUIControl>("ProgressBar")
          .def("GetProgress", &CProgressBar::GetProgress)
          .def("SetProgress", &CProgressBar::SetProgress)
          .def("GetVerticalMargin", &CProgressBar::GetVerticalMargin)
          .def("SetVerticalMargin", &CProgressBar::SetVerticalMargin)
          .def("GetHorizontalMargin", &CProgressBar::GetHorizontalMargin)
          .def("SetHorizontalMargin", &CProgressBar::SetHorizontalMargin)
          .def("SetBackgroundTexture", &SetImageByTextureName<CProgressBar, &CProgressBar::SetBackgroundImage>)
          .def("SetProgressTexture", &SetImageByTextureName<CProgressBar, &CProgressBar::SetProgressImage>),
      luabind::def("CreateProgressBar", &CreateProgressBar)];
}

void RegisterTextFieldClass(lua_State* L) {
  luabind::module(L)[
      EntityClass<CTextField, CGUIControl>("Text")
          .def("GetText", &CTextField::GetText)
          .def("SetText", &CTextField::SetText)
          .def("IsEditable", &CTextField::IsEditable)
          .def("SetEditable", &CTextField::SetEditable)
          .def("GetMaxLength", &CTextField::GetMaxLength)
          .def("SetMaxLength", &CTextField::SetMaxLength)
          .def("GetAcceptsSeparatorCharacters", &CTextField::GetAcceptsSeparatorCharacters)
          .def("SetAcceptsSeparatorCharacters", &CTextField::SetAcceptsSeparatorCharacters),
      luabind::def("CreateTextField", &CreateTextField)];
}

void RegisterTextEntityClass(lua_State* L) {
  luabind::module(L)[
      EntityClass<CTextEntity, CGUIControl>("CTextEntity")
          .def("__init", &ConstructLabel)
          .def("SetFont", static_cast<void (CTextEntity::*)(const std::string&)>(&CTextEntity::SetFont))
          .def("SetText", &CTextEntity::SetText)
          .def("GetText", &CTextEntity::GetText)
          .def("EnableClipping", &CTextEntity::EnableClipping)
          .def("SetTextAlignment", &CTextEntity::SetTextAlignment)
          .def("GetWidth", &CTextEntity::GetWidth)
          .def("SetTracking", &CTextEntity::SetTracking)
          .def("SetBorderSize", &CTextEntity::SetBorderSize)
          .def("SetColor", &SetLabelColor)
          .def("SetHighlightColor", &SetLabelHighlightColor)
          .def("SetVisible", &CEntity::SetVisible)
          .def("SetSpacing", &CTextEntity::SetSpacing),
      luabind::def("CreateTextEntityWOLocalization", &CreateTextEntityWOLocalization),
      luabind::def("CreateTextEntity", &CreateTextEntity)];
}

// The listener class comes with the buttons that report to it, so that
// every screen registered later can name it as a base.
void RegisterButtonClass(lua_State* L) {
  luabind::module(L)[
      luabind::class_<CButtonListener>("ButtonListener"),
      EntityClass<CButtonExEntity, CGUIControl>("CButtonExEntity")
          .def("__init", &ConstructButton)
          .def("GetCaption", &CButtonExEntity::GetCaption)
          .def("GetName", &CEntity::GetName)
          .def("SetMouseOverScale", &CButtonExEntity::SetMouseOverScale)
          .def("SetTitle", &CButtonExEntity::SetTitle)
          .def("GetTitle", &CButtonExEntity::GetTitle)
          .def("DestroyChildren", &CButtonExEntity::DestroyChildren)
          .def("SetSpriteUp", &CButtonExEntity::SetSpriteUp)
          .def("SetSpriteOver", &CButtonExEntity::SetSpriteOver)
          .def("SetSpriteDown", &CButtonExEntity::SetSpriteDown)
          .def("GetSpriteUp", &CButtonExEntity::GetSpriteUp)
          .def("GetSpriteOver", &CButtonExEntity::GetSpriteOver)
          .def("GetSpriteDown", &CButtonExEntity::GetSpriteDown),
      luabind::def("CreateButton", &CreateButton)];
}

void RegisterScreenEntityClass(lua_State* L) {
  luabind::module(L)[
      EntityClass<CScreenEntity, CGUIControl>("ScreenEntity")
          .def("ScreenDestroy", &CScreenEntity::ScreenDestroy)
          .def("ScreenHide", &CScreenEntity::ScreenHide)
          .def("ScreenShow", &CScreenEntity::ScreenShow)
          .def("Hide", &CEntity::Hide)
          .def("GetName", &CEntity::GetName)
          .def("ButtonPress", &CScreenEntity::ButtonPress)];
}
