#include "game_app.h"

#include <cctype>
#include <cstdio>
#include <fstream>

#include "App/console.h"
#include "App/localized_strings.h"
#include "App/resource_manager.h"
#include "App/script_manager.h"
#include "Base/GameManager/game_manager.h"
#include "bind_game_app.h"
#include "engine/kite_animation.h"
#include "engine/kite_font.h"
#include "engine/kite_resource_manager.h"
#include "framework/engine_pointer.h"
#include "framework/log.h"
#include "framework/save_folder.h"
#include "platform/desktop.h"
#include "platform/system.h"
#include "platform/termination.h"
#include "platform/window.h"
#include "startup_registration.h"

#include <lua.hpp>

namespace {

constexpr int kWidth = 1024;
constexpr int kHeight = 768;
constexpr int kIconId = 101;
// The last byte is the trademark sign of the Windows-1252 code page.
constexpr const char* kTitle = "Quillbury: Ziravoz of Marrowdale\x99";
constexpr const char* kVersion = " build 30Sept2009";
constexpr const char* kResourceScript = "data\\Resource\\main.res";
constexpr const char* kSaveSubPath = "Tolvane\\Quillbury\\";
constexpr const char* kNoSaveFolderText = "Unable to find suitable folder to save data";
constexpr const char* kNoSaveFolderCaption = "Storage path error";
constexpr const char* kNotWritableText = "The game cannot write to this folder:";
constexpr const char* kNothingSavedText = "Your progress will not be saved.";
// Held by the running game: a second copy on the same save folder finds it
// taken and saves nothing, rather than writing over the first one's saves.
constexpr const char* kSaveLockFile = "save.lock";
constexpr const char* kFolderInUseKey = "SAVE_FOLDER_IN_USE";
constexpr const char* kFolderInUseText =
    "Another copy of the game is using the saved games. This copy will not save your progress.";
// Something that is not a file the game can lock (a link, a folder) stands
// at the lock's name: no copy can tell another from it, so none may save.
constexpr const char* kFolderNotLockedKey = "SAVE_FOLDER_NOT_LOCKED";
constexpr const char* kFolderNotLockedText =
    "The saved games cannot be locked for this copy of the game: the name below is not a file it can lock. "
    "This copy will not save your progress.";

constexpr const char* kFontFolder = "data/Font/";
constexpr std::uint32_t kOpaqueWhite = 0xFFFFFFFF;
constexpr float kTracking = -8;
constexpr float kCloseSpacing = 0.5f;

// The fonts kept loaded for the whole run, with the values each gets; a
// font file that does not load still yields a font, which gets them too.
struct FontSettings {
  const char* file;
  bool white;
  bool tracking;
  bool closeSpacing;
};
constexpr FontSettings kFonts[] = {
    {"default.fnt", true, true, false},
    {"options.fnt", true, true, false},
    {"minion_pro_20.fnt", true, true, false},
    {"default.fnt", true, true, false},
    {"comics.fnt", true, true, true},
    {"Score.fnt", true, true, true},
    {"default14.fnt", true, true, false},
    {"defaultcontourless.fnt", true, true, false},
    {"Vuvodod_45_player_name.fnt", false, true, false},
    {"numbers.fnt", false, false, false},
    {"main.fnt", false, false, false},
};

// The window cursor of each named cursor; other names keep the arrow.
struct NamedCursor {
  const char* name;
  int resource;  // 0: the standard hand
};
constexpr NamedCursor kWindowCursors[] = {
    {"CursorActive", 0},          {"CursorGlass", 107},         {"CursorDoorLeft", 104},
    {"CursorDoorRight", 108},     {"CursorDoorUp", 111},        {"CursorDoorDown", 102},
    {"CursorDoorRightUp", 110},   {"CursorDoorRightDown", 109}, {"CursorDoorLeftUp", 106},
    {"CursorDoorLeftDown", 105},
};
constexpr const char* kDefaultCursor = "CursorDefault";

// A start that cannot reach the first screen says why and ends: a black
// window left running would tell the player nothing.
constexpr const char* kDataFolder = "data";
constexpr const char* kStartFailedCaption = "Quillbury cannot start";

constexpr const char* kCannotSwitchKey = "CANNOT_SWITCH_WINDOWED";
constexpr int kCannotSwitchCode = 57;
constexpr int kOtherMessageCode = -1;

bool CallScript(const std::string& function) { return CScriptManager::GetInstance()->CallFunction(function); }

// A start-up step of the scripts that the host stopped because the game is
// asked to end fails no start: the start goes on, players loaded, to the
// first frame, which ends the game with the progress saved. Any other error
// fails it, whether a request waits or not.
bool StartStepHeld(bool succeeded) { return succeeded || CScriptManager::GetInstance()->LastErrorWasTheStop(); }

// A start-up function the scripts give.
bool CallStartScript(const std::string& function) { return StartStepHeld(CallScript(function)); }

// The script host's last error unless another is given.
std::string ScriptFailure(const std::string& error = CScriptManager::GetInstance()->GetLastError()) {
  return "Script error: " + error;
}

// The per-user data folder with the game's own folders below it. When no
// file can be written there (a read-only or full disk), a box says so and
// where, and writable is false: the players' saves are still read from it,
// and nothing is written anywhere else instead.
std::string ChooseSaveFolder(bool& writable) {
  const std::string folder = ROZOFramework::GetSpecialFolderPath(ROZOFramework::kUserDataFolder, kSaveSubPath);
  writable = !folder.empty() && ROZOFramework::IsFolderWritable(folder);
  if (writable) return folder;
  const std::string where =
      folder.empty() ? std::string() : std::string(kNotWritableText) + "\n" + ROZOFramework::SystemPath(folder) + "\n";
  platform::ShowMessageBox(nullptr, kNoSaveFolderCaption,
                           std::string(kNoSaveFolderText) + ".\n" + where + kNothingSavedText);
  return folder;
}

bool IsWebAddress(const std::string& word) {
  std::string lowered;
  for (const char c : word) lowered += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return lowered.rfind("http://", 0) == 0 || lowered.rfind("https://", 0) == 0;
}

}  // namespace

