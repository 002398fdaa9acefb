/*
 * The application object built on the framework engine. Init first applies saved settings and
 * checks for a sound device, then starts the engine, installs a render context, checks that the
 * window fits the desktop, and connects the engine's mode-switch callbacks to CanSwitchWindowed
 * and OnFullScreenChange. The bits in m_displayFlags are shared by the focus handlers, the fit
 * check and SetFullscreen. On each frame, unpaused children update and the cursor animation
 * advances. On each render, visible children draw in sorted order with the cursor drawn last. The
 * cursor mode decides the engine's HideMouse state and which window cursor is shown.
 */
#include "App/application.h"

#include <memory>
#include <utility>

#include "App/localized_strings.h"
#include "App/render_context.h"
#include "App/resource_manager.h"
#include "engine/kite_animation.h"
#include "engine/kite_engine_ref.h"
#include "framework/engine_pointer.h"
#include "framework/texture_source.h"
#include "platform/audio.h"
#include "platform/window.h"

namespace {

// Section and key read by Init: a stored 1 starts the application windowed, and any other value,
// or no entry (read as 0), starts it full screen.
constexpr char kSettingsSection[] = "SYSTEM";
constexpr char kWindowedKey[] = "Windowed";

// Localized text by key, such as "WARNING" or "NO_SOUND_CARD", for the warning boxes below.
std::string Text(const char* key) { return CLocalizedStrings::GetInstance()->GetString(key); }

kiteCursor ArrowCursor() { return platform::SystemCursor(platform::SystemCursorId::Arrow); }

// The cursor's own window cursor, or the arrow when it has none.
kiteCursor WindowCursorOf(const CCursor* cursor) {
  // A null cursor and a cursor with no system cursor both give the arrow.
  return cursor && cursor->GetSystemCursor() ? cursor->GetSystemCursor() : ArrowCursor();
}

// Installed as the engine's before-switch callback; with no application object the switch is
// allowed.
bool BeforeModeSwitch() {
  CApplication* application = GetApplication();
  return application ? application->CanSwitchWindowed() : true;
}

bool AfterModeSwitch() {
  if (CApplication* application = GetApplication()) application->OnFullScreenChange();
  return false;
}

}  // namespace

// Null when there is no engine object or when it is not a CApplication.
CApplication* GetApplication() { return dynamic_cast<CApplication*>(ROZOFramework::g_pEngine); }

void ShowMessageBox(const std::string& caption, const std::string& text) {
  KiteEngineRef kite;
  // The box is owned by the engine's main window.
  platform::ShowMessageBox(kite->System_GetStateHwnd(WindowHandle), caption, text);
}

namespace {

// The drawing entities take their textures by name from the cache: a
// sprite's texture then stays loaded while the sprite lives and goes with
// the last one.
ROZOFramework::STextureLease LeaseCachedTexture(const std::string& name) {
  // An empty handle yields an empty lease, with neither a texture nor a keep-alive.
  CResourceManager::TextureHandle handle = CResourceManager::GetInstance()->GetTexture(name, false);
  ROZOFramework::STextureLease lease;
  if (handle.IsEmpty()) return lease;
  lease.texture = handle.GetValue();
  // Each copy of the lease shares this handle copy, so the texture stays held until the last copy
  // is gone.
  lease.keepAlive = std::make_shared<CResourceManager::TextureHandle>(handle);
  return lease;
}

}  // namespace

// Unless a test replaces it, the probe uses the platform's real device opener, and the texture
// source points at the cache while the application lives.
CApplication::CApplication() : m_runLoop(new CRunLoop(this)), m_probeOpener(platform::OpenAudioDevice) {
  ROZOFramework::SetTextureSource(&LeaseCachedTexture);
}

CApplication::~CApplication() {
  // Unregistered before the children are released, so no entity leases textures through this
  // object while it is being destroyed.
  ROZOFramework::SetTextureSource(nullptr);
  m_cursor.Release();
  m_runLoop.Release();
  ClearChildren();
}

