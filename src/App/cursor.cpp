/*
 * Keeps a cursor's overlay flag and draws its animation at the engine's mouse position, full size
 * in the animated mode or shifted and shrunk as a badge in the arrow-with-overlay mode.
 */
#include "App/cursor.h"

#include "engine/kite_animation.h"
#include "engine/kite_engine_ref.h"
#include "platform/window.h"

namespace {

// Where the badge sits relative to the arrow's tip, and its size.
constexpr float kOverlayOffsetX = 20.0f;
constexpr float kOverlayOffsetY = 15.0f;
constexpr float kOverlayScale = 0.7f;

}  // namespace

CCursor::CCursor() : m_systemCursor(platform::SystemCursor(platform::SystemCursorId::Arrow)) {}

void CCursor::SetDrawOverlay(bool draw) {
  if (draw)
    m_flags |= kDrawOverlay;
  else
    m_flags &= ~kDrawOverlay;
}

void RenderCursor(const CCursor* cursor, ECursorDisplayMode mode) {
  if (!cursor || !cursor->GetAnimation()) return;
  // Every other mode, and mode 4 with the badge off, draws nothing here.
  if (mode != CursorAnimated && !(mode == CursorArrowWithOverlay && cursor->GetDrawOverlay())) return;
  KiteEngineRef kite;
  float x = 0, y = 0;
  kite->Input_GetMousePos(&x, &y);
  kiteAnimation* animation = cursor->GetAnimation();
  if (mode == CursorAnimated)
    animation->Render(x, y);
  else
    animation->RenderEx(x + kOverlayOffsetX, y + kOverlayOffsetY, 0.0f, kOverlayScale, kOverlayScale);
}
