// Ini values: private-profile access through the IniFile path.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "engine/kite.h"
#include "engine_fixture.h"
#include "engine/kite_impl.h"
#include "platform/ini_file.h"

namespace fs = std::filesystem;

namespace {

using enginetest::WindowsForm;

// Each test gets a fresh app.ini in the temporary folder. The engine is handed the file's path in
// Windows form, while iniNative_ keeps the native path so the test can read and write the bytes
// directly.
class IniTest : public enginetest::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    dir_ = tempDir;
    // Both pointers refer to the same engine object: kite_ makes the public Ini_ calls, and impl_
    // reaches the iniFile and iniString fields.
    kite_ = impl_ = engine;
    iniNative_ = dir_ + "/app.ini";
    // The engine sees only the Windows-form path; the stream below and every direct read use
    // iniNative_.
    impl_->iniFile = WindowsForm(iniNative_);
    std::ofstream out(iniNative_, std::ios::binary);
    // Lines end in CRLF. The values cover parsing edge cases: neg has a leading space and trailing
    // letters, big is beyond int range, and fltjunk has trailing letters after a float.
    out << "[Values]\r\n"
           "abc=abc\r\n"
           "empty=\r\n"
           "num=42\r\n"
           "neg= -17x\r\n"
           "big=99999999999\r\n"
           "flt=2.5\r\n"
           "fltjunk=3.25abc\r\n"
           "text=Hello World\r\n";
  }

  // Binary mode keeps the CRLF bytes, so the contents before and after a call compare byte for
  // byte.
  std::string FileText() const {
    std::ifstream in(iniNative_, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }

  std::string dir_, iniNative_;
  Kite* kite_ = nullptr;
  Kite_Impl* impl_ = nullptr;
};

// Every row uses the default 7, so a result of 7 shows the default was taken and any other result
// shows the text was parsed. For big, 99999999999 does not fit an int and comes back as
// 2147483647, the largest int.
TEST_F(IniTest, GetIntTable) {
  struct Case {
    const char* key;
    int def;
    int expected;
  } cases[] = {
      {"abc", 7, 0},       // text without digits: 0, not the default
      {"empty", 7, 7},     // empty value: the default
      {"missing", 7, 7},   // missing key: the default
      {"num", 7, 42},      //
      {"NUM", 7, 42},      // keys compare case-insensitively
      {"neg", 7, -17},     // leading white space and sign, trailing junk ignored
      {"flt", 7, 2},       // leading digits
      {"text", 7, 0},      //
      {"big", 7, 2147483647},
  };
  // The key is streamed into the failure message to show which row failed.
  for (const Case& c : cases) EXPECT_EQ(kite_->Ini_GetInt("Values", c.key, c.def), c.expected) << c.key;
  // An unknown section falls back to the default, as a missing key does.
  EXPECT_EQ(kite_->Ini_GetInt("NoSection", "num", 5), 5);
}

// Float parsing stops at the first character that cannot continue a number, so "3.25abc" gives
// 3.25. Text with no digits gives 0.0; only an empty or missing value gives the default.
TEST_F(IniTest, GetFloatTable) {
  EXPECT_FLOAT_EQ(kite_->Ini_GetFloat("Values", "flt", 1.0f), 2.5f);
  EXPECT_FLOAT_EQ(kite_->Ini_GetFloat("Values", "fltjunk", 1.0f), 3.25f);
  EXPECT_FLOAT_EQ(kite_->Ini_GetFloat("Values", "num", 1.0f), 42.0f);
  EXPECT_FLOAT_EQ(kite_->Ini_GetFloat("Values", "abc", 1.0f), 0.0f);
  EXPECT_FLOAT_EQ(kite_->Ini_GetFloat("Values", "empty", 1.5f), 1.5f);
  EXPECT_FLOAT_EQ(kite_->Ini_GetFloat("Values", "missing", -1.5f), -1.5f);
}

