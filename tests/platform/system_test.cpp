// platform/system: Windows-style path resolution, private-profile ini files,
// file search, the user data folder, opening with the desktop, machine facts;
// and the process clock switch of platform/clock.
#include "platform/clock.h"
#include "platform/desktop.h"
#include "platform/file_search.h"
#include "platform/ini_file.h"
#include "platform/machine.h"
#include "platform/system.h"

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using platform::FoundFile;

// Keeps an environment variable and puts it back at the end of the test.
class EnvGuard {
 public:
  // The value is copied at once, because the string that getenv returns may change or vanish once
  // the variable is set again. had_ records whether the variable existed at all, so an empty value
  // and an unset variable are told apart.
  explicit EnvGuard(const char* name) : name_(name) {
    if (const char* v = std::getenv(name)) {
      had_ = true;
      value_ = v;
    }
  }
  // Puts back the value seen at construction, overwriting whatever the test set; a variable that
  // was missing before is unset again rather than left empty.
  ~EnvGuard() {
    if (had_) {
      setenv(name_.c_str(), value_.c_str(), 1);
    } else {
      unsetenv(name_.c_str());
    }
  }
  // Not copyable, so one guard alone restores each variable and no second copy overwrites it later
  // with a stale value.
  EnvGuard(const EnvGuard&) = delete;
  EnvGuard& operator=(const EnvGuard&) = delete;

 private:
  std::string name_;
  // False both for a variable that was never set and before the constructor has looked; only a
  // true value leads to setenv in the destructor.
  bool had_ = false;
  std::string value_;
};

// Each test works in its own folder under /tmp, removed afterwards.
class SystemTest : public ::testing::Test {
 protected:
  // mkdtemp swaps the XXXXXX in templ for a fresh name in place and creates the folder, so templ
  // holds the real name afterwards. dir_ gets a trailing slash so that P can simply append. The
  // current folder is saved because some tests chdir into dir_.
  void SetUp() override {
    char templ[] = "/tmp/qb_system_test_XXXXXX";
    ASSERT_NE(mkdtemp(templ), nullptr);
    dir_ = std::string(templ) + "/";
    // A working folder path longer than the buffer makes getcwd return null, which fails the setup
    // instead of storing a cut name.
    char cwd[4096];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    cwd_ = cwd;
  }
  // The working folder is restored before removal, so the process never stays inside a deleted
  // folder. The error_code overload keeps a failed removal from throwing out of TearDown.
  void TearDown() override {
    EXPECT_EQ(chdir(cwd_.c_str()), 0);
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }

  // dir_ already ends in '/', so P("a/b") gives "/tmp/qb_system_test_XXXXXX/a/b" with the
  // template's real suffix.
  std::string P(const std::string& rel) const { return dir_ + rel; }
  // The temporary folder written the Windows way: "\tmp\qb_...\".
  std::string WinDir() const {
    // Every slash becomes a backslash, trailing one included, so WinDir() + "data\\x" is a whole
    // Windows-style path that the code under test must resolve.
    std::string s = dir_;
    for (char& c : s) {
      if (c == '/') c = '\\';
    }
    return s;
  }

  // Binary mode keeps "\r\n" and NUL bytes exactly as given. The ASSERT only returns from this
  // helper, not from the calling test.
  void Write(const std::string& rel, const std::string& bytes) {
    std::ofstream f(P(rel), std::ios::binary);
    ASSERT_TRUE(f) << rel;
    f << bytes;
  }
  // The whole file comes through rdbuf in binary mode; a file that cannot be opened yields an
  // empty string.
  std::string Read(const std::string& rel) const {
    std::ifstream f(P(rel), std::ios::binary);
    std::ostringstream s;
    s << f.rdbuf();
    return s.str();
  }
  // Creates one level only, with mode 0755; it fails the test when the folder already exists or
  // its parent is missing.
  void MakeFolder(const std::string& rel) { ASSERT_EQ(mkdir(P(rel).c_str(), 0755), 0) << rel; }
  // Lists only the top level of dir_, dot files included, sorted by byte so that comparisons do
  // not depend on the order the folder returns.
  std::vector<std::string> Entries() const {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir_)) {
      names.push_back(e.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
  }
  // For tests of relative paths; TearDown changes back to the saved folder.
  void EnterTempFolder() { ASSERT_EQ(chdir(dir_.c_str()), 0); }

  // Always ends in '/'; P and WinDir rely on it.
  std::string dir_;
  std::string cwd_;
};

// Keeps FindFiles' order, so comparing with a list also checks the sorting.
std::vector<std::string> Names(const std::vector<FoundFile>& found) {
  std::vector<std::string> names;
  for (const FoundFile& f : found) names.push_back(f.name);
  return names;
}

using Strings = std::vector<std::string>;

// --- Ini files: reading --------------------------------------------------------

const char kIniText[] =
    "; Quillbury settings\r\n"
    "orphan=before any section\r\n"
    "[Video]\r\n"
    "Width=1024\r\n"
    "  HEIGHT  =  768  \r\n"
    "width=800\r\n"
    "Title=\"  Quill bury  \"\r\n"
    "Single='x y'\r\n"
    "Mismatch=\"abc'\r\n"
    "OnlyQuote=\"\r\n"
    "Inner=a \"b\" c\r\n"
    "Empty=\r\n"
    "EmptyQuoted=\"\"\r\n"
    "NoEquals\r\n"
    "Equation=a=b\r\n"
    "; Commented=1\r\n"
    "[video]\r\n"
    "Depth=32\r\n"
    "[ Sound ]\n"
    "Volume = 75\n"
    "\tMusic=on\t\n"
    "[Last]\n"
    "Tail=no newline";

// One lookup: expected is both the text that must land in out and, by its length, the count
// IniGetString must return.
struct IniCase {
  const char* section;
  const char* key;
  const char* defaultValue;
  std::size_t maxChars;
  const char* expected;
};

