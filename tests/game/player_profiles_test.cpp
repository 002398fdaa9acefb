// Player profiles in a temporary save folder, on a started headless
// application: the files they write, how damage is met, and how the current
// player's preferences drive the application.
#include <expat.h>
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Base/GameManager/player_profiles.h"
#include "framework/audio_manager.h"
#include "platform/termination.h"
#include "platform/window.h"
#include "profile_file_check.h"
#include "tests/entities/lua_fixture.h"
#include "tests/framework/temp_folder.h"

namespace {

using frameworktest::ReadFile;

class ProfilesTest : public entitytest::LuaTest {
 protected:
  void SetUp() override {
    LuaTest::SetUp();
    profiles_ = Fresh();
  }
  void TearDown() override {
    profiles_.reset();
    LuaTest::TearDown();
  }

  // Profiles as a new start of the program finds them: nothing loaded yet.
  static std::unique_ptr<CPlayerProfiles> Fresh() {
    auto profiles = std::make_unique<CPlayerProfiles>();
    profiles->SetUsersFile("data\\users.xml");
    return profiles;
  }

  std::string Save(const std::string& name) const { return dir_ / ("save/" + name); }
  std::string UsersFile() const { return Save("data/users.xml"); }
  std::string StateFile(const std::string& player) const { return Save("data/" + player + "_state.xml"); }
  bool Exists(const std::string& path) const { return std::filesystem::exists(path); }

  std::vector<std::string> ErrorRows() const {
    std::vector<std::string> errors;
    for (const std::string& row : LogRows())
      if (row.rfind("Error: ", 0) == 0) errors.push_back(row);
    return errors;
  }

  float MusicVolume() { return App().GetAudioManager()->GetMusicVolume(); }
  float SoundVolume() { return App().GetAudioManager()->GetSoundVolume(); }

  std::unique_ptr<CPlayerProfiles> profiles_;
};

// A full disk for the files written while it lives: writing past the size
// fails (the signal the kernel sends with it is ignored meanwhile).
class DiskLimit {
 public:
  explicit DiskLimit(rlim_t bytes) {
    getrlimit(RLIMIT_FSIZE, &previous_);
    previousHandler_ = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit = previous_;
    limit.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &limit);
  }
  ~DiskLimit() {
    setrlimit(RLIMIT_FSIZE, &previous_);
    std::signal(SIGXFSZ, previousHandler_);
  }
  DiskLimit(const DiskLimit&) = delete;
  DiskLimit& operator=(const DiskLimit&) = delete;

 private:
  rlimit previous_{};
  void (*previousHandler_)(int) = nullptr;
};

// Every file the profiles wrote carries the checksum of its section as the
// bytes on disk give it.
void ExpectChecksumsAgreeWithDisk(const std::string& file, const std::string& section) {
  SCOPED_TRACE(file);
  const std::string text = ReadFile(file);
  const std::string sectionText = gametest::SectionText(text, section);
  ASSERT_FALSE(sectionText.empty());
  EXPECT_EQ(gametest::WrittenChecksum(text), std::to_string(gametest::SignedByteSum(sectionText)));
}

TEST_F(ProfilesTest, SavedFilesHoldTheirChecksumsAndLoadBackWhole) {
  ASSERT_TRUE(profiles_->AddPlayer("Ann"));
  ASSERT_TRUE(profiles_->AddPlayer("Bob (2)"));
  profiles_->SetCurrPlayer("Bob (2)");
  profiles_->SetMusicVolume(0.25f);
  profiles_->SetSoundVolume(1.0f);
  profiles_->SetShowCustomCursor(false);
  SPlayer* bob = profiles_->GetPlayer("Bob (2)");
  ASSERT_NE(bob, nullptr);
  bob->m_gameState.AddState("level", "2");
  // Enough high bytes to make the section's sum negative.
  bob->m_gameState.AddState("note", std::string(2000, '\xe9') + "<&>");
  ASSERT_TRUE(profiles_->SavePlayers());

  EXPECT_EQ(ReadFile(StateFile("Ann")),
            "<?xml version=\"1.0\" encoding=\"windows-1252\"?>\n"
            "<GameState>\n"
            "    <Data>\n"
            "        <Preferences>\n"
            "            <MusicVolume>0.5</MusicVolume>\n"
            "            <SoundVolume>0.5</SoundVolume>\n"
            "            <Fullscreen>0</Fullscreen>\n"
            "            <CustomCursor>1</CustomCursor>\n"
            "        </Preferences>\n"
            "    </Data>\n"
            "    <Checksum Value=\"" +
                std::to_string(gametest::SignedByteSum(gametest::SectionText(ReadFile(StateFile("Ann")), "Data"))) +
                "\"/>\n"
                "</GameState>");
  ExpectChecksumsAgreeWithDisk(UsersFile(), "Profiles");
  ExpectChecksumsAgreeWithDisk(StateFile("Ann"), "Data");
  ExpectChecksumsAgreeWithDisk(StateFile("Bob (2)"), "Data");
  EXPECT_EQ(gametest::WrittenChecksum(ReadFile(StateFile("Bob (2)"))).front(), '-');
  EXPECT_EQ(ReadFile(UsersFile()).rfind("<?xml version=\"1.0\" encoding=\"windows-1252\"?>\n"
                                       "<Players>\n"
                                       "    <Profiles CurrentPlayer=\"Bob (2)\">\n"
                                       "        <Player Name=\"Ann\"/>\n"
                                       "        <Player Name=\"Bob (2)\"/>\n"
                                       "    </Profiles>\n"
                                       "    <Checksum Value=\"",
                                       0),
            0u);

  auto again = Fresh();
  ASSERT_TRUE(again->LoadPlayers());
  EXPECT_EQ(again->last_players_load_result_, "");
  ASSERT_EQ(again->GetProfilesCount(), 2);
  ASSERT_NE(again->GetCurrPlayer(), nullptr);
  EXPECT_EQ(again->GetCurrPlayer()->name, "Bob (2)");
  EXPECT_EQ(again->GetLastPlayer()->name, "Bob (2)");
  EXPECT_EQ(again->GetMusicVolume(), 0.25f);
  EXPECT_EQ(again->GetSoundVolume(), 1.0f);
  EXPECT_FALSE(again->GetShowCustomCursor());
  EXPECT_EQ(again->GetCurrPlayer()->m_gameState.GetState("note")->Get(0), std::string(2000, '\xe9') + "<&>");
  // The current player's preferences reached the application.
  EXPECT_EQ(MusicVolume(), 0.25f);
  EXPECT_EQ(App().GetCursorMode(), CursorSystem);
}

