// The console: its input line (filter, history, completion, paste), the
// key table driven by key messages on a headless engine, the answers of
// "ProcessConsoleCommand", script errors, and execution blocks with their
// nested frame loop.
#include <gtest/gtest.h>

#include <lua.hpp>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "App/console.h"
#include "App/console_line_editor.h"
#include "App/resource_manager.h"
#include "App/script_manager.h"
#include "startup_registration.h"
#include "engine/kite_font.h"
#include "framework/engine.h"
#include "tests/engine/engine_fixture.h"

namespace {

using platform::MessageKind;
using Lines = std::vector<std::string>;

// ---- the input line on its own ------------------------------------------------------

TEST(ConsoleLineEditorTest, OnlySpaceToClosingBraceIsTyped) {
  struct Case {
    int code;
    bool typed;
  };
  const Case cases[] = {{' ', true}, {'!', true}, {'a', true}, {'}', true}, {'~', false},
                        {127, false}, {0xE9, false}, {31, false}, {9, false}, {0, false}, {-1, false}};
  for (const Case& c : cases) {
    CConsoleLineEditor editor;
    editor.Type(c.code);
    EXPECT_EQ(editor.GetInputLine().size(), c.typed ? 1u : 0u) << "code " << c.code;
  }
}

TEST(ConsoleLineEditorTest, PasteKeepsOnlyWhatTypingWouldKeep) {
  CConsoleLineEditor editor;
  editor.Type('x');
  editor.Paste("say \"hi\"\r\n\tcaf\xE9~{}");
  EXPECT_EQ(editor.GetInputLine(), "xsay \"hi\"caf{}");
}

TEST(ConsoleLineEditorTest, BackspaceRemovesTheLastCharacterAndStopsAtEmpty) {
  CConsoleLineEditor editor;
  editor.Paste("ab");
  editor.Backspace();
  EXPECT_EQ(editor.GetInputLine(), "a");
  editor.Backspace();
  editor.Backspace();
  EXPECT_EQ(editor.GetInputLine(), "");
}

TEST(ConsoleLineEditorTest, EnteredLineLosesOuterSpacesOnly) {
  struct Case {
    const char* typed;
    const char* entered;
  };
  const Case cases[] = {{"  spawn  crate ", "spawn  crate"}, {"   ", ""}, {"", ""}, {"y", "y"}, {" y ", "y"}};
  for (const Case& c : cases) {
    CConsoleLineEditor editor;
    editor.Paste(c.typed);
    EXPECT_EQ(editor.TakeInputLine(), c.entered) << '"' << c.typed << '"';
    EXPECT_EQ(editor.GetInputLine(), "");
  }
}

TEST(ConsoleLineEditorTest, CompletionTakesTheFirstRegisteredMatchAndAddsASpace) {
  CConsoleLineEditor editor;
  for (const char* name : {"teleport", "give", "teleport_all", "teleport"}) editor.RegisterCommand(name);
  EXPECT_EQ(editor.GetCommands(), (Lines{"teleport", "give", "teleport_all"}));

  struct Case {
    const char* typed;
    const char* completed;
  };
  const Case cases[] = {{"tele", "teleport "},     {"teleport_", "teleport_all "}, {"g", "give "},
                        {"give", "give "},         {"x", "x"},                     {"", ""},
                        {"teleport ", "teleport "}, {"Tele", "Tele"}};
  for (const Case& c : cases) {
    CConsoleLineEditor typed = editor;
    typed.Paste(c.typed);
    typed.Complete();
    EXPECT_EQ(typed.GetInputLine(), c.completed) << '"' << c.typed << '"';
  }
}

TEST(ConsoleLineEditorTest, HistoryRecordsRepeatsOnceAndWalksBothWays) {
  CConsoleLineEditor editor;
  editor.HistoryUp();  // nothing entered yet: nothing to go back to
  EXPECT_EQ(editor.GetInputLine(), "");
  for (const char* line : {"alpha", "beta", "beta", "alpha"}) editor.RecordInHistory(line);
  EXPECT_EQ(editor.GetHistory(), (Lines{"alpha", "beta", "alpha"}));

  const Lines upThree = {"alpha", "beta", "alpha"};
  Lines seen;
  for (int i = 0; i < 3; ++i) {
    editor.HistoryUp();
    seen.push_back(editor.GetInputLine());
  }
  EXPECT_EQ(seen, upThree);
  editor.HistoryUp();  // at the oldest entry Up changes nothing
  EXPECT_EQ(editor.GetInputLine(), "alpha");

  editor.HistoryDown();
  EXPECT_EQ(editor.GetInputLine(), "beta");
  editor.HistoryDown();
  editor.HistoryDown();  // past the newest entry the line is cleared
  EXPECT_EQ(editor.GetInputLine(), "");
  editor.HistoryDown();
  editor.HistoryUp();  // and Up comes back to the newest entry, not beyond
  EXPECT_EQ(editor.GetInputLine(), "alpha");
}

// ---- the console on a headless engine -----------------------------------------------

// The application's engine object, standing over the test's engine so the
// console finds it where it always looks. The fixture releases the engine.
class EngineObjectOver final : public ROZOFramework::CEngine {
 public:
  explicit EngineObjectOver(Kite* kite) { m_kite = kite; }
  ~EngineObjectOver() { m_kite = nullptr; }
};

std::string g_clipboard;
std::string ReadTestClipboard() { return g_clipboard; }

// Every test shares the one console; each looks only at what it adds.
class ConsoleTest : public enginetest::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    Initiate();
    clock.SetStepPerRead(1);  // the nested loop of a block times its frames on its own
    RunStartupRegistration();
    m_engineObject = std::make_unique<EngineObjectOver>(engine);
    console = CConsole::GetInstance();
    console->Open();
    CConsole::SetClipboardReader(&ReadTestClipboard);
    ASSERT_TRUE(Script("received = {}\n"
                       "function ProcessConsoleCommand(line)\n"
                       "  table.insert(received, line)\n"
                       "  if line == 'number' then return 42 end\n"
                       "  if line ~= 'quiet' then return 'done: ' .. line end\n"
                       "end"));
    enginetest::Hooks().frame = [this] {
      console->Frame(engine->Timer_GetDelta());
      return false;
    };
  }
  void TearDown() override {
    CConsole::SetClipboardReader(nullptr);
    m_engineObject.reset();
    EngineTest::TearDown();
  }

  static bool Script(const std::string& text) { return CScriptManager::GetInstance()->DoString(text); }

  static Lines ScriptStrings(const char* tableName) {
    lua_State* L = CScriptManager::GetInstance()->GetLuaState();
    Lines strings;
    lua_getglobal(L, tableName);
    for (int i = 1; lua_istable(L, -1); ++i) {
      lua_rawgeti(L, -1, i);
      if (!lua_isstring(L, -1)) {
        lua_pop(L, 1);
        break;
      }
      strings.push_back(lua_tostring(L, -1));
      lua_pop(L, 1);
    }
    lua_pop(L, 1);
    return strings;
  }

  static platform::Message KeyDown(int vk, int character = 0) {
    return platform::KeyMessage(MessageKind::KeyDown, vk, character);
  }

  // The key-down messages of typing the text: a key code for letters,
  // digits and space, and one punctuation key for everything else (the
  // console reads characters by their character code).
  static std::vector<platform::Message> Typing(const std::string& text) {
    std::vector<platform::Message> messages;
    for (char c : text) {
      int vk = KITEK_PERIOD;
      if (c >= 'a' && c <= 'z') vk = KITEK_A + (c - 'a');
      if (c >= '0' && c <= '9') vk = KITEK_0 + (c - '0');
      if (c == ' ') vk = KITEK_SPACE;
      messages.push_back(KeyDown(vk, static_cast<unsigned char>(c)));
    }
    return messages;
  }
  static std::vector<platform::Message> Entering(const std::string& text) {
    std::vector<platform::Message> messages = Typing(text);
    messages.push_back(KeyDown(KITEK_ENTER, '\r'));
    return messages;
  }

  // One frame of the program with the console stepped, seeing the messages.
  void Frame(const std::vector<platform::Message>& messages) {
    for (const platform::Message& message : messages) Post(message);
    RunFrames(1);
  }

  std::size_t ReceivedCount() const { return ScriptStrings("received").size(); }

  CConsole* console = nullptr;

 private:
  std::unique_ptr<EngineObjectOver> m_engineObject;
};

