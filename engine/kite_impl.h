// The one engine object behind the Kite interface. Its operations are
// spread over several files by area: kite_system.cpp (creation, start-up,
// shutdown, frame loop, log), kite_states.cpp, kite_window.cpp (window
// procedure, display modes, focus, keyboard hook), kite_input.cpp,
// kite_resource.cpp (resource files and packs), kite_ini.cpp,
// kite_random.cpp, kite_sound.cpp and kite_graphics.cpp.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/graphics_state.h"
#include "engine/kite.h"
#include "engine/kite_log_gate.h"
#include "platform/file_search.h"
#include "platform/system.h"
#include "platform/told_once.h"
#include "platform/window.h"

// An open ZIP archive (libzip), held by an attached pack.
struct zip;

class Kite_Impl final : public Kite {
 public:
  // The process-wide object (null before creation and after the last release).
  static Kite_Impl* Instance() { return instance_; }

  void Release() override;
  bool System_Initiate() override;
  void System_Shutdown() override;
  bool System_Start() override;
  const char* System_GetErrorMessage() override;
  void System_Log(const char* format, ...) override __attribute__((format(printf, 2, 3)));
  bool System_Launch(const char* path) override;
  void System_Snapshot(const char* fileName = nullptr) override;

  void System_SetStateBool(kiteBoolState state, bool value) override;
  void System_SetStateFunc(kiteFuncState state, kiteCallback value) override;
  void System_SetStateHwnd(kiteHwndState state, kiteWindow value) override;
  void System_SetStateInt(kiteIntState state, int value) override;
  void System_SetStateString(kiteStringState state, const char* value) override;
  bool System_GetStateBool(kiteBoolState state) override;
  kiteCallback System_GetStateFunc(kiteFuncState state) override;
  kiteWindow System_GetStateHwnd(kiteHwndState state) override;
  int System_GetStateInt(kiteIntState state) override;
  const char* System_GetStateString(kiteStringState state) override;

  void* Resource_Load(const char* fileName, std::uint32_t* size = nullptr) override;
  void Resource_Free(void* resource) override;
  bool Resource_AttachPack(const char* fileName, const char* password = nullptr) override;
  void Resource_RemovePack(const char* fileName) override;
  void Resource_RemoveAllPacks() override;
  char* Resource_MakePath(const char* fileName = nullptr) override;
  char* Resource_EnumFiles(const char* wildcard = nullptr) override;
  char* Resource_EnumFolders(const char* wildcard = nullptr) override;

  void Ini_SetInt(const char* section, const char* name, int value) override;
  int Ini_GetInt(const char* section, const char* name, int defValue) override;
  void Ini_SetFloat(const char* section, const char* name, float value) override;
  float Ini_GetFloat(const char* section, const char* name, float defValue) override;
  void Ini_SetString(const char* section, const char* name, const char* value) override;
  char* Ini_GetString(const char* section, const char* name, const char* defValue) override;

  void Random_Seed(int seed = 0) override;
  int Random_Int(int min, int max) override;
  float Random_Float(float min, float max) override;

  float Timer_GetTime() override;
  float Timer_GetDelta() override;
  int Timer_GetFPS() override;

