/*
 * Keeps the process-wide render context in a function-local unique_ptr and advances its wrapping
 * frame counter.
 */
#include "App/render_context.h"

#include <utility>

namespace {

std::unique_ptr<CRenderContext>& ProcessContext() {
  static std::unique_ptr<CRenderContext> context;
  return context;
}

}  // namespace

void CRenderContext::AdvanceFrame() {
  // After 1000 comes 1, not 0, so 0 still means no frame yet.
  m_frameNumber = m_frameNumber >= kLastFrameNumber ? 1 : m_frameNumber + 1;
}

void CRenderContext::SetCurrent(std::unique_ptr<CRenderContext> context) {
  ProcessContext() = std::move(context);
}

CRenderContext* CRenderContext::GetCurrent() { return ProcessContext().get(); }
