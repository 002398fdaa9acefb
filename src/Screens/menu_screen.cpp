/*
 * Sets up the menu shell's hot key, depth and fade-in when made, and reacts to focus and hover.
 */
#include "Screens/menu_screen.h"

#include "Screens/screen_sound.h"

CMenuScreen::CMenuScreen(const std::string& name) : CScreenEx(name) {
  SetHotKey(kSelectPlayerKey, "SelectPlayer");
  SetZ(-1.0f);
  SetOpacity(0);
  ScreenShow();
  SetLayer(1.0f);
}

void CMenuScreen::OnFocusSet() {
  CScreenEntity::OnFocusSet();
  // Only a hidden screen fades in again; a visible one is left as it is.
  if (IsHiddenInChain()) ScreenShow();
}

void CMenuScreen::OnButtonEnter(const std::string&) {
  PlayScreenSound(*this, "MouseOver");
}
