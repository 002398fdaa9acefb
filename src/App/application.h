// The application base: the framework's engine object plus what every
// application of this system needs around it: the start-up checks (a sound
// device, a window that fits the desktop), the cursor and its display mode,
// the element tree it roots, a run loop and a message box.
#pragma once

#include <string>

#include "App/cursor.h"
#include "App/element.h"
#include "App/element_tree.h"
#include "App/pointer.h"
#include "App/run_loop.h"
#include "framework/engine.h"

class CApplication : public ROZOFramework::CEngine,
                     public CRunLoopDelegate,
                     public virtual CTreeRoot<CElement> {
 public:
  CApplication();
  ~CApplication() override;

  bool OnFrame(float dt) override;
  bool OnRender() override;
  bool OnFocusLost() override;
  bool OnFocusGain() override;

  // Start-up around the engine object's own; false when the engine could
  // not start. The derived application fills the settings fields first.
  virtual bool Init();
  virtual void OnShutdown() {}
  // The message operation; a derived application may route it elsewhere.
  virtual void ShowMessage(const std::string& caption, const std::string& text);
  // Called after every switch between windowed and full screen.
  virtual void OnFullScreenChange() {}

  bool IsFullScreen() const;
  // A switch to windowed mode is refused, with a warning, while the window
  // does not fit the desktop.
  void SetFullscreen(bool fullScreen);
  void Minimize();
  // Forces full screen (once, with a warning) when the window does not fit
  // the desktop; a window fits only when the desktop is larger both ways.
  void CheckDisplayMode();
  // The engine's before-switch question: false refuses the switch.
  bool CanSwitchWindowed();

  void SetCursor(CCursor* cursor);
  CCursor* GetCursor() const { return m_cursor.Get(); }
  void SetCursorMode(ECursorDisplayMode mode);
  ECursorDisplayMode GetCursorMode() const { return m_cursorMode; }
  // Makes the cursor of that name current. The named cursors belong to the
  // game; a plain application keeps the cursor it has.
  virtual void SetCustomCursor(const std::string& /*name*/) {}

  bool HasFocus() const { return (m_displayFlags & kHasFocus) != 0; }
  bool IsWindowTooLarge() const { return (m_displayFlags & kWindowTooLarge) != 0; }
  int GetDesktopWidth() const { return m_desktopWidth; }
  int GetDesktopHeight() const { return m_desktopHeight; }
  CRunLoop* GetRunLoop() const { return m_runLoop.Get(); }

  // Where sound devices come from: for the start-up probe and for the audio
  // manager alike (tests hand in fakes).
  void SetAudioDeviceOpener(AudioDeviceOpener opener);

  // The run loop drives the engine's frame step; the other events mean
  // nothing to the application itself.
  void OnInputEvent(CRunLoop*, CInputEvent*) override {}
  void OnRunLoopStart(CRunLoop*) override {}
  void OnRunLoopStop(CRunLoop*) override {}
  void OnRunLoopUpdate(CRunLoop* loop, float dt) override;

 private:
  static constexpr unsigned kWindowTooLarge = 1u;
  static constexpr unsigned kForcingFullScreen = 2u;
  static constexpr unsigned kHasFocus = 4u;

  void ReadDesktopSize();
  void ProbeSoundDevice();
  void ApplyCursorMode();
  void ShowWindowCursorNow();

  unsigned m_displayFlags = kHasFocus;
  int m_desktopWidth = 0;
  int m_desktopHeight = 0;
  CPointer<CRunLoop> m_runLoop;
  CPointer<CCursor> m_cursor;
  ECursorDisplayMode m_cursorMode = CursorArrow;
  AudioDeviceOpener m_probeOpener;
};

// The engine object as an application; null when it is none.
CApplication* GetApplication();

// A modal warning box with an OK button, owned by the engine's main window.
void ShowMessageBox(const std::string& caption, const std::string& text);