// The cases walk kIniText's traps: a key before any section, a second [video] header, duplicate
// keys in other case, quoting, and lines without '='.
TEST_F(SystemTest, IniGetStringCases) {
  Write("app.ini", kIniText);
  const std::string longValue(300, 'x');
  const IniCase cases[] = {
      {"Video", "Width", "d", 255, "1024"},
      {"VIDEO", "width", "d", 255, "1024"},             // case-insensitive, first wins
      {"video", "Height", "d", 255, "768"},             // whitespace around key and value
      {"Video", "Title", "d", 255, "  Quill bury  "},   // quotes stripped, inside kept
      {"Video", "Single", "d", 255, "x y"},             // single quotes too
      {"Video", "Mismatch", "d", 255, "\"abc'"},        // unpaired quotes stay
      {"Video", "OnlyQuote", "d", 255, "\""},           // one quote is no pair
      {"Video", "Inner", "d", 255, "a \"b\" c"},
      {"Video", "Empty", "d", 255, ""},                 // empty value: no default
      {"Video", "EmptyQuoted", "d", 255, ""},
      {"Video", "NoEquals", "dflt", 255, "dflt"},       // a line without '=' is no key
      {"Video", "Equation", "d", 255, "a=b"},           // the first '=' separates
      {"Video", "; Commented", "d", 255, "d"},          // comment lines are no key
      {"Video", "Commented", "d", 255, "d"},
      {"Video", "Depth", "none", 255, "none"},          // only the first [Video] counts
      {"Video", "Missing", "fallback", 255, "fallback"},
      {"Nowhere", "Width", "fallback", 255, "fallback"},
      {"Video", "orphan", "d", 255, "d"},
      {"Sound", "volume", "d", 255, "75"},              // LF lines, spaces in header
      {"sound", "MUSIC", "d", 255, "on"},               // tabs trimmed
      {"Last", "Tail", "d", 255, "no newline"},
      {" Video ", " Width ", "d", 255, "1024"},         // caller's names trimmed
      {"Video", "Width", "d", 2, "10"},                 // maxChars
      {"Video", "Width", "d", 0, ""},
      {"Video", "Missing", "abcdef", 3, "abc"},         // the default is capped too
      {"Video", "Missing", "", 255, ""},
  };
  // SCOPED_TRACE names the section and key in any failure of this round.
  for (const IniCase& c : cases) {
    SCOPED_TRACE(std::string(c.section) + "/" + c.key);
    // Starts as "garbage" so a call that leaves out unchanged is caught instead of matching a
    // stale value.
    std::string out = "garbage";
    // The returned count must equal the length of what was stored; for example maxChars 2 on
    // "1024" gives "10" and 2, and maxChars 0 gives "" and 0.
    const std::size_t n = platform::IniGetString(P("app.ini"), c.section, c.key, c.defaultValue,
                                                 out, c.maxChars);
    EXPECT_EQ(out, c.expected);
    EXPECT_EQ(n, std::string(c.expected).size());
  }
  // The file is untouched by reading.
  EXPECT_EQ(Read("app.ini"), kIniText);
}

// With maxChars left out, a plain value, a quoted value (quotes removed first) and a long default
// are each cut to 255 characters, and 255 is returned.
TEST_F(SystemTest, IniValueCappedAt255Characters) {
  Write("long.ini", "[S]\r\nLong=" + std::string(300, 'x') + "\r\nQuoted=\"" +
                        std::string(300, 'y') + "\"\r\n");
  std::string out;
  EXPECT_EQ(platform::IniGetString(P("long.ini"), "S", "Long", "", out), 255u);
  EXPECT_EQ(out, std::string(255, 'x'));
  EXPECT_EQ(platform::IniGetString(P("long.ini"), "S", "Quoted", "", out), 255u);
  EXPECT_EQ(out, std::string(255, 'y'));
  const std::string longDefault(400, 'd');
  EXPECT_EQ(platform::IniGetString(P("long.ini"), "S", "None", longDefault, out), 255u);
  EXPECT_EQ(out, std::string(255, 'd'));
}

// A missing file is no error: the default comes back with its length, 4 for "dflt".
TEST_F(SystemTest, IniMissingFileGivesDefault) {
  std::string out;
  EXPECT_EQ(platform::IniGetString(P("none.ini"), "S", "K", "dflt", out), 4u);
  EXPECT_EQ(out, "dflt");
  EXPECT_FALSE(platform::FileExists(P("none.ini")));  // reading creates nothing
}

// The third file starts with a UTF-8 byte order mark and has no final newline; the mark must not
// become part of the first header, so "game" still finds [Game].
TEST_F(SystemTest, IniReadsLfAndCrlfAlike) {
  Write("lf.ini", "[Game]\nLevel=3\nName=Ann\n");
  Write("crlf.ini", "[Game]\r\nLevel=3\r\nName=Ann\r\n");
  Write("bom.ini", "\xEF\xBB\xBF[Game]\r\nLevel=3\r\nName=Ann");
  for (const char* file : {"lf.ini", "crlf.ini", "bom.ini"}) {
    SCOPED_TRACE(file);
    std::string out;
    EXPECT_EQ(platform::IniGetString(P(file), "game", "level", "", out), 1u);
    EXPECT_EQ(out, "3");
    EXPECT_EQ(platform::IniGetString(P(file), "GAME", "NAME", "", out), 3u);
    EXPECT_EQ(out, "Ann");
  }
}

// The ini name goes through the same case-insensitive resolution as other paths: reading and
// writing through other spellings both reach Config/App.ini, and the listing shows that no second
// file was created.
TEST_F(SystemTest, IniFileNameResolvedLikeEveryPath) {
  MakeFolder("Config");
  Write("Config/App.ini", "[A]\r\nk=v\r\n");
  std::string out;
  EXPECT_EQ(platform::IniGetString(WinDir() + "CONFIG\\app.INI", "a", "K", "", out), 1u);
  EXPECT_EQ(out, "v");
  EXPECT_TRUE(platform::IniSetString(WinDir() + "config\\APP.ini", "A", "k", "w"));
  EXPECT_EQ(Read("Config/App.ini"), "[A]\r\nk=w\r\n");
  EXPECT_EQ(Strings({"App.ini"}), Names(platform::FindFiles(P("Config/*"))));
}

// --- Ini files: writing --------------------------------------------------------

TEST_F(SystemTest, IniWriteReplacesFirstKeyKeepingEveryOtherLine) {
  // Mixes LF and CRLF lines, spaces around the key, trailing text after the value, a second
  // spelling of the key and a second header for the same section.
  const std::string before =
      "; comment kept\n"
      "[Video]\r\n"
      "  Width = 1024 ; trailing\r\n"
      "width=800\n"
      "Other = x   \n"
      "[video]\r\n"
      "Width=640\r\n";
  Write("app.ini", before);
  // The replaced line is written anew as key=value, dropping its spaces and trailing "; trailing",
  // yet it keeps the CRLF it had; every other line keeps its bytes and its own line end.
  ASSERT_TRUE(platform::IniSetString(P("app.ini"), "VIDEO", "WIDTH", "1280"));
  // Only the first Width line changes; the file's spelling of the key stays.
  EXPECT_EQ(Read("app.ini"),
            "; comment kept\n"
            "[Video]\r\n"
            "Width=1280\r\n"
            "width=800\n"
            "Other = x   \n"
            "[video]\r\n"
            "Width=640\r\n");
  // Reading back with other casing confirms the new value is the one found first.
  std::string out;
  platform::IniGetString(P("app.ini"), "video", "width", "", out);
  EXPECT_EQ(out, "1280");
}

// A new key goes after the last non-blank line of its section, comment lines counting as content,
// so the blank lines that separate sections stay between them; in the last section it goes at the
// very end.
TEST_F(SystemTest, IniWriteAppendsKeyAtEndOfSectionBeforeBlankLines) {
  Write("app.ini", "[A]\r\nx=1\r\n; note\r\n\r\n\r\n[B]\r\ny=2\r\n");
  ASSERT_TRUE(platform::IniSetString(P("app.ini"), "a", "z", "3"));
  EXPECT_EQ(Read("app.ini"), "[A]\r\nx=1\r\n; note\r\nz=3\r\n\r\n\r\n[B]\r\ny=2\r\n");
  ASSERT_TRUE(platform::IniSetString(P("app.ini"), "B", "w", "4"));
  EXPECT_EQ(Read("app.ini"), "[A]\r\nx=1\r\n; note\r\nz=3\r\n\r\n\r\n[B]\r\ny=2\r\nw=4\r\n");
}

