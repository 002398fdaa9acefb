// Game-state files, compared byte for byte, natively.
#include <gtest/gtest.h>

#include <string>

#include "Base/GameManager/game_state.h"
#include "framework/log.h"
#include "tests/framework/reported_rows.h"
#include "tests/framework/temp_folder.h"

namespace {

using frameworktest::ReadFile;
using frameworktest::WriteFile;

// What a state with no states saves to.
const char* const kEmptyFile = "<GameState>\n    <Data/>\n</GameState>";

std::string FileOf(const std::string& stateLines) {
  // Wraps the given `State` lines in `Data`, with the 4-space indent a save writes.
  return "<GameState>\n    <Data>\n" + stateLines + "    </Data>\n</GameState>";
}

std::string StateLine(const std::string& name, const std::string& value) {
  // The name and value go in unescaped, so callers pass text already escaped, such as `x&amp;y`.
  return "        <State Name=\"" + name + "\" Value=\"" + value + "\"/>\n";
}

class GameStateTest : public ::testing::Test {
 protected:
  // A fixed clock and an empty facts source keep the log's contents the same from run to run. The
  // log goes into this test's temporary folder.
  void SetUp() override {
    ROZOFramework::CLog* log = ROZOFramework::CLog::GetInstance();
    log->SetClock([] { return ROZOFramework::LogTime{}; });
    log->SetFactsSource([] { return ROZOFramework::SystemFacts{}; });
    log->SetPath(dir_ / "Log.html");
    ASSERT_TRUE(log->WriteHeader());
  }
  // Empties the log path set in `SetUp`.
  void TearDown() override { ROZOFramework::CLog::GetInstance()->SetPath(""); }

  std::string Log() const {
    // Flushes first so that every row logged so far is in the file when it is read.
    frameworktest::FlushLog();
    return ReadFile(dir_ / "Log.html");
  }

  static int Count(const std::string& text, const std::string& part) {
    int count = 0;
    // Restarts the search one byte after each hit, so overlapping hits count: "aaa" holds "aa"
    // twice.
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
    return count;
  }

