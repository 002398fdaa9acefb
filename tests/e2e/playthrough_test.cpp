// The sample game played from its playthrough file on the real game loop:
// the game application on a copy of data/ in a 1024 x 768 window, dummy
// drivers, a fresh save folder and the manual clock from a fixed start (so
// the random seed is fixed), frames of 1/60 s. What the scripts log ("Lua: "
// rows of "Log.html") and every snapshot must match the goldens under
// golden/; QB_UPDATE_GOLDEN=1 rewrites them instead. The run also keeps a
// record of the game layers' script face that it used, and checks the
// profiles it leaves and the addresses the game asked the desktop to open.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "App/script_manager.h"
#include "engine/kite.h"
#include "playthrough.h"
#include "script_coverage.h"
#include "tests/engine/golden_image.h"
#include "tests/e2e/sample_game_fixture.h"
#include "tests/game/profile_file_check.h"

namespace e2etest {
namespace {

// Told with every difference from a golden.
constexpr char kRegenerate[] = " (after a change meant to show, QB_UPDATE_GOLDEN=1 rewrites the goldens)";

// Per channel, out of 255, between a snapshot and its golden picture.
constexpr int kSnapshotTolerance = 2;

// Pixels a second: the credits roll in a few seconds.
constexpr int kCreditsSpeed = 600;

// The manual clock counts whole milliseconds: frames of 17, 17 and 16 ms
// keep the game's time on 1/60 s every third frame.
constexpr int kFrameMs[] = {17, 17, 16};

// Parts of the game layers' script face that this game cannot reach, each
// with the reason.
struct Exception {
  const char* name;  // as ScriptCoverage::Unused names it
  const char* reason;
};
constexpr Exception kExceptions[] = {
    {"class ButtonListener",
     "an interface without members: scripts meet it only as a base of the level screen, the inventory and the "
     "menu"},
    {"class QuestionListener",
     "an interface without members: scripts meet it only as a base of the level screen and the panel"},
    {"class ComicScreen",
     "registered without members or bases, and no script function yields one: the play field opens and "
     "closes its comics itself"},
    {"class ROZOAnimationEffector",
     "its one member is defined again by its script subclass AnimationEffector, and no script function yields "
     "a plain one"},
    {"class SpriteEntity",
     "no script function yields one: the only ones, the panel's lines and the pause screen's backdrop, are "
     "made and kept natively"},
    {"class Engine",
     "it only sets and reads the engine's cursor-sprite name, and the game application switches that cursor off "
     "at start: the game draws its own"},
    {"function GetEngine", "it yields only the engine object, whose one use, the cursor-sprite name, is off here"},
    {"function GetFocusedScreen",
     "only the message window asks for it, and no message comes up here: the desktop is large enough for the "
     "windowed game, so no switch of the display mode is refused"},
};

bool UpdatingGoldens() {
  const char* update = std::getenv("QB_UPDATE_GOLDEN");
  return update && std::string(update) == "1";
}

std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

Rows Lines(const std::string& text) {
  Rows lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Where two sequences part, with a few rows of each from there.
std::string FirstDifference(const Rows& actual, const Rows& golden) {
  std::size_t at = 0;
  while (at < actual.size() && at < golden.size() && actual[at] == golden[at]) ++at;
  std::ostringstream out;
  out << "row " << at + 1 << " differs; the golden has:\n";
  for (std::size_t i = at; i < golden.size() && i < at + 5; ++i) out << "  " << golden[i] << "\n";
  out << "the run has:\n";
  for (std::size_t i = at; i < actual.size() && i < at + 5; ++i) out << "  " << actual[i] << "\n";
  return out.str();
}

// The attribute's value in the first element that has it, or empty.
std::string Attribute(const std::string& xml, const std::string& name) {
  const std::string key = name + "=\"";
  const std::size_t at = xml.find(key);
  if (at == std::string::npos) return std::string();
  const std::size_t from = at + key.size();
  return xml.substr(from, xml.find('"', from) - from);
}

::testing::AssertionResult ChecksumValid(const std::string& file, const std::string& section) {
  const std::string expected = std::to_string(gametest::SignedByteSum(gametest::SectionText(file, section)));
  if (gametest::WrittenChecksum(file) == expected) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "the checksum " << gametest::WrittenChecksum(file) << " is not that of "
                                       << section << ", " << expected;
}

class PlaythroughTest : public SampleGameTest {
 protected:
  void SetUp() override {
    // The face is what the start registers beyond the fresh script host
    // (and the application core): this must be the process's first start.
    lua_State* L = CScriptManager::GetInstance()->GetLuaState();
    const ScriptSurface before = RegisteredNames(L);
    ASSERT_EQ(before.classes, std::set<std::string>{}) << "the script host was used before the playthrough";
    // Found before the fixture starts: the scratch registrations must not
    // undo the fixture's hold on the script host's error reports.
    const ScriptSurface core = ApplicationCoreNames();
    SampleGameTest::SetUp();
    surface_ = Without(RegisteredNames(L), before, core);
  }

  void PrepareStart(CApplication& app) override {
    SampleGameTest::PrepareStart(app);
    // The credits roll in a few seconds instead of a minute.
    Run("CREDITS_SPEED = " + std::to_string(kCreditsSpeed));
    Run("__e2e_globals = {} for name in pairs(_G) do __e2e_globals[name] = true end");
    coverage_ = std::make_unique<ScriptCoverage>(CScriptManager::GetInstance()->GetLuaState());
  }

  void TearDown() override {
    coverage_.reset();
    // The script values the game left behind refer to entities that end
    // with the application.
    Run("for name, value in pairs(_G) do"
        "  if type(value) == 'userdata' and not __e2e_globals[name] then _G[name] = nil end "
        "end __e2e_globals = nil");
    SampleGameTest::TearDown();
  }

  void Frames(int count) {
    for (int i = 0; i < count; ++i) Step(1, kFrameMs[frame_++ % 3] / 1000.0f);
  }

  void Key(int code) {
    const int character = platform::TranslateKey(code, false, false, true);
    Post(platform::KeyMessage(platform::MessageKind::KeyDown, code, character));
    Frames(1);
    Post(platform::KeyMessage(platform::MessageKind::KeyUp, code));
    Frames(1);
  }

  void Drag(const std::vector<int>& n) {
    MoveMouse(n[0], n[1]);
    Frames(1);
    PressMouse(1);
    Frames(1);
    const int steps = std::max(1, n[4]);
    for (int i = 1; i <= steps; ++i) {
      MoveMouse(n[0] + (n[2] - n[0]) * i / steps, n[1] + (n[3] - n[1]) * i / steps);
      Frames(1);
    }
    ReleaseMouse(1);
    Frames(1);
  }

  void Snapshot(const std::string& name) {
    const std::string golden = std::string(QB_E2E_DIR "/golden/") + name + ".png";
    if (UpdatingGoldens()) {
      SaveFramePng(golden);
      return;
    }
    const std::string actual = std::string(QB_E2E_ACTUAL_DIR "/") + name + ".png";
    SaveFramePng(actual);
    const std::string why = enginetest::CompareImageFiles(App().GetKite(), actual, golden, kSnapshotTolerance);
    EXPECT_EQ(why, "") << "snapshot " << name << " against " << golden << "; the run's picture is " << actual
                       << kRegenerate;
  }

  void Carry(const Command& command) {
    const std::vector<int>& n = command.numbers;
    switch (command.action) {
      case Action::Move:
        MoveMouse(n[0], n[1]);
        Frames(1);
        break;
      case Action::Click:
        MoveMouse(n[0], n[1]);
        Frames(1);
        PressMouse(1);
        Frames(1);
        ReleaseMouse(1);
        Frames(1);
        break;
      case Action::Drag:
        Drag(n);
        break;
      case Action::Key:
        Key(n[0]);
        break;
      case Action::Type:
        for (const char c : command.text) {
          TypeChar(c);
          Frames(1);
        }
        break;
      case Action::Wait:
        Frames(n[0]);
        break;
      case Action::Deactivate:
        Post(platform::ActivateMessage(false));
        Frames(1);
        break;
      case Action::Activate: {
        // Each frame step runs the engine's loop afresh, and the loop starts
        // active: the gain message would find nothing to change. The
        // engine's own focus callback stands in for it.
        if (const kiteCallback focusGain = App().GetKite()->System_GetStateFunc(FocusGainCallback)) focusGain();
        Frames(1);
        break;
      }
      case Action::Snapshot:
        Snapshot(command.text);
        break;
    }
  }

  void CheckLuaSequence() {
    const std::string golden = QB_E2E_DIR "/golden/lua_sequence.txt";
    const std::string actual = QB_E2E_ACTUAL_DIR "/lua_sequence.txt";
    const Rows rows = LuaRows();
    std::filesystem::create_directories(QB_E2E_ACTUAL_DIR);
    std::ofstream out(UpdatingGoldens() ? golden : actual, std::ios::binary | std::ios::trunc);
    for (const std::string& row : rows) out << row << "\n";
    if (UpdatingGoldens()) return;
    const Rows expected = Lines(ReadText(golden));
    EXPECT_TRUE(rows == expected) << "the \"Lua: \" rows differ from " << golden << " (the run's are in "
                                  << actual << kRegenerate << "); " << FirstDifference(rows, expected);
  }

  // The credits' button opened the studio's page, once.
  void CheckOpenedAddresses() {
    ASSERT_EQ(opened_.size(), 1u) << "the addresses opened";
    EXPECT_NE(opened_[0].find("example.org"), std::string::npos) << opened_[0];
  }

  void CheckProfiles() {
    const std::string users = ReadText(dir_ / "save/data/users.xml");
    EXPECT_TRUE(ChecksumValid(users, "Profiles")) << users;
    const std::string player = Attribute(users, "CurrentPlayer");
    ASSERT_NE(player, "") << users;
    const std::string state = ReadText(dir_ / ("save/data/" + player + "_state.xml"));
    EXPECT_TRUE(ChecksumValid(state, "Data")) << state;
    EXPECT_NE(state.find("Name=\"HintTimer\""), std::string::npos) << state;
    EXPECT_NE(state.find("<State Name=\"StudyDone\" Value=\"1\"/>"), std::string::npos) << state;
  }

  // Every part of the face used, save the listed exceptions; and every
  // exception still part of the face and still unused, so that the list
  // never outlives its reasons.
  void CheckCoverage() {
    const Rows unused = coverage_->Unused(surface_);
    Rows listed;
    for (const Exception& exception : kExceptions) listed.push_back(exception.name);
    std::string missed;
    for (const std::string& name : unused)
      if (std::find(listed.begin(), listed.end(), name) == listed.end()) missed += "\n  " + name;
    EXPECT_EQ(missed, "") << "parts of the game layers' script face that the playthrough never used";
    std::string stale;
    for (const std::string& name : listed)
      if (std::find(unused.begin(), unused.end(), name) == unused.end()) stale += "\n  " + name;
    EXPECT_EQ(stale, "") << "listed as unused, but used in the playthrough or no part of the face";
  }

  ScriptSurface surface_;
  std::unique_ptr<ScriptCoverage> coverage_;
  int frame_ = 0;
};

TEST_F(PlaythroughTest, ThePlaythroughFileMatchesItsGoldens) {
  std::ifstream file(QB_E2E_DIR "/playthrough.txt");
  ASSERT_TRUE(file) << "no playthrough file";
  const Playthrough playthrough = ParsePlaythrough(file);
  ASSERT_EQ(playthrough.error, "") << "in playthrough.txt";
  for (const Command& command : playthrough.commands) {
    SCOPED_TRACE("playthrough.txt:" + std::to_string(command.line));
    Carry(command);
  }
  CheckLuaSequence();
  CheckOpenedAddresses();
  CheckProfiles();
  CheckCoverage();
  ExpectCleanLog();
  if (UpdatingGoldens()) std::printf("The goldens under %s/golden were rewritten.\n", QB_E2E_DIR);
}

// The runner's reading of the file: each command with its line, and the first
// line it cannot follow named.
TEST(PlaythroughFileTest, CommandsKeepTheirLinesAndAWrongLineIsNamed) {
  std::istringstream good("# a comment\n\nclick 10 20  # New\nkey Escape\ntype Ann Lee\nwait 3\nsnapshot menu\n");
  const Playthrough read = ParsePlaythrough(good);
  ASSERT_EQ(read.error, "");
  ASSERT_EQ(read.commands.size(), 5u);
  EXPECT_EQ(read.commands[0].line, 3);
  EXPECT_EQ(read.commands[0].numbers, (std::vector<int>{10, 20}));
  EXPECT_EQ(read.commands[1].numbers, (std::vector<int>{27}));
  EXPECT_EQ(read.commands[2].text, "Ann Lee");
  EXPECT_EQ(read.commands[4].text, "menu");

  const std::pair<const char*, const char*> wrong[] = {
      {"wait 2\njump 3 4\n", "line 2: unknown command 'jump'"},
      {"click 10\n", "line 1: 'click' takes 2 whole numbers"},
      {"\n\nwait soon\n", "line 3: 'wait' takes one whole number"},
      {"key Hyper\n", "line 1: unknown key 'Hyper'"},
      {"snapshot\n", "line 1: 'snapshot' needs a text"},
  };
  for (const auto& [text, error] : wrong) {
    std::istringstream in(text);
    EXPECT_EQ(ParsePlaythrough(in).error, error) << text;
  }
}

}  // namespace
}  // namespace e2etest