// The opener is copied for the probe before it is moved to the engine, so both use the same
// source.
void CApplication::SetAudioDeviceOpener(AudioDeviceOpener opener) {
  m_probeOpener = opener;
  CEngine::SetAudioDeviceOpener(std::move(opener));
}

// Order matters: the ini path has to be set before Windowed is read from it, and the probe runs
// before the engine's own start-up opens audio. The fit check runs only after the engine and
// render context exist.
bool CApplication::Init() {
  KiteEngineRef kite;
  ReadDesktopSize();
  kite->System_SetStateString(IniFile, (m_saveFolder + m_iniFile).c_str());
  kite->System_SetStateBool(Windowed, kite->Ini_GetInt(kSettingsSection, kWindowedKey, 0) == 1);
  ProbeSoundDevice();
  if (!CEngine::Init()) return false;

  CRenderContext::SetCurrent(std::make_unique<CRenderContext>());
  CheckDisplayMode();
  kite->System_SetStateInt(FrameRate, 0);
  kite->System_SetStateFunc(AfterModeSwitchCallback, &AfterModeSwitch);
  kite->System_SetStateFunc(BeforeModeSwitchCallback, &BeforeModeSwitch);
  return true;
}

void CApplication::ReadDesktopSize() {
  const platform::DisplayMode desktop = platform::DesktopMode();
  m_desktopWidth = desktop.width;
  m_desktopHeight = desktop.height;
}

// The probe only asks whether there is a sound device and lets go of it at
// once: the audio manager opens its own next, and a device kept open here
// could stand in its way.
void CApplication::ProbeSoundDevice() {
  // Not found when no opener is set or when the opener returns null for the default device.
  const bool found = m_probeOpener && m_probeOpener("") != nullptr;
  if (!found) ShowMessageBox(Text("WARNING"), Text("NO_SOUND_CARD"));
}

void CApplication::CheckDisplayMode() {
  // A forced switch already in progress, for example when focus returns while the warning box is
  // up, is not started a second time.
  if (m_displayFlags & kForcingFullScreen) return;
  // The comparison is strict, so a 1920×1080 window on a 1920×1080 desktop does not fit.
  const bool fits = m_width < static_cast<float>(m_desktopWidth) && m_height < static_cast<float>(m_desktopHeight);
  if (fits)
    m_displayFlags &= ~kWindowTooLarge;
  else
    m_displayFlags |= kWindowTooLarge;
  // A window that is too large but already full screen only gets the flag, with no warning.
  if (fits || IsFullScreen()) return;
  m_displayFlags |= kForcingFullScreen;
  ShowMessageBox(Text("WARNING"), Text("FORCING_FULLSCREEN"));
  SetFullscreen(true);
  m_displayFlags &= ~kForcingFullScreen;
}

// False when there is no engine.
bool CApplication::IsFullScreen() const { return m_kite && !m_kite->System_GetStateBool(Windowed); }

void CApplication::SetFullscreen(bool fullScreen) {
  // Does nothing with no engine or when the requested mode is already current.
  if (!m_kite || fullScreen == IsFullScreen()) return;
  if (!fullScreen && IsWindowTooLarge()) {
    ShowMessage(Text("WARNING"), Text("CANNOT_SWITCH_WINDOWED"));
    return;
  }
  m_kite->System_SetStateBool(Windowed, !fullScreen);
}

bool CApplication::CanSwitchWindowed() {
  // A switch from windowed to full screen is always allowed, and so is one from full screen when
  // the window fits.
  if (!IsFullScreen() || !IsWindowTooLarge()) return true;
  ShowMessage(Text("WARNING"), Text("CANNOT_SWITCH_WINDOWED"));
  return false;
}

void CApplication::ShowMessage(const std::string& caption, const std::string& text) {
  ShowMessageBox(caption, text);
}

