// The window procedure, activation and the focus callbacks, switching
// between windowed and full screen, and the Win+Tab switch-back.
#include "engine/kite_impl.h"

namespace {

using platform::Message;
using platform::MessageKind;

// After the user comes back to a window that Win+Tab took out of full
// screen, the engine returns to full screen this long afterwards.
constexpr float kSwitchBackDelay = 1.0f;
// Win+Tab is the task switcher only on newer systems.
constexpr long kFirstTaskSwitcherMajorVersion = 6;

// The Windows keys belong to the desktop; Alt belongs to the window, whose
// commands it begins (Alt+Enter, Alt+F4, the window manager's Alt+Tab):
// neither is ever a key press for the game.
bool IsSystemKey(int vk) { return vk == KITEK_LWIN || vk == KITEK_RWIN || vk == KITEK_ALT; }

}  // namespace

void Kite_Impl::DispatchMessage(const Message& msg) {
  switch (msg.kind) {
    case MessageKind::MouseMove:
    case MessageKind::ButtonDown:
    case MessageKind::ButtonUp:
    case MessageKind::ButtonDoubleClick: {
      Message cursor;
      cursor.kind = MessageKind::SetCursor;
      cursor.overClient = true;
      window->Send(cursor);
      break;
    }
    default:
      break;
  }
  window->Send(msg);
}

std::intptr_t Kite_Impl::WindowProc(const Message& msg) {
  switch (msg.kind) {
    case MessageKind::Create:
      return 0;

    case MessageKind::Destroy:
      window->PostQuit(0);
      return 0;

    case MessageKind::Size:
      if (GfxHasDevice() && msg.restored && parentWindow) {
        screenWidth = msg.width;
        screenHeight = msg.height;
        GfxRestore();
      }
      return window->DefaultProcessing(msg);

    case MessageKind::Activate: {
      bool nowActive = msg.activated && !msg.minimized;
      if (unseen != msg.minimized) {
        unseen = msg.minimized;
        kiteCallback seenFunc = unseen ? minimizeFunc : restoreFunc;
        if (seenFunc) seenFunc();
      }
      if (GfxHasDevice() && active != nowActive) {
        active = nowActive;
        kiteCallback focusFunc = nowActive ? focusGainFunc : focusLostFunc;
        if (focusFunc) focusFunc();
      }
      if (nowActive) {
        if (switchBackPending && windowed) {
          switchBackTime = time + kSwitchBackDelay;
          return 0;
        }
      } else if (switchBackPending && windowed && switchBackTime > 0) {
        // The user left again within the second: stay out of the way.
        window->Minimize();
      }
      switchBackTime = -1;
      return 0;
    }

    case MessageKind::Paint:
      if (GfxHasDevice()) {
        if (renderFunc && windowed) renderFunc();
      } else {
        window->PaintBlack();
      }
      return window->DefaultProcessing(msg);

    case MessageKind::SetCursor:
      if (active && msg.overClient && hideMouse) {
        window->ShowSystemCursor(false);
      } else {
        window->SetCursor(windowCursor ? windowCursor
                                       : platform::SystemCursor(platform::SystemCursorId::Arrow));
        window->ShowSystemCursor(true);
      }
      return 0;

    case MessageKind::SysKeyDown:
      if (msg.key == KITEK_F4) {
        if (exitFunc && !exitFunc()) return 0;
        return window->DefaultProcessing(msg);
      }
      if (msg.key == KITEK_ENTER) return ToggleWindowed();
      [[fallthrough]];
    case MessageKind::KeyDown:
      if (IsSystemKey(msg.key)) return 0;
      BuildEvent(INPUT_KEYDOWN, msg.key, msg.scanCode, msg.wasDown ? KITEINP_REPEAT : 0,
                 msg.character, -1, -1);
      return 0;

    case MessageKind::KeyUp:
    case MessageKind::SysKeyUp:
      if (IsSystemKey(msg.key)) return 0;
      BuildEvent(INPUT_KEYUP, msg.key, msg.scanCode, 0, msg.character, -1, -1);
      return 0;

    case MessageKind::SysCommand:
      if (msg.command == platform::SysCommandKind::Close) {
        if (exitFunc && !exitFunc()) {
          // The game may end from its frame function, which an inactive
          // game does not run: a close asked of a game in the background
          // (a logout, a closed terminal) gets one frame all the same.
          closeFrameDue = true;
          return 0;
        }
        active = false;
      }
      return window->DefaultProcessing(msg);

    case MessageKind::MouseMove:
      BuildEvent(INPUT_MOUSEMOVE, 0, 0, 0, 0, msg.x, msg.y);
      return 0;

    case MessageKind::ButtonDown:
      window->Focus();
      BuildEvent(INPUT_MBUTTONDOWN, msg.key, 0, 0, 0, msg.x, msg.y);
      return 0;

    case MessageKind::ButtonUp:
      BuildEvent(INPUT_MBUTTONUP, msg.key, 0, 0, 0, msg.x, msg.y);
      return 0;

    case MessageKind::ButtonDoubleClick:
      BuildEvent(INPUT_MBUTTONDOWN, msg.key, 0, KITEINP_REPEAT, 0, msg.x, msg.y);
      return 0;

    case MessageKind::MouseWheel:
      BuildEvent(INPUT_MOUSEWHEEL, msg.wheelDelta / 120, 0, 0, 0, msg.x, msg.y);
      return 0;

    case MessageKind::Quit:
      return 0;
  }
  return window->DefaultProcessing(msg);
}

bool Kite_Impl::ToggleWindowed() {
  switchBackTime = -1;
  switchBackPending = false;
  if (beforeModeSwitchFunc && !beforeModeSwitchFunc()) return false;
  bool wasWindowed = windowed;
  System_SetStateBool(Windowed, !windowed);
  // A switch the state rules refused (open scene, child window, no usable
  // format) is not a switch: say so, and do not tell the application.
  if (windowed == wasWindowed) return false;
  if (afterModeSwitchFunc) afterModeSwitchFunc();
  return true;
}

void Kite_Impl::SwitchMode(bool toWindowed) {
  if (toWindowed == windowed) return;
  if (!GfxModesUsable()) return;
  // Coming back to windowed mode puts the window where the user left it.
  if (windowed && window) windowedRect = window->WindowRect();
  windowed = toWindowed;
  GfxSelectPresentation(windowed);
  GfxRestore();
  if (window) window->SetMode(!windowed, windowedRect);
}

bool Kite_Impl::KeyboardHook(const platform::HookKeyEvent& event) {
  if (!active || !event.down || event.vk != KITEK_TAB) return false;
  bool winHeld = window->IsKeyDown(KITEK_LWIN) || window->IsKeyDown(KITEK_RWIN);
  if (!winHeld || osMajorVersion < kFirstTaskSwitcherMajorVersion || windowed) return false;

  // Leave full screen so the task switcher can show, and hand Win+Tab back
  // to the system; the frame loop returns to full screen once the user is back.
  if (ToggleWindowed()) {
    bool resent = false;
    if (window->IsKeyDown(KITEK_LWIN) || window->IsKeyDown(KITEK_RWIN)) {
      int winKey = window->IsKeyDown(KITEK_LWIN) ? KITEK_LWIN : KITEK_RWIN;
      resent = window->SendKeyPresses({winKey, KITEK_TAB});
    } else {
      ToggleWindowed();
    }
    if (resent) switchBackPending = true;
  }
  return true;
}