// New lines always end in CRLF while old lines keep LF. A last line without a newline is given
// "\r\n" before anything follows it. Writing "X" to [tail] replaces the file's "x" and keeps the
// file's lowercase spelling.
TEST_F(SystemTest, IniWriteIntoEmptySectionAndLastLineWithoutNewline) {
  Write("app.ini", "[Empty]\n[Tail]\nx=1");
  ASSERT_TRUE(platform::IniSetString(P("app.ini"), "Empty", "a", "b"));
  EXPECT_EQ(Read("app.ini"), "[Empty]\na=b\r\n[Tail]\nx=1");
  ASSERT_TRUE(platform::IniSetString(P("app.ini"), "Tail", "y", "2"));
  EXPECT_EQ(Read("app.ini"), "[Empty]\na=b\r\n[Tail]\nx=1\r\ny=2\r\n");
  ASSERT_TRUE(platform::IniSetString(P("app.ini"), "tail", "X", "9"));
  EXPECT_EQ(Read("app.ini"), "[Empty]\na=b\r\n[Tail]\nx=9\r\ny=2\r\n");
}

// An unknown section is added at the end of the file, after the unterminated last line gets its
// line end, with the caller's spelling of the names.
TEST_F(SystemTest, IniWriteAppendsNewSection) {
  Write("app.ini", "; only a comment\n[A]\r\nx=1");
  ASSERT_TRUE(platform::IniSetString(P("app.ini"), "New Section", "Key", "Value"));
  EXPECT_EQ(Read("app.ini"), "; only a comment\n[A]\r\nx=1\r\n[New Section]\r\nKey=Value\r\n");
  std::string out;
  EXPECT_EQ(platform::IniGetString(P("app.ini"), "new section", "key", "", out), 5u);
  EXPECT_EQ(out, "Value");
}

// A new file is written with CRLF lines. A key with an empty value is written as "Empty=", and
// reading it gives "" with count 0, not the default.
TEST_F(SystemTest, IniWriteCreatesFileWithCrlf) {
  ASSERT_TRUE(platform::IniSetString(P("new.ini"), "Game", "Level", "3"));
  EXPECT_EQ(Read("new.ini"), "[Game]\r\nLevel=3\r\n");
  ASSERT_TRUE(platform::IniSetString(P("new.ini"), "Game", "Name", "Ann Lee"));
  ASSERT_TRUE(platform::IniSetString(P("new.ini"), "Sound", "Volume", "0.500000"));
  ASSERT_TRUE(platform::IniSetString(P("new.ini"), "Game", "Empty", ""));
  EXPECT_EQ(Read("new.ini"),
            "[Game]\r\nLevel=3\r\nName=Ann Lee\r\nEmpty=\r\n[Sound]\r\nVolume=0.500000\r\n");
  std::string out;
  EXPECT_EQ(platform::IniGetString(P("new.ini"), "Game", "Empty", "dflt", out), 0u);
  EXPECT_EQ(out, "");
  // No temporary file is left behind.
  EXPECT_EQ(Strings({"new.ini"}), Entries());
}