GameApp* GetGameApp() { return dynamic_cast<GameApp*>(ROZOFramework::g_pEngine); }

GameApp::GameApp() : m_urlOpener(&platform::OpenWithDesktop) {
  m_width = kWidth;
  m_height = kHeight;
  m_iconId = kIconId;
  m_title = kTitle;
  m_version = kVersion;
  m_resourceScript = kResourceScript;
  m_saveFolder = ChooseSaveFolder(m_saveFolderWritable);
}

GameApp::~GameApp() {
  // Screens deleted during the engine's shutdown must not call back into
  // the game manager.
  if (CGameManager* manager = CSingleton<CGameManager>::PeekInstance()) manager->DetachScreens();
  m_cursorCache.clear();
  m_pendingCursor.clear();
  platform::UnlockFile(m_saveLock);
}

bool GameApp::Init() {
  if (!platform::FolderExists(kDataFolder))
    return FailStart("The data folder is missing: " + ROZOFramework::SystemPath(kDataFolder));
  CLocalizedStrings::GetInstance()->Load(kTextFile);
  if (!CApplication::Init()) return FailStart(GetInitError());
  SetCursorMode(CursorAnimated);
  CGameManager* manager = GetGameManager();
  if (!StartStepHeld(manager->GetInitScriptError().empty()))
    return FailStart(ScriptFailure(manager->GetInitScriptError()));
  const bool saving = TakeSaveFolder();
  manager->SetSavingAllowed(saving);
  manager->SetUsersFile(kUsersFile);
  if (saving) RemoveKilledSaves(manager->StateFolder());
  manager->LoadPlayers();
  m_scriptsReady = true;
  lua_State* L = CScriptManager::GetInstance()->GetLuaState();
  RegisterGameAppClass(L);
  SetGameAppGlobals(L, this);
  PreloadFonts();
  if (!CallStartScript("PreloadSounds")) return FailStart(ScriptFailure());
  m_kite->System_SetStateBool(RunWhenInactive, true);
  m_kite->System_SetStateBool(TextureClamp, false);
  m_drawCursor = false;
  SetCustomCursor(kDefaultCursor);
  if (!CallStartScript("StartApplication")) return FailStart(ScriptFailure());
  // Requested last: its first request calls the scripts'
  // "RegisterConsoleCommands", which the start-up script defines.
  AddChild(CConsole::GetInstance());
  return true;
}