// The three writes of the older save, spelt out: the game state alone, then
// the preferences added, then the checksum added, each loaded and saved;
// the last declares the code page.
void SaveInThreeWrites(const SPlayer& player, const std::string& path) {
  using ROZOFramework::CountedRef;
  using ROZOFramework::XMLDocument;
  using ROZOFramework::XMLElement;
  const auto text = [](const char* name, const std::string& value) {
    CountedRef<XMLElement> element(new XMLElement(name));
    element->SetText(value);
    return element;
  };
  ASSERT_TRUE(player.m_gameState.MakeDocument().Save(path));
  XMLDocument withPreferences("GameState");
  ASSERT_TRUE(withPreferences.Load(path));
  CountedRef<XMLElement> preferences(new XMLElement("Preferences"));
  preferences->AddElement(text("MusicVolume", "0.3"));
  preferences->AddElement(text("SoundVolume", "1"));
  preferences->AddElement(text("Fullscreen", player.m_fullScreen ? "1" : "0"));
  preferences->AddElement(text("CustomCursor", player.m_customCursor ? "1" : "0"));
  withPreferences.GetRootElement()->GetElements().front()->AddElement(preferences);
  ASSERT_TRUE(withPreferences.Save(path));
  XMLDocument withChecksum("GameState");
  ASSERT_TRUE(withChecksum.Load(path));
  CountedRef<XMLElement> checksum(new XMLElement("Checksum"));
  checksum->AddAttribute(
      "Value", std::to_string(gametest::SignedByteSum(gametest::SectionText(ReadFile(path), "Data"))));
  withChecksum.GetRootElement()->AddElement(checksum);
  withChecksum.SetEncoding("windows-1252");
  ASSERT_TRUE(withChecksum.Save(path));
}

TEST_F(ProfilesTest, StateFileIsWrittenOnceWithTheBytesOfTheThreeWrites) {
  ASSERT_TRUE(profiles_->AddPlayer("Ann"));
  profiles_->SetCurrPlayer("Ann");
  profiles_->SetMusicVolume(0.3f);
  profiles_->SetSoundVolume(1.0f);
  SPlayer* ann = profiles_->GetCurrPlayer();
  ann->m_gameState.AddState("b", "x\"y");
  ann->m_gameState.AddState("a", " spaced  out ");
  ann->m_gameState.AddState("a", "\xc3\xa9t\xc3\xa9");
  ASSERT_TRUE(profiles_->SavePlayers());
  const std::string threeWrites = Save("three.xml");
  SaveInThreeWrites(*ann, threeWrites);
  EXPECT_EQ(ReadFile(StateFile("Ann")), ReadFile(threeWrites));
  // No temporary file stays behind.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(Save("data")), {}), 2);
}

TEST_F(ProfilesTest, FailedStateFileWriteLeavesEveryFileLoadableAndReportsIt) {
  ASSERT_TRUE(profiles_->AddPlayer("Ann"));
  ASSERT_TRUE(profiles_->AddPlayer("Bob"));
  ASSERT_TRUE(profiles_->AddPlayer("Cy"));
  profiles_->SetCurrPlayer("Cy");
  ASSERT_TRUE(profiles_->SavePlayers());
  const std::string bobBefore = ReadFile(StateFile("Bob"));

  // The disk fills up: the second state file, now the largest, no longer
  // fits (a file-size limit stands in for the full disk).
  profiles_->GetPlayer("Bob")->m_gameState.AddState("lost", std::string(100000, 'x'));
  profiles_->GetPlayer("Ann")->m_gameState.AddState("kept", "1");
  {
    const DiskLimit full(50000);
    EXPECT_FALSE(profiles_->SavePlayers());
  }
  const std::vector<std::string> errors = ErrorRows();
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find("Bob_state.xml"), std::string::npos) << errors[0];
  EXPECT_EQ(ReadFile(StateFile("Bob")), bobBefore);

  auto again = Fresh();
  again->LoadPlayers();
  EXPECT_EQ(again->last_players_load_result_, "");
  EXPECT_EQ(again->GetProfilesCount(), 3);
  ASSERT_NE(again->GetCurrPlayer(), nullptr);
  EXPECT_EQ(again->GetCurrPlayer()->name, "Cy");
  EXPECT_TRUE(again->GetPlayer("Ann")->m_gameState.HasState("kept"));
  EXPECT_FALSE(again->GetPlayer("Bob")->m_gameState.HasState("lost"));
}

TEST_F(ProfilesTest, FailedUsersFileWriteIsReported) {
  ASSERT_TRUE(profiles_->AddPlayer("Ann"));
  // A folder in the list's place cannot be replaced.
  std::filesystem::create_directories(UsersFile() + "/inside");
  EXPECT_FALSE(profiles_->SavePlayers());
  const std::vector<std::string> errors = ErrorRows();
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find("users.xml"), std::string::npos) << errors[0];
}

TEST_F(ProfilesTest, NoUsersFileMeansNoPlayersAndTheDefaults) {
  App().GetAudioManager()->SetMusicVolume(0.9f, false);
  App().SetFullscreen(false);
  ASSERT_FALSE(App().IsFullScreen());
  EXPECT_TRUE(profiles_->LoadPlayers());
  EXPECT_EQ(profiles_->GetProfilesCount(), 0);
  EXPECT_EQ(profiles_->last_players_load_result_, "");
  EXPECT_EQ(MusicVolume(), 0.5f);
  EXPECT_EQ(SoundVolume(), 0.5f);
  EXPECT_TRUE(App().IsFullScreen());
  EXPECT_TRUE(ErrorRows().empty());
  EXPECT_FALSE(Exists(UsersFile()));
}