TEST_F(IniTest, MissingFileGivesDefaults) {
  // The file name is joined with a backslash because iniFile holds a Windows-form path.
  impl_->iniFile = WindowsForm(dir_) + "\\missing.ini";
  EXPECT_EQ(kite_->Ini_GetInt("Values", "num", 9), 9);
  EXPECT_FLOAT_EQ(kite_->Ini_GetFloat("Values", "flt", 9.5f), 9.5f);
  EXPECT_STREQ(kite_->Ini_GetString("Values", "text", "dflt"), "dflt");
}

TEST_F(IniTest, NoIniFile) {
  // An empty iniFile makes every getter return its default and every setter write nothing.
  impl_->iniFile.clear();
  EXPECT_EQ(kite_->Ini_GetInt("Values", "num", 9), 9);
  EXPECT_FLOAT_EQ(kite_->Ini_GetFloat("Values", "flt", 9.5f), 9.5f);
  const char* def = "default text";
  char* got = kite_->Ini_GetString("Values", "text", def);
  EXPECT_STREQ(got, "default text");
  // The default is copied into impl_->iniString, so the returned pointer is the engine's buffer,
  // not the caller's string.
  EXPECT_NE(got, def);  // a copy in the engine's buffer
  EXPECT_EQ(got, impl_->iniString);
  // Setters do nothing.
  const std::string before = FileText();
  kite_->Ini_SetInt("Values", "num", 1);
  kite_->Ini_SetFloat("Values", "flt", 1.0f);
  kite_->Ini_SetString("Values", "text", "changed");
  EXPECT_EQ(FileText(), before);
  // The folder still holds just app.ini, so no setter created a file elsewhere.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 1);
}

TEST_F(IniTest, GetString) {
  char* got = kite_->Ini_GetString("Values", "text", "dflt");
  EXPECT_EQ(got, impl_->iniString);
  EXPECT_STREQ(got, "Hello World");
  EXPECT_STREQ(kite_->Ini_GetString("Values", "missing", "dflt"), "dflt");
  // A null default yields an empty string rather than a null pointer.
  EXPECT_STREQ(kite_->Ini_GetString("Values", "missing", nullptr), "");
  // A long default is cut to 255 characters.
  impl_->iniFile.clear();
  const std::string longText(400, 'x');
  EXPECT_EQ(std::string(kite_->Ini_GetString("Values", "text", longText.c_str())),
            std::string(255, 'x'));
}

// The ini path is resolved like every other path: a name in another case
// reads and writes the existing file instead of creating a second one.
TEST_F(IniTest, PathCaseIsFree) {
  // The upper-case name reaches the app.ini written in SetUp.
  impl_->iniFile = WindowsForm(dir_) + "\\APP.INI";
  EXPECT_EQ(kite_->Ini_GetInt("Values", "num", 0), 42);
  EXPECT_STREQ(kite_->Ini_GetString("Values", "text", ""), "Hello World");
  kite_->Ini_SetInt("Values", "num", 7);
  // One directory entry shows the write went into app.ini instead of creating APP.INI.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 1);
  std::string text;
  // Reading through the native path with platform::IniGetString checks the stored text itself, not
  // the engine's parse of it.
  platform::IniGetString(iniNative_, "Values", "num", "", text);
  EXPECT_EQ(text, "7");
}

TEST_F(IniTest, SetAndGetRoundTrip) {
  // Section New is not in the file, so these calls add it.
  kite_->Ini_SetInt("New", "count", -123);
  EXPECT_EQ(kite_->Ini_GetInt("New", "count", 0), -123);
  // Format specifiers in the value are stored and returned as plain text.
  kite_->Ini_SetString("New", "name", "%s%n text");
  EXPECT_STREQ(kite_->Ini_GetString("New", "name", ""), "%s%n text");
  kite_->Ini_SetFloat("New", "ratio", 0.25f);
  EXPECT_FLOAT_EQ(kite_->Ini_GetFloat("New", "ratio", 0), 0.25f);
  // Existing entries are kept.
  EXPECT_EQ(kite_->Ini_GetInt("Values", "num", 0), 42);

  std::string text;
  platform::IniGetString(iniNative_, "New", "ratio", "", text);
  // Floats are written with "%f", so 0.25 is stored with six decimals.
  EXPECT_EQ(text, "0.250000");
  platform::IniGetString(iniNative_, "New", "count", "", text);
  EXPECT_EQ(text, "-123");
}

