// "Log.html": the layout byte for byte, the five kept previous runs, rows
// inserted before the footer, and the small utilities that share its unit.
#include "framework/log.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <regex>
#include <string>
#include <vector>

#include "framework/system_info.h"
#include "framework/text_lines_file.h"
#include "framework/utilities.h"
#include "platform/system.h"
#include "temp_folder.h"

namespace {

using namespace ROZOFramework;
using frameworktest::ReadFile;
using frameworktest::TempFolder;
using frameworktest::WriteFile;

// A file of tests/framework/data, whose path the build gives.
std::string TestDataFile(const std::string& name) { return std::string(QB_FRAMEWORK_TEST_DATA) + "/" + name; }

const std::string kFooter = "</TBODY></TABLE></FONT><FONT color=\"#999999\"></P></FONT></body></html>";

bool EndsWith(const std::string& text, const std::string& tail) {
  return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

// The facts and the moment the golden file was made with.
SystemFacts GoldenFacts() {
  SystemFacts facts;
  facts.computerName = "QB-HOST";
  facts.os = "TestOS 1.0, Linux 6.1.0";
  facts.language = "en_US";
  facts.processor = "Test CPU @ 2.00GHz";
  facts.video = "Software renderer";
  facts.memory = "physical 1024.0 mb (available 512.5 mb), virtual 0.0 mb (available 0.0 mb)";
  return facts;
}

LogTime Moment(int day) {
  LogTime t;
  t.year = 2009;
  t.month = 9;
  t.day = day;
  t.hour = 14;
  t.minute = 5;
  t.second = 9;
  return t;
}

class LogTest : public ::testing::Test {
 protected:
  // A log on a file of the test's folder, with a fixed clock and machine.
  void Prepare(CLog& log, const std::string& name, int day = 30) {
    log.SetPath(folder / name);
    log.SetClock([day] { return Moment(day); });
    log.SetFactsSource(&GoldenFacts);
  }
  // The date lines of every run block in the file, oldest first.
  static std::vector<std::string> RunDates(const std::string& text) {
    static const std::regex date("<P><STRONG><FONT color=\"black\" size=\"2\">([0-9.]+), 14:05</FONT>");
    std::vector<std::string> dates;
    for (std::sregex_iterator it(text.begin(), text.end(), date), end; it != end; ++it) {
      dates.push_back((*it)[1]);
    }
    return dates;
  }
  // One start of the program on "Log.html": the header, then the run's rows.
  void StartRun(int day, const std::function<void(CLog&)>& writeRows) {
    CLog log;
    Prepare(log, "Log.html", day);
    ASSERT_TRUE(log.WriteHeader());
    writeRows(log);
  }
  // The file one start writes to a fresh path, for comparison.
  std::string FreshHeader(int day = 30) {
    CLog log;
    Prepare(log, "fresh_" + std::to_string(++fresh_) + ".html", day);
    EXPECT_TRUE(log.WriteHeader());
    return ReadFile(log.GetPath());
  }

  TempFolder folder;
  int fresh_ = 0;
};

TEST_F(LogTest, HeaderAndRowsMatchTheLayoutByteForByte) {
  CLog log;
  Prepare(log, "Log.html");
  ASSERT_TRUE(log.WriteHeader());
  log.Info("hello <b>world</b>");
  log.Debug("a & b");
  log.Warning("careful");
  log.Error("broken");
  EXPECT_EQ(ReadFile(log.GetPath()), ReadFile(TestDataFile("log_golden.html")));
}

TEST_F(LogTest, MessagesAreWrittenLiterally) {
  CLog log;
  Prepare(log, "Log.html");
  ASSERT_TRUE(log.WriteHeader());
  const std::string message = "<i>100%</i> %s%n%d";
  log.Info(message);
  const std::string text = ReadFile(log.GetPath());
  EXPECT_NE(text.find("</STRONG></FONT>" + message + "\t</FONT></TD>\n</TR>\n" + kFooter), std::string::npos);
}

// The game's texts are CP1252; the page names no character set, so bytes
// beyond ASCII become character references instead of raw bytes.
TEST_F(LogTest, TextBeyondAsciiIsWrittenAsCharacterReferences) {
  CLog log;
  Prepare(log, "Log.html");
  ASSERT_TRUE(log.WriteHeader());
  log.Info("Quillbury\x99 caf\xE9 \x80 \x81 <b>&</b>");
  const std::string text = ReadFile(log.GetPath());
  EXPECT_NE(text.find("</STRONG></FONT>Quillbury&#8482; caf&#233; &#8364; &#129; <b>&</b>\t</FONT>"),
            std::string::npos);
  EXPECT_TRUE(std::none_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; }));
}