// Three players with progress, and a fourth whose own file is damaged too;
// then the list itself is damaged in each way a disk or a kill can damage it.
TEST_F(ProfilesTest, DamagedListIsRebuiltFromThePlayersIntactStateFiles) {
  struct Damage {
    const char* what;
    std::function<std::string(std::string)> apply;
  };
  // One bit of the byte where the text first has the mark.
  const auto flip = [](const char* mark, int bit) {
    return [=](std::string text) {
      const std::size_t at = text.find(mark);
      text[at] = static_cast<char>(text[at] ^ (1 << bit));
      return text;
    };
  };
  const auto cut = [](std::size_t keep) { return [=](const std::string& text) { return text.substr(0, keep); }; };
  const Damage damages[] = {
      {"emptied", [](const std::string&) { return std::string(); }},
      {"cut after the first player", cut(60)},
      {"cut inside the checksum", cut(150)},
      {"cut by one byte", [](const std::string& text) { return text.substr(0, text.size() - 1); }},
      {"a name's bit flipped", flip("Ann", 0)},
      {"a bit of the markup flipped", flip("Players", 5)},
      {"a wrong checksum", [](std::string text) { return text.insert(text.rfind("Value=\"") + 7, "1"); }},
  };
  for (const Damage& damage : damages) {
    SCOPED_TRACE(damage.what);
    std::filesystem::remove_all(Save("data"));
    auto first = Fresh();
    for (const char* name : {"Ann", "Bob (2)", "Cy", "Dee"}) ASSERT_TRUE(first->AddPlayer(name));
    first->SetCurrPlayer("Bob (2)");
    first->SetMusicVolume(0.25f);
    first->GetPlayer("Ann")->m_gameState.AddState("level", "3");
    first->GetPlayer("Cy")->m_gameState.AddState("found", "book");
    ASSERT_TRUE(first->SavePlayers());
    // The files' write times give the order back; here Cy was written first.
    const auto written = [&](const char* name, int second) {
      const timespec times[2] = {{second, 0}, {second, 0}};
      ASSERT_EQ(utimensat(AT_FDCWD, StateFile(name).c_str(), times, 0), 0);
    };
    written("Cy", 1000);
    written("Ann", 2000);
    written("Bob (2)", 2000);
    frameworktest::WriteFile(StateFile("Dee"), "<GameState><Data/><Checksum Value=\"1\"/></GameState>");
    const std::string list = ReadFile(UsersFile());
    const std::string damaged = damage.apply(list);
    ASSERT_NE(damaged, list);
    frameworktest::WriteFile(UsersFile(), damaged);

    auto again = Fresh();
    again->LoadPlayers();
    EXPECT_EQ(again->last_players_load_result_, "profiles list corrupted");
    EXPECT_EQ(again->GetRestoredPlayersCount(), 3);
    // Dee's damaged file costs Dee, and the player is told.
    EXPECT_EQ(again->GetDroppedPlayers(), std::vector<std::string>{"Dee"});
    std::vector<std::string> names;
    for (const SPlayer* player : again->GetPlayers()) names.push_back(player->name);
    EXPECT_EQ(names, (std::vector<std::string>{"Cy", "Ann", "Bob (2)"}));
    EXPECT_EQ(again->GetCurrPlayer(), nullptr);
    ASSERT_NE(again->GetPlayer("Ann"), nullptr);
    EXPECT_EQ(again->GetPlayer("Ann")->m_gameState.GetState("level")->Get(0), "3");
    EXPECT_EQ(again->GetPlayer("Cy")->m_gameState.GetState("found")->Get(0), "book");
    EXPECT_EQ(again->GetPlayer("Bob (2)")->m_musicVolume, 0.25f);
    // The damaged list is kept; the rebuilt one is on disk at once, and the
    // damaged state file is left as it was.
    EXPECT_EQ(ReadFile(UsersFile() + ".bad"), damaged);
    EXPECT_TRUE(Exists(StateFile("Dee")));

    auto third = Fresh();
    third->LoadPlayers();
    EXPECT_EQ(third->last_players_load_result_, "");
    EXPECT_EQ(third->GetRestoredPlayersCount(), 0);
    EXPECT_EQ(third->GetDroppedPlayers(), std::vector<std::string>{});
    EXPECT_EQ(third->GetProfilesCount(), 3);
  }
}

// However the list went, no player whose own file is intact goes with it:
// they are rebuilt as from a damaged list, and the list is written again at
// once. Only a folder that was never saved into has no list and no note.
TEST_F(ProfilesTest, MissingListIsRebuiltFromThePlayersStateFiles) {
  struct Loss {
    const char* what;
    std::function<void(const std::string& list)> apply;
    bool keptAside;  // what stood at the name is moved to ".bad"
  };
  const Loss losses[] = {
      {"deleted", [](const std::string& list) { std::filesystem::remove(list); }, false},
      {"a dangling link",
       [](const std::string& list) {
         std::filesystem::remove(list);
         std::filesystem::create_symlink(list + ".gone", list);
       },
       false},
      {"a folder at its name, which no open reads",
       [](const std::string& list) {
         std::filesystem::remove(list);
         std::filesystem::create_directories(list + "/inside");
       },
       true},
  };
  for (const Loss& loss : losses) {
    SCOPED_TRACE(loss.what);
    std::filesystem::remove_all(Save("data"));
    auto first = Fresh();
    for (const char* name : {"Ann", "Bob"}) ASSERT_TRUE(first->AddPlayer(name));
    first->GetPlayer("Bob")->m_gameState.AddState("level", "2");
    ASSERT_TRUE(first->SavePlayers());
    loss.apply(UsersFile());

    auto again = Fresh();
    again->LoadPlayers();
    EXPECT_EQ(again->last_players_load_result_, "profiles list corrupted");
    EXPECT_EQ(again->GetRestoredPlayersCount(), 2);
    EXPECT_NE(again->GetPlayer("Ann"), nullptr);
    ASSERT_NE(again->GetPlayer("Bob"), nullptr);
    EXPECT_EQ(again->GetPlayer("Bob")->m_gameState.GetState("level")->Get(0), "2");
    EXPECT_TRUE(std::filesystem::is_regular_file(std::filesystem::symlink_status(UsersFile())));
    EXPECT_FALSE(Exists(UsersFile() + ".gone"));
    EXPECT_EQ(std::filesystem::is_directory(UsersFile() + ".bad"), loss.keptAside);

    auto third = Fresh();
    third->LoadPlayers();
    EXPECT_EQ(third->last_players_load_result_, "");
    EXPECT_EQ(third->GetProfilesCount(), 2);
  }
}

