// The game application: the one application object of the program. It
// fixes the program's settings, runs the start-up in its fixed order (texts,
// engine, game manager, profiles, its own script class, fonts, the scripts'
// start-up functions), steps the global timer every frame, turns window
// events into calls of global script functions, lets scripts show warnings,
// changes the cursor by name and saves the profiles when the program ends.
#pragma once

#include <functional>
#include <map>
#include <string>

#include "App/application.h"
#include "App/cursor.h"
#include "App/pointer.h"
#include "Screens/question_listener.h"

class GameApp : public CApplication, public CQuestionListener {
 public:
  // Opens an address with the desktop; true when it could be started.
  using UrlOpener = std::function<bool(const std::string&)>;

  static constexpr const char* kTextFile = "data\\text\\english.txt";
  static constexpr const char* kUsersFile = "data\\users.xml";
  static constexpr int kConsoleKey = 192;

  GameApp();
  ~GameApp() override;

  bool Init() override;
  bool OnFrame(float dt) override;
  bool OnRender() override;
  bool OnFocusLost() override;
  bool OnFocusGain() override;
  // Performs the exit; the quit flag, not the engine, ends the frame loop.
  bool OnExit() override;
  // Before the scripts are ready a message box; afterwards the scripts'
  // "DisplayMessage", which decides how to show it.
  void ShowMessage(const std::string& caption, const std::string& text) override;
  void OnFullScreenChange() override;

  // Makes the named cursor current, made once and cached by name.
  void SetCustomCursor(const std::string& name) override;
  // The same after the delay, counted down by the frames.
  void SetCustomCursorDelayed(const std::string& name, float delay);
  // Ends the frame loop after this frame, remembers the display mode for the
  // next start and saves the profiles.
  void PerformExit();
  // Opens the web address that the file's first word gives; any other word
  // opens nothing (a Warning row), a file that cannot be read nothing.
  void OpenUrlFromFile(const std::string& path);
  void SetUrlOpener(UrlOpener opener) { m_urlOpener = std::move(opener); }

  std::string GetSaveFolder() const { return m_saveFolder; }
  bool AreScriptsReady() const { return m_scriptsReady; }

 private:
  // Says why the start failed (a box, stderr and the log); false.
  bool FailStart(const std::string& reason);
  void PreloadFonts();
  void ToggleConsole();
  // Locks the save folder for this copy of the game; false (after telling
  // the player) when it cannot be written, another copy holds it or its
  // lock cannot be taken at all: the folder is then not this copy's.
  bool TakeSaveFolder();
  void RemoveKilledSaves(const std::string& stateFolder) const;

  std::string m_pendingCursor;
  float m_pendingCursorDelay = 0;
  bool m_scriptsReady = false;
  std::map<std::string, CPointer<CCursor>> m_cursorCache;
  UrlOpener m_urlOpener;
  int m_saveLock = -1;
  bool m_saveFolderWritable = false;
};

// The engine object of the process as the game application; null when
// there is none or it is another application.
GameApp* GetGameApp();

// What the program does: registers the script classes, builds the game
// application, starts it and runs its frame loop. 0 after a run, 1 when the
// application could not start. beforeStart (tests) sees the application
// between its construction and its start.
int RunGame(const std::function<void(GameApp&)>& beforeStart = nullptr);