TEST_F(LogTest, SevenStartsKeepTheLastSixRunsAndAlwaysEndWithTheFooter) {
  const std::string path = folder / "Log.html";
  for (int run = 1; run <= 7; ++run) {
    StartRun(run, [&](CLog& log) {
      EXPECT_TRUE(EndsWith(ReadFile(path), kFooter)) << "after the header of run " << run;
      log.Info("row of run " + std::to_string(run));
      EXPECT_TRUE(EndsWith(ReadFile(path), kFooter)) << "after a row of run " << run;
    });
  }
  const std::string text = ReadFile(path);
  EXPECT_EQ(RunDates(text), (std::vector<std::string>{"02.09.2009", "03.09.2009", "04.09.2009", "05.09.2009",
                                                      "06.09.2009", "07.09.2009"}));
  EXPECT_EQ(text.find("row of run 1"), std::string::npos);
  std::string::size_type previous = 0;
  for (int run = 2; run <= 7; ++run) {
    const std::string::size_type at = text.find("row of run " + std::to_string(run));
    ASSERT_NE(at, std::string::npos) << run;
    EXPECT_GT(at, previous) << run;
    previous = at;
  }
  // The head is followed by the oldest kept block, complete from its first
  // separator line on: just as run 2 wrote it on its own.
  const std::string run2 = FreshHeader(2);
  const std::string::size_type withoutFooter = run2.size() - kFooter.size();
  EXPECT_EQ(text.compare(0, withoutFooter, run2, 0, withoutFooter), 0);
}

TEST_F(LogTest, MessagesMentioningTheComputerNameDoNotCountAsRuns) {
  const std::string path = folder / "Log.html";
  for (int run = 1; run <= 7; ++run) {
    StartRun(run, [](CLog& log) {
      log.Info("Computername: fake");
      // Even a message that carries a whole marker line of its own.
      log.Error("x\n\t\t\t\t\t<P><FONT color=\"black\" size=\"2\">Computername: forged</FONT></P>\nend");
    });
  }
  EXPECT_EQ(RunDates(ReadFile(path)).size(), 6u);
}

TEST_F(LogTest, APreviousFileWithoutRunBlocksIsDropped) {
  const std::vector<std::string> previousFiles = {
      "not a log\nat all\n",
      // A log whose only mention of the marker is a message row.
      "<html>\n<head>\n<title>Game log</title></head>\n<body>\n1\n2\n3\n<TR>\n"
      "\t\t</STRONG></FONT>Computername: fake\t</FONT></TD>\n</TR>\n" +
          kFooter,
  };
  for (const std::string& previous : previousFiles) {
    CLog log;
    Prepare(log, "Log.html");
    WriteFile(log.GetPath(), previous);
    ASSERT_TRUE(log.WriteHeader());
    EXPECT_EQ(ReadFile(log.GetPath()), FreshHeader()) << previous;
  }
}

TEST_F(LogTest, AFileCutShorterThanItsFooterIsRewrittenWhole) {
  // What the file holds after the header and one row when nothing interferes.
  CLog control;
  Prepare(control, "control.html");
  ASSERT_TRUE(control.WriteHeader());
  control.Warning("after the cut");
  const std::string expected = ReadFile(control.GetPath());

  int attempt = 0;
  for (const std::string& cut : {std::string(), std::string("junk"), kFooter.substr(1)}) {
    CLog log;
    Prepare(log, "cut_" + std::to_string(++attempt) + ".html");
    ASSERT_TRUE(log.WriteHeader());
    WriteFile(log.GetPath(), cut);
    EXPECT_TRUE(
        log.WriteRow("\t\t<STRONG><FONT color=\"blue\">Warning:</FONT>\n\t\t</STRONG></FONT>after the cut"));
    EXPECT_EQ(ReadFile(log.GetPath()), expected) << "cut to \"" << cut << "\"";
  }
}

