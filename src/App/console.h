// CConsole: the developer console. It keeps the newest output lines (script
// errors, script log lines), an input line with history and command-name
// completion, and can hold a script at "Continue?" until the player enters
// "y". The script host opens it on every script error; entered lines go to
// the script function "ProcessConsoleCommand".
//
// The console is an element of the application's element tree, so the tree
// can step and draw it; in this program nothing attaches it, and its keys
// are read only while a script is blocked.
#pragma once

#include <deque>
#include <string>
#include <vector>

#include "App/console_line_editor.h"
#include "App/element.h"

struct kiteInputEvent;

class CConsole : public CElement {
 public:
  // The console, made on first request (or first error report): named
  // "app_console", depth 1000, hidden and paused, and the script global
  // "Console". The first request also calls the script function
  // "RegisterConsoleCommands".
  static CConsole* GetInstance();

  // Sends the script host's error reports to the console: each adds one
  // line and shows and opens the console. Made at start-up registration;
  // the console itself comes with the first report, which does not ask the
  // scripts for their commands: it may come from scripts that failed to
  // load, or before the ones that define them.
  static void ConnectToScriptHost();

  // Where Ctrl+V reads its text: the system clipboard unless a test
  // installs another reader. Null goes back to the system clipboard.
  using ClipboardReader = std::string (*)();
  static void SetClipboardReader(ClipboardReader reader);

  CConsole(const CConsole&) = delete;
  CConsole& operator=(const CConsole&) = delete;

  // Puts the text in front of the output lines, keeping the newest 25.
  void AddLine(const std::string& text);
  void Log(const std::string& text) { AddLine(text); }
  void RegisterCommand(const std::string& name) { m_editor.RegisterCommand(name); }

  // Takes keys again, with an empty input line.
  virtual void Open();

  // Holds the calling script until the player enters "y": adds the line
  // "Script execution blocked at <source> line: <line>. Continue?", shows
  // and opens the console and runs a nested frame loop in which only the
  // console's keys and the engine's render step run. The engine's frame
  // callback is put back however that loop ends.
  void BlockExecution(const std::string& callerSource, int callerLine);

  // Handles every key-down event the engine queued this frame.
  void Frame(float dt) override;
  // Draws the console over the top of the screen: a translucent band, the
  // output lines above the prompt, and the prompt with the input line.
  void Render(int frameNumber) override;

  const std::deque<std::string>& GetOutputLines() const { return m_outputLines; }  // newest first
  const std::string& GetInputLine() const { return m_editor.GetInputLine(); }
  const std::vector<std::string>& GetHistory() const { return m_editor.GetHistory(); }
  const std::vector<std::string>& GetCommands() const { return m_editor.GetCommands(); }
  bool IsBlocked() const { return m_blocked; }

 private:
  CConsole();
  // The console, made if need be, without asking for the commands.
  static CConsole* Made();

  void ShowScriptError(const std::string& message);
  void HandleKeyDown(const kiteInputEvent& event);
  bool HandleSpecialKey(int key, int flags);
  void HandleCharacter(int character);
  void ProcessLine(const std::string& line);
  void RunBlockLoop();
  static bool BlockFrame();

  CConsoleLineEditor m_editor;
  std::deque<std::string> m_outputLines;
  bool m_blocked = false;
};

// The console's AddLine, for native code.
void PrintToConsole(const std::string& text);
