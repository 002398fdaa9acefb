// A yes/no question window offered as a component: a window sprite with a
// text box and two buttons, laid out from an XML file. Enter presses "YES"
// and Escape "NO" while the dialog holds the focus; either button reports
// the answer, under the dialog's name, to an optional listener and closes
// the dialog.
//
// Layout: the root element's "text_offset_x", "text_offset_y", "text_width"
// and "text_height" place the question's box, counted back from the
// window's screen position; its children "button_ok" and "button_cancel"
// are buttons (attached to the window as it exists when they are read) and
// "window" the window with "x", "y", "z", "texture" and "scale".
#pragma once

#include <string>

#include "Base/Screen/screen_ex.h"
#include "Entities/listener_link.h"
#include "Screens/question_listener.h"
#include "framework/gui_listeners.h"
#include "framework/xml_document.h"

class CButtonExEntity;

namespace ROZOFramework {
class CWindowEntity;
}

class Dialog : public CScreenEx, public ROZOFramework::CButtonListener {
 public:
  static constexpr char kYes[] = "YES";
  static constexpr char kNo[] = "NO";
  static constexpr char kFont[] = "data/Font/options.fnt";

  // The listener is not owned and may be null; a listener that is an entity
  // is told only while it still exists.
  Dialog(const std::string& name, const std::string& layoutPath, CQuestionListener* listener);

  void Render() override;
  // Gaining and losing the focus start and stop the window.
  void OnFocusSet() override;
  void OnFocusReleased() override;
  // Answers for "YES" and "NO", then closes and gives up the focus; any
  // other name only closes.
  void ButtonPress(const std::string& name) override;

  void OnButtonPress(const std::string& name) override { ButtonPress(name); }
  void OnButtonEnter(const std::string& name) override;

  // The key of the question's localized text (empty until set).
  void SetTextKey(const std::string& key) { m_textKey = key; }
  const std::string& GetTextKey() const { return m_textKey; }

  ROZOFramework::CWindowEntity* GetWindow() const { return m_window; }
  CButtonExEntity* GetOkButton() const { return m_okButton; }
  CButtonExEntity* GetCancelButton() const { return m_cancelButton; }

 private:
  void ReadLayout(const std::string& path);
  CButtonExEntity* MakeButton(const ROZOFramework::XMLElement& element);
  void MakeWindow(const ROZOFramework::XMLElement& element);

  CListenerLinkTo<CQuestionListener> m_listener;
  ROZOFramework::CWindowEntity* m_window = nullptr;
  CButtonExEntity* m_okButton = nullptr;
  CButtonExEntity* m_cancelButton = nullptr;
  std::string m_textKey;
  float m_textOffsetX = 0;
  float m_textOffsetY = 0;
  float m_textWidth = 0;
  float m_textHeight = 0;
};