TEST_F(ProfilesTest, KeptCopiesOfDamagedFilesAreNeverOverwritten) {
  ASSERT_TRUE(profiles_->AddPlayer("Ann"));
  ASSERT_TRUE(profiles_->SavePlayers());
  const std::string annState = ReadFile(StateFile("Ann"));
  // Two damaged lists in a row.
  for (const char* damaged : {"first damage", "second damage"}) {
    frameworktest::WriteFile(UsersFile(), damaged);
    Fresh()->LoadPlayers();
  }
  EXPECT_EQ(ReadFile(UsersFile() + ".bad"), "first damage");
  EXPECT_EQ(ReadFile(UsersFile() + ".bad2"), "second damage");
  // A damaged state file, twice, and a file left over under a new player's
  // name: each goes beside the earlier copies.
  for (const char* damaged : {"state damage 1", "state damage 2"}) {
    frameworktest::WriteFile(StateFile("Ann"), damaged);
    auto again = Fresh();
    frameworktest::WriteFile(UsersFile(), gametest::FileWithChecksum("Players",
                                                                     "<Profiles>\n"
                                                                     "    <Player Name=\"Ann\"/>\n"
                                                                     "</Profiles>"));
    again->LoadPlayers();
    EXPECT_EQ(again->last_players_load_result_, "profile corrupted:Ann");
  }
  frameworktest::WriteFile(StateFile("Ann"), annState);
  ASSERT_TRUE(Fresh()->AddPlayer("Ann"));
  EXPECT_EQ(ReadFile(StateFile("Ann") + ".bad"), "state damage 1");
  EXPECT_EQ(ReadFile(StateFile("Ann") + ".bad2"), "state damage 2");
  EXPECT_EQ(ReadFile(StateFile("Ann") + ".bad3"), annState);
}

TEST_F(ProfilesTest, DamagedOrMissingStateFileDropsThatPlayerOnly) {
  for (const char* name : {"Ann", "Bob", "Cy"}) ASSERT_TRUE(profiles_->AddPlayer(name));
  profiles_->SetCurrPlayer("Bob");
  profiles_->SetMusicVolume(0.75f);
  ASSERT_TRUE(profiles_->SavePlayers());
  std::string bob = ReadFile(StateFile("Bob"));
  bob[bob.find("0.75")] = '1';
  frameworktest::WriteFile(StateFile("Bob"), bob);
  frameworktest::WriteFile(StateFile("Bob") + ".bad", "an older damaged file");
  std::filesystem::remove(StateFile("Cy"));
  App().SetFullscreen(false);

  auto again = Fresh();
  again->LoadPlayers();
  // Cy is listed after Bob: the last problem is the one in the result
  // text; both are among the dropped.
  EXPECT_EQ(again->last_players_load_result_, "profile corrupted:Cy");
  EXPECT_EQ(again->GetDroppedPlayers(), (std::vector<std::string>{"Bob", "Cy"}));
  ASSERT_EQ(again->GetProfilesCount(), 1);
  EXPECT_EQ(again->GetLastPlayer()->name, "Ann");
  // Bob was current; nobody is now, and the defaults apply.
  EXPECT_EQ(again->GetCurrPlayer(), nullptr);
  EXPECT_EQ(MusicVolume(), 0.5f);
  EXPECT_TRUE(App().IsFullScreen());
  EXPECT_FALSE(Exists(StateFile("Bob")));
  // Kept beside the earlier copy, which stays.
  EXPECT_EQ(ReadFile(StateFile("Bob") + ".bad"), "an older damaged file");
  EXPECT_EQ(ReadFile(StateFile("Bob") + ".bad2"), bob);
  const std::vector<std::string> errors = ErrorRows();
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find("Bob_state.xml.bad2"), std::string::npos) << errors[0];
}

TEST_F(ProfilesTest, RefusesNamesThatCannotBeFileNames) {
  ASSERT_TRUE(profiles_->AddPlayer("Ann"));
  const auto files = [&] {
    std::vector<std::string> found;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(dir_.Path()))
      found.push_back(entry.path().string());
    return found;
  };
  const std::vector<std::string> before = files();
  struct Case {
    std::string name;
    bool usable;
  };
  const Case cases[] = {
      {"", false},          {".", false},       {"..", false},        {"../up", false},    {"a/b", false},
      {"a\\b", false},      {"c:x", false},     {"star*", false},     {"\xa0\x81", false}, {"tab\t", false},
      {"ann", false},       {"ANN", false},     {"Ann", false},       {"...", true},       {" ", true},
      {"Bo (2)", true},     {"a-b_c[d] e.f", true}, {"Zo\xeb \xc5\xdf\x80", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("\"" + c.name + "\"");
    EXPECT_EQ(IsUsablePlayerName(c.name) && !profiles_->GetPlayer(c.name), c.usable);
    if (!c.usable) {
      EXPECT_FALSE(profiles_->AddPlayer(c.name));
    }
  }
  EXPECT_EQ(profiles_->GetProfilesCount(), 1);
  EXPECT_EQ(files(), before);
  EXPECT_TRUE(profiles_->AddPlayer("a-b_c[d] e.f"));
  EXPECT_TRUE(Exists(StateFile("a-b_c[d] e.f")));
}

// Every name made can be saved: its files' names, with the temporary and
// kept-copy suffixes, stay far inside the 255 bytes of a file name.
TEST_F(ProfilesTest, NewNamesAreRefusedWhenTooLongOrOnlyBlanks) {
  struct Case {
    std::string name;
    NameProblem problem;
  };
  const Case cases[] = {
      {std::string(10000, 'a'), NameProblem::kTooLong},
      {std::string(kMaxPlayerNameLength + 1, 'a'), NameProblem::kTooLong},
      {std::string(kMaxPlayerNameLength, 'a'), NameProblem::kNone},
      {"   ", NameProblem::kOnlyBlanks},
      {" ", NameProblem::kOnlyBlanks},
      {"", NameProblem::kEmpty},
      {"a/b", NameProblem::kCharacters},
      {" Ann ", NameProblem::kNone},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name.substr(0, 40) + " (" + std::to_string(c.name.size()) + ")");
    EXPECT_EQ(NewPlayerNameProblem(c.name), c.problem);
    EXPECT_EQ(profiles_->AddPlayer(c.name), c.problem == NameProblem::kNone);
  }
  ASSERT_TRUE(profiles_->SavePlayers());
  EXPECT_TRUE(ErrorRows().empty());
  auto again = Fresh();
  again->LoadPlayers();
  EXPECT_EQ(again->GetProfilesCount(), 2);
  EXPECT_NE(again->GetPlayer(std::string(kMaxPlayerNameLength, 'a')), nullptr);
}

// A list saved by an older game may name longer players: they still load.
TEST_F(ProfilesTest, ListedNamesLoadWhateverTheirLength) {
  const std::string longName(200, 'L');
  ASSERT_TRUE(profiles_->AddPlayer("Ann"));
  ASSERT_TRUE(profiles_->SavePlayers());
  std::filesystem::copy_file(StateFile("Ann"), StateFile(longName));
  frameworktest::WriteFile(UsersFile(), gametest::FileWithChecksum("Players",
                                                                   "<Profiles>\n"
                                                                   "    <Player Name=\"" +
                                                                       longName +
                                                                       "\"/>\n"
                                                                       "</Profiles>"));
  auto again = Fresh();
  again->LoadPlayers();
  EXPECT_EQ(again->last_players_load_result_, "");
  ASSERT_EQ(again->GetProfilesCount(), 1);
  EXPECT_EQ(again->GetLastPlayer()->name, longName);
}