TEST_F(ConsoleTest, TypedCharactersPassTheFilterAndKeysAreReadByKeyCode) {
  Frame(Typing("look &(x)"));  // '&' and '(' carry the character codes of Up and Down
  EXPECT_EQ(console->GetInputLine(), "look &(x)");
  Frame({KeyDown(KITEK_PERIOD, '~'), KeyDown(KITEK_PERIOD, 0xE9), KeyDown(KITEK_F1),
         KeyDown(KITEK_GRAVE, '`')});  // the application's show/hide key types nothing
  EXPECT_EQ(console->GetInputLine(), "look &(x)");
  Frame({KeyDown(KITEK_A + ('v' - 'a'), 'v')});  // V without Ctrl is an ordinary key
  EXPECT_EQ(console->GetInputLine(), "look &(x)v");
  Frame({KeyDown(KITEK_BACKSPACE, '\b'), KeyDown(KITEK_BACKSPACE, '\b')});
  EXPECT_EQ(console->GetInputLine(), "look &(x");
  // Key-up messages type nothing.
  Frame({platform::KeyMessage(MessageKind::KeyUp, KITEK_A, 'a')});
  EXPECT_EQ(console->GetInputLine(), "look &(x");
}

TEST_F(ConsoleTest, EnterSendsTheTrimmedLineToTheScriptsAndPrintsATextAnswer) {
  const std::size_t before = ReceivedCount();
  Frame(Entering("  spawn crate  "));
  EXPECT_EQ(console->GetInputLine(), "");
  ASSERT_EQ(ReceivedCount(), before + 1);
  EXPECT_EQ(ScriptStrings("received").back(), "spawn crate");
  EXPECT_EQ(console->GetHistory().back(), "spawn crate");
  EXPECT_EQ(console->GetOutputLines().front(), "done: spawn crate");

  // No answer, or an answer that is not text, prints nothing.
  const std::size_t lines = console->GetOutputLines().size();
  Frame(Entering("quiet"));
  Frame(Entering("number"));
  EXPECT_EQ(console->GetOutputLines().size(), lines);
  EXPECT_EQ(ReceivedCount(), before + 3);

  // A line of spaces is neither sent nor recorded.
  const std::size_t history = console->GetHistory().size();
  Frame(Entering("   "));
  EXPECT_EQ(ReceivedCount(), before + 3);
  EXPECT_EQ(console->GetHistory().size(), history);
}