TEST_F(LogTest, RowsWithoutAFileAreDropped) {
  CLog noPath;
  EXPECT_FALSE(noPath.WriteRow("lost"));

  CLog missingFile;
  Prepare(missingFile, "never_written.html");
  EXPECT_FALSE(missingFile.WriteRow("lost"));
  EXPECT_FALSE(platform::FileExists(missingFile.GetPath()));
}

TEST_F(LogTest, HeaderReportsAFileThatCannotBeWritten) {
  CLog log;
  EXPECT_FALSE(log.WriteHeader());
  log.SetPath(folder / "no_such_folder/Log.html");
  EXPECT_FALSE(log.WriteHeader());
}

// How many rows carry the text.
std::size_t CountRows(const std::string& text, const std::string& cell) {
  std::size_t count = 0;
  for (std::size_t at = text.find(cell); at != std::string::npos; at = text.find(cell, at + 1)) ++count;
  return count;
}

// The log gate (tested alone in the engine's tests) as "Log.html" uses it:
// a repeated row is counted in a row of its own kind when another row comes
// or at exit, before the footer; a run's rows stop at 2 MiB after one note
// row, the footer still closing the file; the next run starts afresh.
TEST_F(LogTest, RepeatsAreCountedInRowsAndARunStopsAtItsLimitAfterOneNote) {
  const std::string path = folder / "Log.html";
  {
    CLog log;
    Prepare(log, "Log.html");
    ASSERT_TRUE(log.WriteHeader());
    for (int i = 0; i < 313; ++i) log.Error("Lua error: attempt to call a nil value");
    log.Info("back to normal");
    log.Info("twice");
    log.Info("twice");
    // The same text of another kind is another row.
    log.Warning("twice");
    log.Warning("at the end");
    log.Warning("at the end");
    log.Warning("at the end");
  }
  const std::string text = ReadFile(path);
  const std::string error = "Error:</FONT>\n\t\t</STRONG></FONT>Lua error: attempt to call a nil value";
  EXPECT_EQ(CountRows(text, error + "\t</FONT>"), 1u);
  const std::string::size_type counted = text.find(error + " (repeated 312 times)\t</FONT>");
  ASSERT_NE(counted, std::string::npos);
  EXPECT_GT(text.find("back to normal"), counted);
  EXPECT_NE(text.find("</STRONG></FONT>twice (repeated 1 time)\t"), std::string::npos);
  EXPECT_EQ(CountRows(text, "</STRONG></FONT>twice\t"), 2u);
  EXPECT_NE(text.find("</STRONG></FONT>at the end (repeated 2 times)\t</FONT></TD>\n</TR>\n" + kFooter),
            std::string::npos);
  EXPECT_TRUE(EndsWith(text, kFooter));

  CLog log;
  Prepare(log, "Log.html");
  ASSERT_TRUE(log.WriteHeader());
  const std::string header = ReadFile(log.GetPath());
  const std::string row(1000, 'x');
  int written = 0;
  for (int i = 0; i < 3000; ++i) written += log.WriteRow(std::to_string(i) + row) ? 1 : 0;
  const std::string file = ReadFile(log.GetPath());
  EXPECT_GT(written, 1500);
  EXPECT_LT(written, 2100);
  EXPECT_LE(file.size(), header.size() + (2u << 20) + 1000);
  EXPECT_EQ(CountRows(file, "The log has reached its limit of 2 MiB for this run: later rows are left out."), 1u);
  EXPECT_TRUE(EndsWith(file, kFooter));
  EXPECT_FALSE(log.WriteRow("later"));
  // The next run starts with a fresh allowance.
  ASSERT_TRUE(log.WriteHeader());
  EXPECT_TRUE(log.WriteRow("next run"));
}

