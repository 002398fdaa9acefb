// A horizontal slider: a knob dragged along a track inside the control's
// rect, with a value from 0 to 1 that the knob shows.
#pragma once

#include <cstdint>

#include "Entities/gui_control.h"
#include "Entities/owned_image.h"

class CSlider : public CGUIControl {
 public:
  static constexpr std::uint32_t kHorizontal = 1u << 0;
  static constexpr std::uint32_t kContinuous = 1u << 1;
  static constexpr std::uint32_t kDragging = 1u << 2;
  static constexpr int kDefaultKnobSize = 5;

  // While dragging, the drag value follows the mouse; a continuous slider
  // fires its action on every such update.
  void Update(float dt) override;
  void Render() override;
  // A press starts a drag, the release ends it with the action, wherever
  // the mouse then is.
  void OnMouseButton(bool down) override;

  float GetValue() const { return m_value; }
  // Not clamped and no action.
  void SetValue(float value) { m_value = value; }
  float GetDragValue() const { return m_dragValue; }
  int GetKnobSize() const { return m_knobSize; }
  void SetKnobSize(int size) { m_knobSize = size; }
  bool IsContinuous() const { return (m_sliderFlags & kContinuous) != 0; }
  void SetContinuous(bool continuous);
  bool IsDragging() const { return (m_sliderFlags & kDragging) != 0; }
  void SetBackgroundImage(OwnedImage image) { m_background = std::move(image); }
  void SetKnobImage(OwnedImage image) { m_knob = std::move(image); }

  // The value at mouse x along the track: 0 to 1, and 0 for a track no
  // longer than the knob, which has no room to move.
  float ValueAt(float mouseX) const;

 private:
  std::uint32_t m_sliderFlags = kHorizontal;
  float m_value = 0;
  float m_dragValue = 0;
  int m_knobSize = kDefaultKnobSize;
  OwnedImage m_background = NoImage();
  OwnedImage m_knob = NoImage();
};
