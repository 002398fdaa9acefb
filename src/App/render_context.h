// The frame counter the element tree renders with: each element compares it
// with the frame of its last transform computation, so it computes at most
// once per frame. One context serves the whole process.
#pragma once

#include <memory>

class CRenderContext {
 public:
  static constexpr int kLastFrameNumber = 1000;

  virtual ~CRenderContext() = default;

  // 1, 2, ..., 1000, then 1 again; 0 before the first frame.
  void AdvanceFrame();
  int GetFrameNumber() const { return m_frameNumber; }

  // Makes the context the process-wide one, replacing any earlier one.
  static void SetCurrent(std::unique_ptr<CRenderContext> context);
  // Null until the application has started.
  static CRenderContext* GetCurrent();

 private:
  int m_frameNumber = 0;
};