// "%f" is written and read in the C locale even when the process uses a
// locale with a decimal comma.
TEST_F(IniTest, FloatIgnoresTheProcessLocale) {
  // The name is copied at once because a later setlocale call may overwrite the string it points
  // to.
  const char* previous = std::setlocale(LC_ALL, nullptr);
  const std::string saved = previous ? previous : "C";
  // Locale names vary between systems. A candidate counts only if it loads and its decimal point
  // really is a comma.
  const char* candidates[] = {"de_DE.UTF-8", "de_DE.utf8", "de_DE", "fr_FR.UTF-8",
                              "fr_FR.utf8",  "ru_RU.UTF-8", "nl_NL.UTF-8"};
  bool found = false;
  for (const char* name : candidates) {
    if (std::setlocale(LC_ALL, name) && std::strcmp(std::localeconv()->decimal_point, ",") == 0) {
      found = true;
      break;
    }
  }
  // None installed: compile de_DE into the temporary folder when the
  // machine has localedef and the locale sources, and point LOCPATH there.
  bool ownLocPath = false;
  // This is the fallback. The shell's command -v checks that localedef is on PATH, and the de_DE
  // source must be present.
  if (!found && std::system("command -v localedef >/dev/null 2>&1") == 0 &&
      fs::exists("/usr/share/i18n/locales/de_DE")) {
    const std::string command = "localedef -i de_DE -f UTF-8 '" + dir_ +
                                "/de_DE.UTF-8' >/dev/null 2>&1";
    // A nonzero exit status is still accepted when the compiled locale directory was written.
    if (std::system(command.c_str()) == 0 || fs::exists(dir_ + "/de_DE.UTF-8")) {
      // LOCPATH is set only when it was unset before. ownLocPath records this so that only a value
      // set here is removed again, and any existing LOCPATH is left alone.
      ownLocPath = getenv("LOCPATH") == nullptr;
      if (ownLocPath) setenv("LOCPATH", dir_.c_str(), 1);
      found = std::setlocale(LC_ALL, "de_DE.UTF-8") &&
              std::strcmp(std::localeconv()->decimal_point, ",") == 0;
    }
  }
  if (!found) {
    // The locale and the environment are restored before skipping, so later tests do not run under
    // the comma locale.
    std::setlocale(LC_ALL, saved.c_str());
    if (ownLocPath) unsetenv("LOCPATH");
    GTEST_SKIP() << "no locale with a decimal comma is available";
  }
  // The results are captured while the comma locale is active. They are checked only after the
  // locale is restored, so the restore runs whatever the results are.
  kite_->Ini_SetFloat("Loc", "value", 1.5f);
  const float back = kite_->Ini_GetFloat("Loc", "value", 0);
  const float read = kite_->Ini_GetFloat("Values", "flt", 0);
  char formatted[32];
  // Under a comma locale this prints "1,500000", which shows that the engine calls above ran with
  // the comma in force.
  std::snprintf(formatted, sizeof formatted, "%f", 1.5);  // the locale is really in force
  std::setlocale(LC_ALL, saved.c_str());
  if (ownLocPath) unsetenv("LOCPATH");

  EXPECT_STREQ(formatted, "1,500000");

  EXPECT_FLOAT_EQ(back, 1.5f);
  EXPECT_FLOAT_EQ(read, 2.5f);
  std::string text;
  platform::IniGetString(iniNative_, "Loc", "value", "", text);
  // The file holds "1.500000" with a dot, so the write did not follow the process locale.
  EXPECT_EQ(text, "1.500000");
}

}  // namespace
