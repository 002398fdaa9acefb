// An in-game help window offered as a component: a window sprite with a
// text area and a close button. Closing hides the screen and gives up its
// focus; the screen itself stays, ready to be shown again.
#pragma once

#include <string>

#include "Base/Screen/screen_ex.h"
#include "framework/gui_listeners.h"

class CTextEntity;

namespace ROZOFramework {
class CButtonEntity;
class CWindowEntity;
}  // namespace ROZOFramework

class HelpScreen : public CScreenEx, public ROZOFramework::CButtonListener {
 public:
  static constexpr char kCloseButton[] = "Exit";
  static constexpr char kWindowSprite[] = "InGameMenuWindow";
  static constexpr char kCloseSprite[] = "InGameCloseHelp";
  static constexpr char kFont[] = "data/Font/default14.fnt";

  explicit HelpScreen(const std::string& name);

  // The text shown becomes the localized text of the key.
  void SetText(const std::string& key);
  // "Exit" hides the screen and releases its focus; other names change
  // nothing but the sound.
  void ButtonPress(const std::string& name) override;

  void OnButtonPress(const std::string& name) override { ButtonPress(name); }
  void OnButtonEnter(const std::string& name) override;

  ROZOFramework::CWindowEntity* GetWindow() const { return m_window; }
  ROZOFramework::CButtonEntity* GetCloseButton() const { return m_closeButton; }
  CTextEntity* GetText() const { return m_text; }

 private:
  ROZOFramework::CWindowEntity* m_window = nullptr;
  ROZOFramework::CButtonEntity* m_closeButton = nullptr;
  CTextEntity* m_text = nullptr;
};
