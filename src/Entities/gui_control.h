// The base of every clickable control that scripts create: screen roots,
// buttons, labels, sliders, check boxes, progress bars and text fields.
// Each control polls the mouse itself once per update, decides whether
// another live control covers it at the mouse, and turns a left click, or a
// press of its key equivalent, into its action: an optional sound, then a
// call of its handler.
//
// A control is an entity, owned and deleted by the entity manager (or by its
// button, for a caption). It is also reference counted, so that it can be
// the sender of a notification; that count never deletes it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "App/invocation_arg.h"
#include "App/pointer.h"
#include "App/ref_counter.h"
#include "App/value_store.h"
#include "framework/entity.h"

class Kite;

class CGUIControl : public ROZOFramework::CEntity, public CRefCounter {
 public:
  using Handler = CInvocationArg<CGUIControl*>;

  // Bits of the state word.
  static constexpr std::uint32_t kEnabled = 1u << 0;
  static constexpr std::uint32_t kMouseOver = 1u << 1;
  static constexpr std::uint32_t kLeftPressed = 1u << 2;
  static constexpr std::uint32_t kRightPressed = 1u << 3;

  struct Rect {
    float x, y, w, h;
  };

  CGUIControl();
  ~CGUIControl() override;

  // The key equivalent, then the mouse.
  void Update(float dt) override;
  // The rect's top-left follows the local position (not the screen one).
  void OnPositionChanged() override;

  // On a release that completes a click (pressed and over), the action.
  virtual void OnMouseButton(bool down);
  virtual void OnMouseOver(bool over);
  virtual void OnRightMouseButton(bool down);
  // Inside the rect, edges included.
  virtual bool HitTest(float x, float y);

  // The action: nothing while disabled; else the action sound once, then the
  // handler with this control.
  void FireAction();
  // The mouse part of Update: over, presses and releases, with the covering
  // rule. Subclasses that replace Update call CGUIControl::Update.
  void UpdateMouseState();

  void SetRect(float x, float y, float w, float h) { m_rect = {x, y, w, h}; }
  const Rect& GetRect() const { return m_rect; }
  int GetTag() const { return m_tag; }
  void SetTag(int tag) { m_tag = tag; }
  // The handler is counted: one replaced while it runs (a toggle installing
  // its other half) lives until its call returns.
  Handler* GetAction() const { return m_handler.Get(); }
  void SetAction(Handler* handler);
  bool IsEnabled() const { return (m_flags & kEnabled) != 0; }
  void SetEnabled(bool enabled);
  const std::string& GetActionSound() const { return m_actionSound; }
  void SetActionSound(const std::string& name) { m_actionSound = name; }
  int GetKeyEquivalent() const { return m_keyEquivalent; }
  void SetKeyEquivalent(int key) { m_keyEquivalent = key; }
  std::uint32_t GetStateFlags() const { return m_flags; }
  bool IsMouseOver() const { return (m_flags & kMouseOver) != 0; }
  bool IsLeftPressed() const { return (m_flags & kLeftPressed) != 0; }
  bool IsRightPressed() const { return (m_flags & kRightPressed) != 0; }

  CValueStore& GetAttributes() { return m_attributes; }
  const CValueStore& GetAttributes() const { return m_attributes; }

  // Every control in existence, in construction order.
  static const std::vector<CGUIControl*>& GetControls() { return s_controls; }

 protected:
  // The engine interface and the mouse of this frame; null and 0 without an
  // engine object.
  Kite* GetKite() const;
  float GetMouseX() const;
  float GetMouseY() const;
  // True when the key went down during this frame.
  bool KeyWentDown(int key) const;

 private:
  // This control lies under other at the mouse and loses it.
  bool IsCoveredBy(const CGUIControl& other) const;
  void SetFlag(std::uint32_t flag, bool on);
  void ReleaseButton(Kite& kite, int button, std::uint32_t flag, void (CGUIControl::*handler)(bool));

  static inline std::vector<CGUIControl*> s_controls;

  CValueStore m_attributes;
  std::uint32_t m_flags = kEnabled;
  CPointer<Handler> m_handler;
  std::string m_actionSound;
  int m_tag = -1;
  int m_keyEquivalent = -1;
  Rect m_rect{0, 0, 0, 0};
};

// A control carries two live ids, its entity's and its count's, both ended
// by its destruction; a kiteLivePtr to a control reads the entity's.
inline std::uint64_t kiteLiveIdOf(const CGUIControl& control) { return control.GetId(); }

// A handler's script function receives the control as its own script class.
template <>
void PushScriptArgument<CGUIControl*>(lua_State* L, CGUIControl* control);