TEST_F(ConsoleTest, UpAndDownKeysWalkTheHistory) {
  Frame(Entering("alpha"));
  Frame(Entering("beta"));
  Frame(Entering("beta"));
  ASSERT_GE(console->GetHistory().size(), 2u);
  EXPECT_NE(console->GetHistory().rbegin()[1], "beta");  // the repeat was recorded once

  Frame({KeyDown(KITEK_UP)});
  EXPECT_EQ(console->GetInputLine(), "beta");
  Frame({KeyDown(KITEK_UP), KeyDown(KITEK_DOWN)});
  EXPECT_EQ(console->GetInputLine(), "beta");
  Frame({KeyDown(KITEK_UP)});
  EXPECT_EQ(console->GetInputLine(), "alpha");
  Frame({KeyDown(KITEK_DOWN), KeyDown(KITEK_DOWN)});
  EXPECT_EQ(console->GetInputLine(), "");
}

TEST_F(ConsoleTest, TabCompletesToTheFirstCommandTheScriptsRegistered) {
  ASSERT_TRUE(Script("Console:RegisterCommand('qqteleport')\n"
                     "Console:RegisterCommand('qqteleport_all')\n"
                     "Console:RegisterCommand('qqteleport')"));
  Lines registered;
  for (const std::string& name : console->GetCommands())
    if (name.rfind("qq", 0) == 0) registered.push_back(name);
  EXPECT_EQ(registered, (Lines{"qqteleport", "qqteleport_all"}));

  Frame(Typing("qqt"));
  Frame({KeyDown(KITEK_TAB, '\t')});
  EXPECT_EQ(console->GetInputLine(), "qqteleport ");
  Frame({KeyDown(KITEK_TAB, '\t')});  // no command begins with the space
  EXPECT_EQ(console->GetInputLine(), "qqteleport ");
}

