// The engine object's states: what each System_SetState* call changes, and
// what System_GetState* reads back. Some take effect only before the window
// or the device exists; others change the live window, device or sound at
// once.
#include <cstdio>
#include <string>

#include "engine/kite_impl.h"

namespace {

constexpr std::size_t kMaxTitle = 255;

}  // namespace

void Kite_Impl::System_SetStateBool(kiteBoolState state, bool value) {
  switch (state) {
    case Windowed:
      // A child window stays windowed, and no switch is made while a scene is open; ToggleWindowed
      // sees the unchanged flag and reports that no switch took place.
      if (GfxSceneOpen() || parentWindow) return;
      // With a device, SwitchMode rebuilds the presentation and moves the window; before the
      // device exists only the flag is set, and start-up reads it.
      if (GfxHasDevice())
        SwitchMode(value);
      else
        windowed = value;
      return;
    case DepthBuffer:
      // The depth buffer is chosen when the device is made, so a change after that is dropped and
      // the getter keeps the old value.
      if (!GfxHasDevice()) zBuffer = value;
      return;
    case TextureFilter:
      textureFilter = value;
      // The new value is stored first, so that GfxFilterChanged applies it to the live device.
      if (GfxHasDevice()) GfxFilterChanged();
      return;
    case SoundEnabled:
      // An unchanged value returns here, so SoundInit or SoundDone is not called twice in a row
      // for the same setting.
      if (value == useSound) return;
      useSound = value;
      // Sound is started or stopped at once only when a window exists; before that only the flag
      // changes.
      if (window) {
        if (useSound)
          SoundInit();
        else
          SoundDone();
      }
      return;
    case RunWhenInactive:
      dontSuspend = value;
      return;
    case HideMouse:
      hideMouse = value;
      return;
    // NoEffect is accepted and ignored, and its getter always answers false.
    case NoEffect:
      return;
    case TextureClamp:
      textureClamp = value;
      if (GfxHasDevice()) GfxFilterChanged();
      return;
  }
}

bool Kite_Impl::System_GetStateBool(kiteBoolState state) {
  switch (state) {
    case Windowed: return windowed;
    case DepthBuffer: return zBuffer;
    case TextureFilter: return textureFilter;
    case SoundEnabled: return useSound;
    case RunWhenInactive: return dontSuspend;
    case HideMouse: return hideMouse;
    case NoEffect: return false;
    case TextureClamp: return textureClamp;
  }
  // Reached only for a value outside the enumeration.
  return false;
}

// One table of pointers to members serves both the setter and the getter; for an unknown state it
// gives null, and the setter then does nothing.
kiteCallback Kite_Impl::* Kite_Impl::CallbackField(kiteFuncState state) {
  switch (state) {
    case FrameCallback: return &Kite_Impl::frameFunc;
    case RenderCallback: return &Kite_Impl::renderFunc;
    case FocusLostCallback: return &Kite_Impl::focusLostFunc;
    case FocusGainCallback: return &Kite_Impl::focusGainFunc;
    case GfxRestoreCallback: return &Kite_Impl::gfxRestoreFunc;
    case ExitCallback: return &Kite_Impl::exitFunc;
    case AfterModeSwitchCallback: return &Kite_Impl::afterModeSwitchFunc;
    case BeforeModeSwitchCallback: return &Kite_Impl::beforeModeSwitchFunc;
    case MinimizeCallback: return &Kite_Impl::minimizeFunc;
    case RestoreCallback: return &Kite_Impl::restoreFunc;
  }
  return nullptr;
}

void Kite_Impl::System_SetStateFunc(kiteFuncState state, kiteCallback value) {
  if (const auto field = CallbackField(state)) this->*field = value;
}

kiteCallback Kite_Impl::GetCallback(kiteFuncState state) const {
  const auto field = CallbackField(state);
  return field ? this->*field : nullptr;
}

kiteCallback Kite_Impl::System_GetStateFunc(kiteFuncState state) {
  // Only these five can be read back: the graphics-restore, mode-switch,
  // minimise and restore callbacks are write-only and read as null.
  switch (state) {
    case GfxRestoreCallback:
    case AfterModeSwitchCallback:
    case BeforeModeSwitchCallback:
    case MinimizeCallback:
    case RestoreCallback:
      return nullptr;
    default:
      return GetCallback(state);
  }
}

