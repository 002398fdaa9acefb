// The root entity of every screen: its controls, texts and pictures are its
// children. It fades in and out at a fixed rate, showing, hiding, pausing or
// destroying the screen at the ends of the fades, and turns the keys of its
// hot-key table into named button presses while it holds the focus.
#pragma once

#include <map>
#include <string>

#include "Entities/gui_control.h"

class CScreenEntity : public CGUIControl {
 public:
  // Opacity units per second of both fades: a full fade takes half a second.
  static constexpr float kFadeRate = 2.0f;

  explicit CScreenEntity(const std::string& name);

  // Fades and hot keys. A screen root tracks no mouse and has no key
  // equivalent of its own.
  void Update(float dt) override;
  void OnFocusSet() override { m_focus = true; }
  void OnFocusReleased() override { m_focus = false; }

  // Stops the children at once and fades out; at 0 the screen is hidden and
  // paused.
  void ScreenHide();
  // Shows and resumes the screen and its children at once and fades in from
  // the current opacity.
  void ScreenShow();
  // Fades out, then destroys the screen.
  virtual void ScreenDestroy();
  // What a screen does when one of its buttons is pressed; nothing here.
  virtual void ButtonPress(const std::string& name);
  virtual bool HasFocus() { return m_focus; }

  // Ascending key order decides the order of presses within one frame.
  void SetHotKey(int key, const std::string& buttonName) { m_hotKeys[key] = buttonName; }
  const std::map<int, std::string>& GetHotKeys() const { return m_hotKeys; }

  bool IsFadingOut() const { return m_fadingOut; }
  bool IsFadingIn() const { return m_fadingIn; }
  bool IsDestroyPending() const { return m_destroyAfterFade; }

 private:
  // Hidden at the end of a fade-out, then destroyed or paused.
  void EndFadeOut();

  bool m_fadingOut = false;
  bool m_fadingIn = false;
  bool m_destroyAfterFade = false;
  std::map<int, std::string> m_hotKeys;
  bool m_focus = false;
};