  kiteEffect Effect_Load(const char* fileName, std::uint32_t size = 0) override;
  void Effect_Free(kiteEffect eff) override;
  kiteChannel Effect_Play(kiteEffect eff) override;
  kiteChannel Effect_PlayEx(kiteEffect eff, int volume = 100, int pan = 0, float pitch = 1.0f,
                            bool loop = false) override;
  kiteMusic Music_Load(const char* fileName, std::uint32_t size = 0) override;
  void Music_Free(kiteMusic mus) override;
  kiteChannel Music_Play(kiteMusic mus, bool loop, int order = -1, int row = -1) override;
  void Music_SetAmplification(kiteMusic music, int ampl) override;
  int Music_GetAmplification(kiteMusic music) override;
  int Music_GetLength(kiteMusic music) override;
  void Music_SetPos(kiteMusic music, int order, int row) override;
  bool Music_GetPos(kiteMusic music, int* order, int* row) override;
  void Music_SetInstrVolume(kiteMusic music, int instr, int volume) override;
  int Music_GetInstrVolume(kiteMusic music, int instr) override;
  void Music_SetChannelVolume(kiteMusic music, int channel, int volume) override;
  int Music_GetChannelVolume(kiteMusic music, int channel) override;
  kiteStream Stream_Load(const char* fileName, std::uint32_t size = 0) override;
  void Stream_Free(kiteStream stream) override;
  kiteChannel Stream_Play(kiteStream stream, bool loop, int volume = 100) override;
  void Channel_SetPanning(kiteChannel chn, int pan) override;
  void Channel_SetVolume(kiteChannel chn, int volume) override;
  void Channel_SetPitch(kiteChannel chn, float pitch) override;
  void Channel_Pause(kiteChannel chn) override;
  void Channel_Resume(kiteChannel chn) override;
  void Channel_Stop(kiteChannel chn) override;
  void Channel_PauseAll() override;
  void Channel_ResumeAll() override;
  void Channel_StopAll() override;
  bool Channel_IsPlaying(kiteChannel chn) override;
  float Channel_GetLength(kiteChannel chn) override;
  float Channel_GetPos(kiteChannel chn) override;
  void Channel_SetPos(kiteChannel chn, float seconds) override;
  void Channel_SlideTo(kiteChannel channel, float time, int volume, int pan = -101,
                       float pitch = -1) override;
  bool Channel_IsSliding(kiteChannel channel) override;

  void Input_GetMousePos(float* x, float* y) override;
  void Input_SetMousePos(float x, float y) override;
  int Input_GetMouseWheel() override;
  bool Input_IsMouseOver() override;
  bool Input_KeyDown(int key) override;
  bool Input_KeyUp(int key) override;
  bool Input_GetKeyState(int key) override;
  const char* Input_GetKeyName(int key) override;
  int Input_GetKey() override;
  int Input_GetChar() override;
  const char* Input_GetChars() override;
  bool Input_GetEvent(kiteInputEvent* event) override;

  bool Gfx_BeginScene(kiteTarget target = 0) override;
  void Gfx_EndScene() override;
  void Gfx_Clear(std::uint32_t color) override;
  void Gfx_RenderLine(float x1, float y1, float x2, float y2, std::uint32_t color = 0xFFFFFFFF,
                      float z = 0.5f) override;
  void Gfx_RenderTriple(const kiteTriple* triple) override;
  void Gfx_RenderQuad(const kiteQuad* quad) override;
  kiteVertex* Gfx_StartBatch(int primType, kiteTexture tex, kiteTexture tex2, int blend,
                             int* maxPrim) override;
  void Gfx_FinishBatch(int primCount) override;
  void Gfx_SetClipping(int x = 0, int y = 0, int w = 0, int h = 0) override;
  void Gfx_SetTransform(float x = 0, float y = 0, float dx = 0, float dy = 0, float rot = 0,
                        float hscale = 0, float vscale = 0) override;

  kiteTarget Target_Create(int width, int height, bool zbuffer) override;
  void Target_Free(kiteTarget target) override;
  kiteTexture Target_GetTexture(kiteTarget target) override;

  kiteTexture Texture_Create(int width, int height) override;
  kiteTexture Texture_Load(const char* fileName, std::uint32_t size = 0, bool mipmap = false) override;
  void Texture_Free(kiteTexture tex) override;
  int Texture_GetWidth(kiteTexture tex, bool imageSize = false) override;
  int Texture_GetHeight(kiteTexture tex, bool imageSize = false) override;
  std::uint32_t* Texture_Lock(kiteTexture tex, bool readOnly = true, int left = 0, int top = 0,
                              int width = 0, int height = 0) override;
  void Texture_Unlock(kiteTexture tex) override;

