// The screen stack: which screen holds the input focus, and the screens made
// current before it, oldest first. The controller becomes the delegate of
// every screen it makes current, so it hears when a screen finishes (and
// tells the scripts) and when one is deleted (and forgets it). It owns no
// screen: the entity manager deletes them.
#pragma once

#include <vector>

#include "Base/Screen/screen_ex.h"

class CScreenController : public CScreenExDelegate {
 public:
  CScreenController() = default;
  CScreenController(const CScreenController&) = delete;
  CScreenController& operator=(const CScreenController&) = delete;

  // Calls the script function "ScreenDidFinish" with the screen.
  void ScreenDidFinish(CScreenEx* screen) override;
  // Drops every entry of the screen; when it was current, the new top of
  // the stack (if any) becomes current.
  void OnScreenClosed(CScreenEx* screen) override;
  // Clears the delegate of every stacked screen, so that screens deleted
  // during shutdown no longer call back. The stack is not kept up to date
  // afterwards.
  virtual void DetachScreens();

  // Moves the focus from the current screen to the new one (null: to none)
  // and pushes the new one unless it is on top already.
  void SetCurrentScreen(CScreenEx* screen);
  CScreenEx* GetCurrentScreen() const { return m_currentScreen; }

  // Oldest first; a screen may appear more than once.
  const std::vector<CScreenEx*>& GetScreenStack() const { return m_screenStack; }

 private:
  std::vector<CScreenEx*> m_screenStack;
  CScreenEx* m_currentScreen = nullptr;
};
