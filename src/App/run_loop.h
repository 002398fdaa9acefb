// A frame loop that a delegate drives: while it runs, the engine's frame
// callback hands each frame's time step and input events to the delegate of
// the innermost running loop. Loops nest; a stopped loop ends at its next
// frame and the loop around it carries on.
#pragma once

#include "App/ref_counter.h"
#include "engine/kite.h"

// One engine input event as the delegate sees it.
class CInputEvent : public CRefCounter {
 public:
  enum Kind {
    Other = 0,
    LeftButtonDown = 1,
    LeftButtonUp = 2,
    RightButtonDown = 3,
    RightButtonUp = 4,
    MouseMove = 5,
    MouseWheel = 6,
    KeyDown = 7,
    KeyUp = 8,
  };

  explicit CInputEvent(const kiteInputEvent& event);

  Kind GetKind() const { return m_kind; }
  float GetX() const { return m_x; }
  float GetY() const { return m_y; }

 private:
  float m_x, m_y;
  Kind m_kind;
};

class CRunLoop;

class CRunLoopDelegate {
 public:
  virtual ~CRunLoopDelegate() = default;
  virtual void OnInputEvent(CRunLoop* loop, CInputEvent* event) = 0;
  virtual void OnRunLoopStart(CRunLoop* loop) = 0;
  virtual void OnRunLoopStop(CRunLoop* loop) = 0;
  virtual void OnRunLoopUpdate(CRunLoop* loop, float dt) = 0;
};

class CRunLoop : public CRefCounter {
 public:
  // The delegate is not owned.
  explicit CRunLoop(CRunLoopDelegate* delegate = nullptr) : m_delegate(delegate) {}

  // Runs the engine's frame loop (nested inside any running one) until this
  // loop is stopped or the engine's loop ends by itself. The engine's frame
  // callback is given back as it was.
  void Run();
  // The loop ends at its next frame.
  void Stop() { m_flags |= kStopRequested; }
  bool IsRunning() const { return (m_flags & kRunning) != 0; }

  void SetDelegate(CRunLoopDelegate* delegate) { m_delegate = delegate; }
  CRunLoopDelegate* GetDelegate() const { return m_delegate; }

  // The innermost running loop, or null.
  static CRunLoop* GetCurrent();

 private:
  static constexpr unsigned kRunning = 1u;
  static constexpr unsigned kStopRequested = 2u;

  static bool EngineFrame();
  bool Step();
  void Finish();
  // Finish without telling the delegate.
  void LeaveRunningStack();

  unsigned m_flags = 0;
  CRunLoopDelegate* m_delegate;
  Kite* m_kite = nullptr;  // the engine while running
};
