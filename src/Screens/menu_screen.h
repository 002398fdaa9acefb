// The shell of the main and in-game menus: a screen that fades in when it
// is made, presses "SelectPlayer" on the P key while it holds the focus,
// plays a sound when the mouse enters a button it listens to, and fades in
// again when it regains the focus while hidden. The scripts make its
// buttons, texts and pictures.
#pragma once

#include <string>

#include "Base/Screen/screen_ex.h"
#include "Screens/question_listener.h"
#include "framework/gui_listeners.h"

class CMenuScreen : public CScreenEx, public ROZOFramework::CButtonListener, public CQuestionListener {
 public:
  // The engine's code of the P key.
  static constexpr int kSelectPlayerKey = 80;

  explicit CMenuScreen(const std::string& name);
  ~CMenuScreen() override = default;

  // Its children draw themselves.
  void Render() override {}
  void OnFocusSet() override;

  void OnButtonEnter(const std::string& name) override;
};
