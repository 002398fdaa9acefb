// A window drawn with a named resource sprite that the mouse can drag by
// its hit rectangle. A window whose position would leave the screen stays
// where it is.
#pragma once

#include <string>

#include "framework/gui_entity.h"

namespace ROZOFramework {

class CWindowEntity : public CGUIEntity {
 public:
  CWindowEntity() = default;

  void Update(float dt) override;
  // Draws nothing without a sprite name or when the resources lack it.
  void Render() override;
  void OnLeftButton(bool down) override;

  void SetSprite(const std::string& spriteName) { m_spriteName = spriteName; }
  bool IsDragging() const { return m_dragging; }

 private:
  void FollowMouse();

  float m_dragOffsetX = 0;
  float m_dragOffsetY = 0;
  std::string m_spriteName;
  bool m_dragging = false;
};

}  // namespace ROZOFramework
