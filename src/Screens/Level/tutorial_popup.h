// The tutorial popup: a window with a text and an "OK" button, and up to two
// arrows drawn from the window to the places on the screen that the text
// talks about. The window sits at whichever of five fixed places lies
// farthest from those targets, so that it never covers them. OK tells the
// listener "TutorialShown", hides the popup and gives up its focus; the
// popup stays until its creator destroys it. It has no script face.
#pragma once

#include <memory>
#include <string>

#include "Base/Screen/screen_ex.h"
#include "engine/kite_vector.h"
#include "framework/gui_listeners.h"

class CQuestionListener;
class CTextEntity;
class kiteSprite;

namespace ROZOFramework {
class CButtonEntity;
class CWindowEntity;
}  // namespace ROZOFramework

class CHintScreen : public CScreenEx, public ROZOFramework::CButtonListener {
 public:
  // A target of (0, 0) is no target. The listener is required and not
  // owned. The popup fades in at once; whoever wants it to hold the focus
  // gives it the focus.
  CHintScreen(const std::string& name, CQuestionListener* listener, const kiteVector& target1,
              const kiteVector& target2);
  // The window, the button and the text are entities and go with the entity
  // manager; the arrow sprites go here.
  ~CHintScreen() override;

  // The arrows toward the targets; the window and what it holds draw
  // themselves.
  void Render() override;
  // Focus runs the window with its button and text; losing it pauses them,
  // so the button ignores the mouse and its hot key. The screen's own focus
  // flag stays unset.
  void OnFocusSet() override;
  void OnFocusReleased() override;
  // Plays "OnButtonPress"; on "OK", answers "TutorialShown", hides the
  // popup and releases its focus.
  void ButtonPress(const std::string& name) override;

  // The localized text of the key.
  void SetText(const std::string& key);

  // As the button's listener: a press is a ButtonPress; the mouse coming
  // over plays "MouseOver".
  void OnButtonPress(const std::string& name) override;
  void OnButtonEnter(const std::string& name) override;

  ROZOFramework::CWindowEntity* GetWindow() const { return m_window; }
  ROZOFramework::CButtonEntity* GetOkButton() const { return m_okButton; }
  CTextEntity* GetTextEntity() const { return m_text; }
  kiteSprite* GetArrowHead() const { return m_arrowHead.get(); }
  kiteSprite* GetArrowShaft() const { return m_arrowShaft.get(); }

 private:
  void DrawArrowTo(const kiteVector& target);

  kiteVector m_target1;
  kiteVector m_target2;
  ROZOFramework::CWindowEntity* m_window = nullptr;
  ROZOFramework::CButtonEntity* m_okButton = nullptr;
  CTextEntity* m_text = nullptr;
  std::unique_ptr<kiteSprite> m_arrowHead;
  std::unique_ptr<kiteSprite> m_arrowShaft;
  CQuestionListener* m_listener;
};

// Where the popup's window goes: of the five candidates, the first with the
// largest sum of squared distances (each truncated to a whole number) to
// target 1 and, unless it is (0, 0), target 2.
kiteVector ChooseHintWindowPosition(const kiteVector& target1, const kiteVector& target2);

// An arrow from a window's centre toward a target: it starts 100 pixels out
// from the centre, its head's tip lies on the target, and its shaft, when
// there is one, runs from the start to the head's back.
struct HintArrow {
  kiteVector start;
  float rotation;     // 0 points right, positive turns from x toward y
  float shaftLength;  // from the start to the head's back; <= 0: no room
  bool drawShaft;
};
HintArrow ArrowFromWindowTo(const kiteVector& window, const kiteVector& target);
