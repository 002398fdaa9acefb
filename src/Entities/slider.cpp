/*
 * Turns mouse positions into a 0..1 value and draws the knob at that value. A press copies the
 * committed value into the drag value, Update tracks the mouse into it, and the release commits it
 * and fires the action.
 */
#include "Entities/slider.h"

#include <algorithm>

#include "framework/entity_drawing.h"

void CSlider::SetContinuous(bool continuous) {
  m_sliderFlags = continuous ? (m_sliderFlags | kContinuous) : (m_sliderFlags & ~kContinuous);
}

float CSlider::ValueAt(float mouseX) const {
  const Rect& rect = GetRect();
  const float knob = static_cast<float>(m_knobSize);
  // The knob's centre runs from rect.x + knob/2 to rect.x + w - knob/2. For example, w 105 and
  // knob 5 give travel 100, so a mouse at rect.x + 52.5 yields 0.5.
  const float travel = rect.w - knob;
  if (!(travel > 0)) return 0;
  const float value = (mouseX - rect.x - knob / 2) / travel;
  if (!(value > 0)) return 0;  // NaN included
  return std::min(value, 1.0f);
}

void CSlider::Update(float dt) {
  if (IsDragging()) {
    m_dragValue = ValueAt(GetMouseX());
    if (IsContinuous()) FireAction();
  }
  CGUIControl::Update(dt);
}

void CSlider::OnMouseButton(bool down) {
  if (down) {
    m_sliderFlags |= kDragging;
    m_dragValue = m_value;
  } else if (IsDragging()) {
    m_sliderFlags &= ~kDragging;
    m_value = m_dragValue;
    FireAction();
  }
}

void CSlider::Render() {
  const Rect& rect = GetRect();
  if (m_background) m_background->RenderStretch(rect.x, rect.y, rect.x + rect.w, rect.y + rect.h);
  if (!m_knob) return;
  const float knob = static_cast<float>(m_knobSize);
  const float value = IsDragging() ? m_dragValue : m_value;
  const std::uint32_t color = m_knob->GetColor();
  m_knob->SetColor(ROZOFramework::FadedColor(color, GetScrOpacity()));
  m_knob->Render(rect.x + knob / 2 + value * (rect.w - knob), rect.y + rect.h / 2);
  m_knob->SetColor(color);
}
