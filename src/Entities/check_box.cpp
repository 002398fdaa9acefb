/*
 * Toggles the state on a release over the box and draws the matching image.
 */
#include "Entities/check_box.h"

void CCheckBox::OnMouseButton(bool down) {
  // Any non-zero state, such as 2, toggles to 0.
  if (!down && HitTest(GetMouseX(), GetMouseY())) m_state = m_state == 0 ? 1 : 0;
  CGUIControl::OnMouseButton(down);
}

void CCheckBox::Render() {
  const Rect& rect = GetRect();
  if (m_state != 0 && m_on) {
    RenderStretchedFaded(*m_on, rect.x, rect.y, rect.w, rect.h, GetScrOpacity());
  } else if (m_off) {
    m_off->RenderStretch(rect.x, rect.y, rect.x + rect.w, rect.y + rect.h);
  }
}
