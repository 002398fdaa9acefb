/*
 * The script console: one element, made on first use and never destroyed, which stays hidden and
 * paused until a script error or BlockExecution opens it. Frame reads the engine's pending key
 * events into the line editor. Enter sends the line to the script function ProcessConsoleCommand
 * and adds any text it returns to the output, newest first. BlockExecution runs a nested engine
 * loop with BlockFrame as the frame function until "y" is entered. Render draws a band, the output
 * lines stacked above the prompt, and then the prompt itself.
 */
#include "App/console.h"

#include <lua.hpp>

#include <cstdint>
#include <string>

#include "App/bind_console.h"
#include "App/frame_callback_swap.h"
#include "App/resource_manager.h"
#include "App/script_manager.h"
#include "engine/kite.h"
#include "engine/kite_font.h"
#include "framework/engine.h"
#include "platform/window.h"

namespace {

constexpr char kElementName[] = "app_console";
constexpr int kDepth = 1000;
// When a 26th line arrives, the oldest one is dropped.
constexpr std::size_t kMaxOutputLines = 25;

constexpr int kPasteKey = 0x56;  // V, with Ctrl
constexpr int kBackspaceCharacter = 8;
constexpr int kEnterCharacter = 13;
// Only this exact answer ends a block; "Y" or any other line is ignored.
constexpr char kContinueAnswer[] = "y";

constexpr char kRegisterCommandsFunction[] = "RegisterConsoleCommands";
constexpr char kProcessCommandFunction[] = "ProcessConsoleCommand";

constexpr char kFontName[] = "data/Font/System.fnt";
constexpr float kBandWidth = 1024;
constexpr float kBandExtraHeight = 100;  // below the font height
constexpr std::uint32_t kBandColour = 0xAA00000F;
constexpr float kTextIndent = 10;
constexpr float kPromptTop = 100;
constexpr float kOutputScale = 0.7f;
constexpr std::uint32_t kOutputColour = 0xFF00CC00;
constexpr float kPromptScale = 0.9f;
constexpr std::uint32_t kPromptColour = 0xFFFFFFFF;

CConsole* g_console = nullptr;
// Set once, so RegisterConsoleCommands is requested once per process even when it fails.
bool g_commandsRequested = false;
// SetClipboardReader(nullptr) restores this default.
CConsole::ClipboardReader g_clipboardReader = &platform::ClipboardText;

// The engine the application object runs; none before it exists.
Kite* EngineInterface() {
  // Null when there is no engine object.
  return ROZOFramework::g_pEngine ? ROZOFramework::g_pEngine->GetKite() : nullptr;
}

void DrawBand(Kite* kite, float height) {
  kiteQuad band;
  // The band runs from the top-left corner, always 1024 wide, whatever the window size.
  const float corners[4][2] = {{0, 0}, {kBandWidth, 0}, {kBandWidth, height}, {0, height}};
  for (int i = 0; i < 4; ++i) {
    band.v[i].x = corners[i][0];
    band.v[i].y = corners[i][1];
    band.v[i].z = 0;
    band.v[i].col = kBandColour;
  }
  kite->Gfx_RenderQuad(&band);
}

}  // namespace

// Gives the console without requesting script commands. The error sink and BlockFrame use it, so
// reporting an error does not itself call RegisterConsoleCommands.
CConsole* CConsole::Made() {
  if (!g_console) {
    g_console = new CConsole();
    g_console->IncRef();  // never destroyed, whatever holders come and go
    SetConsoleScriptGlobal(CScriptManager::GetInstance()->GetLuaState(), g_console);
  }
  return g_console;
}

CConsole* CConsole::GetInstance() {
  CConsole* console = Made();
  if (!g_commandsRequested) {
    // Marked before the call: "RegisterConsoleCommands" may fail or be
    // missing, and its error report comes straight back to this console.
    g_commandsRequested = true;
    CScriptManager::GetInstance()->CallFunction(kRegisterCommandsFunction);
  }
  return console;
}

CConsole::CConsole() {
  SetName(kElementName);
  SetZ(kDepth);
  // Paused and hidden, so the application neither steps nor draws it until Open and SetVisible.
  SetPaused(true);
  SetVisible(false);
}

void CConsole::ConnectToScriptHost() {
  CScriptManager::GetInstance()->SetConsoleSink(
      [](const std::string& message) { Made()->ShowScriptError(message); });
}

void CConsole::SetClipboardReader(ClipboardReader reader) {
  g_clipboardReader = reader ? reader : &platform::ClipboardText;
}

void CConsole::ShowScriptError(const std::string& message) {
  // An error met every frame is shown once: the console stays usable, and
  // closed once the player closes it.
  if (!m_outputLines.empty() && m_outputLines.front() == message) return;
  AddLine(message);
  SetVisible(true);
  Open();
}

void CConsole::AddLine(const std::string& text) {
  // The newest line goes to the front, which is also where ShowScriptError looks for a repeated
  // error.
  m_outputLines.push_front(text);
  if (m_outputLines.size() > kMaxOutputLines) m_outputLines.pop_back();
}

void CConsole::Open() {
  // Unpausing lets the application's OnFrame step the console; any half-typed line is dropped.
  SetPaused(false);
  m_editor.ClearInputLine();
}