TEST_F(ConsoleTest, CtrlVAppendsTheClipboardThroughTheTypingFilter) {
  g_clipboard = "give \"key\"\r\n\tcaf\xE9~";
  Frame(Typing("> "));
  Frame({KeyDown(KITEK_CTRL), KeyDown(KITEK_A + ('v' - 'a'), 0x16)});
  EXPECT_EQ(console->GetInputLine(), "> give \"key\"caf");
  Frame({platform::KeyMessage(MessageKind::KeyUp, KITEK_CTRL), KeyDown(KITEK_A + ('v' - 'a'), 'v')});
  EXPECT_EQ(console->GetInputLine(), "> give \"key\"cafv");
  g_clipboard.clear();
  Frame({KeyDown(KITEK_CTRL), KeyDown(KITEK_A + ('v' - 'a'), 0x16)});
  EXPECT_EQ(console->GetInputLine(), "> give \"key\"cafv");
}

TEST_F(ConsoleTest, LogKeepsTheNewest25LinesNewestFirst) {
  ASSERT_TRUE(Script("for i = 1, 30 do Console:Log('entry ' .. i) end"));
  const auto& lines = console->GetOutputLines();
  ASSERT_EQ(lines.size(), 25u);
  EXPECT_EQ(lines.front(), "entry 30");
  EXPECT_EQ(lines.back(), "entry 6");
}

TEST_F(ConsoleTest, AScriptErrorAddsExactlyOneLineAndOpensTheConsole) {
  console->SetVisible(false);
  console->SetPaused(true);
  Frame(Typing("half typed"));
  const std::size_t lines = console->GetOutputLines().size();

  ASSERT_FALSE(Script("error('lamp broke')"));
  ASSERT_EQ(console->GetOutputLines().size(), std::min<std::size_t>(lines + 1, 25));
  EXPECT_NE(console->GetOutputLines().front().find("lamp broke"), std::string::npos);
  EXPECT_TRUE(console->IsVisible());
  EXPECT_FALSE(console->IsPaused());
  EXPECT_EQ(console->GetInputLine(), "");

  // A command whose function fails prints its error, and no answer line.
  ASSERT_TRUE(Script("function ProcessConsoleCommand(line) error('no such command: ' .. line) end"));
  const Lines before(console->GetOutputLines().begin(), console->GetOutputLines().end());
  Frame(Entering("fly"));
  ASSERT_EQ(console->GetOutputLines().size(), std::min<std::size_t>(before.size() + 1, 25));
  EXPECT_NE(console->GetOutputLines().front().find("no such command: fly"), std::string::npos);
  EXPECT_EQ(console->GetOutputLines()[1], before.front());
}