// What a script may store comes back byte for byte: what the reader would
// change on its way in (a carriage return becomes a line feed) is escaped.
TEST_F(ProfilesTest, EveryStorableValueComesBackByteForByte) {
  std::string controls, high;
  for (int c = 1; c < 0x20; ++c) controls += static_cast<char>(c);
  for (int c = 0x80; c < 0x100; ++c) high += static_cast<char>(c);
  std::string large;
  for (int i = 0; large.size() < 100 * 1024; ++i) large += controls + high + "\r\n&<>\"' " + std::to_string(i);
  const std::vector<std::string> values = {
      "\r", "\r\n", "\n\r", "a\rb", "\n", "\t", controls, high, "  spaced  out  ", "&amp;&#13;<![CDATA[x]]>", "'\"", large,
  };
  ASSERT_TRUE(profiles_->AddPlayer("Ann"));
  profiles_->SetCurrPlayer("Ann");
  CGameState& state = profiles_->GetCurrPlayer()->m_gameState;
  for (std::size_t i = 0; i < values.size(); ++i) {
    state.AddState("value " + std::to_string(i), values[i]);
    state.AddState(values[i] + std::to_string(i), "as a name");
  }
  ASSERT_TRUE(profiles_->SavePlayers());

  auto again = Fresh();
  again->LoadPlayers();
  EXPECT_EQ(again->last_players_load_result_, "");
  ASSERT_NE(again->GetCurrPlayer(), nullptr);
  const CGameState& loaded = again->GetCurrPlayer()->m_gameState;
  for (std::size_t i = 0; i < values.size(); ++i) {
    SCOPED_TRACE(i);
    ASSERT_TRUE(loaded.HasState("value " + std::to_string(i)));
    EXPECT_TRUE(loaded.GetState("value " + std::to_string(i))->Get(0) == values[i]);
    EXPECT_TRUE(loaded.HasState(values[i] + std::to_string(i)));
  }
}

TEST_F(ProfilesTest, LoadSkipsListedNamesThatCannotBeFileNamesAndTouchesNoFile) {
  frameworktest::WriteFile(Save("victim_state.xml"), "kept");
  std::filesystem::create_directories(Save("data"));
  const std::string section =
      "<Profiles CurrentPlayer=\"../victim\">\n"
      "    <Player Name=\"../victim\"/>\n"
      "    <Player/>\n"
      "    <Player Name=\"Ann\"/>\n"
      "</Profiles>";
  frameworktest::WriteFile(UsersFile(), gametest::FileWithChecksum("Players", section));
  profiles_->LoadPlayers();
  EXPECT_EQ(ReadFile(Save("victim_state.xml")), "kept");
  EXPECT_FALSE(Exists(Save("victim_state.xml.bad")));
  // Ann has no state file: she is dropped as a missing profile.
  EXPECT_EQ(profiles_->GetProfilesCount(), 0);
  EXPECT_EQ(profiles_->last_players_load_result_, "profile corrupted:Ann");
  EXPECT_EQ(profiles_->GetCurrPlayer(), nullptr);
}

TEST_F(ProfilesTest, NamesCompareExactlyExceptInGetPlayer) {
  ASSERT_TRUE(profiles_->AddPlayer("Ann"));
  ASSERT_TRUE(profiles_->AddPlayer("Bob"));
  EXPECT_EQ(profiles_->GetPlayer("ANN"), profiles_->GetPlayer("Ann"));
  EXPECT_EQ(profiles_->GetPlayer("nobody"), nullptr);
  // Another letter case would share Ann's file through the path resolver.
  EXPECT_FALSE(profiles_->AddPlayer("aNN"));
  EXPECT_EQ(profiles_->GetProfilesCount(), 2);

  profiles_->SetCurrPlayer("Bob");
  EXPECT_FALSE(profiles_->SetCurrPlayer("ann"));
  EXPECT_FALSE(profiles_->SetCurrPlayer("Nobody"));
  EXPECT_EQ(profiles_->GetCurrPlayer()->name, "Bob");
  EXPECT_FALSE(profiles_->DeletePlayer("bob"));
  EXPECT_EQ(profiles_->GetProfilesCount(), 2);
  EXPECT_FALSE(profiles_->SetCurrPlayer(""));
  EXPECT_EQ(profiles_->GetCurrPlayer(), nullptr);
}

TEST_F(ProfilesTest, SetCurrPlayerAppliesItsPreferences) {
  ASSERT_TRUE(profiles_->AddPlayer("Ann"));
  SPlayer* ann = profiles_->GetPlayer("Ann");
  ann->m_musicVolume = 0.25f;
  ann->m_soundVolume = 0.75f;
  ann->m_fullScreen = false;
  ann->m_customCursor = false;
  App().SetFullscreen(true);
  EXPECT_FALSE(profiles_->SetCurrPlayer("Ann"));
  EXPECT_EQ(profiles_->GetCurrPlayer(), ann);
  EXPECT_EQ(MusicVolume(), 0.25f);
  EXPECT_EQ(SoundVolume(), 0.75f);
  EXPECT_FALSE(App().IsFullScreen());
  EXPECT_EQ(App().GetCursorMode(), CursorSystem);

  // The setters change the application and the record; without a current
  // player only the application.
  profiles_->SetFullScreen(true);
  EXPECT_TRUE(App().IsFullScreen());
  EXPECT_TRUE(ann->m_fullScreen);
  EXPECT_NE(ReadFile(Save("app.ini")).find("Windowed=0"), std::string::npos);
  profiles_->SetShowCustomCursor(true);
  EXPECT_EQ(App().GetCursorMode(), CursorAnimated);
  profiles_->SetCurrPlayer("");
  profiles_->SetSoundVolume(0.125f);
  EXPECT_EQ(SoundVolume(), 0.125f);
  EXPECT_EQ(ann->m_soundVolume, 0.75f);
  EXPECT_EQ(profiles_->GetSoundVolume(), 0.5f);
  EXPECT_TRUE(profiles_->GetFullScreen());
}

