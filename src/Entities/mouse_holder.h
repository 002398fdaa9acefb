// The one entity that follows the mouse. Each update it moves to the mouse
// position; anything attached to it travels with the pointer. When anything
// else moves it (a script's "SetXY"), it moves the pointer there and makes
// that the engine's mouse position for the rest of the frame.
#pragma once

#include "framework/entity.h"

class CMouseHolder : public ROZOFramework::CEntity {
 public:
  ~CMouseHolder() override;

  void Update(float dt) override;
  // Does not pass the notification on: the children follow through their
  // parent's position when their screen values are read.
  void OnPositionChanged() override;

 private:
  friend CMouseHolder* GetMouseHolder();
  CMouseHolder();

  // Clear only while the holder moves itself to the mouse.
  bool m_follow = true;
};

// The mouse holder, made on the first call and handed to the entity manager,
// which keeps it until it goes; the same object for the whole run. Null when
// there is no entity manager to own it.
CMouseHolder* GetMouseHolder();
