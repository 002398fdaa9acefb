// Installs an engine frame callback for as long as it lives. A nested frame
// loop (a run loop inside a run loop, a script held by the console) can end
// in more ways than its own callback's return (a quit message, an exception
// from a frame or render step), and the loop around it must find its own
// callback again after each of them.
#pragma once

#include "engine/kite.h"

class FrameCallbackSwap {
 public:
  FrameCallbackSwap(Kite* kite, kiteCallback replacement)
      : m_kite(kite), m_saved(kite->System_GetStateFunc(FrameCallback)) {
    m_kite->System_SetStateFunc(FrameCallback, replacement);
  }
  ~FrameCallbackSwap() { m_kite->System_SetStateFunc(FrameCallback, m_saved); }
  FrameCallbackSwap(const FrameCallbackSwap&) = delete;
  FrameCallbackSwap& operator=(const FrameCallbackSwap&) = delete;

 private:
  Kite* m_kite;
  kiteCallback m_saved;
};