  void System_SetCursor(kiteCursor cursor) override;

  // ---- what tests and tools reach past the Kite interface ----
  // Code outside the engine's own files goes through these, never through
  // the fields below, so that a renamed field breaks one place.
  // The application folder, given in the system's form ("/tmp/run/"); the
  // engine keeps it in its own, with backslashes.
  void SetAppFolder(const std::string& folder);
  platform::Window& GetWindow() const { return *window; }
  // Null before the graphics start and after they end.
  platform::RenderDevice* GetRenderDevice() const { return gfx.device.get(); }
  std::size_t LoadedTextureCount() const { return gfx.loadedTextures.size(); }
  // Primitives waiting in the open batch, not yet handed to the device.
  int BatchedPrimitiveCount() const { return gfx.primCount; }
  // Any callback, the write-only ones included (see System_GetStateFunc).
  kiteCallback GetCallback(kiteFuncState state) const;
  kiteCursor GetCursor() const { return windowCursor; }
  // The mouse position input last reported, as if the mouse were there.
  void SetSeenMousePos(float x, float y) {
    mouseX = x;
    mouseY = y;
  }

  // ---- internal operations shared between the engine's files ----
  // Writes a log line and keeps it as the error text.
  void PostError(const char* format, ...) __attribute__((format(printf, 2, 3)));
  // The windowed/full-screen toggle of Alt+Enter, the keyboard hook and the
  // pending switch back.
  bool ToggleWindowed();
  std::intptr_t WindowProc(const platform::Message& msg);
  // Hands a message from the queue to the window procedure, preceded by the
  // cursor message the system sends before every mouse message.
  void DispatchMessage(const platform::Message& msg);
  // Live switch between windowed and full screen (the Windowed state).
  void SwitchMode(bool toWindowed);
  platform::WindowParams WindowLayout() const;
  bool KeyboardHook(const platform::HookKeyEvent& event);
  // Builds an input event from a window message (x = -1: no position).
  void BuildEvent(int type, int key, int scan, int flags, int chr, int x, int y);
  void ClearInput();  // end-of-frame clearing: queue and per-frame state
  void UpdateMouseOver();
  int ReadPowerStatus();

  // Graphics (kite_graphics.cpp: the device; kite_scene.cpp: scenes and
  // batches; kite_texture.cpp: textures and render targets).
  bool GfxInit();
  void GfxDone();
  bool GfxRestore();          // reset the device and rebuild its resources
  bool GfxHasDevice() const;
  bool GfxSceneOpen() const;
  bool GfxModesUsable() const;                 // both presentation sets have a format
  void GfxSelectPresentation(bool windowed);   // current set; sets the bpp state
  void GfxFrameRateChanged(int oldRate, int newRate);
  void GfxFilterChanged();                     // TextureFilter or TextureClamp changed
  bool GfxSaveBackBuffer(const std::string& path);
  bool GfxBuildPresentations();  // false when the current mode has no usable format
  bool GfxCreateResources();     // the default-pool resources and every device state
  void GfxReleaseResources();
  void GfxApplyTextureStates();  // stage 0 filter and addressing
  bool GfxRecoverLostDevice();   // the device is ready to be reset: reset it
  // Draws into the target (null: the screen) with its projection.
  bool GfxUseTarget(RenderTargetRecord* target);

  // Sound (kite_sound.cpp).
  bool SoundInit();
  void SoundDone();

