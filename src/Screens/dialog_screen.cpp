/*
 * Builds a question dialog from an XML layout in the constructor, then shows it starting from zero
 * opacity. ReadLayout reads the text box numbers from the root and makes buttons and the window
 * from the root's children in document order, so each button attaches to whatever window was made
 * before it. Gaining and losing the focus start and stop the window, and a button press answers
 * the listener, destroys the screen and releases its focus. Render draws the localized question
 * centred in a box placed relative to the window.
 */
#include "Screens/dialog_screen.h"

#include <cstdint>

#include "App/localized_strings.h"
#include "Entities/button_ex_entity.h"
#include "Entities/entity_ownership.h"
#include "Entities/number_text.h"
#include "Screens/screen_font.h"
#include "Screens/screen_sound.h"
#include "engine/kite_resource_manager.h"
#include "framework/engine.h"
#include "framework/entity_manager.h"
#include "framework/window_entity.h"

using ROZOFramework::XMLElement;

namespace {

constexpr int kEnterKey = 13;
constexpr int kEscapeKey = 27;
constexpr std::uint32_t kTextWhite = 0x00FFFFFF;

// A missing attribute reads as 0, so any unset offset, size or position is 0.
float NumberAttribute(const XMLElement& element, const std::string& name) {
  auto attribute = element.GetAttribute(name);
  return attribute ? StringToFloat(attribute->GetValue()) : 0.0f;
}

}  // namespace

Dialog::Dialog(const std::string& name, const std::string& layoutPath, CQuestionListener* listener)
    : CScreenEx(name), m_listener(listener) {
  ReadLayout(layoutPath);
  SetOpacity(0);
  ScreenShow();
}

void Dialog::ReadLayout(const std::string& path) {
  ROZOFramework::XMLDocument document("");
  document.Load(path);
  const XMLElement& root = *document.GetRootElement();
  m_textOffsetX = NumberAttribute(root, "text_offset_x");
  m_textOffsetY = NumberAttribute(root, "text_offset_y");
  m_textWidth = NumberAttribute(root, "text_width");
  m_textHeight = NumberAttribute(root, "text_height");
  for (const auto& child : root.GetElementsRef()) {
    const std::string& element = child->GetName();
    if (element == "button_ok") {
      m_okButton = MakeButton(*child);
      // The hot key is registered with its button, so a layout without "button_ok" gives Enter no
      // answer.
      SetHotKey(kEnterKey, kYes);
    } else if (element == "button_cancel") {
      m_cancelButton = MakeButton(*child);
      SetHotKey(kEscapeKey, kNo);
    } else if (element == "window") {
      MakeWindow(*child);
    }
  }
}

// A button read before the window stays unattached.
CButtonExEntity* Dialog::MakeButton(const XMLElement& element) {
  auto* button = new CButtonExEntity(element, this);
  if (m_window) button->AttachTo(m_window);
  return button;
}

void Dialog::MakeWindow(const XMLElement& element) {
  auto* window = new ROZOFramework::CWindowEntity;
  window->SetX(NumberAttribute(element, "x"));
  window->SetY(NumberAttribute(element, "y"));
  window->SetZ(NumberAttribute(element, "z"));
  if (auto texture = element.GetAttribute("texture")) {
    // The texture is first requested from the engine's resource manager, when there is an owner;
    // the window then takes the same value as its sprite name.
    if (kiteResourceManager* resources = m_owner ? m_owner->GetResourceManager() : nullptr)
      resources->GetTexture(texture->GetValue().c_str());
    window->SetSprite(texture->GetValue());
  }
  if (element.HasAttribute("scale")) {
    window->SetScale(NumberAttribute(element, "scale"));
    // OnScaleChanged follows only an explicit scale.
    window->OnScaleChanged();
  }
  window->AttachTo(this);
  GiveToEntityManager(window);
  // A second "window" element replaces this pointer; buttons read after it attach to the new
  // window, earlier ones keep the old.
  m_window = window;
}

void Dialog::OnFocusSet() {
  CScreenEx::OnFocusSet();
  if (m_window) m_window->Go();
}

void Dialog::OnFocusReleased() {
  CScreenEx::OnFocusReleased();
  if (m_window) m_window->Stop();
}

void Dialog::ButtonPress(const std::string& name) {
  PlayScreenSound(*this, "OnButtonPress");
  // Null when no listener was given or when it no longer exists.
  if (CQuestionListener* listener = m_listener.Get()) {
    if (name == kYes) listener->OnAnswerYesNo(GetName(), true);
    // Any other name skips the listener but still closes the dialog.
    if (name == kNo) listener->OnAnswerYesNo(GetName(), false);
  }
  ScreenDestroy();
  if (ROZOFramework::CEntityManager* manager = ROZOFramework::CEntityManager::GetCurrent()) manager->ReleaseFocus(this);
}

void Dialog::OnButtonEnter(const std::string&) { PlayScreenSound(*this, "MouseOver"); }

// Without a window the box is counted back from the dialog's own position.
// The text is passed as an argument, never as the format: a "%" in a
// translation must print as itself.
void Dialog::Render() {
  // The text box is counted back from the window's screen position, or from the dialog's own
  // position when there is no window.
  const ROZOFramework::CEntity& anchor = m_window ? static_cast<const ROZOFramework::CEntity&>(*m_window) : *this;
  const std::string text = CLocalizedStrings::GetInstance()->GetString(m_textKey);
  DrawInFontColor(kFont, WithOpacity(kTextWhite, GetScrOpacity()), [&](kiteFont& font) {
    font.printfb(anchor.GetScrX() - m_textOffsetX, anchor.GetScrY() - m_textOffsetY, m_textWidth, m_textHeight,
                 KITETEXT_CENTER, "%s", text.c_str());
  });
}
