#include "Entities/render_clipper.h"

#include "framework/engine.h"

namespace {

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
    kite->Gfx_SetClipping(static_cast<int>(m_rect.x1), static_cast<int>(m_rect.y1),
                          static_cast<int>(m_rect.x2), static_cast<int>(m_rect.y2));
  }
}

// (0, 0, 0, 0) is the engine's way of saying "the whole screen".
void CRenderClipper::Restore() const {
  if (!m_clipping) return;
  if (Kite* kite = EngineKite()) kite->Gfx_SetClipping(0, 0, 0, 0);
}
