// A plain entity that hands itself to the entity manager when it is made:
// whoever creates one, the manager owns, updates and finally deletes it.
// It may belong to a screen, which then is also its parent.
#pragma once

#include "framework/entity.h"

class CScreenEx;

class CAutoRegisterEntity : public ROZOFramework::CEntity {
 public:
  CAutoRegisterEntity();
  ~CAutoRegisterEntity() override;

  // A plain pointer, never cleared by the entity itself: the screen clears
  // it on its objects when it goes.
  CScreenEx* GetScreen() const { return m_screen; }
  // A screen also becomes the parent; null only clears the pointer. A
  // template, because the screens stand above this layer: it is made where
  // the screen class is known.
  template <class Screen>
  void SetScreen(Screen* screen) {
    m_screen = screen;
    if (screen) AttachTo(screen);
  }

 private:
  CScreenEx* m_screen = nullptr;
};
