/*
 * Stores a progress fraction and draws the fill image over that share of the rect inside the
 * margins. The frame image is then drawn over the whole rect.
 */
#include "Entities/progress_bar.h"

#include <algorithm>
#include <cmath>

void CProgressBar::SetProgress(float progress) {
  if (std::isnan(progress)) progress = 0;
  if (progress == m_progress) return;
  // Clamped after the NaN check: 1.5 stores 1, and -0.2 stores 0.
  m_progress = std::clamp(progress, 0.0f, 1.0f);
}

// Neither image is faded with the screen opacity.
void CProgressBar::Render() {
  const Rect& rect = GetRect();
  const float mx = m_horizontalMargin;
  const float my = m_verticalMargin;
  if (m_fill) {
    // Example: a rect 100 wide with margins of 5 and progress 0.5 gives a fill 45 wide, starting
    // at x + 5.
    m_fill->RenderStretch(rect.x + mx, rect.y + my, rect.x + mx + m_progress * (rect.w - 2 * mx),
                          rect.y + my + (rect.h - 2 * my));
  }
  if (m_background) m_background->RenderStretch(rect.x, rect.y, rect.x + rect.w, rect.y + rect.h);
}
