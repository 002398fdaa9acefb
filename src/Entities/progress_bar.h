// A bar filled to a fraction between 0 and 1 inside a frame image, both
// drawn inside the control's rect.
#pragma once

#include "Entities/gui_control.h"
#include "Entities/owned_image.h"

class CProgressBar : public CGUIControl {
 public:
  static constexpr float kDefaultMargin = 5.0f;

  // A progress bar reacts to nothing.
  void Update(float) override {}
  // The fill inside the margins, then the frame over the whole rect.
  void Render() override;

  float GetProgress() const { return m_progress; }
  // Kept within 0..1; NaN stores 0.
  void SetProgress(float progress);
  float GetVerticalMargin() const { return m_verticalMargin; }
  void SetVerticalMargin(float margin) { m_verticalMargin = margin; }
  float GetHorizontalMargin() const { return m_horizontalMargin; }
  void SetHorizontalMargin(float margin) { m_horizontalMargin = margin; }
  void SetBackgroundImage(OwnedImage image) { m_background = std::move(image); }
  void SetProgressImage(OwnedImage image) { m_fill = std::move(image); }

 private:
  float m_progress = 0;
  float m_verticalMargin = kDefaultMargin;
  float m_horizontalMargin = kDefaultMargin;
  OwnedImage m_background = NoImage();
  OwnedImage m_fill = NoImage();
};