TEST_F(ProfilesTest, AddPlayerTakesThePresentSettings) {
  profiles_->SetMusicVolume(0.25f);
  profiles_->SetSoundVolume(0.75f);
  App().SetFullscreen(false);
  std::filesystem::create_directories(Save("data"));
  frameworktest::WriteFile(StateFile("Ann"), "left over");
  ASSERT_TRUE(profiles_->AddPlayer("Ann"));
  SPlayer* ann = profiles_->GetLastPlayer();
  EXPECT_EQ(ann->name, "Ann");
  // Without a current player the getters give the defaults.
  EXPECT_EQ(ann->m_musicVolume, 0.5f);
  EXPECT_EQ(ann->m_soundVolume, 0.5f);
  EXPECT_FALSE(ann->m_fullScreen);
  EXPECT_TRUE(ann->m_customCursor);
  EXPECT_EQ(profiles_->GetCurrPlayer(), nullptr);
  EXPECT_EQ(ReadFile(StateFile("Ann") + ".bad"), "left over");
  EXPECT_FALSE(Exists(UsersFile()));
  EXPECT_FALSE(profiles_->AddPlayer("Ann"));
}

TEST_F(ProfilesTest, DeletingPlayersMovesTheCurrentOneAndNeverBringsAFileBack) {
  for (const char* name : {"Ann", "Bob", "Cy"}) ASSERT_TRUE(profiles_->AddPlayer(name));
  profiles_->GetPlayer("Ann")->m_musicVolume = 0.25f;
  profiles_->SetCurrPlayer("Bob");
  SPlayer* bob = profiles_->GetCurrPlayer();
  ASSERT_TRUE(profiles_->DeletePlayer("Bob"));
  EXPECT_EQ(profiles_->GetCurrPlayer()->name, "Ann");
  EXPECT_EQ(MusicVolume(), 0.25f);
  EXPECT_FALSE(Exists(StateFile("Bob")));
  // The record lives on for whoever still holds it.
  EXPECT_EQ(bob->name, "Bob");
  EXPECT_FALSE(profiles_->DeletePlayer("Bob"));

  profiles_->SetCurrPlayer("");
  ASSERT_TRUE(profiles_->DeletePlayer("Cy"));
  EXPECT_EQ(profiles_->GetCurrPlayer(), nullptr);
  EXPECT_EQ(profiles_->GetProfilesCount(), 1);
  profiles_->SetCurrPlayer("Ann");
  ASSERT_TRUE(profiles_->DeletePlayer("Ann"));
  EXPECT_EQ(profiles_->GetCurrPlayer(), nullptr);
  EXPECT_EQ(profiles_->GetLastPlayer(), nullptr);

  // Freeing the records at exit writes nothing.
  profiles_.reset();
  for (const char* name : {"Ann", "Bob", "Cy"}) EXPECT_FALSE(Exists(StateFile(name))) << name;
}

TEST_F(ProfilesTest, PreferencesReadDegreesAndTruthTexts) {
  ASSERT_TRUE(profiles_->AddPlayer("Ann"));
  profiles_->SetCurrPlayer("Ann");
  ASSERT_TRUE(profiles_->SavePlayers());
  const std::string data =
      "<Data>\n"
      "    <Preferences>\n"
      "        <SoundVolume>90d</SoundVolume>\n"
      "        <Fullscreen>false</Fullscreen>\n"
      "        <CustomCursor>0</CustomCursor>\n"
      "        <Other>1</Other>\n"
      "    </Preferences>\n"
      "</Data>";
  frameworktest::WriteFile(StateFile("Ann"), gametest::FileWithChecksum("GameState", data));
  auto again = Fresh();
  again->LoadPlayers();
  ASSERT_NE(again->GetCurrPlayer(), nullptr);
  const SPlayer& ann = *again->GetCurrPlayer();
  EXPECT_EQ(ann.m_musicVolume, 0.5f);  // missing: the record's own
  EXPECT_NEAR(ann.m_soundVolume, 1.5707964f, 1e-6f);
  EXPECT_FALSE(ann.m_fullScreen);
  EXPECT_FALSE(ann.m_customCursor);
}

// A save that fails is told to the player in a box naming the save folder,
// once a run: every later save meets the same disk.
TEST_F(ProfilesTest, AFailedSaveIsToldToThePlayerOnce) {
  std::vector<std::string> boxes;
  platform::SetMessageBoxShower([&boxes](const std::string&, const std::string& text) { boxes.push_back(text); });
  ASSERT_TRUE(profiles_->AddPlayer("Ann"));
  EXPECT_TRUE(profiles_->SavePlayers());
  const std::size_t afterGoodSave = boxes.size();
  // A folder in the state file's place cannot be replaced: each save fails.
  std::filesystem::remove(StateFile("Ann"));
  std::filesystem::create_directories(StateFile("Ann") + "/inside");
  EXPECT_FALSE(profiles_->SavePlayers());
  EXPECT_FALSE(profiles_->SavePlayers());
  platform::SetMessageBoxShower(nullptr);
  EXPECT_EQ(afterGoodSave, 0u);
  EXPECT_EQ(boxes, std::vector<std::string>{
                       "Your progress could not be saved. The disk may be full, or this folder cannot be written:\n" +
                       Save("")});
}

// Letter case is that of the game's code page: a name typed with an accented
// capital is the player who has it in small letters.
TEST_F(ProfilesTest, NamesAreOnePlayerWhateverTheirLetterCaseInTheCodePage) {
  struct Case {
    const char* made;
    const char* typed;
    bool same;
  };
  const Case cases[] = {
      {"\xC9va", "\xE9va", true},                // E acute
      {"\xE9VA", "\xC9va", true},
      {"Zo\xCB", "ZO\xEB", true},                // E diaeresis
      {"\xD8ystein", "\xF8ystein", true},        // O stroke
      {"\xDEor", "\xFEor", true},                // thorn
      {"\x8Aimon", "\x9Aimon", true},            // S caron
      {"\x8C" "dile", "\x9C" "dile", true},      // OE
      {"\x8Eofia", "\x9Eofia", true},            // Z caron
      {"\x9Fves", "\xFFves", true},              // Y diaeresis
      {"a\xD7" "b", "a\xF7" "b", false},         // multiplication and division: signs
      {"Stra\xDF" "e", "STRA\xFF" "E", false},   // sharp s has no capital here
      {"\xC0ke", "\xE1ke", false},               // A grave, a acute
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.made) + " / " + c.typed);
    std::filesystem::remove_all(Save("data"));
    auto profiles = Fresh();
    ASSERT_TRUE(profiles->AddPlayer(c.made));
    EXPECT_EQ(profiles->GetPlayer(c.typed) != nullptr, c.same);
    EXPECT_EQ(profiles->AddPlayer(c.typed), !c.same);
  }
}