// A missing folder makes the write fail, and no folders are created for it. Rewriting an existing
// file keeps its permission bits, 0640 here.
TEST_F(SystemTest, IniWriteFailsWithoutFolderAndKeepsMode) {
  EXPECT_FALSE(platform::IniSetString(P("no/such/folder/app.ini"), "A", "k", "v"));
  Write("app.ini", "[A]\r\nk=1\r\n");
  ASSERT_EQ(chmod(P("app.ini").c_str(), 0640), 0);
  ASSERT_TRUE(platform::IniSetString(P("app.ini"), "A", "k", "2"));
  struct stat st;
  ASSERT_EQ(stat(P("app.ini").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
  EXPECT_EQ(Strings({"app.ini"}), Entries());
}

// A link planted where the game writes points outside its folder: the
// target must keep its bytes whatever the writer.
TEST_F(SystemTest, WritesNeverFollowALinkAtTheWrittenName) {
  // linkReplaced true means the writer succeeds by putting a regular file at the link's name;
  // false means it refuses and the link stays. In both the link's target must keep its bytes.
  struct Case {
    const char* what;
    std::function<bool(const std::string&)> write;
    bool linkReplaced;  // else the write is refused
  };
  // Each writer is wrapped to take a path and return whether it reports success, so one loop
  // covers them all.
  const Case cases[] = {
      {"ini", [](const std::string& p) { return platform::IniSetString(p, "A", "k", "2"); }, true},
      {"replace", [](const std::string& p) { return platform::ReplaceFile(p, "new"); }, true},
      {"replace, not synced", [](const std::string& p) { return platform::ReplaceFile(p, "new", false); }, true},
      {"w", [](const std::string& p) { return platform::OpenFile(p, "w") != nullptr; }, false},
      {"ab", [](const std::string& p) { return platform::OpenFile(p, "ab") != nullptr; }, false},
      {"r+", [](const std::string& p) { return platform::OpenFile(p, "r+") != nullptr; }, false},
      {"w+", [](const std::string& p) { return platform::OpenFile(p, "w+") != nullptr; }, false},
  };
  MakeFolder("outside");
  // The target and the link are made afresh each round, since an earlier round may have replaced
  // the link with a regular file.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Write("outside/victim", "[A]\r\nk=1\r\n");
    // std::filesystem::remove returns false without error when nothing is there, as in the first
    // round.
    std::filesystem::remove(P("link"));
    ASSERT_EQ(symlink(P("outside/victim").c_str(), P("link").c_str()), 0);
    const bool written = c.write(P("link"));
    EXPECT_EQ(Read("outside/victim"), "[A]\r\nk=1\r\n");
    struct stat st;
    // lstat looks at the name itself, not at what a link points to, so it tells link from regular
    // file.
    ASSERT_EQ(lstat(P("link").c_str(), &st), 0);
    EXPECT_EQ(written, c.linkReplaced);
    // The name is still a link exactly in the refused cases.
    EXPECT_EQ(S_ISLNK(st.st_mode), !c.linkReplaced);
    EXPECT_EQ(Strings({"link", "outside"}), Entries()) << "no temporary file is left";
  }
  // Reading through a link is harmless and still works.
  std::FILE* read = platform::OpenFile(P("outside/../link"), "rb");
  EXPECT_NE(read, nullptr);
  if (read) std::fclose(read);
}

// The Windows-style upper-case name must resolve to the existing save.xml, and the replacement
// keeps its 0600 mode and leaves no second entry; a missing folder makes it return false.
TEST_F(SystemTest, ReplaceFileKeepsTheModeAndLeavesNothingBeside) {
  Write("save.xml", "old");
  ASSERT_EQ(chmod(P("save.xml").c_str(), 0600), 0);
  ASSERT_TRUE(platform::ReplaceFile(WinDir() + "SAVE.xml", "new"));
  EXPECT_EQ(Read("save.xml"), "new");
  struct stat st;
  ASSERT_EQ(stat(P("save.xml").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_EQ(Strings({"save.xml"}), Entries());
  EXPECT_FALSE(platform::ReplaceFile(P("no/such/folder/save.xml"), "x"));
}

// A FIFO (whose open waits for a writer that never comes), a device behind a
// link and a folder: every read and write refuses them at once and tells it
// once for each path. A missing file is only missing.
TEST_F(SystemTest, ReadsAndWritesTakeRegularFilesOnly) {
  // Static so the capture-free lambda below can reach it; cleared because a static outlives a
  // single run of the test.
  static std::vector<std::string> notices;
  notices.clear();
  // Every refusal in this test is expected to reach this sink; it is reset to nullptr before the
  // final check.
  platform::SetFileNoticeSink([](const std::string& message) { notices.push_back(message); });
  ASSERT_EQ(mkfifo(P("fifo").c_str(), 0600), 0);
  // The link leads to /dev/zero, which never reaches an end when read.
  ASSERT_EQ(symlink("/dev/zero", P("device").c_str()), 0);
  MakeFolder("folder");
  // Makes a checker for one fopen-style mode; a file it did get is closed at once so no descriptor
  // stays open between checks.
  const auto opens = [](const char* mode) {
    return [mode](const std::string& path) {
      std::FILE* file = platform::OpenFile(path, mode);
      if (file) std::fclose(file);
      return file != nullptr;
    };
  };
  const auto readsWhole = [](const std::string& path) {
    std::vector<std::uint8_t> data;
    return platform::ReadWholeFile(path, data);
  };
  // Counts as a read only when something other than the default came back.
  const auto readsIni = [](const std::string& path) {
    std::string out;
    platform::IniGetString(path, "A", "k", "default", out);
    return out != "default";
  };
  // Six ways in, each tried on all three names below: eighteen calls that must all refuse.
  const std::pair<const char*, std::function<bool(const std::string&)>> accesses[] = {
      {"rb", opens("rb")}, {"r+", opens("r+")},   {"w", opens("w")},
      {"ab", opens("ab")}, {"whole", readsWhole}, {"ini", readsIni}};
  for (const char* name : {"fifo", "device", "folder"}) {
    for (const auto& [what, succeeds] : accesses) {
      SCOPED_TRACE(std::string(name) + " " + what);
      EXPECT_FALSE(succeeds(P(name)));
    }
  }
  // IsFolderWritable is expected to answer false when given the FIFO's name.
  EXPECT_FALSE(platform::IsFolderWritable(dir_, "fifo"));
  // A missing file fails too, but the final check shows it causes no notice.
  EXPECT_FALSE(opens("rb")(P("missing")));
  EXPECT_FALSE(readsWhole(P("missing")));
  // A FIFO or a link holds no settings: written as a missing file is
  // created. A folder stays.
  EXPECT_TRUE(platform::IniSetString(P("fifo"), "A", "k", "v"));
  EXPECT_EQ(Read("fifo"), "[A]\r\nk=v\r\n");
  EXPECT_TRUE(platform::IniSetString(P("device"), "A", "k", "v"));
  EXPECT_EQ(Read("device"), "[A]\r\nk=v\r\n");
  EXPECT_FALSE(platform::IniSetString(P("folder"), "A", "k", "v"));
  platform::SetFileNoticeSink(nullptr);
  const std::string says = "Not a regular file, taken as missing: ";
  // Exactly one notice per path, in first-touched order, although each path met six reads and an
  // ini write; the missing file adds none.
  EXPECT_EQ(notices, Strings({says + P("fifo"), says + P("device"), says + P("folder")}));
}

// A name the system allows (up to 255 bytes) is saved whatever its length,
// although the temporary file beside it needs more letters than that.
TEST_F(SystemTest, ReplaceFileSavesNamesUpToTheLengthLimit) {
  // Lengths 234 to 255 bytes: the name is length minus 4 letters plus ".xml", so 255 gives 251
  // letters and ".xml".
  for (std::size_t length = 234; length <= 255; ++length) {
    SCOPED_TRACE(length);
    const std::string name = std::string(length - 4, 'n') + ".xml";
    ASSERT_TRUE(platform::ReplaceFile(P(name), "first"));
    ASSERT_TRUE(platform::ReplaceFile(P(name), {"sec", "ond"}));
    EXPECT_EQ(Read(name), "second");
    EXPECT_EQ(Strings({name}), Entries()) << "no temporary file is left";
    // Removed so the next length starts in an empty folder and the listing check holds one name.
    std::filesystem::remove(P(name));
  }
}

// Folder syncs and file syncs fail while these are set: the test's fsync
// stands in for the system's, which every other call reaches.
bool g_failFolderSync = false;
// Reset to false after each use, so other tests get real syncs.
bool g_failFileSync = false;

}  // namespace

// Defined with C linkage in the test program, so fsync calls made by the code under test reach
// this function instead of the C library's. fstat tells whether the descriptor is a folder or a
// file, which picks the flag; a set flag fails with EIO.
extern "C" int fsync(int fd) {
  struct stat st;
  if (fstat(fd, &st) == 0 && (S_ISDIR(st.st_mode) ? g_failFolderSync : g_failFileSync)) {
    errno = EIO;
    return -1;
  }
  // RTLD_NEXT finds the next fsync in lookup order after this one, the C library's. The static is
  // initialised once, on the first call that is not made to fail.
  static const auto systemFsync = reinterpret_cast<int (*)(int)>(dlsym(RTLD_NEXT, "fsync"));
  return systemFsync(fd);
}

namespace {

// Once the new file has the name, the replacement has happened: a folder
// that cannot be synced afterwards is told, not taken for a failed write.
// A file that cannot be synced before the rename leaves the old one.
TEST_F(SystemTest, ReplaceFileTellsTheTruthWhenASyncFails) {
  // notices counts what both calls of a round may say together; the expected one in the folder
  // case shows the second failure adds none.
  struct Case {
    const char* what;
    bool folderFails, fileFails;
    bool replaced;
    std::size_t notices;
  };
  const Case cases[] = {
      {"both synced", false, false, true, 0},
      {"folder not synced after the rename", true, false, true, 1},
      {"file not synced before the rename", false, true, false, 0},
  };
  // Static so the capture-free lambda can push into it.
  static std::vector<std::string> notices;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    notices.clear();
    platform::SetFileNoticeSink([](const std::string& message) { notices.push_back(message); });
    // Reset to "old" each round, since an earlier round replaced it.
    Write("save.xml", "old");
    g_failFolderSync = c.folderFails;
    g_failFileSync = c.fileFails;
    const bool result = platform::ReplaceFile(P("save.xml"), "new");
    // Said once, however often it happens.
    const bool again = !c.replaced || platform::ReplaceFile(P("save.xml"), "new");
    // Flags and sink are reset before any ASSERT can leave the test early, so a failure here
    // cannot make later syncs fail.
    g_failFolderSync = g_failFileSync = false;
    platform::SetFileNoticeSink(nullptr);
    EXPECT_EQ(result, c.replaced);
    EXPECT_TRUE(again);
    EXPECT_EQ(Read("save.xml"), c.replaced ? "new" : "old");
    EXPECT_EQ(Strings({"save.xml"}), Entries());
    ASSERT_EQ(notices.size(), c.notices);
    // Each notice must name the file it concerns.
    for (const std::string& notice : notices) EXPECT_NE(notice.find(P("save.xml")), std::string::npos) << notice;
  }
}

// A signal handler that says so through this pipe and never returns.
int g_heldTells = -1;
// Runs in the child on SIGXFSZ and uses only write and pause, which may be called from a handler.
// The byte tells the parent the child is now stuck mid-write; the empty if only consumes write's
// result. g_heldTells is set before fork, so the child inherits it.
void HoldForever(int) {
  const char byte = 1;
  if (write(g_heldTells, &byte, 1) == 1) {
  }
  for (;;) pause();
}

// A save killed mid-write (by the file-size limit's signal, halfway through
// its data) leaves its temporary file; a later sweep of the folder removes
// it, but nothing of a writer still running (stopped here in the same
// place) and nothing that only looks like such a file.
TEST_F(SystemTest, RemovesTheTemporaryFilesOfKilledSavesOnly) {
  // The child stops writing at ten bytes: killed there, or held there until
  // it is killed, after telling through the pipe.
  const auto saveStoppedHalfway = [](const std::string& path, bool hold) {
    // The parent gets the child's pid back at once; only the child, where fork returns 0, goes on
    // to the save.
    const pid_t child = fork();
    if (child != 0) return child;
    // A file size limit of 10 bytes makes the write of 100 bytes raise SIGXFSZ at the tenth byte.
    // A core size of 0 keeps the killed child from writing a core file.
    rlimit limit{10, 10};
    setrlimit(RLIMIT_FSIZE, &limit);
    rlimit noCore{0, 0};
    setrlimit(RLIMIT_CORE, &noCore);
    // The default action of SIGXFSZ ends the process, so the save dies with its temporary file in
    // place; HoldForever keeps it alive at that same point instead.
    signal(SIGXFSZ, hold ? &HoldForever : SIG_DFL);
    platform::ReplaceFile(path, std::string(100, 'x'));
    // _exit skips atexit handlers and test framework cleanup inherited from the parent; it is
    // reached only if the save returns.
    _exit(0);
  };
  // The finished file must keep "old" through both killed saves and the sweep.
  Write("save.xml", "old");
  int status = 0;
  // The second name is as long as names get: its temporary file's name is
  // shortened, and still known to the sweep.
  pid_t killed = 0;
  // The second name is 251 letters plus ".xml", 255 bytes, the longest a name can be.
  for (const std::string& name : {std::string("save.xml"), std::string(251, 'l') + ".xml"}) {
    killed = saveStoppedHalfway(P(name), false);
    ASSERT_EQ(waitpid(killed, &status, 0), killed);
    // Checks that the child died from the signal and did not reach _exit.
    ASSERT_TRUE(WIFSIGNALED(status));
  }
  // save.xml plus the two temporary files; the long name's final file never came to exist.
  const Strings afterKill = Entries();
  ASSERT_EQ(afterKill.size(), 3u) << "the killed saves' temporary files are left";

  // The child writes to this pipe from its handler, so the blocking read below returns only once
  // the live writer is stuck mid-write.
  int pipeEnds[2];
  ASSERT_EQ(pipe(pipeEnds), 0);
  g_heldTells = pipeEnds[1];
  const pid_t running = saveStoppedHalfway(P("live.xml"), true);
  char byte = 0;
  ASSERT_EQ(read(pipeEnds[0], &byte, 1), 1);
  close(pipeEnds[0]);
  close(pipeEnds[1]);
  const Strings withRunning = Entries();
  // save.xml, the two stale temporary files and the live writer's one.
  ASSERT_EQ(withRunning.size(), 4u);

  // Near misses of the name, and a link and a folder under it.
  const std::string pid = std::to_string(killed);
  const Strings lookAlikes = {"save.xml.tmp" + pid + ".0", ".save.xml.tmp" + pid, ".save.xml.tmp" + pid + ".0x",
                              ".save.xml.tmp.0", ".tmp" + pid + ".0", ".save.xml" + pid + ".0",
                              "users.xml.tmp", ".save.xml.bad"};
  for (const std::string& name : lookAlikes) Write(name, "kept");
  MakeFolder("outside");
  Write("outside/victim", "kept");
  // A link and a folder with a temporary file's form of name: the sweep must leave both, and must
  // not touch what the link points to.
  ASSERT_EQ(symlink(P("outside/victim").c_str(), P(".link.xml.tmp" + pid + ".0").c_str()), 0);
  MakeFolder(".folder.xml.tmp" + pid + ".0");
  // What must remain: everything now present minus the killed saves' temporary files; save.xml
  // stays.
  Strings kept = Entries();
  for (const std::string& leftOver : afterKill)
    if (leftOver != "save.xml") kept.erase(std::find(kept.begin(), kept.end(), leftOver));

  // The folder is given in Windows form. Exactly the two killed saves' files go; the live writer's
  // file stays while its process runs.
  EXPECT_EQ(platform::RemoveStaleTemporaryFiles(WinDir()), 2);
  EXPECT_EQ(Entries(), kept);
  EXPECT_EQ(Read("save.xml"), "old");
  EXPECT_EQ(Read("outside/victim"), "kept");
  // Once its writer is gone, the held one goes too.
  kill(running, SIGKILL);
  ASSERT_EQ(waitpid(running, &status, 0), running);
  EXPECT_EQ(platform::RemoveStaleTemporaryFiles(WinDir()), 1);
  EXPECT_EQ(Entries().size(), kept.size() - 1);
}

// --- Paths -------------------------------------------------------------------

TEST_F(SystemTest, ResolvesMixedCaseBackslashPathOfExistingFile) {
  // ResolvePath returns the spelling on disk, whatever case and separators were asked for; an
  // absolute path stays absolute.
  MakeFolder("data");
  MakeFolder("data/Text");
  Write("data/Text/English.txt", "hello");
  const std::string expected = P("data/Text/English.txt");
  EXPECT_EQ(platform::ResolvePath(WinDir() + "data\\Text\\English.txt"), expected);
  EXPECT_EQ(platform::ResolvePath(WinDir() + "data\\text\\english.txt"), expected);
  EXPECT_EQ(platform::ResolvePath(WinDir() + "DATA/TEXT\\ENGLISH.TXT"), expected);
  EXPECT_EQ(platform::ResolvePath(P("data/Text/English.txt")), expected);

  // Relative paths stay relative to the current folder.
  EnterTempFolder();
  // Relative paths come back relative, and a leading ".\\" is dropped.
  EXPECT_EQ(platform::ResolvePath("data\\Text\\English.txt"), "data/Text/English.txt");
  EXPECT_EQ(platform::ResolvePath("data\\text\\english.txt"), "data/Text/English.txt");
  EXPECT_EQ(platform::ResolvePath(".\\Data\\TEXT\\english.txt"), "data/Text/English.txt");

  // OpenFile resolves the name the same way. The buffer starts zeroed and is larger than the five
  // bytes read, so it ends as a C string.
  std::FILE* f = platform::OpenFile("DATA\\text\\ENGLISH.txt", "rb");
  ASSERT_NE(f, nullptr);
  char buffer[8] = {};
  EXPECT_EQ(std::fread(buffer, 1, sizeof buffer, f), 5u);
  std::fclose(f);
  EXPECT_STREQ(buffer, "hello");
}

// A trailing backslash stays a trailing slash, and a folder is no file to FileExists.
TEST_F(SystemTest, ResolvesFolderChain) {
  MakeFolder("Data");
  MakeFolder("Data/Levels");
  MakeFolder("Data/Levels/Forest");
  EXPECT_EQ(platform::ResolvePath(WinDir() + "data\\levels\\FOREST"), P("Data/Levels/Forest"));
  EXPECT_EQ(platform::ResolvePath(WinDir() + "data\\levels\\forest\\"), P("Data/Levels/Forest/"));
  EXPECT_TRUE(platform::FolderExists(WinDir() + "DATA\\LEVELS\\forest"));
  EXPECT_FALSE(platform::FileExists(WinDir() + "DATA\\LEVELS\\forest"));
}

// After the last existing component, the rest is kept as spelled: Slot1 and Missing do not exist,
// so their case is unchanged.
TEST_F(SystemTest, KeepsComponentsThatDoNotExistYet) {
  MakeFolder("Saves");
  EXPECT_EQ(platform::ResolvePath(WinDir() + "saves\\New Profile.dat"), P("Saves/New Profile.dat"));
  EXPECT_EQ(platform::ResolvePath(WinDir() + "SAVES\\Slot1\\Game.sav"), P("Saves/Slot1/Game.sav"));
  EXPECT_EQ(platform::ResolvePath(WinDir() + "Missing\\Deeper\\x.txt"), P("Missing/Deeper/x.txt"));

  // A file created through an unresolved name lands in the existing folder.
  std::FILE* f = platform::OpenFile(WinDir() + "SAVES\\profile.dat", "wb");
  ASSERT_NE(f, nullptr);
  std::fputs("data", f);
  std::fclose(f);
  EXPECT_EQ(Read("Saves/profile.dat"), "data");
  EXPECT_TRUE(platform::FileExists(WinDir() + "saves\\PROFILE.DAT"));

  // CreateFolder makes one level in the resolved parent; an existing folder counts as success,
  // while a file in the way or a missing parent fails.
  ASSERT_TRUE(platform::CreateFolder(WinDir() + "saves\\Slot1"));
  EXPECT_TRUE(platform::FolderExists(P("Saves/Slot1")));
  EXPECT_TRUE(platform::CreateFolder(WinDir() + "SAVES\\SLOT1"));  // exists: still true
  EXPECT_FALSE(platform::CreateFolder(WinDir() + "saves\\profile.dat"));  // a file
  EXPECT_FALSE(platform::CreateFolder(WinDir() + "nope\\deeper"));        // one level only

  // Removal succeeds once; the second call finds nothing and returns false.
  EXPECT_TRUE(platform::RemoveFile(WinDir() + "saves\\Profile.DAT"));
  EXPECT_FALSE(platform::FileExists(P("Saves/profile.dat")));
  EXPECT_FALSE(platform::RemoveFile(WinDir() + "saves\\Profile.DAT"));
}

// Leading and doubled backslashes collapse to single slashes, a trailing one stays, and ".." above
// the root stays at the root.
TEST_F(SystemTest, AbsolutePaths) {
  EXPECT_EQ(platform::ResolvePath("/"), "/");
  EXPECT_EQ(platform::ResolvePath("\\"), "/");
  EXPECT_EQ(platform::ResolvePath("\\TMP"), "/tmp");
  EXPECT_EQ(platform::ResolvePath("\\\\tmp\\\\"), "/tmp/");
  EXPECT_EQ(platform::ResolvePath("\\.."), "/");
  MakeFolder("Abs");
  EXPECT_EQ(platform::ResolvePath(WinDir() + "ABS"), P("Abs"));
}

// An exact match wins; failing that, the first case match in byte order, where capitals sort
// first: "SAVE.DAT" before "Save.dat" before "save.dat", and "Data" before "data".
TEST_F(SystemTest, ExactNamePreferredOverCaseVariants) {
  Write("save.dat", "lower");
  Write("Save.dat", "capital");
  Write("SAVE.DAT", "upper");
  MakeFolder("data");
  MakeFolder("Data");
  Write("data/x.txt", "lower folder");
  Write("Data/X.txt", "capital folder");
  EXPECT_EQ(platform::ResolvePath(P("save.dat")), P("save.dat"));
  EXPECT_EQ(platform::ResolvePath(P("Save.dat")), P("Save.dat"));
  EXPECT_EQ(platform::ResolvePath(P("SAVE.DAT")), P("SAVE.DAT"));
  // No exact name: the first in sorted (byte) order.
  EXPECT_EQ(platform::ResolvePath(P("sAVE.dat")), P("SAVE.DAT"));
  EXPECT_EQ(platform::ResolvePath(P("data\\x.txt")), P("data/x.txt"));
  EXPECT_EQ(platform::ResolvePath(P("Data\\x.txt")), P("Data/X.txt"));
  EXPECT_EQ(platform::ResolvePath(P("DATA\\X.TXT")), P("Data/X.txt"));
  // Also for folders on the way, and below a folder matched by case.
  EXPECT_EQ(platform::ResolvePath(P("data\\New.txt")), P("data/New.txt"));
  EXPECT_EQ(platform::ResolvePath(P("Data\\New.txt")), P("Data/New.txt"));
  MakeFolder("Data/sub");
  MakeFolder("Data/Sub");
  EXPECT_EQ(platform::ResolvePath(P("DATA\\sub\\New.txt")), P("Data/sub/New.txt"));
  EXPECT_EQ(platform::ResolvePath(P("DATA\\Sub\\New.txt")), P("Data/Sub/New.txt"));
  EXPECT_EQ(platform::ResolvePath(P("DATA\\SUB\\New.txt")), P("Data/Sub/New.txt"));
  // "data" matches a folder exactly, then "X.TXT" has no exact match there and resolves to x.txt,
  // hence "lower folder".
  std::vector<std::uint8_t> bytes;
  ASSERT_TRUE(platform::ReadWholeFile(P("data\\X.TXT"), bytes));
  EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "lower folder");
}

// ".." removes the component before it even where that one does not exist, "." and repeated
// separators vanish, and in relative paths a leading ".." that cannot be removed is kept.
TEST_F(SystemTest, DotComponentsAndRepeatedSeparators) {
  MakeFolder("data");
  MakeFolder("data/Text");
  Write("data/Text/English.txt", "x");
  const std::string expected = P("data/Text/English.txt");
  EXPECT_EQ(platform::ResolvePath(WinDir() + "data\\.\\TEXT\\..\\text\\\\\\english.txt"), expected);
  EXPECT_EQ(platform::ResolvePath(WinDir() + "Missing\\..\\DATA\\text\\English.TXT"), expected);
  EXPECT_EQ(platform::ResolvePath(dir_ + "//data//./Text/english.txt"), expected);

  EnterTempFolder();
  EXPECT_EQ(platform::ResolvePath("."), ".");
  EXPECT_EQ(platform::ResolvePath(".\\"), ".");
  EXPECT_EQ(platform::ResolvePath("DATA\\.."), ".");
  EXPECT_EQ(platform::ResolvePath("DATA\\TEXT\\..\\..\\data\\text"), "data/Text");
  ASSERT_EQ(chdir("data/Text"), 0);
  // From data/Text, "..\\.." reaches the temporary folder, where "DATA" resolves to data.
  EXPECT_EQ(platform::ResolvePath("..\\..\\DATA\\TEXT\\ENGLISH.txt"), "../../data/Text/English.txt");
  EXPECT_TRUE(platform::FileExists("..\\TEXT\\english.TXT"));
  EXPECT_EQ(platform::ResolvePath(""), "");
}

// The bytes include a NUL and a CR LF and must come back unchanged. out starts non-empty to show
// that it is replaced, not appended to; an empty file succeeds with nothing, while a missing file
// or a folder fails.
TEST_F(SystemTest, ReadWholeFile) {
  const std::string bytes("a\0b\r\nc", 6);
  Write("Bin.dat", bytes);
  std::vector<std::uint8_t> out{1, 2, 3};
  ASSERT_TRUE(platform::ReadWholeFile(WinDir() + "bin.DAT", out));
  EXPECT_EQ(std::string(out.begin(), out.end()), bytes);
  Write("empty", "");
  ASSERT_TRUE(platform::ReadWholeFile(P("empty"), out));
  EXPECT_TRUE(out.empty());
  EXPECT_FALSE(platform::ReadWholeFile(P("missing"), out));
  EXPECT_FALSE(platform::ReadWholeFile(dir_, out));  // a folder
}

// The folder must be absolute, end in '/', and be the folder directly holding the running program:
// no further slash follows it in /proc/self/exe's target.
TEST_F(SystemTest, ExecutableFolderHoldsThisProgram) {
  const std::string folder = platform::ExecutableFolder();
  ASSERT_FALSE(folder.empty());
  EXPECT_EQ(folder.front(), '/');
  EXPECT_EQ(folder.back(), '/');
  const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
  EXPECT_EQ(self.substr(0, folder.size()), folder);
  EXPECT_EQ(self.find('/', folder.size()), std::string::npos);
}

// --- File search ---------------------------------------------------------------

TEST_F(SystemTest, WildcardMatch) {
  // Matching ignores case; '*' takes any run, even an empty one; '?' takes exactly one character;
  // "*.*" also matches a name without a dot, and "save.*" matches "save" but not "saved". An empty
  // pattern matches only an empty name.
  struct Case {
    const char* pattern;
    const char* name;
    bool match;
  } cases[] = {
      {"*", "anything", true},   {"*", "", true},           {"*.txt", "a.txt", true},
      {"*.txt", "A.TXT", true},  {"*.TXT", "a.txt", true},  {"*.txt", "a.txt.bak", false},
      {"*.txt", "txt", false},   {"?.txt", "a.txt", true},  {"?.txt", "ab.txt", false},
      {"?.txt", ".txt", false},  {"shot???.bmp", "shot007.bmp", true},
      {"shot???.bmp", "shot07.bmp", false},                 {"a*b*c", "aXbYc", true},
      {"a*b*c", "abcab", false}, {"a*b*c", "abcabc", true}, {"**x", "yx", true},
      {"Readme", "README", true}, {"readme", "readme2", false},
      {"*.*", "noext", true},    {"*.*", "a.b", true},      {"save.*", "save", true},
      {"save.*", "save.dat", true},                         {"save.*", "saved", false},
      {"", "", true},            {"", "a", false},
  };
  // A failure shows the pattern and the name.
  for (const Case& c : cases) {
    EXPECT_EQ(platform::WildcardMatch(c.pattern, c.name), c.match)
        << c.pattern << " vs " << c.name;
  }
}

// A folder named like a file and a link to a folder are both listed and flagged as folders; the
// link's target "sub" is relative to Data.
TEST_F(SystemTest, FindFilesMatchesSortsAndFlagsFolders) {
  MakeFolder("Data");
  Write("Data/b.txt", "");
  Write("Data/A.TXT", "");
  Write("Data/c.Txt", "");
  Write("Data/readme", "");
  Write("Data/x.dat", "");
  MakeFolder("Data/sub");
  MakeFolder("Data/Sub2.txt");
  ASSERT_EQ(symlink("sub", P("Data/link").c_str()), 0);

  // The folder's case is resolved and the pattern ignores case; names come back as on disk, sorted
  // ignoring case.
  const std::vector<FoundFile> txt = platform::FindFiles(WinDir() + "data\\*.txt");
  EXPECT_EQ(Names(txt), Strings({"A.TXT", "b.txt", "c.Txt", "Sub2.txt"}));
  ASSERT_EQ(txt.size(), 4u);
  EXPECT_FALSE(txt[0].isFolder);
  EXPECT_FALSE(txt[1].isFolder);
  EXPECT_FALSE(txt[2].isFolder);
  EXPECT_TRUE(txt[3].isFolder);

  EXPECT_EQ(Names(platform::FindFiles(WinDir() + "DATA\\?.TXT")),
            Strings({"A.TXT", "b.txt", "c.Txt"}));
  const std::vector<FoundFile> all = platform::FindFiles(WinDir() + "Data\\*");
  EXPECT_EQ(Names(all),
            Strings({"A.TXT", "b.txt", "c.Txt", "link", "readme", "sub", "Sub2.txt", "x.dat"}));
  for (const FoundFile& f : all) {
    const bool folder = f.name == "link" || f.name == "sub" || f.name == "Sub2.txt";
    EXPECT_EQ(f.isFolder, folder) << f.name;
  }
  // "*.*" lists the same entries as "*", dotless names included.
  EXPECT_EQ(Names(platform::FindFiles(WinDir() + "Data\\*.*")), Names(all));
  EXPECT_EQ(Names(platform::FindFiles(WinDir() + "Data\\B.TXT")), Strings({"b.txt"}));
  EXPECT_TRUE(platform::FindFiles(WinDir() + "Data\\*.png").empty());
  EXPECT_TRUE(platform::FindFiles(WinDir() + "NoSuchFolder\\*").empty());
  // A path ending in a separator has no pattern and finds nothing.
  EXPECT_TRUE(platform::FindFiles(WinDir() + "Data\\").empty());

  // A bare pattern searches the current folder.
  EnterTempFolder();
  // A bare pattern searches the current folder; a relative folder part is resolved by case too.
  EXPECT_EQ(Names(platform::FindFiles("*")), Strings({"Data"}));
  EXPECT_EQ(Names(platform::FindFiles("data\\x.*")), Strings({"x.dat"}));
}

// Names equal but for case keep byte order, so "ALPHA" comes before "alpha".
TEST_F(SystemTest, FindFilesSortsIgnoringCase) {
  for (const char* name : {"delta", "Charlie", "bravo", "ALPHA", "alpha", "Echo"}) Write(name, "");
  EXPECT_EQ(Names(platform::FindFiles(dir_ + "*")),
            Strings({"ALPHA", "alpha", "bravo", "Charlie", "delta", "Echo"}));
}

// A folder holding only folders lists each of them, all flagged; an empty folder lists nothing.
TEST_F(SystemTest, FindFilesInFolderHoldingOnlySubfolders) {
  MakeFolder("Parent");
  MakeFolder("Parent/One");
  MakeFolder("Parent/two");
  const std::vector<FoundFile> found = platform::FindFiles(WinDir() + "parent\\*");
  EXPECT_EQ(Names(found), Strings({"One", "two"}));
  int files = 0;
  for (const FoundFile& f : found) {
    EXPECT_TRUE(f.isFolder) << f.name;
    files += f.isFolder ? 0 : 1;
  }
  EXPECT_EQ(files, 0);
  MakeFolder("Empty");
  EXPECT_TRUE(platform::FindFiles(P("Empty/*")).empty());
}

// --- User data folder --------------------------------------------------------

TEST_F(SystemTest, UserDataFolderFromXdgDataHome) {
  // HOME points into the temporary folder so nothing is made in the real home. An absolute
  // XDG_DATA_HOME is used with one trailing slash added, and is created with its missing parent.
  EnvGuard xdg("XDG_DATA_HOME");
  EnvGuard home("HOME");
  setenv("HOME", P("home").c_str(), 1);

  setenv("XDG_DATA_HOME", P("xdg/data").c_str(), 1);
  EXPECT_EQ(platform::UserDataFolder(), P("xdg/data/"));
  EXPECT_TRUE(platform::FolderExists(P("xdg/data")));  // made when missing

  setenv("XDG_DATA_HOME", P("xdg/data/").c_str(), 1);
  EXPECT_EQ(platform::UserDataFolder(), P("xdg/data/"));
}

// Unset, empty and relative XDG_DATA_HOME all fall back to HOME's .local/share, which is created.
TEST_F(SystemTest, UserDataFolderFallsBackToHome) {
  EnvGuard xdg("XDG_DATA_HOME");
  EnvGuard home("HOME");
  setenv("HOME", P("home").c_str(), 1);

  unsetenv("XDG_DATA_HOME");
  EXPECT_EQ(platform::UserDataFolder(), P("home/.local/share/"));
  EXPECT_TRUE(platform::FolderExists(P("home/.local/share")));

  setenv("XDG_DATA_HOME", "", 1);
  EXPECT_EQ(platform::UserDataFolder(), P("home/.local/share/"));
  setenv("XDG_DATA_HOME", "relative/path", 1);  // the XDG rules ignore it
  EXPECT_EQ(platform::UserDataFolder(), P("home/.local/share/"));

  // Without HOME the password database gives the home folder. Checked only
  // where its data folder exists already, so that the test creates nothing
  // outside its temporary folder.
  const passwd* pw = getpwuid(getuid());
  // Only an absolute home folder from the password database is checked.
  if (pw && pw->pw_dir && pw->pw_dir[0] == '/') {
    std::string expected = pw->pw_dir;
    if (expected.back() != '/') expected += '/';
    expected += ".local/share/";
    if (platform::FolderExists(expected)) {
      unsetenv("XDG_DATA_HOME");
      unsetenv("HOME");
      EXPECT_EQ(platform::UserDataFolder(), expected);
    }
  }
}

// --- Opening with the desktop ------------------------------------------------

// Puts a fake xdg-open first on PATH that records its arguments into a
// named pipe.
class DesktopOpenTest : public SystemTest {
 protected:
  // The fake handler writes its argument count, then each argument followed by a "--" line, into
  // the FIFO; quoting "$a" keeps each argument whole. Its folder goes first on PATH, with a common
  // default when PATH is unset.
  void SetUp() override {
    SystemTest::SetUp();
    MakeFolder("bin");
    ASSERT_EQ(mkfifo(P("args").c_str(), 0600), 0);
    const std::string script =
        "#!/bin/sh\n"
        "{ printf '%s\\n' \"$#\"; for a in \"$@\"; do printf '%s\\n--\\n' \"$a\"; done; } > '" +
        P("args") + "'\n";
    Write("bin/xdg-open", script);
    ASSERT_EQ(chmod(P("bin/xdg-open").c_str(), 0755), 0);
    const char* path = std::getenv("PATH");
    setenv("PATH", (P("bin") + ":" + (path ? path : "/usr/bin:/bin")).c_str(), 1);
  }

  // Waits blocked for the fake handler's record: the pipe opens once the
  // handler opens it to write, and ends when the handler is done; a handler
  // that never comes is left to the test runner's timeout.
  std::string WaitForRecord() { return Read("args"); }

  // Constructed with the fixture, before SetUp changes PATH, and destroyed after the test, so each
  // test's PATH change is undone.
  EnvGuard path_{"PATH"};
};

TEST_F(DesktopOpenTest, TargetArrivesAsOneUnchangedArgument) {
  // Spaces, both kinds of quotes, ';', "$(...)", backticks and a pipe would be split or run by any
  // shell on the way; the record must show one argument with exactly these bytes.
  const std::string target = "http://example.com/a b?x=\"1\"&y='2'; rm -rf /tmp/nothing $(id) `id` | cat";
  ASSERT_TRUE(platform::OpenWithDesktop(target));
  EXPECT_EQ(WaitForRecord(), "1\n" + target + "\n--\n");
}

TEST_F(DesktopOpenTest, TargetStartingWithDashIsNoOption) {
  // A target starting with '-' is expected to reach the handler with "./" in front, so it cannot
  // be read as an option.
  ASSERT_TRUE(platform::OpenWithDesktop("--help"));
  EXPECT_EQ(WaitForRecord(), "1\n./--help\n--\n");
}

// With no xdg-open on PATH the call fails; an empty target fails as well.
TEST_F(DesktopOpenTest, FailsWithoutHandler) {
  setenv("PATH", P("nothing-here").c_str(), 1);
  EXPECT_FALSE(platform::OpenWithDesktop("http://example.com/"));
  EXPECT_FALSE(platform::OpenWithDesktop(""));
}

// --- Machine facts -------------------------------------------------------------

TEST(SystemFacts, AreReadable) {
  // Total memory must be a whole number of KiB and no less than what is available.
  const platform::MemoryStatus memory = platform::GetMemoryStatus();
  EXPECT_GT(memory.totalBytes, 0u);
  EXPECT_LE(memory.availableBytes, memory.totalBytes);
  EXPECT_EQ(memory.totalBytes % 1024, 0u);

  const platform::OsVersion os = platform::GetOsVersion();
  EXPECT_GE(os.major, 2);
  EXPECT_GE(os.minor, 0);
  EXPECT_GE(os.build, 0);
  EXPECT_FALSE(os.name.empty());
  EXPECT_EQ(os.name.find('"'), std::string::npos);

  EXPECT_FALSE(platform::HostName().empty());
  const std::string cpu = platform::ProcessorDescription();
  EXPECT_FALSE(cpu.empty());
  EXPECT_NE(cpu.front(), ' ');
  EXPECT_NE(cpu.back(), ' ');

  // The only values allowed are -2, -1, or a number from 0 to 100.
  const int power = platform::PowerStatus();
  EXPECT_TRUE(power == -2 || power == -1 || (power >= 0 && power <= 100)) << power;
}

// --- Clock -------------------------------------------------------------------

TEST(ClockSwitch, InstallsAndRemovesManualClock) {
  // The manual clock starts at 1000, and Sleep(250) moves it to 1250 without waiting. Setting
  // nullptr puts back a clock other than the manual one.
  platform::ManualClock manual(1000);
  platform::SetClock(&manual);
  EXPECT_EQ(&platform::CurrentClock(), &manual);
  EXPECT_EQ(platform::CurrentClock().Milliseconds(), 1000u);
  platform::CurrentClock().Sleep(250);
  EXPECT_EQ(manual.Now(), 1250u);
  platform::SetClock(nullptr);
  EXPECT_NE(&platform::CurrentClock(), &manual);
}

// Sleep(1) ensures at least a millisecond passes. The difference is taken in 32 bits, so a wrap
// still gives a small count: a = 4294967295 and b = 0 give 1.
TEST(ClockSwitch, RealClockMovesForward) {
  platform::SetClock(nullptr);
  platform::Clock& clock = platform::CurrentClock();
  const std::uint32_t a = clock.Milliseconds();
  clock.Sleep(0);
  clock.Sleep(1);
  const std::uint32_t b = clock.Milliseconds();
  EXPECT_GE(static_cast<std::uint32_t>(b - a), 1u);  // wrapping difference
}

}  // namespace
