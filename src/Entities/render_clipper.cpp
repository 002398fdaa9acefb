#include "Entities/render_clipper.h"

#include <cmath>
#include <limits>

#include "framework/engine.h"

namespace {

// Toward zero, as the rectangle's values are meant; a script's NaN or a
// value beyond the integers would make the plain conversion undefined.
int Truncate(float value) {
  if (std::isnan(value)) return 0;
  constexpr float kLimit = 2147483520.0f;  // the largest float below 2^31
  if (value >= kLimit) return std::numeric_limits<int>::max();
  if (value <= -kLimit) return std::numeric_limits<int>::min();
  return static_cast<int>(value);
}

Kite* EngineKite() {
  ROZOFramework::CEngine* engine = ROZOFramework::g_pEngine;
  return engine ? engine->GetKite() : nullptr;
}

}  // namespace

void CRenderClipper::SetClippingRect(float x, float y, float width, float height) {
  m_rect.Set(x, y, width, height);
  m_clipping = true;
}

void CRenderClipper::ResetClippingRect() { m_clipping = false; }

void CRenderClipper::AssignClippingRect(const CRenderClipper* other) {
  if (!other) return;
  m_clipping = other->m_clipping;
  m_rect = other->m_rect;
}

void CRenderClipper::Apply() const {
  if (!m_clipping) return;
  if (Kite* kite = EngineKite()) {
    kite->Gfx_SetClipping(Truncate(m_rect.x1), Truncate(m_rect.y1), Truncate(m_rect.x2), Truncate(m_rect.y2));
  }
}

// (0, 0, 0, 0) is the engine's way of saying "the whole screen".
void CRenderClipper::Restore() const {
  if (!m_clipping) return;
  if (Kite* kite = EngineKite()) kite->Gfx_SetClipping(0, 0, 0, 0);
}
