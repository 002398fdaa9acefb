/*
 * Implements CEngine. Init creates the audio manager, the engine interface, the log, the window
 * settings, the resource pack and the resource, entity and string managers, in that order, and
 * stops at the first hard failure. The destructor frees them in a fixed order and keeps the engine
 * interface until last. The free functions forward the engine's state callbacks to g_pEngine,
 * which each constructor sets. Frame and Render do the per-frame work and then call the virtual
 * OnFrame and OnRender hooks. The public settings must be filled in before Init.
 */
#include "framework/engine.h"

#include <cstdio>
#include <vector>

#include "engine/kite_resource_manager.h"
#include "engine/kite_resource_warning.h"
#include "engine/kite_sprite.h"
#include "framework/audio_manager.h"
#include "framework/count_base.h"
#include "framework/entity_manager.h"
#include "framework/log.h"
#include "framework/string_manager.h"
#include "framework/track.h"
#include "platform/audio.h"
#include "platform/system.h"
#include "platform/window.h"

namespace ROZOFramework {

namespace {

constexpr char kHintPrefix[] = "----HINT: ";
constexpr char kWarningPrefix[] = "-WARNING: ";
constexpr char kErrorPrefix[] = "ERORR: ";
constexpr char kNoSoundCard[] = "Sound Card not detected. The game will continue without audio.";
constexpr char kDefaultLanguageFile[] = "data\\Text\\English.txt";
constexpr int kInitResourceGroup = 1;
constexpr int kAllGroups = 0;

// The engine takes plain function pointers, so these wrappers reach the object through g_pEngine.
// They need it to be non-null when a callback fires.
bool EngineFrameFunc() { return g_pEngine->Frame(); }
bool EngineRenderFunc() { return g_pEngine->Render(); }
bool EngineGfxRestoreFunc() { return g_pEngine->OnGfxRestore(); }
bool EngineFocusLostFunc() { return g_pEngine->OnFocusLost(); }
bool EngineFocusGainFunc() { return g_pEngine->OnFocusGain(); }
bool EngineExitFunc() { return g_pEngine->OnExit(); }
// A minimised game is silent, whatever its scripts play; its sounds go on
// where they stood once it shows again.
void PauseAudio(bool paused) {
  if (CAudioManager* audio = g_pEngine->GetAudioManager()) audio->SetPaused(paused);
}
bool EngineMinimizeFunc() {
  PauseAudio(true);
  return false;
}
bool EngineRestoreFunc() {
  PauseAudio(false);
  return false;
}

}  // namespace

// The platform opener is the default; SetAudioDeviceOpener replaces it if called before Init.
CEngine::CEngine() : m_audioOpener(platform::OpenAudioDevice) { g_pEngine = this; }

void CEngine::LogHint(const std::string& message) {
  // Until kiteCreate has run, messages reach only CLog. After that they also go to the engine's
  // own log with a prefix.
  if (m_kite) m_kite->System_Log("%s%s", kHintPrefix, message.c_str());
  CLog::GetInstance()->Info(message);
}

void CEngine::LogWarning(const std::string& message) {
  if (m_kite) m_kite->System_Log("%s%s", kWarningPrefix, message.c_str());
  CLog::GetInstance()->Warning(message);
}

void CEngine::LogError(const std::string& message) {
  if (m_kite) m_kite->System_Log("%s%s", kErrorPrefix, message.c_str());
  CLog::GetInstance()->Error(message);
}

// The settings file travels with the program; the save folder keeps the
// player's own copy, which is never overwritten.
void CEngine::CopyIniToSaveFolder() {
  // Without a save folder the ini file is used where it stands, so there is nothing to copy.
  if (m_saveFolder.empty()) return;
  std::string target = m_saveFolder + m_iniFile;
  if (platform::FileExists(target)) return;
  std::vector<std::uint8_t> data;
  // A missing or unreadable source leaves no copy, and the engine then uses the path in the save
  // folder as it is.
  if (!platform::ReadWholeFile(m_iniFile, data)) return;
  std::string temporary = target + ".partial";
  std::FILE* out = platform::OpenFile(temporary, "wb");
  if (!out) return;
  // An empty source writes nothing and counts as written. The fclose result is checked as well,
  // because buffered data can fail to be written only at that point.
  bool written = data.empty() || std::fwrite(data.data(), 1, data.size(), out) == data.size();
  written = std::fclose(out) == 0 && written;
  // A copy cut short is removed rather than left behind as the settings.
  if (!written || !platform::RenameFile(temporary, target)) platform::RemoveFile(temporary);
}

bool CEngine::Init() {
  // The audio manager comes before the engine interface and the log, so a missing sound card is
  // shown in a message box.
  m_audioManager = new CAudioManager(m_audioOpener);
  if (!m_audioManager->OpenDevice()) platform::ShowMessageBox(nullptr, "Warning", kNoSoundCard);

  m_kite = kiteCreate(KITE_VERSION);
  // All the callbacks are installed before System_Initiate, which starts the engine that calls
  // them.
  m_kite->System_SetStateFunc(FrameCallback, EngineFrameFunc);
  m_kite->System_SetStateFunc(RenderCallback, EngineRenderFunc);
  m_kite->System_SetStateFunc(GfxRestoreCallback, EngineGfxRestoreFunc);
  m_kite->System_SetStateFunc(FocusLostCallback, EngineFocusLostFunc);
  m_kite->System_SetStateFunc(FocusGainCallback, EngineFocusGainFunc);
  m_kite->System_SetStateFunc(ExitCallback, EngineExitFunc);
  m_kite->System_SetStateFunc(MinimizeCallback, EngineMinimizeFunc);
  m_kite->System_SetStateFunc(RestoreCallback, EngineRestoreFunc);

  // The copy has to exist before IniFile is set, so that the Ini_Get calls below read the player's
  // file from its first run on.
  CopyIniToSaveFolder();
  m_kite->System_SetStateString(IniFile, (m_saveFolder + m_iniFile).c_str());
  m_kite->System_SetStateString(LogFile, (m_saveFolder + m_logFile).c_str());

  CLog* log = CLog::GetInstance();
  log->SetPath(m_saveFolder + "Log.html");
  log->WriteHeader();
  // Until the destructor clears these sinks, library warnings and file notices are routed into the
  // HTML log.
  kiteSetWarningSink([](const std::string& message) { CLog::GetInstance()->Warning(message); });
  platform::SetFileNoticeSink([](const std::string& message) { CLog::GetInstance()->Warning(message); });
  log->Info("Production name: " + m_title + " " + "( version: " + m_version + " )");
  m_kite->System_Log("Production name: %s ( version: %s )", m_title.c_str(), m_version.c_str());

  // Only the low 16 bits name the icon: an id of 65637 becomes "101".
  m_iconName = std::to_string(m_iconId & 0xFFFF);
  m_kite->System_SetStateString(IconName, m_iconName.c_str());
  m_kite->System_SetStateString(WindowTitle, m_title.c_str());
  m_kite->System_SetStateInt(ScreenWidth, static_cast<int>(m_width));
  m_kite->System_SetStateInt(ScreenHeight, static_cast<int>(m_height));
  // Without an ini entry the game starts not windowed and with the system cursor hidden. A nonzero
  // SysCursor leaves HideMouse off, and Render then draws no sprite cursor.
  m_kite->System_SetStateBool(Windowed, m_kite->Ini_GetInt("SYSTEM", "Windowed", 0) != 0);
  m_kite->System_SetStateBool(HideMouse, m_kite->Ini_GetInt("SYSTEM", "SysCursor", 0) == 0);
  m_kite->System_SetStateInt(FrameRate, static_cast<int>(m_fps));
  m_kite->System_SetStateBool(NoEffect, false);
  m_kite->System_SetStateBool(SoundEnabled, false);

  // On failure the reason is kept for GetInitError, and no later step of Init runs.
  if (!m_kite->System_Initiate()) {
    LogError("Error Kite creating.");
    m_initError = std::string("The engine did not start: ") + m_kite->System_GetErrorMessage();
    return false;
  }
  LogHint("Kite is created.");

  LogHint("AudioManager is created.");
  // Volumes are read only when a device exists; the defaults are 1.0 for sound and 0.8 for music.
  if (m_audioManager->GetDevice()) {
    m_audioManager->SetSoundVolume(m_kite->Ini_GetFloat("SYSTEM", "SoundVolume", 1.0f));
    m_audioManager->SetMusicVolume(m_kite->Ini_GetFloat("SYSTEM", "MusicVolume", 0.8f), true);
    LogHint("Audio device is created.");
  } else {
    LogWarning("Audio device is NOT created.");
  }

  // An empty pack name skips attaching. A failed attach ends Init before the resource, entity and
  // string managers exist.
  if (!m_packFile.empty() &&
      !m_kite->Resource_AttachPack(m_packFile.c_str(), m_packPassword.c_str())) {
    LogError("Error ResPack attaching.");
    m_initError = "The resource pack could not be attached: " + m_packFile;
    return false;
  }

  if (!m_resourceScript.empty()) {
    m_resourceManager = new kiteResourceManager(m_resourceScript.c_str());
    LogHint("ResourceManager is created. Resource file: " + m_resourceScript);
    // Only the init group is precached here. A failure to load it is a warning, not an Init
    // failure.
    if (m_resourceManager->Precache(kInitResourceGroup))
      LogHint("Init resource group is loaded.");
    else
      LogWarning("Init resource group is NOT loaded.");
  } else {
    LogWarning("Resource file is not used.");
  }

  m_entityManager = new CEntityManager();
  LogHint("EntityManager is created.");

  m_stringManager = new CStringManager();
  // The Language index is the key looked up in section LANGUAGES: Language = 2 reads key "2". A
  // missing key falls back to kDefaultLanguageFile.
  int language = m_kite->Ini_GetInt("SYSTEM", "Language", 0);
  std::string languageFile =
      m_kite->Ini_GetString("LANGUAGES", std::to_string(language).c_str(), kDefaultLanguageFile);
  m_stringManager->Load(languageFile.c_str());
  LogHint("StringManager is created.");
  return true;
}

void CEngine::Run() {
  if (!m_kite) return;
  m_kite->Random_Seed(0);
  m_kite->System_Start();
}

// Teardown runs strings, entities, audio, resources, then the engine interface, so each step can
// still log through System_Log. The counts read right after each delete are the entities and
// tracks still alive at that moment.
CEngine::~CEngine() {
  delete m_stringManager;
  m_stringManager = nullptr;
  LogHint("StringManager is destroyed.");

  delete m_entityManager;
  m_entityManager = nullptr;
  int entities = CCountBase::GetLiveCount();
  if (m_kite) m_kite->System_Log("----HINT: EntityManager is destroyed (%d).", entities);
  CLog::GetInstance()->Info("EntityManager is destroyed: " + std::to_string(entities));

  delete m_audioManager;
  m_audioManager = nullptr;
  int tracks = CTrack::GetLiveCount();
  if (m_kite) m_kite->System_Log("----HINT: AudioManager is destroyed (%d).", tracks);
  CLog::GetInstance()->Info("AudioManager is destroyed: " + std::to_string(tracks));

  if (m_resourceManager) {
    m_resourceManager->Purge(kAllGroups);
    delete m_resourceManager;
    m_resourceManager = nullptr;
    LogHint("ResourceManager is destroyed.");
  }

  // The sinks are cleared before shutdown, so no library message is routed through them once the
  // engine is gone.
  kiteSetWarningSink(nullptr);
  platform::SetFileNoticeSink(nullptr);
  if (m_kite) {
    m_kite->System_Shutdown();
    LogHint("Kite is destroyed.");
    m_kite->Release();
    m_kite = nullptr;
  }
  // The global is cleared only if it still points here, so an engine constructed later keeps its
  // pointer.
  if (g_pEngine == this) g_pEngine = nullptr;
}

bool CEngine::Frame() {
  // m_timeScale scales the real frame time for entities, audio and OnFrame alike: 0.5 runs them at
  // half speed, and 0 passes them a delta of 0.
  float dt = m_kite->Timer_GetDelta() * m_timeScale;
  m_kite->Input_GetMousePos(&m_mouseX, &m_mouseY);
  m_entityManager->Update(dt);
  m_audioManager->Update(dt);
  OnFrame(dt);
  return m_quit;
}

bool CEngine::Render() {
  m_kite->Gfx_BeginScene();
  m_kite->Gfx_Clear(m_clearColor);
  m_entityManager->Render();
  OnRender();
  // The sprite cursor is drawn after everything else, so it lies on top. It is drawn only when the
  // system cursor is hidden, the mouse is over the window, drawing is enabled and a resource
  // manager exists.
  if (m_kite->System_GetStateBool(HideMouse) && m_kite->Input_IsMouseOver() && m_drawCursor &&
      m_resourceManager) {
    if (kiteSprite* cursor = m_resourceManager->GetSprite(m_cursorSprite.c_str()))
      cursor->Render(m_mouseX, m_mouseY);
  }
  m_kite->Gfx_EndScene();
  return false;
}

bool CEngine::OnFrame(float) { return false; }
bool CEngine::OnRender() { return false; }
bool CEngine::OnGfxRestore() { return false; }
bool CEngine::OnFocusLost() { return false; }
bool CEngine::OnFocusGain() { return false; }
bool CEngine::OnExit() { return true; }

void CEngine::DrawRectFrame(float x, float y, float w, float h, int thickness, std::uint32_t color) {
  // Each pass draws an outline one pixel further out. With w = 10, h = 6 and thickness 2, the half
  // sizes are 5 x 3 and then 6 x 4 around (x, y).
  for (int i = 0; i < thickness; ++i) {
    float hw = w * 0.5f + static_cast<float>(i);
    float hh = h * 0.5f + static_cast<float>(i);
    m_kite->Gfx_RenderLine(x - hw - 1, y - hh, x + hw, y - hh, color, 0.5f);
    m_kite->Gfx_RenderLine(x - hw, y + hh, x + hw, y + hh, color, 0.5f);
    m_kite->Gfx_RenderLine(x - hw, y - hh, x - hw, y + hh, color, 0.5f);
    m_kite->Gfx_RenderLine(x + hw, y - hh, x + hw, y + hh, color, 0.5f);
  }
}

}  // namespace ROZOFramework