bool GameApp::FailStart(const std::string& reason) {
  ROZOFramework::CLog::GetInstance()->Error("Start-up failed: " + reason);
  platform::ShowMessageBox(m_kite ? m_kite->System_GetStateHwnd(WindowHandle) : nullptr, kStartFailedCaption,
                           reason);
  return false;
}

// A save killed mid-write leaves its temporary file beside the file it was
// replacing. Once the save folder is ours, those of writers that are gone
// go, from the folders the game saves into.
void GameApp::RemoveKilledSaves(const std::string& stateFolder) const {
  int removed = 0;
  for (const std::string& folder : {m_saveFolder, stateFolder}) removed += platform::RemoveStaleTemporaryFiles(folder);
  if (removed > 0)
    ROZOFramework::CLog::GetInstance()->Info("Removed " + std::to_string(removed) +
                                             " temporary files left by an interrupted save");
}

bool GameApp::TakeSaveFolder() {
  // A folder that cannot be written was told of when it was chosen.
  if (!m_saveFolderWritable) return false;
  const std::string lockFile = m_saveFolder + kSaveLockFile;
  const platform::FileLock lock = platform::LockFile(lockFile, m_saveLock);
  if (lock == platform::FileLock::kTaken) return true;
  const CLocalizedStrings* texts = CLocalizedStrings::GetInstance();
  std::string text;
  if (lock == platform::FileLock::kHeldElsewhere) {
    ROZOFramework::CLog::GetInstance()->Warning("The save folder " + m_saveFolder +
                                                " is in use by another copy of the game: nothing is saved");
    text = texts->GetStringOr(kFolderInUseKey, kFolderInUseText);
  } else {
    const std::string shown = ROZOFramework::SystemPath(lockFile);
    ROZOFramework::CLog::GetInstance()->Warning("The save folder's lock " + shown +
                                                " cannot be taken (not a file that can be locked): nothing is saved");
    text = texts->GetStringOr(kFolderNotLockedKey, kFolderNotLockedText) + "\n" + shown;
  }
  // The caption is one of the table's built-in texts, there since the load.
  ShowMessage(texts->GetString("WARNING"), text);
  return false;
}

void GameApp::PreloadFonts() {
  CResourceManager* cache = CResourceManager::GetInstance();
  for (const FontSettings& settings : kFonts) {
    const CResourceManager::FontHandle handle = cache->GetFont(std::string(kFontFolder) + settings.file, true);
    kiteFont* font = handle.IsEmpty() ? nullptr : handle.GetValue();
    if (!font) continue;
    if (settings.white) font->SetColor(kOpaqueWhite);
    if (settings.tracking) font->SetTracking(kTracking);
    if (settings.closeSpacing) font->SetSpacing(kCloseSpacing);
  }
}

bool GameApp::OnFrame(float dt) {
  if (m_kite->Input_KeyDown(kConsoleKey)) ToggleConsole();
  if (!m_pendingCursor.empty()) {
    const float left = m_pendingCursorDelay - dt;
    if (left <= 0) {
      m_pendingCursorDelay = 0;
      const std::string name = m_pendingCursor;
      m_pendingCursor.clear();
      SetCustomCursor(name);
    } else {
      m_pendingCursorDelay = left;
    }
  }
  if (CGameManager* manager = CSingleton<CGameManager>::PeekInstance()) {
    Timer& timer = manager->GetTimer();
    if (!timer.IsPaused()) timer.Update(dt);
  }
  CApplication::OnFrame(dt);
  return false;
}

void GameApp::ToggleConsole() {
  CConsole* console = CConsole::GetInstance();
  if (console->IsVisible()) {
    console->SetPaused(true);
    console->SetVisible(false);
  } else {
    console->Open();
    console->SetVisible(true);
  }
}

bool GameApp::OnRender() {
  CApplication::OnRender();
  return false;
}