// A player made and lost to a kill before anything else was saved leaves a
// file without progress. Made again, however often, nothing of it is kept,
// and a start that rebuilds the missing list does not count it as a lost
// saved game. A left-over file with progress is still kept aside.
TEST_F(ProfilesTest, AnEmptyFileOfALostNewPlayerIsNotKept) {
  for (int kill = 0; kill < 3; ++kill) {
    SCOPED_TRACE(kill);
    auto started = Fresh();
    started->LoadPlayers();
    EXPECT_EQ(started->last_players_load_result_, "");
    EXPECT_EQ(started->GetDroppedPlayers(), std::vector<std::string>{});
    ASSERT_TRUE(started->AddPlayer("Ann"));
    ASSERT_TRUE(Exists(StateFile("Ann")));
  }
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(Save("data")), {}), 1);

  auto played = Fresh();
  ASSERT_TRUE(played->AddPlayer("Bob"));
  played->GetPlayer("Bob")->m_gameState.AddState("level", "2");
  ASSERT_TRUE(played->SavePlayers());
  const std::string bob = ReadFile(StateFile("Bob"));
  ASSERT_TRUE(Fresh()->AddPlayer("Bob"));
  EXPECT_EQ(ReadFile(StateFile("Bob") + ".bad"), bob);
}

// The list and Zoë's state file as hand edits, older lists and text editors
// leave them: a name listed again, in any letter case of the code page, and
// files marked or declared as UTF-8, over the code page's bytes or
// converted, with characters the code page lacks beside the players, or
// converted to UTF-16. Each shape loads Ann and Zoë whole, Zoë current; a
// name listed again is left out with one error row and its file left alone;
// a listed name the code page cannot hold breaks the list, which is rebuilt
// from the players' own files; and what the current player stores then
// survives a save and a load.
TEST_F(ProfilesTest, EveryShapeOfTheFilesLoadsEachPlayerOnceWithTheirProgress) {
  const std::string zoe = "Zo\xEB";
  const std::string note = "caf\xE9";  // a letter from 0xE0 on before a quote
  const auto list = [](const std::string& current, const std::vector<std::string>& names) {
    std::string section = "<Profiles CurrentPlayer=\"" + current + "\">\n";
    for (const std::string& name : names) section += "    <Player Name=\"" + name + "\"/>\n";
    return "<?xml version=\"1.0\" encoding=\"windows-1252\"?>\n" +
           gametest::FileWithChecksum("Players", section + "</Profiles>");
  };
  using Edit = std::function<std::string(const std::string&)>;
  const Edit marked = [](const std::string& text) { return "\xEF\xBB\xBF" + text; };
  const Edit inUtf8 = [](const std::string& text) { return platform::Cp1252ToUtf8(text); };
  const auto declaring = [](const std::string& encoding) {
    return [=](std::string text) { return text.replace(text.find(" encoding=\"windows-1252\""), 24, encoding); };
  };
  const Edit declaredUtf8 = declaring(" encoding=\"UTF-8\"");
  // L-stroke, o-acute, d, z-acute: o-acute alone is in the code page.
  const std::string lacked = "\xC5\x81\xC3\xB3" "d\xC5\xBA";
  // After the declaration, in a comment or in a value of the root, outside
  // the sections the checksums cover.
  const Edit commented = [=](std::string text) {
    return text.insert(text.find('\n') + 1, "<!-- " + lacked + " -->\n");
  };
  const Edit rootValue = [=](std::string text) {
    return text.insert(text.find('>', text.find('\n')), " Editor=\"" + lacked + "\"");
  };
  const auto inUtf16 = [&](bool bigEndian) {
    return [=](const std::string& text) { return frameworktest::InUtf16WithMark(inUtf8(text), bigEndian); };
  };
  const auto both = [&](const Edit& edit) {
    return [=] {
      for (const std::string& file : {UsersFile(), StateFile(zoe)}) frameworktest::WriteFile(file, edit(ReadFile(file)));
    };
  };
  // An intact file of its own (a copy of Ann's) at a name that differs from
  // Zoë's in the code page's letter case only.
  const std::string capitalZoe = "ZO\xCB";
  std::string capitalZoesFile;
  struct Shape {
    const char* what;
    std::function<void()> make;
    std::size_t errorRows;
    bool listRebuilt = false;
  };
  const Shape shapes[] = {
      {"her name listed twice", [&] { frameworktest::WriteFile(UsersFile(), list(zoe, {"Ann", zoe, zoe})); }, 1},
      {"her name listed again in other letters A-Z, that spelling current",
       [&] { frameworktest::WriteFile(UsersFile(), list("zO\xEB", {"Ann", zoe, "zO\xEB"})); }, 1},
      {"her name listed again in other letters of the code page",
       [&] {
         frameworktest::WriteFile(UsersFile(), list(zoe, {"Ann", zoe, capitalZoe}));
         capitalZoesFile = ReadFile(StateFile("Ann"));
         frameworktest::WriteFile(StateFile(capitalZoe), capitalZoesFile);
       },
       1},
      {"a mark before the code page's bytes", both(marked), 0},
      {"converted to UTF-8 and marked", both([&](const std::string& text) { return marked(inUtf8(text)); }), 0},
      {"UTF-8 declared over the code page's bytes", both(declaredUtf8), 0},
      {"converted to UTF-8 and declared so", both([&](const std::string& text) { return declaredUtf8(inUtf8(text)); }),
       0},
      {"no encoding declared over the code page's bytes", both(declaring("")), 0},
      {"converted to UTF-8 and marked, a comment the code page cannot hold",
       both([&](const std::string& text) { return commented(marked(inUtf8(text))); }), 0},
      {"converted to UTF-8 and declared so, a value the code page cannot hold",
       both([&](const std::string& text) { return rootValue(declaredUtf8(inUtf8(text))); }), 0},
      {"converted to UTF-16 LE with its mark", both(inUtf16(false)), 0},
      {"converted to UTF-16 BE with its mark", both(inUtf16(true)), 0},
      {"converted to UTF-8 and marked, a name the code page cannot hold listed",
       [&] {
         both([&](const std::string& text) { return marked(inUtf8(text)); })();
         std::string users = ReadFile(UsersFile());
         users.insert(users.find("</Profiles>"), "<Player Name=\"" + lacked + "\"/>\n");
         frameworktest::WriteFile(UsersFile(), users);
         // A rebuilt list takes the order of the files' last writes.
         for (const auto& written : {std::make_pair("Ann", 1000), std::make_pair(zoe.c_str(), 2000)}) {
           const timespec times[2] = {{written.second, 0}, {written.second, 0}};
           ASSERT_EQ(utimensat(AT_FDCWD, StateFile(written.first).c_str(), times, 0), 0);
         }
       },
       1, true},
  };
  // Lambdas, so that an assertion ends one check or one shape only.
  const auto expectWhole = [&](const CPlayerProfiles& loaded, const std::string& loadResult) {
    EXPECT_EQ(loaded.last_players_load_result_, loadResult);
    EXPECT_EQ(loaded.GetDroppedPlayers(), std::vector<std::string>{});
    std::vector<std::string> names;
    for (const SPlayer* player : loaded.GetPlayers()) names.push_back(player->name);
    EXPECT_EQ(names, (std::vector<std::string>{"Ann", zoe}));
    ASSERT_NE(loaded.GetPlayer("Ann"), nullptr);
    EXPECT_TRUE(loaded.GetPlayer("Ann")->m_gameState.HasState("level"));
    ASSERT_NE(loaded.GetPlayer(zoe), nullptr);
    const CGameState& zoes = loaded.GetPlayer(zoe)->m_gameState;
    EXPECT_TRUE(zoes.HasState("note") && zoes.GetState("note")->Get(0) == note);
  };
  const auto expectZoeCurrent = [&](const CPlayerProfiles& loaded) {
    ASSERT_NE(loaded.GetCurrPlayer(), nullptr);
    EXPECT_EQ(loaded.GetCurrPlayer()->name, zoe);
  };
  const auto loadAndRoundTrip = [&](const Shape& shape) {
    std::filesystem::remove_all(Save("data"));
    auto first = Fresh();
    for (const std::string& name : {std::string("Ann"), zoe}) ASSERT_TRUE(first->AddPlayer(name));
    first->SetCurrPlayer(zoe);
    first->GetPlayer("Ann")->m_gameState.AddState("level", "3");
    first->GetPlayer(zoe)->m_gameState.AddState("note", note);
    ASSERT_TRUE(first->SavePlayers());
    shape.make();
    const std::size_t errorsBefore = ErrorRows().size();

    auto again = Fresh();
    again->LoadPlayers();
    EXPECT_EQ(ErrorRows().size() - errorsBefore, shape.errorRows);
    expectWhole(*again, shape.listRebuilt ? CPlayerProfiles::kProfilesListCorrupted : "");
    // The broken list is kept for a person to look at, and the rebuilt one
    // makes nobody current until the player picks Zoë again.
    if (shape.listRebuilt) {
      EXPECT_TRUE(Exists(UsersFile() + ".bad"));
      EXPECT_EQ(again->GetCurrPlayer(), nullptr);
      again->SetCurrPlayer(zoe);
    }
    expectZoeCurrent(*again);
    // A value stored for the current player survives a save and a load.
    ASSERT_NE(again->GetCurrPlayer(), nullptr);
    again->GetCurrPlayer()->m_gameState.AddState("found", "key");
    ASSERT_TRUE(again->SavePlayers());
    auto third = Fresh();
    third->LoadPlayers();
    expectWhole(*third, "");
    expectZoeCurrent(*third);
    ASSERT_NE(third->GetCurrPlayer(), nullptr);
    EXPECT_TRUE(third->GetCurrPlayer()->m_gameState.HasState("found"));
    if (Exists(StateFile(capitalZoe))) {
      EXPECT_EQ(ReadFile(StateFile(capitalZoe)), capitalZoesFile);
    }
  };
  for (const Shape& shape : shapes) {
    SCOPED_TRACE(shape.what);
    loadAndRoundTrip(shape);
  }
}