  frameworktest::TempFolder dir_;
};

TEST_F(GameStateTest, WritesStatesInByteOrderAndValuesInTheirOrder) {
  const std::string path = dir_ / "state.xml";
  {
    CGameState state(path);
    state.AddState("b", "2");
    state.AddState("a", "1");
    state.AddState("B", "x&y");
    state.AddState("a", "1");
  }
  // States are sorted by byte: 'B' (0x42) comes before 'a' (0x61), which comes before 'b'. Each
  // value is its own `State` line, the duplicate 'a' included, and '&' is written as `&amp;`.
  EXPECT_EQ(ReadFile(path),
            FileOf(StateLine("B", "x&amp;y") + StateLine("a", "1") + StateLine("a", "1") + StateLine("b", "2")));
  // And reads back to the same states.
  CGameState again(path);
  ASSERT_TRUE(again.GetState("a"));
  // Reading back gathers both 'a' lines into one record of two values and turns `&amp;` back into
  // '&'.
  EXPECT_EQ(again.GetState("a")->GetSize(), 2u);
  EXPECT_EQ(again.GetState("B")->Get(0), "x&y");
}

TEST_F(GameStateTest, MissingOrDamagedFileIsReplacedAtOnceByAnEmptyOne) {
  const std::string missing = dir_ / "new/folder/state.xml";
  const std::string damaged = dir_ / "damaged.xml";
  WriteFile(damaged, "<GameState><Data><State Name=\"a\"");
  // Construction writes the empty file at once, creating the missing folders on the way.
  CGameState first(missing);
  CGameState second(damaged);
  EXPECT_EQ(ReadFile(missing), kEmptyFile);
  EXPECT_EQ(ReadFile(damaged), kEmptyFile);
  EXPECT_FALSE(second.HasState("a"));
}

TEST_F(GameStateTest, SaveAfterClearWritesAnEmptyData) {
  const std::string path = dir_ / "state.xml";
  WriteFile(path, FileOf(StateLine("a", "1")));
  CGameState state(path);
  ASSERT_TRUE(state.HasState("a"));
  state.Clear();
  // The file waits for the save.
  EXPECT_EQ(ReadFile(path), FileOf(StateLine("a", "1")));
  EXPECT_TRUE(state.Save());
  EXPECT_EQ(ReadFile(path), kEmptyFile);
}

TEST_F(GameStateTest, ReadsOnlyCompleteStatesUnderData) {
  const std::string path = dir_ / "state.xml";
  WriteFile(path,
            "<GameState><Other><State Name=\"o\" Value=\"1\"/></Other>"
            "<Data><State Name=\"n\"/><State Value=\"v\"/><Preferences Music=\"1\"/><Note Name=\"x\" Value=\"1\"/>"
            "<State Name=\"a\" Value=\"1\"/></Data>"
            "<Data><State Name=\"a\" Value=\"2\"/></Data></GameState>");
  // Only `State` elements with both `Name` and `Value` directly under a `Data` element are read.
  // Both `Data` elements count, so 'a' gets 1 and then 2.
  CGameState state(path);
  EXPECT_FALSE(state.HasState("o"));
  EXPECT_FALSE(state.HasState("n"));
  EXPECT_FALSE(state.HasState("x"));
  EXPECT_FALSE(state.HasState(""));
  ASSERT_TRUE(state.HasState("a"));
  EXPECT_EQ(state.GetState("a")->GetSize(), 2u);
  EXPECT_EQ(state.GetState("a")->Get(1), "2");
}

TEST_F(GameStateTest, RemoveStateTakesTheFirstEqualValueAndDropsAnEmptiedState) {
  CGameState state(dir_ / "state.xml");
  state.AddState("a", "1");
  state.AddState("a", "2");
  state.AddState("a", "1");
  // Only the first equal value goes, so [1, 2, 1] becomes [2, 1]. Removing an absent value such as
  // "3" changes nothing.
  state.RemoveState("a", "1");
  CPointer<CGameStateRecord> record = state.GetState("a");
  ASSERT_TRUE(record);
  EXPECT_EQ(record->GetSize(), 2u);
  EXPECT_EQ(record->Get(0), "2");
  EXPECT_EQ(record->Get(1), "1");
  state.RemoveState("a", "3");
  EXPECT_EQ(record->GetSize(), 2u);
  state.RemoveState("a", "2");
  state.RemoveState("a", "1");
  EXPECT_FALSE(state.HasState("a"));
  // No operation on a missing name creates a state.
  state.RemoveState("missing", "1");
  state.SetState("missing", "1");
  EXPECT_FALSE(state.GetState("missing"));
  EXPECT_FALSE(state.HasState("missing"));
  EXPECT_TRUE(state.Save());
  EXPECT_EQ(ReadFile(dir_ / "state.xml"), kEmptyFile);
}

TEST_F(GameStateTest, SetStateReplacesASingleValueAndRefusesAnyOtherCountWithAnErrorRow) {
  CGameState state(dir_ / "state.xml");
  state.AddState("one", "1");
  state.SetState("one", "2");
  EXPECT_EQ(state.GetState("one")->Get(0), "2");
  EXPECT_EQ(Count(Log(), "Assertion failed"), 0);

  state.AddState("two", "1");
  state.AddState("two", "2");
  // 'two' holds two values, so they stay as they are. The failed assertion logs one Error row
  // naming the file, the function and the condition.
  state.SetState("two", "3");
  EXPECT_EQ(state.GetState("two")->GetSize(), 2u);
  EXPECT_EQ(state.GetState("two")->Get(0), "1");
  EXPECT_EQ(state.GetState("two")->Get(1), "2");
  const std::string log = Log();
  EXPECT_EQ(Count(log, "Error:"), 1);
  const std::size_t row = log.find("Error:");
  // The message is looked for after the Error row, so that the checks below read that row's text.
  const std::size_t message = log.find("game_state.cpp(", row);
  ASSERT_NE(message, std::string::npos);
  EXPECT_NE(log.find(") void CGameState::SetState(", message), std::string::npos);
  EXPECT_NE(log.find("): Assertion failed: (rec.GetSize() == 1)<br>", message), std::string::npos);
}

TEST_F(GameStateTest, RecordOutlivesItsDroppedStateDetached) {
  CGameState state(dir_ / "state.xml");
  state.AddState("a", "1");
  state.AddState("b", "1");
  CPointer<CGameStateRecord> a = state.GetState("a");
  CPointer<CGameStateRecord> b = state.GetState("b");
  // 'a' is dropped by `RemoveState` and 'b' by `Clear`. Both records still take values detached:
  // `a` holds only "2", and `b` holds "1" then "2".
  state.RemoveState("a", "1");
  state.Clear();
  a->AddValue("2");
  b->AddValue("2");
  EXPECT_EQ(a->GetSize(), 1u);
  EXPECT_EQ(b->Get(1), "2");
  EXPECT_FALSE(state.HasState("a"));
  EXPECT_FALSE(state.HasState("b"));
}

TEST_F(GameStateTest, DestructionNeverOverwritesAPlayerProfileFile) {
  const std::string withPreferences =
      "<GameState>\n    <Data>\n        <Preferences Music=\"1\"/>\n" + StateLine("a", "1") + "    </Data>\n</GameState>";
  const std::string withChecksumInRoot =
      "<GameState>\n    <Data>\n" + StateLine("a", "1") + "    </Data>\n    <Checksum Value=\"12\"/>\n</GameState>";
  // Each shape is a profile, one with `Preferences` under `Data` and one with `Checksum` in the
  // root. Each destruction leaves the file as it was and logs one warning, two in all.
  for (const std::string& profile : {withPreferences, withChecksumInRoot}) {
    SCOPED_TRACE(profile);
    const std::string path = dir_ / "profile.xml";
    WriteFile(path, profile);
    {
      CGameState state(path);
      state.AddState("b", "2");
    }
    EXPECT_EQ(ReadFile(path), profile);
  }
  EXPECT_EQ(Count(Log(), "Warning:"), 2);
  EXPECT_NE(Log().find("holds a player profile"), std::string::npos);

  // The profile code's own save still writes, and an ordinary file is
  // saved at destruction.
  const std::string path = dir_ / "profile.xml";
  {
    CGameState state(path);
    // An explicit `Save` writes even a profile file. The file now holds only state 'a', because
    // 'b' was never saved, and `Checksum` is not kept.
    EXPECT_TRUE(state.Save());
  }
  EXPECT_EQ(ReadFile(path), FileOf(StateLine("a", "1")));
}

}  // namespace