TEST_F(ConsoleTest, RenderDrawsTheBandOverTheTopAndLeavesTheSharedFontAsItWas) {
  CResourceManager::FontHandle font = CResourceManager::GetInstance()->GetFont("data/Font/System.fnt", true);
  ASSERT_FALSE(font.IsEmpty());
  font.GetValue()->SetScale(2.0f);
  font.GetValue()->SetColor(0xFF123456);

  ASSERT_TRUE(engine->Gfx_BeginScene());
  engine->Gfx_Clear(0xFF000000);
  console->Render(1);
  engine->Gfx_EndScene();

  EXPECT_FLOAT_EQ(font.GetValue()->GetScale(), 2.0f);
  EXPECT_EQ(font.GetValue()->GetColor(), 0xFF123456u);
  // The test has no font file, so the band is the font's height (none)
  // plus 100 pixels: translucent dark blue over the black.
  const platform::SurfacePixels frame = engine->GetRenderDevice()->BackBuffer();
  ASSERT_EQ(frame.width, 1024);
  ASSERT_EQ(frame.height, 768);
  const auto pixel = [&frame](int x, int y) {
    return frame.pixels[static_cast<std::size_t>(y) * frame.pitch + x] & 0xFFFFFFu;
  };
  EXPECT_EQ(pixel(1023, 99) & 0xFFFF00u, 0u);
  EXPECT_GT(pixel(1023, 99) & 0xFFu, 0u);
  EXPECT_EQ(pixel(1023, 100), 0u);

  // Cached fonts hold the engine; this test's engine ends with the test.
  font.Release();
  CResourceManager::GetInstance()->ReleaseAll();
}

// ---- execution blocks ----------------------------------------------------------------

class ConsoleBlockTest : public ConsoleTest {
 protected:
  void SetUp() override {
    ConsoleTest::SetUp();
    ASSERT_TRUE(Script("function BlockingStep()\n"
                       "  Console:BlockExecution()\n"
                       "  after_block = after_block + 1\n"
                       "end\n"
                       "after_block = 0"));
  }

  // Runs the program's loop, whose first frame calls the blocking script;
  // when the program's frame does not stop the loop, only a quit message
  // can. The nested loop's n-th render posts the n-th batch of messages,
  // which its next frame reads; a block still running after every batch is
  // ended with a quit message so a failing test cannot hang.
  void RunBlockingFrame(const std::vector<std::vector<platform::Message>>& batches, bool frameStopsLoop) {
    const auto steppingConsole = enginetest::Hooks().frame;
    enginetest::Hooks().frame = [this, frameStopsLoop] {
      if (enginetest::Hooks().frames == 1) {
        savedCallbackDuringBlock = engine->System_GetStateFunc(FrameCallback);
        CScriptManager::GetInstance()->CallFunction("BlockingStep");
      }
      return frameStopsLoop;
    };
    enginetest::Hooks().render = [this, &batches] {
      if (nestedRenders < batches.size()) {
        for (const platform::Message& message : batches[nestedRenders]) Post(message);
      } else if (nestedRenders == batches.size() + 3) {
        ADD_FAILURE() << "the block did not end";
        engine->GetWindow().PostQuit();
      }
      ++nestedRenders;
      return false;
    };
    originalCallback = engine->System_GetStateFunc(FrameCallback);
    EXPECT_TRUE(engine->System_Start());
    enginetest::Hooks().frame = steppingConsole;
    enginetest::Hooks().render = nullptr;
  }

  int AfterBlock() {
    lua_State* L = CScriptManager::GetInstance()->GetLuaState();
    lua_getglobal(L, "after_block");
    const int count = static_cast<int>(lua_tointeger(L, -1));
    lua_pop(L, 1);
    return count;
  }

  kiteCallback originalCallback = nullptr;
  kiteCallback savedCallbackDuringBlock = nullptr;
  std::size_t nestedRenders = 0;
};