// What a conforming XML reader makes of a file: the values of every
// attribute, in UTF-8, or false when it refuses the file. It knows
// windows-1252 as the code page maps it.
bool ReadAsConformingXml(const std::string& file, std::vector<std::string>& values) {
  XML_Parser parser = XML_ParserCreate(nullptr);
  XML_SetUserData(parser, &values);
  XML_SetUnknownEncodingHandler(
      parser,
      [](void*, const XML_Char* name, XML_Encoding* info) {
        if (std::string(name) != "windows-1252") return static_cast<int>(XML_STATUS_ERROR);
        for (int byte = 0; byte < 256; ++byte)
          info->map[byte] = static_cast<int>(platform::Cp1252CodePoint(static_cast<unsigned char>(byte)));
        info->data = nullptr;
        info->convert = nullptr;
        info->release = nullptr;
        return static_cast<int>(XML_STATUS_OK);
      },
      nullptr);
  XML_SetStartElementHandler(parser, [](void* data, const XML_Char*, const XML_Char** attributes) {
    for (int i = 0; attributes[i]; i += 2) static_cast<std::vector<std::string>*>(data)->push_back(attributes[i + 1]);
  });
  const bool read = XML_Parse(parser, file.data(), static_cast<int>(file.size()), 1) == XML_STATUS_OK;
  XML_ParserFree(parser);
  return read;
}

// The files declare the code page their bytes are in, so that a conforming
// reader takes them and reads the names right; files saved without the
// declaration still load.
TEST_F(ProfilesTest, FilesDeclareTheCodePageOfTheirBytes) {
  const std::string names[] = {"Zo\xEB", "\x80uro", "\x8C" "dile"};
  for (const std::string& name : names) ASSERT_TRUE(profiles_->AddPlayer(name));
  const std::string note = "d\xE9j\xE0 vu";
  profiles_->GetPlayer(names[0])->m_gameState.AddState("note", note);
  ASSERT_TRUE(profiles_->SavePlayers());

  std::vector<std::string> listed, stated;
  EXPECT_TRUE(ReadAsConformingXml(ReadFile(UsersFile()), listed));
  EXPECT_TRUE(ReadAsConformingXml(ReadFile(StateFile(names[0])), stated));
  for (const std::string& name : names)
    EXPECT_NE(std::find(listed.begin(), listed.end(), platform::Cp1252ToUtf8(name)), listed.end()) << name;
  EXPECT_NE(std::find(stated.begin(), stated.end(), platform::Cp1252ToUtf8(note)), stated.end());

  for (const std::string& file : {UsersFile(), StateFile(names[0])}) {
    const std::string text = ReadFile(file);
    ASSERT_EQ(text.rfind("<?xml ", 0), 0u) << file;
    frameworktest::WriteFile(file, text.substr(text.find('\n') + 1));
  }
  auto again = Fresh();
  again->LoadPlayers();
  EXPECT_EQ(again->last_players_load_result_, "");
  EXPECT_EQ(again->GetProfilesCount(), 3);
  ASSERT_NE(again->GetPlayer(names[0]), nullptr);
  EXPECT_EQ(again->GetPlayer(names[0])->m_gameState.GetState("note")->Get(0), note);
}

}  // namespace