void Kite_Impl::System_SetStateHwnd(kiteHwndState state, kiteWindow value) {
  // The parent can be set only before the window is created, and later calls are ignored; any
  // other state sets nothing.
  if (state == ParentWindow && !window) parentWindow = value;
}

kiteWindow Kite_Impl::System_GetStateHwnd(kiteHwndState state) {
  switch (state) {
    // Null before System_Initiate and after System_Shutdown, which resets the window.
    case WindowHandle: return window.get();
    case ParentWindow: return parentWindow;
  }
  return nullptr;
}

void Kite_Impl::System_SetStateInt(kiteIntState state, int value) {
  switch (state) {
    case ScreenWidth:
      // Size and depth are read when the device is made, so a change after that is dropped.
      if (!GfxHasDevice()) screenWidth = value;
      return;
    case ScreenHeight:
      if (!GfxHasDevice()) screenHeight = value;
      return;
    case ScreenBpp:
      if (!GfxHasDevice()) screenBpp = value;
      return;
    case SampleRate:
      // Once sound is loaded, the sample rate stays fixed.
      if (!soundLoaded) sampleRate = value;
      return;
    // The volumes are stored as given, with no clamping here.
    case EffectVolume: fxVolume = value; return;
    case MusicVolume: musVolume = value; return;
    case StreamVolume: streamVolume = value; return;
    case FrameRate: {
      if (GfxSceneOpen()) return;
      int old = frameRate;
      frameRate = value;
      // For example, 60 gives 1000/60 = 16 ms per frame, because the division is on integers. A
      // value of 0 or below gives 0, so the loop in System_Start runs a frame as soon as 1 ms has
      // passed.
      fixedDelta = value > 0 ? static_cast<std::uint32_t>(1000 / value) : 0;
      // The device is told only when the value crosses between negative and non-negative, as from
      // 60 to -1; 0 counts as non-negative, so going from 30 to 0 needs no device work.
      if (GfxHasDevice() && ((value < 0) != (old < 0))) GfxFrameRateChanged(old, value);
      return;
    }
    case PowerStatus:
      // PowerStatus can only be read; System_Start refreshes it about once a second.
      return;
  }
}

int Kite_Impl::System_GetStateInt(kiteIntState state) {
  switch (state) {
    case ScreenWidth: return screenWidth;
    case ScreenHeight: return screenHeight;
    case ScreenBpp: return screenBpp;
    case SampleRate: return sampleRate;
    case EffectVolume: return fxVolume;
    case MusicVolume: return musVolume;
    case StreamVolume: return streamVolume;
    case FrameRate: return frameRate;
    case PowerStatus: return powerStatus;
  }
  return 0;
}

void Kite_Impl::System_SetStateString(kiteStringState state, const char* value) {
  switch (state) {
    case IconName:
      iconName = value;
      // A null icon name is stored as null and reads back as null, but the window is given an
      // empty string.
      if (window) window->SetIcon(value ? value : "");
      return;
    case WindowTitle:
      // A null title becomes empty. A title of 300 characters is stored and shown as its first
      // 255.
      title = std::string(value ? value : "").substr(0, kMaxTitle);
      if (window) window->SetTitle(title);
      return;
    case IniFile:
      iniFile = value ? Resource_MakePath(value) : "";
      return;
    case LogFile: {
      // Lines still pending are flushed to the old file before the gate is reset and the path is
      // cleared, so a null or unopenable path leaves logging off: System_Log returns at once while
      // logFile is empty.
      logGate.Flush();
      logGate.Restart();
      logFile.clear();
      if (!value) return;
      std::string path = Resource_MakePath(value);
      // Each run starts with an empty log; no log when it cannot be created.
      if (std::FILE* file = platform::OpenFile(path, "wb")) {
        std::fclose(file);
        logFile = path;
      }
      return;
    }
  }
}

const char* Kite_Impl::System_GetStateString(kiteStringState state) {
  switch (state) {
    case IconName: return iconName;
    case WindowTitle: return title.c_str();
    // Empty paths read back as null rather than as an empty string.
    case IniFile: return iniFile.empty() ? nullptr : iniFile.c_str();
    case LogFile: return logFile.empty() ? nullptr : logFile.c_str();
  }
  return nullptr;
}