TEST_F(ConsoleBlockTest, OnlyYEndsTheBlockAndTheFrameCallbackComesBack) {
  console->SetVisible(false);
  const std::size_t received = ReceivedCount();
  RunBlockingFrame({Entering("x"), Entering("n o"), Entering("  y  ")}, true);

  EXPECT_EQ(AfterBlock(), 1);
  EXPECT_EQ(nestedRenders, 3u);  // the frame that read "y" ended the loop before rendering
  EXPECT_EQ(enginetest::Hooks().frames, 1);  // the program's frame waited for the block
  EXPECT_EQ(engine->System_GetStateFunc(FrameCallback), originalCallback);
  EXPECT_EQ(savedCallbackDuringBlock, originalCallback);
  EXPECT_FALSE(console->IsBlocked());
  EXPECT_TRUE(console->IsVisible());
  EXPECT_FALSE(console->IsPaused());
  // The answers to "Continue?" were neither commands nor history.
  EXPECT_EQ(ReceivedCount(), received);
  EXPECT_NE(console->GetHistory().empty() ? "" : console->GetHistory().back(), "n o");
  EXPECT_EQ(console->GetOutputLines().front(),
            "Script execution blocked at [string \"function BlockingStep()...\"] line: 2. Continue?");
}

TEST_F(ConsoleBlockTest, AQuitMessageEndsTheBlockAndLeavesTheConsoleTakingCommands) {
  platform::Message quit;
  quit.kind = MessageKind::Quit;
  RunBlockingFrame({Typing("x"), {quit}}, false);
  EXPECT_EQ(AfterBlock(), 1);
  EXPECT_EQ(enginetest::Hooks().frames, 1);  // the quit ended the program's loop as well
  EXPECT_EQ(engine->System_GetStateFunc(FrameCallback), originalCallback);
  EXPECT_FALSE(console->IsBlocked());

  // Still open, the console sends the next line (with what was typed before
  // the quit) to the scripts instead of waiting for a "y" that no block asks
  // for any more.
  const std::size_t received = ReceivedCount();
  Frame(Entering("status"));
  ASSERT_EQ(ReceivedCount(), received + 1);
  EXPECT_EQ(ScriptStrings("received").back(), "xstatus");
}

// ---- the first request -----------------------------------------------------------------

// The console is made once per process, so each first request runs in a
// process of its own. The child reports what went wrong on stderr.
void ExitWith(bool ok, const std::string& why) {
  if (!ok) std::fprintf(stderr, "%s\n", why.c_str());
  std::exit(ok ? 0 : 1);
}

// Without "RegisterConsoleCommands" the first request reports the missing
// function on the console being made, once, instead of making another.
void FirstRequestWithoutRegisterFunction() {
  RunStartupRegistration();
  CConsole* console = CConsole::GetInstance();
  const auto& lines = console->GetOutputLines();
  ExitWith(console == CConsole::GetInstance() && lines.size() == 1 &&
               lines.front().find("attempt to call a nil value") != std::string::npos && console->IsVisible() &&
               !console->IsPaused(),
           lines.empty() ? "no line" : lines.front());
}

void FirstRequestWithRegisterFunction() {
  RunStartupRegistration();
  CScriptManager::GetInstance()->DoString(
      "function RegisterConsoleCommands()\n"
      "  Console:RegisterCommand('heal')\n"
      "  Console:Log('commands ready')\n"
      "end");
  CConsole* console = CConsole::GetInstance();
  const auto& lines = console->GetOutputLines();
  ExitWith(console->GetCommands() == Lines{"heal"} && lines.size() == 1 && lines.front() == "commands ready" &&
               !console->IsVisible() && console->IsPaused() && console->GetName() == "app_console" &&
               console->GetZ() == 1000,
           lines.empty() ? "no line" : lines.front());
}

TEST(ConsoleFirstUseDeathTest, MissingRegisterFunctionIsReportedOnceOnTheConsoleBeingMade) {
  EXPECT_EXIT(FirstRequestWithoutRegisterFunction(), ::testing::ExitedWithCode(0), "");
}

TEST(ConsoleFirstUseDeathTest, RegisterFunctionReachesTheConsoleThroughItsGlobal) {
  EXPECT_EXIT(FirstRequestWithRegisterFunction(), ::testing::ExitedWithCode(0), "");
}

}  // namespace