// An earlier log can be any size (copied in, or written by another program):
// start-up reads its last mebibyte only and keeps whole rows and blocks from
// it, newest last.
TEST_F(LogTest, StartUpReadsOnlyTheEndOfAHugeEarlierLog) {
  const std::string path = folder / "Log.html";
  StartRun(1, [](CLog& log) { log.Info("first run"); });
  StartRun(2, [](CLog& log) { log.Info("row 0"); });
  // Run 2 grows to 5 MiB of rows, past any run's limit.
  std::string text = ReadFile(path);
  const std::string::size_type rowStart = text.rfind("<TR>\n");
  const std::string row = text.substr(rowStart, text.size() - kFooter.size() - rowStart);
  std::string rows;
  for (int i = 1; rows.size() < (5u << 20); ++i) {
    std::string numbered = row;
    numbered.replace(numbered.find("row 0"), 5, "row " + std::to_string(i));
    rows += numbered;
  }
  text.insert(text.size() - kFooter.size(), rows);
  WriteFile(path, text);
  const std::string lastRow = "row " + std::to_string(CountRows(rows, "<TR>\n"));

  StartRun(3, [](CLog& log) { log.Info("third run"); });
  const std::string kept = ReadFile(path);
  EXPECT_LE(kept.size(), (1u << 20) + 8192);
  EXPECT_GT(kept.size(), (1u << 20) - 8192);
  // The head, then whole rows of run 2 whose block was too far back, then
  // run 3's block.
  const std::string tableStart = "\t\t\t\t<TBODY>\n";
  const std::string fresh = FreshHeader(3);
  const std::string::size_type afterHead = fresh.find(tableStart) + tableStart.size();
  EXPECT_EQ(kept.compare(0, afterHead, fresh, 0, afterHead), 0);
  EXPECT_EQ(kept.compare(afterHead, 5, "<TR>\n"), 0) << kept.substr(afterHead, 200);
  EXPECT_EQ(kept.find("first run"), std::string::npos);
  EXPECT_LT(kept.find(lastRow + "\t"), kept.find("third run"));
  EXPECT_EQ(RunDates(kept), (std::vector<std::string>{"03.09.2009"}));
  EXPECT_TRUE(EndsWith(kept, kFooter));

  // Further starts keep whole blocks once they fit.
  StartRun(4, [](CLog& log) { log.Info("fourth run"); });
  const std::string later = ReadFile(path);
  EXPECT_EQ(RunDates(later), (std::vector<std::string>{"03.09.2009", "04.09.2009"}));
  EXPECT_NE(later.find(lastRow + "\t"), std::string::npos);
}

// --- System information -------------------------------------------------------

TEST(SystemInfoTest, LanguageIsTheLocaleWithoutEncoding) {
  const std::pair<std::string, std::string> cases[] = {
      {"en_US.UTF-8", "en_US"}, {"de_DE@euro", "de_DE"}, {"fr", "fr"},         {"", "Unknown"},
      {"C", "Unknown"},         {"C.UTF-8", "Unknown"},  {"POSIX", "Unknown"},
  };
  for (const auto& [locale, language] : cases) EXPECT_EQ(LanguageNameFromLocale(locale), language) << locale;
}

TEST(SystemInfoTest, FactsAreFilledInTheirFormats) {
  const SystemFacts facts = GatherSystemFacts();
  EXPECT_TRUE(std::regex_match(facts.memory,
                               std::regex("physical [0-9]+\\.[0-9] mb \\(available [0-9]+\\.[0-9] mb\\), "
                                          "virtual [0-9]+\\.[0-9] mb \\(available [0-9]+\\.[0-9] mb\\)")))
      << facts.memory;
  EXPECT_FALSE(facts.os.empty());
  EXPECT_FALSE(facts.processor.empty());
  EXPECT_FALSE(facts.language.empty());
  EXPECT_EQ(facts.video, "Software renderer");
  for (const std::string& item :
       {facts.computerName, facts.os, facts.language, facts.processor, facts.memory}) {
    EXPECT_EQ(item.find('\n'), std::string::npos) << "a fact must stay on its line: " << item;
  }
}