  // ---- fields: system and window ----
  std::unique_ptr<platform::Window> window;
  bool active = false;
  // The window is minimised or hidden, as the last activation said.
  bool unseen = false;
  // A close the exit function took without letting the window close: the
  // game ends from its next frame, which runs even while it is inactive.
  bool closeFrameDue = false;
  std::string errorText;                 // at most 255 characters are kept
  std::string appPath;                   // application folder, ends with a backslash
  char iniString[256] = {};
  kiteCallback frameFunc = nullptr, renderFunc = nullptr, focusLostFunc = nullptr,
               focusGainFunc = nullptr, gfxRestoreFunc = nullptr, exitFunc = nullptr,
               afterModeSwitchFunc = nullptr, beforeModeSwitchFunc = nullptr, minimizeFunc = nullptr,
               restoreFunc = nullptr;
  const char* iconName = nullptr;
  std::string title = "Kite";
  int screenWidth = 800, screenHeight = 600, screenBpp = 32;
  bool windowed = false, zBuffer = false, textureFilter = true;
  std::string iniFile;
  std::string logFile;
  kiteLogGate logGate;  // the text log's repeats and byte limit
  platform::ToldOnce toldWarnings;  // see kiteResourceWarning
  bool useSound = true;
  int sampleRate = 44100;
  int fxVolume = 100, musVolume = 100, streamVolume = 100;
  int frameRate = 0;
  bool hideMouse = true, dontSuspend = false;
  platform::Window* parentWindow = nullptr;
  kiteCursor windowCursor = nullptr;
  bool textureClamp = false;
  int powerStatus = -2;

  float time = 0, deltaTime = 0;
  std::uint32_t fixedDelta = 0;
  int fps = 0;
  std::uint32_t frameRefTime = 0, secondStart = 0, elapsed = 0;
  int frameCount = 0;
  int loopDepth = 0;
  bool quitRequested = false;  // a quit message ended a nested loop; outer loops end too

  bool hookInstalled = false;
  bool switchBackPending = false;
  float switchBackTime = -1;
  long osMajorVersion = 0;

  platform::Rect windowedRect, fullScreenRect;

  // ---- fields: input ----
  struct QueuedEvent {
    kiteInputEvent event;
    QueuedEvent* next;
  };
  int lastKey = 0, lastChar = 0, wheelSum = 0;
  std::string typedChars;  // the non-zero characters of this frame's key-downs
  float mouseX = 0, mouseY = 0;
  bool mouseOver = false, captured = false;
  std::uint8_t keyFlags[256] = {};
  QueuedEvent* eventQueue = nullptr;

  // ---- fields: resources ----
  // What a pack's directory says of one entry, read when the pack is
  // attached.
  struct PackEntry {
    std::uint64_t index = 0;   // the entry's place in the directory
    std::uint64_t size = 0;    // unpacked
    std::uint64_t packed = 0;  // in the pack, with an encryption header
    std::uint16_t method = 0;      // compression
    std::uint16_t encryption = 0;  // 0: none
  };
  // Closes a pack's archive (kite_resource.cpp).
  struct PackArchiveCloser {
    void operator()(zip* archive) const;
  };
  struct Pack {
    std::string path;      // absolute and upper case
    std::string file;      // the native file, resolved once when attached
    std::string password;  // empty: none
    std::uint64_t fileSize = 0;  // when attached
    std::unique_ptr<zip, PackArchiveCloser> archive;  // open while attached
    std::unordered_map<std::string, PackEntry> entries;      // by upper-case name, '\\' separated
  };
  std::vector<Pack> packs;  // newest first
  std::string pathBuffer;
  std::vector<platform::FoundFile> search;  // running enumeration
  std::size_t searchNext = 0;
  bool searchOpen = false;
  std::string searchName;

  // ---- fields: sound ----
  bool soundLoaded = false;  // never: the sound layer runs without a library

  // ---- fields: graphics ----
  GraphicsState gfx;

 private:
  friend Kite* kiteCreate(int version);
  Kite_Impl();
  ~Kite_Impl() override;

  // The field behind a callback state; null for a value outside the
  // enumeration.
  static kiteCallback Kite_Impl::*CallbackField(kiteFuncState state);
  bool CloseSearch();
  std::size_t AppendLogLine(const std::string& line);
  char* Enumerate(const char* wildcard, bool folders);

  static Kite_Impl* instance_;
  static int refCount_;
};
