/*
 * Builds a help window in the constructor: a window sprite at a fixed place, with a close button
 * and a text entity attached to it, all given to the entity manager, and then shows the screen
 * from zero opacity. SetText fills the text with the localized string for a key. Every button
 * press plays a sound, and only the close button, also reached by Enter, hides the screen and
 * releases its focus.
 */
#include "Screens/help_screen.h"

#include "App/localized_strings.h"
#include "Entities/entity_ownership.h"
#include "Entities/text_entity.h"
#include "Screens/screen_sound.h"
#include "engine/kite_resource_manager.h"
#include "engine/kite_sprite.h"
#include "framework/button_entity.h"
#include "framework/engine.h"
#include "framework/entity_manager.h"
#include "framework/window_entity.h"

namespace {

constexpr float kWindowX = 1024;
constexpr float kWindowY = 728;
constexpr float kCloseX = 180;
constexpr float kCloseY = -205;
constexpr float kCloseZ = 2;
constexpr float kCloseWidth = 51;
constexpr float kCloseHeight = 44;
constexpr int kEnterKey = 13;
constexpr float kTextX = -120;
constexpr float kTextY = -170;
constexpr float kTextWidth = 300;
constexpr float kTextHeight = 230;
constexpr int kTextAlignment = 0;

}  // namespace

HelpScreen::HelpScreen(const std::string& name) : CScreenEx(name) {
  kiteResourceManager* resources = m_owner ? m_owner->GetResourceManager() : nullptr;

  m_window = new ROZOFramework::CWindowEntity;
  m_window->AttachTo(this);
  m_window->SetSize(0, 0);
  m_window->SetXY(kWindowX, kWindowY);
  m_window->SetZ(0);
  m_window->SetSprite(kWindowSprite);

  // The up, over and down pictures lie one under the other in the texture,
  // each as wide as the resource sprite and a third of its height.
  m_closeButton = new ROZOFramework::CButtonEntity(kCloseButton, this);
  m_closeButton->AttachTo(m_window);
  // With no resource manager or no such sprite, width and height are 0 and the pictures are empty.
  // A 51 by 132 sprite would give 51 by 44 pictures, the button's own size.
  const kiteSprite* pictures = resources ? resources->GetSprite(kCloseSprite) : nullptr;
  const float width = pictures ? pictures->GetWidth() : 0;
  const float height = pictures ? pictures->GetHeight() : 0;
  m_closeButton->SetSprites(kCloseSprite, 0, 0, width, height / 3);
  m_closeButton->SetXY(kCloseX, kCloseY);
  m_closeButton->SetZ(kCloseZ);
  m_closeButton->SetSize(kCloseWidth, kCloseHeight);
  m_closeButton->SetHotKey(kEnterKey);

  m_text = new CTextEntity("", nullptr);
  m_text->AttachTo(m_window);
  m_text->SetFont(kFont);
  m_text->SetTextAlignment(kTextAlignment);
  m_text->SetXY(kTextX, kTextY);
  m_text->SetBorderSize(kTextWidth, kTextHeight);

  // Given to the entity manager only after everything is attached.
  GiveToEntityManager(m_window);
  GiveToEntityManager(m_closeButton);
  GiveToEntityManager(m_text);
  SetOpacity(0);
  ScreenShow();
}

// The key is looked up at the call, so the text does not change with a later change of language.
void HelpScreen::SetText(const std::string& key) { m_text->SetText(CLocalizedStrings::GetInstance()->GetString(key)); }

void HelpScreen::ButtonPress(const std::string& name) {
  PlayScreenSound(*this, "OnButtonPress");
  // Other names only play the sound.
  if (name != kCloseButton) return;
  // The screen is hidden, not destroyed, so its entities stay.
  Hide();
  if (ROZOFramework::CEntityManager* manager = ROZOFramework::CEntityManager::GetCurrent()) manager->ReleaseFocus(this);
}

void HelpScreen::OnButtonEnter(const std::string&) { PlayScreenSound(*this, "MouseOver"); }
