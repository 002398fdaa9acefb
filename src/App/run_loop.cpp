#include "App/run_loop.h"

#include <algorithm>
#include <vector>

#include "App/frame_callback_swap.h"
#include "App/pointer.h"
#include "engine/kite_engine_ref.h"

namespace {

// The running loops, innermost last.
std::vector<CRunLoop*>& RunningLoops() {
  static std::vector<CRunLoop*> loops;
  return loops;
}

CInputEvent::Kind ButtonKind(int button, bool down) {
  if (button == KITEK_LBUTTON) return down ? CInputEvent::LeftButtonDown : CInputEvent::LeftButtonUp;
  if (button == KITEK_RBUTTON) return down ? CInputEvent::RightButtonDown : CInputEvent::RightButtonUp;
  return CInputEvent::Other;
}

CInputEvent::Kind KindOf(const kiteInputEvent& event) {
  switch (event.type) {
    case INPUT_KEYDOWN:
      return CInputEvent::KeyDown;
    case INPUT_KEYUP:
      return CInputEvent::KeyUp;
    case INPUT_MBUTTONDOWN:
      return ButtonKind(event.key, true);
    case INPUT_MBUTTONUP:
      return ButtonKind(event.key, false);
    case INPUT_MOUSEMOVE:
      return CInputEvent::MouseMove;
    case INPUT_MOUSEWHEEL:
      return CInputEvent::MouseWheel;
    default:
      return CInputEvent::Other;
  }
}

}  // namespace

CInputEvent::CInputEvent(const kiteInputEvent& event) : m_x(event.x), m_y(event.y), m_kind(KindOf(event)) {}

CRunLoop* CRunLoop::GetCurrent() {
  std::vector<CRunLoop*>& loops = RunningLoops();
  return loops.empty() ? nullptr : loops.back();
}

void CRunLoop::Run() {
  KiteEngineRef kite;
  if (m_delegate) m_delegate->OnRunLoopStart(this);
  // Held while running, but never deleted by this: a loop may be run that
  // nobody counts.
  IncRef();
  RunningLoops().push_back(this);
  m_flags |= kRunning;
  m_kite = kite.get();

  try {
    // The loop around this one goes on with its own frame step.
    FrameCallbackSwap swap(kite.get(), &CRunLoop::EngineFrame);
    kite->System_Start();
  } catch (...) {
    // A step that throws ends the loop too; a loop left on the running
    // stack would be stepped by the next frame, perhaps after its deletion.
    LeaveRunningStack();
    m_kite = nullptr;
    DecRef();
    throw;
  }

  // A quit message, or an engine that could not start, ends the engine's
  // loop without a stop: the loop must still leave the running stack.
  if (IsRunning()) Finish();
  m_kite = nullptr;
  DecRef();
}

bool CRunLoop::EngineFrame() {
  CRunLoop* loop = GetCurrent();
  return loop ? loop->Step() : true;
}

bool CRunLoop::Step() {
  if (m_flags & kStopRequested) {
    Finish();
    return true;
  }
  if (!m_delegate) return false;
  m_delegate->OnRunLoopUpdate(this, m_kite->Timer_GetDelta());
  kiteInputEvent event;
  while (m_kite->Input_GetEvent(&event)) {
    CPointer<CInputEvent> input(new CInputEvent(event));
    m_delegate->OnInputEvent(this, input.Get());
  }
  return false;
}

void CRunLoop::LeaveRunningStack() {
  std::vector<CRunLoop*>& loops = RunningLoops();
  loops.erase(std::remove(loops.begin(), loops.end(), this), loops.end());
  m_flags &= ~(kRunning | kStopRequested);
}

void CRunLoop::Finish() {
  LeaveRunningStack();
  if (m_delegate) m_delegate->OnRunLoopStop(this);
}