bool GameApp::OnFocusLost() {
  CApplication::OnFocusLost();
  if (m_scriptsReady) CallScript("AppFocusLost");
  return false;
}

bool GameApp::OnFocusGain() {
  CApplication::OnFocusGain();
  if (m_scriptsReady) CallScript("AppFocusGain");
  return false;
}

bool GameApp::OnExit() {
  PerformExit();
  return false;
}

void GameApp::ShowMessage(const std::string& caption, const std::string& text) {
  if (!m_scriptsReady) {
    CApplication::ShowMessage(caption, text);
    return;
  }
  const int code =
      text == CLocalizedStrings::GetInstance()->GetString(kCannotSwitchKey) ? kCannotSwitchCode : kOtherMessageCode;
  // A failing script function is reported by the host; no box follows.
  CScriptManager::GetInstance()->CallFunction("DisplayMessage", [&](lua_State* L) {
    lua_pushstring(L, caption.c_str());
    lua_pushstring(L, text.c_str());
    lua_pushinteger(L, code);
    return 3;
  });
}

void GameApp::OnFullScreenChange() {
  if (m_scriptsReady) CallScript("FullScreenChange");
  CGameManager* manager = CSingleton<CGameManager>::PeekInstance();
  if (SPlayer* player = manager ? manager->GetCurrPlayer() : nullptr) player->m_fullScreen = IsFullScreen();
}

void GameApp::SetCustomCursor(const std::string& name) {
  if (GetCursor() && GetCursor()->GetName() == name) return;
  const auto cached = m_cursorCache.find(name);
  if (cached != m_cursorCache.end()) {
    SetCursor(cached->second.Get());
    return;
  }
  CPointer<CCursor> cursor(new CCursor);
  cursor->SetName(name);
  kiteAnimation* animation = m_resourceManager ? m_resourceManager->GetAnimation(name.c_str()) : nullptr;
  if (animation) animation->Play();
  cursor->SetAnimation(animation);
  for (const NamedCursor& named : kWindowCursors) {
    if (name != named.name) continue;
    cursor->SetSystemCursor(named.resource == 0 ? platform::SystemCursor(platform::SystemCursorId::Hand)
                                                : platform::ProgramCursor(named.resource));
  }
  if (name == kDefaultCursor) cursor->SetDrawOverlay(false);
  m_cursorCache[name] = cursor;
  SetCursor(cursor.Get());
}

void GameApp::SetCustomCursorDelayed(const std::string& name, float delay) {
  m_pendingCursor = name;
  m_pendingCursorDelay = delay;
}

void GameApp::PerformExit() {
  // After an ending signal, a save on a slow disk that is still moving is
  // given the time it needs.
  const platform::ExitSave exitSave;
  m_quit = true;
  if (m_kite) m_kite->Ini_SetInt("SYSTEM", "Windowed", m_kite->System_GetStateBool(Windowed) ? 1 : 0);
  if (CGameManager* manager = CSingleton<CGameManager>::PeekInstance()) manager->SavePlayers();
}

void GameApp::OpenUrlFromFile(const std::string& path) {
  std::FILE* file = platform::OpenFile(path, "r");
  if (!file) return;
  std::string word;
  int c = std::fgetc(file);
  while (c != EOF && std::isspace(c)) c = std::fgetc(file);
  while (c != EOF && !std::isspace(c)) {
    word += static_cast<char>(c);
    c = std::fgetc(file);
  }
  std::fclose(file);
  // Only a web address goes to the desktop: a file name or an option-like
  // word from a data file must not start programs.
  if (!IsWebAddress(word)) {
    ROZOFramework::CLog::GetInstance()->Warning("OpenUrlFromFile: " + path + " holds no web address");
    return;
  }
  if (m_urlOpener) m_urlOpener(word);
}

int RunGame(const std::function<void(GameApp&)>& beforeStart) {
  RunStartupRegistration();
  // Destroyed through its reference count when this ends.
  const CPointer<GameApp> app(new GameApp);
  if (beforeStart) beforeStart(*app);
  const bool started = app->Init();
  if (started) app->Run();
  return started ? 0 : 1;
}
