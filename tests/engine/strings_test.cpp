// String tables: "[KITESTRINGTABLE]" files with comments, joined lines,
// escapes and duplicate names, and what a damaged file leaves behind.
#include <gtest/gtest.h>

#include <string>

#include "engine/kite_strings.h"
#include "file_fixture.h"

namespace enginetest {
namespace {

using StringTableTest = LoggedEngineTest;

// Seventy characters, more than the 63 the table keeps of a name, so the file's entry under this
// name is stored under its first 63 characters only.
const std::string kName70 =
    "A_NAME_OF_SEVENTY_CHARACTERS_WHICH_IS_LONGER_THAN_A_TABLE_ENTRY_CAN_HO";
// The name the long entry is actually found under, whether it comes from the file or from
// AddString.
const std::string kName63 = kName70.substr(0, 63);

// The last entry has no closing quote: the file ends inside its text.
const char kTable[] =
    "[KITESTRINGTABLE]\n"
    "; menu texts\n"
    "TITLE = \"Quill Manor\"\n"
    "JOINED = \"The first part   \n"
    "\t      and the second part\"\n"
    "CRLF=\"one\r\n"
    "   two\"\r\n"
    "ESCAPES=\"Line one\\nLine two, a \\\"quoted\\\" word, a back\\\\slash and \\q\"\n"
    "KEPT_BREAK = \"first\\n\n"
    "              second\"\n"
    "GREETING = \"Hello\"\n"
    "GREETING = \"Hello again\"\n"
    "A_NAME_OF_SEVENTY_CHARACTERS_WHICH_IS_LONGER_THAN_A_TABLE_ENTRY_CAN_HO = \"long name\"\n"
    "   ; an indented comment with \"quotes\" = in it\n"
    "LAST = \"runs to the end of the file";

TEST_F(StringTableTest, ReadsJoinedLinesEscapesDuplicatesLongNamesAndAnOpenLastText) {
  WriteFile("table.txt", kTable);
  kiteStringTable table("table.txt");
  const struct {
    std::string name;
    const char* text;
  } expected[] = {
      {"TITLE", "Quill Manor"},
      {"JOINED", "The first part and the second part"},
      {"CRLF", "one two"},
      {"ESCAPES", "Line one\nLine two, a \"quoted\" word, a back\\slash and q"},
      {"KEPT_BREAK", "first\n second"},
      {"GREETING", "Hello again"},
      {kName63, "long name"},
      {"LAST", "runs to the end of the file"},
  };
  for (const auto& e : expected) {
    const char* text = table.GetString(e.name.c_str());
    // ASSERT ends the test on a missing entry, so EXPECT_STREQ never compares against a null
    // pointer.
    ASSERT_NE(text, nullptr) << e.name;
    EXPECT_STREQ(text, e.text) << e.name;
  }
  // All 70 characters miss, because only the first 63 were stored.
  EXPECT_EQ(table.GetString(kName70.c_str()), nullptr);
  EXPECT_EQ(table.GetString("title"), nullptr);  // names are case-sensitive
  // Comment lines, at the start or indented, add no entry, so the word from "; menu texts" is not
  // a name.
  EXPECT_EQ(table.GetString("menu"), nullptr);
  // The unclosed last text is taken as complete, not logged as a format error.
  EXPECT_EQ(ReadLog(), "");
}

// All 17 characters of the header count, a misspelt last one included.
TEST_F(StringTableTest, AFileWithoutTheExactHeaderLogsTheFormatMessageAndStaysEmpty) {
  // In order: empty, wrong closing bracket, two letters swapped, lower case, no opening bracket,
  // and only a prefix of the header.
  const char* headers[] = {"", "[KITESTRINGTABLE>", "[KITESTRINGTABEL]", "[kitestringtable]",
                           "KITESTRINGTABLE]", "[KITE"};
  std::string expectedLog;
  int n = 0;
  for (const char* header : headers) {
    // A new file name for each case keeps the messages distinct, so none is folded into a
    // "(repeated N times)" count.
    const std::string name = "bad" + std::to_string(n++) + ".txt";
    WriteFile(name, std::string(header) + "\nTITLE = \"Quill Manor\"\n");
    kiteStringTable table(name.c_str());
    EXPECT_EQ(table.GetString("TITLE"), nullptr) << header;
    expectedLog += "String table " + name + " has incorrect format.\n";
  }
  EXPECT_EQ(ReadLog(), expectedLog);
}

// A header alone is valid, with or without a line end after it, and it yields no entries and no
// message.
TEST_F(StringTableTest, AFileOfJustTheHeaderIsAnEmptyTableWithoutAMessage) {
  for (const char* text : {"[KITESTRINGTABLE]", "[KITESTRINGTABLE]\r\n"}) {
    WriteFile("header.txt", text);
    kiteStringTable table("header.txt");
    EXPECT_EQ(table.GetString(""), nullptr);
  }
  EXPECT_EQ(ReadLog(), "");
}

TEST_F(StringTableTest, ABrokenEntryEndsReadingAndKeepsTheEntriesBeforeIt) {
  const struct {
    const char* file;
    const char* broken;
  } cases[] = {
      {"[KITESTRINGTABLE]\nFIRST = \"1\"\nSECOND \"2\"\nTHIRD = \"3\"\n", "no equals sign"},
      {"[KITESTRINGTABLE]\nFIRST = \"1\"\nSECOND = 2\nTHIRD = \"3\"\n", "no opening quote"},
      {"[KITESTRINGTABLE]\nFIRST = \"1\"\nSECOND", "name at the end of the file"},
      {"[KITESTRINGTABLE]\nFIRST = \"1\"\nSECOND =", "equals sign at the end of the file"},
  };
  // Every case reuses broken.txt, which is why the log below shows one message plus a repeat
  // count.
  for (const auto& c : cases) {
    WriteFile("broken.txt", c.file);
    kiteStringTable table("broken.txt");
    // Entries read before the broken one stay, and nothing after it is read, not even the
    // well-formed THIRD.
    ASSERT_NE(table.GetString("FIRST"), nullptr) << c.broken;
    EXPECT_STREQ(table.GetString("FIRST"), "1") << c.broken;
    EXPECT_EQ(table.GetString("SECOND"), nullptr) << c.broken;
    EXPECT_EQ(table.GetString("THIRD"), nullptr) << c.broken;
  }
  // One message for each file, the same four times: written once, then counted.
  EXPECT_EQ(ReadLog(),
            "String table broken.txt has incorrect format.\n"
            "String table broken.txt has incorrect format. (repeated 3 times)\n");
}

// Only the loader's message is logged; a missing file does not also report a bad format.
TEST_F(StringTableTest, AMissingFileGivesAnEmptyTableWithOnlyTheLoadersMessage) {
  kiteStringTable table("nothing.txt");
  EXPECT_EQ(table.GetString("TITLE"), nullptr);
  EXPECT_EQ(ReadLog(), "Can't load resource: nothing.txt\n");
}

// A 20000-character text is kept whole, and AFTER is still found, so reading goes on past it.
TEST_F(StringTableTest, ALongTextIsKeptWhole) {
  const std::string text(20000, 'x');
  WriteFile("long.txt", "[KITESTRINGTABLE]\nLONG = \"" + text + "\"\nAFTER = \"next\"\n");
  kiteStringTable table("long.txt");
  ASSERT_NE(table.GetString("LONG"), nullptr);
  // EXPECT_EQ of a const char* against a std::string compares the characters.
  EXPECT_EQ(table.GetString("LONG"), text);
  EXPECT_STREQ(table.GetString("AFTER"), "next");
}

// An added string replaces the file's entry with the same name and is cut to 63 characters in the
// same way.
TEST_F(StringTableTest, AnAddedStringTakesPrecedenceAndItsNameIsCutLikeAFilesName) {
  WriteFile("table.txt", "[KITESTRINGTABLE]\nWARNING = \"From the file\"\n");
  kiteStringTable table("table.txt");
  table.AddString("WARNING", "Built in");
  table.AddString(kName70.c_str(), "long");
  EXPECT_STREQ(table.GetString("WARNING"), "Built in");
  EXPECT_STREQ(table.GetString(kName63.c_str()), "long");
  EXPECT_EQ(table.GetString(kName70.c_str()), nullptr);
}

}  // namespace
}  // namespace enginetest
