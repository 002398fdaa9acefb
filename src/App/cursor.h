// One kind of mouse cursor (a door to the left, a magnifying glass): an
// animation for the modes the application draws itself, and a window cursor
// for the system mode. How it is shown depends on the display mode.
#pragma once

#include <string>

#include "App/ref_counter.h"
#include "engine/kite.h"

class kiteAnimation;

// Scripts pass the numbers; values outside the list are kept but change
// nothing.
enum ECursorDisplayMode : int {
  CursorHidden = 0,            // no cursor at all
  CursorAnimated = 1,          // the cursor's animation, drawn at the mouse
  CursorArrow = 2,             // the standard arrow
  CursorSystem = 3,            // the cursor's own window cursor
  CursorArrowWithOverlay = 4,  // the arrow with the animation as a small badge beside it
};

class CCursor : public CRefCounter {
 public:
  CCursor();

  // Borrowed from the engine's resource manager, never owned.
  void SetAnimation(kiteAnimation* animation) { m_animation = animation; }
  kiteAnimation* GetAnimation() const { return m_animation; }
  void SetSystemCursor(kiteCursor cursor) { m_systemCursor = cursor; }
  kiteCursor GetSystemCursor() const { return m_systemCursor; }
  void SetName(const std::string& name) { m_name = name; }
  const std::string& GetName() const { return m_name; }

  // Whether mode 4 shows the badge. Off for a new cursor: a cursor shows it
  // only when asked to.
  void SetDrawOverlay(bool draw);
  bool GetDrawOverlay() const { return (m_flags & kDrawOverlay) != 0; }

 private:
  static constexpr unsigned kDrawOverlay = 1u;

  unsigned m_flags = 0;
  kiteAnimation* m_animation = nullptr;
  kiteCursor m_systemCursor;
  std::string m_name;
};

// Draws the cursor as the mode asks, at the engine's mouse position: the
// animation itself in mode 1, the badge in mode 4 when the cursor wants it,
// nothing otherwise or without an animation.
void RenderCursor(const CCursor* cursor, ECursorDisplayMode mode);
