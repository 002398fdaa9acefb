// The overlay of a paused level: it darkens the whole screen, shows the
// text of "PAUSE" in red in the middle and closes on the first key or mouse
// button, telling its listener that the pause is over.
//
// It takes the input focus as it opens, so the screen beneath (the level)
// hears that it lost the focus and freezes, and it keeps the focus until it
// is deleted at the end of its fade-out, when the entity manager hands the
// focus back. Losing the focus to another screen closes it without a word to
// the listener.
#pragma once

#include "Base/Screen/screen_ex.h"
#include "Entities/listener_link.h"
#include "Screens/question_listener.h"

class CPauseScreen : public CScreenEx {
 public:
  static constexpr char kName[] = "PauseScreen";
  // What the listener is told when the pause ends: this question, answered
  // false.
  static constexpr char kQuestion[] = "SetPaused";
  static constexpr char kTextKey[] = "PAUSE";
  static constexpr char kFont[] = "data/Font/default.fnt";

  // The listener is not owned and may be null; a listener that is an entity
  // is told only while it still exists.
  explicit CPauseScreen(CQuestionListener* listener);

  void Update(float dt) override;
  void Render() override;
  void OnFocusSet() override;
  void OnFocusReleased() override;

  bool HasLostFocus() const { return m_focusLost; }

 private:
  bool m_focusLost = false;
  CListenerLinkTo<CQuestionListener> m_listener;
};