void CApplication::Minimize() {
  if (!m_kite) return;
  if (platform::Window* window = m_kite->System_GetStateHwnd(WindowHandle)) window->Minimize();
}

bool CApplication::OnFocusLost() {
  m_displayFlags &= ~kHasFocus;
  return false;
}

bool CApplication::OnFocusGain() {
  m_displayFlags |= kHasFocus;
  // The desktop may have changed while focus was elsewhere, so its size is read again before the
  // fit is checked.
  ReadDesktopSize();
  CheckDisplayMode();
  return false;
}

bool CApplication::OnFrame(float dt) {
  // Paused children, such as a closed console, get no frame step.
  ForEachChild([dt](CElement& child) {
    if (!child.IsPaused()) child.Frame(dt);
  });
  kiteAnimation* animation = m_cursor ? m_cursor->GetAnimation() : nullptr;
  // The cursor animation advances only while it is playing.
  if (animation && animation->IsPlaying()) animation->Update(dt);
  return false;
}

bool CApplication::OnRender() {
  CRenderContext* context = CRenderContext::GetCurrent();
  if (!context) return false;
  // The frame number advances once per render and is passed to every child.
  context->AdvanceFrame();
  const int frameNumber = context->GetFrameNumber();
  // The children are sorted before drawing, so draw order follows any depth changes made since the
  // last render.
  SortChildrenIfMarked();
  ForEachChild([frameNumber](CElement& child) {
    if (child.IsVisible()) child.Render(frameNumber);
  });
  // Last, so the cursor lies above everything else.
  if (m_cursor && HasFocus()) RenderCursor(m_cursor.Get(), m_cursorMode);
  return false;
}

void CApplication::OnRunLoopUpdate(CRunLoop* loop, float) {
  // m_quit is checked after the frame, so the frame that sets it runs to its end.
  Frame();
  if (m_quit) loop->Stop();
}

void CApplication::SetCursor(CCursor* cursor) {
  // The cursor is stored even when there is no engine yet. Only the system mode shows the cursor's
  // own window cursor; every other mode gets the arrow here.
  m_cursor = cursor;
  if (!m_kite) return;
  m_kite->System_SetCursor(m_cursorMode == CursorSystem ? WindowCursorOf(cursor) : ArrowCursor());
}

void CApplication::SetCursorMode(ECursorDisplayMode mode) {
  // Setting the current mode again changes nothing and repositions nothing.
  if (mode == m_cursorMode) return;
  m_cursorMode = mode;
  if (!m_kite) return;
  ApplyCursorMode();
  ShowWindowCursorNow();
}

void CApplication::ApplyCursorMode() {
  // Hidden and animated both hide the mouse. Hidden also clears the window cursor, while animated
  // leaves it as it was. Values not listed change nothing.
  switch (m_cursorMode) {
    case CursorHidden:
      m_kite->System_SetStateBool(HideMouse, true);
      m_kite->System_SetCursor(nullptr);
      break;
    case CursorAnimated:
      m_kite->System_SetStateBool(HideMouse, true);
      break;
    case CursorArrow:
    case CursorArrowWithOverlay:
      m_kite->System_SetStateBool(HideMouse, false);
      m_kite->System_SetCursor(ArrowCursor());
      break;
    case CursorSystem:
      m_kite->System_SetStateBool(HideMouse, false);
      m_kite->System_SetCursor(WindowCursorOf(m_cursor.Get()));
      break;
    default:
      break;
  }
}

// Putting the pointer back where it stands makes the window show the new
// cursor at once instead of at the next mouse move.
void CApplication::ShowWindowCursorNow() {
  // Without a window the new cursor shows at the next mouse move.
  platform::Window* window = m_kite->System_GetStateHwnd(WindowHandle);
  if (!window) return;
  int x = 0, y = 0;
  window->CursorPos(x, y);
  window->SetCursorPos(x, y);
}