void CConsole::Frame(float) {
  Kite* kite = EngineInterface();
  if (!kite) return;
  kiteInputEvent event;
  // Every pending event is read here, and only key presses are acted on.
  while (kite->Input_GetEvent(&event)) {
    if (event.type == INPUT_KEYDOWN) HandleKeyDown(event);
  }
}

void CConsole::HandleKeyDown(const kiteInputEvent& event) {
  // A key handled as special is consumed; any other key is treated as the character it typed.
  if (!HandleSpecialKey(event.key, event.flags)) HandleCharacter(event.chr);
}

bool CConsole::HandleSpecialKey(int key, int flags) {
  switch (key) {
    case KITEK_TAB:
      m_editor.Complete();
      return true;
    case KITEK_UP:
      m_editor.HistoryUp();
      return true;
    case KITEK_DOWN:
      m_editor.HistoryDown();
      return true;
    case kPasteKey:
      // V without Ctrl goes on to character handling and is typed as a letter.
      if (!(flags & KITEINP_CTRL)) return false;
      m_editor.Paste(g_clipboardReader());
      return true;
    case KITEK_GRAVE:
      return true;  // the application's key for showing and hiding the console
    default:
      return false;
  }
}

void CConsole::HandleCharacter(int character) {
  switch (character) {
    case kBackspaceCharacter:
      m_editor.Backspace();
      break;
    case kEnterCharacter:
      ProcessLine(m_editor.TakeInputLine());
      break;
    default:
      m_editor.Type(character);
      break;
  }
}

void CConsole::ProcessLine(const std::string& line) {
  // While blocked, lines are neither run nor kept in history; only "y" matters.
  if (m_blocked) {
    if (line == kContinueAnswer) m_blocked = false;
    return;
  }
  if (line.empty()) return;
  m_editor.RecordInHistory(line);
  // The line is passed to the script function as one string argument, and an empty result adds
  // nothing to the output.
  const std::string result = CScriptManager::GetInstance()->CallFunctionForText(
      kProcessCommandFunction, [&line](lua_State* L) {
        lua_pushlstring(L, line.data(), line.size());
        return 1;
      });
  if (!result.empty()) AddLine(result);
}

void CConsole::BlockExecution(const std::string& callerSource, int callerLine) {
  // For example, "Script execution blocked at main.lua line: 12. Continue?", or "? line: -1" when
  // called from native code.
  AddLine("Script execution blocked at " + callerSource + " line: " + std::to_string(callerLine) +
          ". Continue?");
  m_blocked = true;
  SetVisible(true);
  Open();
  RunBlockLoop();
  // However the loop ended, the script goes on now; a console still
  // waiting for "y" would swallow every command after it.
  m_blocked = false;
}

void CConsole::RunBlockLoop() {
  Kite* kite = EngineInterface();
  if (!kite) return;
  // The nested loop runs with BlockFrame as its frame function; BlockFrame returns true once "y"
  // has cleared m_blocked.
  FrameCallbackSwap swap(kite, &CConsole::BlockFrame);
  kite->System_Start();
}

bool CConsole::BlockFrame() {
  CConsole* console = Made();
  Kite* kite = EngineInterface();
  // With no engine, the delta is zero.
  console->Frame(kite ? kite->Timer_GetDelta() : 0.0f);
  return !console->m_blocked;
}

void CConsole::Render(int) {
  CResourceManager::FontHandle handle = CResourceManager::GetInstance()->GetFont(kFontName, true);
  // Without the font, nothing is drawn, not even the band.
  if (handle.IsEmpty() || !handle.GetValue()) return;
  kiteFont* font = handle.GetValue();
  const float fontHeight = font->GetHeight();
  if (Kite* kite = EngineInterface()) DrawBand(kite, fontHeight + kBandExtraHeight);

  const float savedScale = font->GetScale();
  const std::uint32_t savedColour = font->GetColor();
  const float x = GetX() + kTextIndent;
  const float promptY = GetY() + kPromptTop;

  font->SetScale(kOutputScale);
  font->SetColor(kOutputColour);
  // Line n is drawn fontHeight × 0.7 × n above the prompt. For example, with a font height of 20,
  // the newest line sits 14 above the prompt and the next one 28 above it.
  int number = 1;  // the newest line sits right above the prompt
  for (const std::string& line : m_outputLines) {
    font->Render(x, promptY - fontHeight * kOutputScale * static_cast<float>(number), KITETEXT_LEFT, line.c_str());
    ++number;
  }

  font->SetColor(kPromptColour);
  font->SetScale(kPromptScale);
  // For example, "> help_" while "help" is being typed.
  const std::string prompt = "> " + m_editor.GetInputLine() + "_";
  font->Render(x, promptY, KITETEXT_LEFT, prompt.c_str());

  // The font is shared through the cache, so its own scale and colour are put back for other
  // users.
  font->SetScale(savedScale);
  font->SetColor(savedColour);
}

// Goes through GetInstance, so the first print can trigger RegisterConsoleCommands.
void PrintToConsole(const std::string& text) { CConsole::GetInstance()->AddLine(text); }