// --- Utilities --------------------------------------------------------------------

TEST(UtilitiesTest, CountLinesCountsLineFeedsPlusOne) {
  const std::pair<std::string, unsigned int> cases[] = {
      {"", 1}, {"a", 1}, {"a\n", 2}, {"a\nb\nc", 3}, {"\n\n", 3}};
  for (const auto& [text, lines] : cases) EXPECT_EQ(CountLines(text), lines) << text;
}

TEST(UtilitiesTest, HexToUIntShiftsEveryCharacterInAsADigit) {
  const std::pair<std::string, std::uint32_t> cases[] = {
      {"ff", 255u},
      {"FFFFFFFF", 4294967295u},
      {"", 0u},
      {"0A28", 2600u},
      {"123456789", 0x23456789u},   // the first digit shifts out
      {"0xAARRGGBB", 0xAAFFFFBBu},  // letters past f count 15
      {"0x12345678", 0x12345678u},
      {"0xFF", 0xFFFu},  // 'x' counts 15
      {"g", 15u},
      {"Z", 15u},
  };
  for (const auto& [text, value] : cases) EXPECT_EQ(HexToUInt(text), value) << text;
}

TEST(UtilitiesTest, NumberTexts) {
  EXPECT_EQ(UIntToHexString(0), "0x00000000");
  EXPECT_EQ(UIntToHexString(2600), "0x00000A28");
  EXPECT_EQ(UIntToHexString(0xFFFFFFFFu), "0xFFFFFFFF");
  EXPECT_EQ(HexToUInt(UIntToHexString(0xDEADBEEFu)), 0xDEADBEEFu);
  EXPECT_EQ(UIntToString(0), "0");
  EXPECT_EQ(UIntToString(4294967295u), "4294967295");
}

TEST(UtilitiesTest, ExplodeStringKeepsEmptyPiecesAndTheLastOne) {
  struct Case {
    std::string delimiters, text;
    std::vector<std::string> pieces;
  };
  const Case cases[] = {
      {",", "a,b,,c", {"a", "b", "", "c"}},
      {",;", "a;b,c", {"a", "b", "c"}},
      {",", "ab", {"ab"}},
      {",", "a,", {"a", ""}},
      {",", ",", {"", ""}},
      {",", "", {""}},
      {"", "a,b", {"a,b"}},
  };
  for (const Case& c : cases) EXPECT_EQ(ExplodeString(c.delimiters, c.text), c.pieces) << c.text;
}

TEST(UtilitiesTest, MakeAbsolutePathPutsRelativePathsBelowTheProgram) {
  std::string relative = "data\\users.xml";
  MakeAbsolutePath(relative);
  EXPECT_EQ(relative, platform::ExecutableFolder() + "data\\users.xml");
  for (const std::string absolute : {"/tmp/users.xml", "\\tmp\\users.xml"}) {
    std::string path = absolute;
    MakeAbsolutePath(path);
    EXPECT_EQ(path, absolute);
  }
}

TEST(UtilitiesTest, TextLinesFileReadsLinesAndWritesThemBack) {
  TempFolder folder;
  WriteFile(folder / "in.txt", "one\ntwo\n\nthree");
  CTextLinesFile file(folder / "in.txt");
  EXPECT_EQ(file.Lines(), (std::vector<std::string>{"one", "two", "", "three"}));

  file.Lines().push_back("four");
  ASSERT_TRUE(file.Save(folder / "out.txt"));
  EXPECT_EQ(ReadFile(folder / "out.txt"), "one\ntwo\n\nthree\nfour");
  ASSERT_TRUE(file.Save());
  EXPECT_EQ(ReadFile(folder / "in.txt"), "one\ntwo\n\nthree\nfour");

  CTextLinesFile missing(folder / "missing.txt");
  EXPECT_TRUE(missing.Lines().empty());
  EXPECT_FALSE(missing.Load());
  EXPECT_FALSE(missing.Save(folder / "no_such_folder/out.txt"));
}

}  // namespace
