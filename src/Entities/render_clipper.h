// A clip rectangle kept around drawing: the composition sequence, the scene
// objects and the credits screen apply it before they draw and restore the
// whole screen afterwards.
#pragma once

#include "engine/kite_rect.h"

class CRenderClipper {
 public:
  CRenderClipper() = default;
  virtual ~CRenderClipper() = default;

  // Stores x, y, width and height and enables clipping.
  virtual void SetClippingRect(float x, float y, float width, float height);
  // Disables clipping; the rectangle stays.
  virtual void ResetClippingRect();
  // Takes the other's enabled state and rectangle.
  virtual void AssignClippingRect(const CRenderClipper* other);

  // When enabled: clips drawing to the rectangle, each value truncated
  // toward zero.
  void Apply() const;
  // When enabled: clips to the whole screen again.
  void Restore() const;

  bool IsClippingEnabled() const { return m_clipping; }
  // x, y, width and height in x1, y1, x2 and y2.
  const kiteRect& GetClippingRect() const { return m_rect; }

 private:
  bool m_clipping = false;
  kiteRect m_rect;
};
