/*
 * A draggable window entity: pressing the left button records the mouse's offset from the window's
 * screen position, and each update while dragging moves the window so that offset holds.
 */
#include "framework/window_entity.h"

#include "engine/kite_resource_manager.h"
#include "engine/kite_sprite.h"
#include "framework/engine.h"
#include "framework/entity_drawing.h"

namespace ROZOFramework {
namespace {

constexpr std::uint32_t kOpaqueWhite = 0xFFFFFFFF;

}  // namespace

void CWindowEntity::Update(float dt) {
  CGUIEntity::Update(dt);
  if (m_dragging) FollowMouse();
}

// The grab point stays under the mouse while the window remains inside the
// engine's screen.
void CWindowEntity::FollowMouse() {
  // Without an owner engine there are no screen bounds, so the window does not move.
  if (!m_owner) return;
  const float x = GetMouseX() - m_dragOffsetX;
  const float y = GetMouseY() - m_dragOffsetY;
  // The bounds are strict: a position at exactly 0 or at the width or height is refused, and the
  // window stays where it was rather than being clamped.
  if (x > 0 && x < m_owner->m_width && y > 0 && y < m_owner->m_height) SetScrXY(x, y);
}

void CWindowEntity::OnLeftButton(bool down) {
  // The offset is taken on release too, but it is only used while dragging.
  m_dragging = down;
  float x = 0, y = 0;
  GetScrPosition(x, y);
  m_dragOffsetX = GetMouseX() - x;
  m_dragOffsetY = GetMouseY() - y;
}

void CWindowEntity::Render() {
  if (m_spriteName.empty()) return;
  kiteResourceManager* resources = GetResources();
  kiteSprite* sprite = resources ? resources->GetSprite(m_spriteName.c_str()) : nullptr;
  // The sprite is looked up by name on every render; if it is missing, nothing is drawn.
  if (sprite) RenderAtScreenTransform(*this, *sprite, kOpaqueWhite);
}

}  // namespace ROZOFramework
