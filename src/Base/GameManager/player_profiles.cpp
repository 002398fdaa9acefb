#include "Base/GameManager/player_profiles.h"

#include <algorithm>
#include <cstdint>
#include <locale>
#include <sstream>

#include "App/application.h"
#include "App/localized_strings.h"
#include "App/string_to_bool.h"
#include "Base/GameManager/profile_checksum.h"
#include "Entities/path_move_parser.h"
#include "framework/audio_manager.h"
#include "framework/log.h"
#include "framework/save_folder.h"
#include "platform/file_search.h"
#include "platform/system.h"
#include "platform/window.h"

using ROZOFramework::CountedRef;
using ROZOFramework::XMLDocument;
using ROZOFramework::XMLElement;

namespace {

constexpr const char* kUsersRoot = "Players";
constexpr const char* kProfiles = "Profiles";
constexpr const char* kCurrentPlayer = "CurrentPlayer";
constexpr const char* kPlayer = "Player";
constexpr const char* kName = "Name";
constexpr const char* kChecksum = "Checksum";
constexpr const char* kValue = "Value";

constexpr const char* kStateRoot = "GameState";
constexpr const char* kData = "Data";
constexpr const char* kPreferences = "Preferences";
constexpr const char* kMusicVolume = "MusicVolume";
constexpr const char* kSoundVolume = "SoundVolume";
constexpr const char* kFullscreen = "Fullscreen";
constexpr const char* kCustomCursor = "CustomCursor";

// What the files declare: their names and values are the bytes of the
// game's code page, as typed and as the scripts store them.
constexpr const char* kCodePage = "windows-1252";

constexpr const char* kStateFolder = "data\\";
constexpr const char* kStateSuffix = "_state.xml";
constexpr const char* kSetAsideSuffix = ".bad";

// TinyXML's error number for a file that could not be opened.
constexpr int kFileNotOpened = 2;

constexpr const char* kSaveFailedKey = "SAVE_FAILED";
constexpr const char* kSaveFailedText =
    "Your progress could not be saved. The disk may be full, or this folder cannot be written:";

void LogError(const std::string& text) { ROZOFramework::CLog::GetInstance()->Error(text); }

// Six significant digits whatever the user's locale: "0.5", "1".
std::string NumberText(float value) {
  std::ostringstream out;
  out.imbue(std::locale::classic());
  out << value;
  return out.str();
}

CountedRef<XMLElement> TextElement(const std::string& name, const std::string& text) {
  CountedRef<XMLElement> element(new XMLElement(name));
  element->SetText(text);
  return element;
}

// A damaged or left-over file is kept beside its name for a person to look
// at; the profile code never reads it again. An earlier kept copy is never
// replaced: the next free name of "<name>.bad", "<name>.bad2", ... is used.
void SetAside(const std::string& path, const std::string& why) {
  constexpr int kMostKeptCopies = 1000;
  for (int copy = 1; copy <= kMostKeptCopies; ++copy) {
    const std::string aside = path + kSetAsideSuffix + (copy > 1 ? std::to_string(copy) : std::string());
    if (platform::RenameWithoutReplacing(path, aside)) {
      LogError(why + ": " + path + " moved aside to " + aside);
      return;
    }
    if (!platform::FileExists(aside) && !platform::FolderExists(aside)) break;
  }
  LogError(why + ": " + path + " could not be moved aside");
}

void ReadPreferences(const XMLDocument& stateFile, SPlayer& player) {
  for (const XMLElement* data : stateFile.GetRootElement()->GetElements()) {
    if (data->GetName() != kData) continue;
    const auto& children = data->GetElements();
    const auto found = std::find_if(children.begin(), children.end(),
                                    [](const XMLElement* child) { return child->GetName() == kPreferences; });
    if (found == children.end()) continue;
    for (const XMLElement* preference : (*found)->GetElements()) {
      const std::string& name = preference->GetName();
      const std::string& text = preference->GetText();
      if (name == kMusicVolume)
        player.m_musicVolume = StringToFloat(text);
      else if (name == kSoundVolume)
        player.m_soundVolume = StringToFloat(text);
      else if (name == kFullscreen)
        player.m_fullScreen = StringToBool(text);
      else if (name == kCustomCursor)
        player.m_customCursor = StringToBool(text);
    }
  }
}

// Whether a loaded state file is the empty one a new player's record
// writes at once: a game state read whole whose data hold nothing, without
// preferences or a checksum, which only a save adds. A player made and lost
// to a kill before the next save leaves it, and it holds no progress.
bool IsNewPlayersEmptyFile(const XMLDocument& stateFile) {
  const XMLElement* root = stateFile.GetRootElement();
  if (stateFile.GetErrorId() != 0 || !root || root->GetName() != kStateRoot) return false;
  for (const XMLElement* child : root->GetElements())
    if (child->GetName() != kData || !child->GetElements().empty()) return false;
  return true;
}

// Letter case in the game's code page, Windows-1252: A-Z, the accented
// capitals from 0xC0 (all but the multiplication sign 0xD7), and the four
// capitals it keeps among 0x80-0x9F. 0xDF (sharp s) has no capital here.
unsigned char FoldCase(unsigned char c) {
  if ((c >= 'A' && c <= 'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7)) return static_cast<unsigned char>(c + 0x20);
  switch (c) {
    case 0x8A:  // S caron
    case 0x8C:  // OE
    case 0x8E:  // Z caron
      return static_cast<unsigned char>(c + 0x10);
    case 0x9F:  // Y diaeresis
      return 0xFF;
    default:
      return c;
  }
}

bool EqualIgnoringCase(const std::string& a, const std::string& b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return FoldCase(static_cast<unsigned char>(x)) == FoldCase(static_cast<unsigned char>(y));
         });
}

}  // namespace

CPlayerProfiles::CPlayerProfiles() = default;

CPlayerProfiles::~CPlayerProfiles() = default;

void CPlayerProfiles::SetUsersFile(const std::string& relativeName) {
  const CApplication* app = GetApplication();
  m_usersFile = (app ? app->m_saveFolder : std::string()) + relativeName;
}

std::string CPlayerProfiles::StateFolder() const {
  const CApplication* app = GetApplication();
  return (app ? app->m_saveFolder : std::string()) + kStateFolder;
}

std::string CPlayerProfiles::GetStateFile(const std::string& name) const {
  return StateFolder() + name + kStateSuffix;
}

SPlayer* CPlayerProfiles::MakeRecord(const std::string& name) {
  m_records.push_back(std::make_unique<SPlayer>(name, GetStateFile(name), m_savingAllowed));
  return m_records.back().get();
}

SPlayer* CPlayerProfiles::FindExactly(const std::string& name) const {
  for (SPlayer* player : m_players)
    if (player->name == name) return player;
  return nullptr;
}

SPlayer* CPlayerProfiles::GetPlayer(const std::string& name) const {
  for (SPlayer* player : m_players)
    if (EqualIgnoringCase(player->name, name)) return player;
  return nullptr;
}

// --- Loading ---------------------------------------------------------------

bool CPlayerProfiles::LoadPlayers() {
  XMLDocument users(kUsersRoot);
  users.LoadInCodePage(m_usersFile);
  last_players_load_result_.clear();
  m_restoredCount = 0;
  m_droppedPlayers.clear();
  // A list that is gone (deleted, a dangling link, an open that failed)
  // names nobody, as a damaged one does; the players' own files are then
  // all there is, and a first start finds none.
  const bool missing = users.GetErrorId() == kFileNotOpened;
  if (missing || IsProfileSectionDamaged(users, kProfiles)) {
    RestorePlayersFromStateFiles(missing);
  } else {
    LoadListedPlayers(*LastChildNamed(*users.GetRootElement(), kProfiles));
  }
  if (!m_currPlayer) {
    SetMusicVolume(SPlayer::kDefaultVolume);
    SetSoundVolume(SPlayer::kDefaultVolume);
    if (CApplication* app = GetApplication()) app->SetFullscreen(true);
  }
  return true;
}

void CPlayerProfiles::LoadListedPlayers(const XMLElement& profiles) {
  m_players.clear();
  const auto current = profiles.GetAttribute(kCurrentPlayer);
  std::string remembered = current ? current->GetValue() : std::string();
  for (const XMLElement* entry : profiles.GetElements()) {
    if (entry->GetName() != kPlayer) continue;
    const auto nameAttribute = entry->GetAttribute(kName);
    if (!nameAttribute) continue;
    const std::string& name = nameAttribute->GetValue();
    if (!IsUsablePlayerName(name)) {
      LogError("The profiles list names a player that cannot be one: \"" + name + "\"");
      continue;
    }
    // One player per name, as AddPlayer keeps it. A second record of the
    // name would share the first one's file where the names differ in A-Z
    // alone, and a save would write its stale state over the first one's.
    if (const SPlayer* listed = GetPlayer(name)) {
      LogError("The profiles list names the player \"" + listed->name + "\" again, as \"" + name +
               "\"; that entry is left out and its file left alone");
      if (remembered == name) remembered = listed->name;
      continue;
    }
    const std::string path = GetStateFile(name);
    XMLDocument state(kStateRoot);
    state.LoadInCodePage(path);
    const bool missing = state.GetErrorId() == kFileNotOpened;
    if (!missing && !IsProfileSectionDamaged(state, kData)) {
      SPlayer* player = MakeRecord(name);
      ReadPreferences(state, *player);
      m_players.push_back(player);
      continue;
    }
    if (remembered == name) remembered.clear();
    last_players_load_result_ = kProfileCorrupted + name;
    m_droppedPlayers.push_back(name);
    if (!missing && m_savingAllowed) SetAside(path, kProfileCorrupted + name);
  }
  if (!remembered.empty()) SetCurrPlayer(remembered);
}

// A damaged or missing list names nobody reliably, but every player's own
// state file carries its own checksum: the players are rebuilt from the
// intact ones. Their order is that of the files' last writes: a save writes
// them in list order, so the list comes back as it was saved, a player
// added since last. No player is made current.
void CPlayerProfiles::RestorePlayersFromStateFiles(bool listMissing) {
  m_players.clear();
  struct Found {
    std::string name;
    std::int64_t written;
  };
  std::vector<Found> found;
  const std::size_t suffixLength = std::string(kStateSuffix).size();
  for (const platform::FoundFile& file : platform::FindFiles(StateFolder() + "*" + kStateSuffix)) {
    if (file.isFolder || file.name.size() <= suffixLength) continue;
    const std::string name = file.name.substr(0, file.name.size() - suffixLength);
    // The suffix matched in any letter case; the name must give back this file.
    if (file.name.compare(name.size(), suffixLength, kStateSuffix) != 0 || !IsUsablePlayerName(name)) continue;
    XMLDocument state(kStateRoot);
    state.LoadInCodePage(GetStateFile(name));
    if (state.GetErrorId() == kFileNotOpened) continue;
    // Left where it is: no list names it, and a new player of that name
    // moves it aside. A new player's empty file is no saved game to mourn.
    if (IsProfileSectionDamaged(state, kData)) {
      if (!IsNewPlayersEmptyFile(state)) m_droppedPlayers.push_back(name);
      continue;
    }
    found.push_back({name, platform::FileWriteTime(GetStateFile(name))});
  }
  std::stable_sort(found.begin(), found.end(), [](const Found& a, const Found& b) { return a.written < b.written; });
  for (const Found& entry : found) {
    // Names that differ in letter case only share a state file.
    if (GetPlayer(entry.name)) continue;
    SPlayer* player = MakeRecord(entry.name);
    XMLDocument state(kStateRoot);
    if (state.LoadInCodePage(player->m_gameState.GetPath())) ReadPreferences(state, *player);
    m_players.push_back(player);
  }
  m_restoredCount = GetProfilesCount();
  // A missing list with no saved game beside it is a first start.
  if (listMissing && found.empty() && m_droppedPlayers.empty()) return;
  last_players_load_result_ = kProfilesListCorrupted;
  // A damaged list is kept for a person to look at (so is whatever stands
  // at its name and could not be opened), and the rebuilt one takes its
  // place at once, so that the next start finds it whole.
  if (!m_savingAllowed) return;
  if (platform::FileExists(m_usersFile) || platform::FolderExists(m_usersFile))
    SetAside(m_usersFile, kProfilesListCorrupted);
  SaveUsersFile();
}

// --- Saving ----------------------------------------------------------------

XMLDocument CPlayerProfiles::MakeStateDocument(const SPlayer& player) const {
  XMLDocument document = player.m_gameState.MakeDocument();
  document.SetEncoding(kCodePage);
  XMLElement& root = *document.GetRootElement();
  CountedRef<XMLElement> checksum(new XMLElement(kChecksum));
  for (XMLElement* data : root.GetElements()) {
    if (data->GetName() != kData) continue;
    CountedRef<XMLElement> preferences(new XMLElement(kPreferences));
    preferences->AddElement(TextElement(kMusicVolume, NumberText(player.m_musicVolume)));
    preferences->AddElement(TextElement(kSoundVolume, NumberText(player.m_soundVolume)));
    preferences->AddElement(TextElement(kFullscreen, player.m_fullScreen ? "1" : "0"));
    preferences->AddElement(TextElement(kCustomCursor, player.m_customCursor ? "1" : "0"));
    data->AddElement(preferences);
    checksum->AddAttribute(kValue, std::to_string(ProfileChecksum(*data)));
  }
  root.AddElement(checksum);
  return document;
}

bool CPlayerProfiles::SavePlayers() {
  if (!m_savingAllowed) return true;
  bool saved = true;
  for (const SPlayer* player : m_players) {
    const std::string path = player->m_gameState.GetPath();
    if (!MakeStateDocument(*player).Save(path)) {
      LogError("The profile could not be saved to " + path);
      saved = false;
    }
  }
  // Written last: the list never names a state file older than itself.
  saved = SaveUsersFile() && saved;
  if (!saved) TellSaveFailed();
  return saved;
}

// A save that fails must reach the player whatever the scripts make of
// messages, at exit too, when no screen is left to show one: a box. Once a
// run, since every later save meets the same disk.
void CPlayerProfiles::TellSaveFailed() {
  if (m_saveFailureTold) return;
  m_saveFailureTold = true;
  const CApplication* app = GetApplication();
  const CLocalizedStrings* texts = CLocalizedStrings::GetInstance();
  const std::string text = texts->GetStringOr(kSaveFailedKey, kSaveFailedText) + "\n" +
                           ROZOFramework::SystemPath(app ? app->m_saveFolder : std::string());
  if (app && app->GetKite())
    ShowMessageBox(texts->GetString("WARNING"), text);
  else
    platform::ShowMessageBox(nullptr, texts->GetString("WARNING"), text);
}

bool CPlayerProfiles::SaveUsersFile() const {
  XMLDocument users(kUsersRoot);
  users.SetEncoding(kCodePage);
  CountedRef<XMLElement> profiles(new XMLElement(kProfiles));
  if (m_currPlayer) profiles->AddAttribute(kCurrentPlayer, m_currPlayer->name);
  for (const SPlayer* player : m_players) {
    CountedRef<XMLElement> entry(new XMLElement(kPlayer));
    entry->AddAttribute(kName, player->name);
    profiles->AddElement(entry);
  }
  CountedRef<XMLElement> checksum(new XMLElement(kChecksum));
  checksum->AddAttribute(kValue, std::to_string(ProfileChecksum(*profiles)));
  users.GetRootElement()->AddElement(profiles);
  users.GetRootElement()->AddElement(checksum);
  if (users.Save(m_usersFile)) return true;
  LogError("The profiles list could not be saved to " + m_usersFile);
  return false;
}

// --- Profiles --------------------------------------------------------------

bool CPlayerProfiles::SetCurrPlayer(const std::string& name) {
  if (name.empty()) {
    m_currPlayer = nullptr;
    return false;
  }
  SPlayer* player = FindExactly(name);
  if (!player) return false;
  m_currPlayer = player;
  // Read first: the setters and the display switch store back into the record.
  const float music = player->m_musicVolume;
  const float sound = player->m_soundVolume;
  const bool fullScreen = player->m_fullScreen;
  const bool customCursor = player->m_customCursor;
  SetMusicVolume(music);
  SetSoundVolume(sound);
  if (CApplication* app = GetApplication()) app->SetFullscreen(fullScreen);
  SetShowCustomCursor(customCursor);
  return false;
}

bool CPlayerProfiles::AddPlayer(const std::string& name) {
  // A name that differs only in letter case would be a second player of one
  // name on the list, and may share the state file through the
  // case-insensitive path resolution.
  if (NewPlayerNameProblem(name) != NameProblem::kNone || GetPlayer(name)) return false;
  const std::string path = GetStateFile(name);
  if (m_savingAllowed && platform::FileExists(path)) {
    // Nothing is lost with a new player's empty file: the new one's own
    // takes its place rather than piling up kept copies.
    XMLDocument left(kStateRoot);
    left.LoadInCodePage(path);
    if (IsNewPlayersEmptyFile(left))
      platform::RemoveFile(path);
    else
      SetAside(path, "A state file was left over for the new player " + name);
  }
  SPlayer* player = MakeRecord(name);
  const CApplication* app = GetApplication();
  player->m_fullScreen = app ? app->IsFullScreen() : true;
  player->m_musicVolume = GetMusicVolume();
  player->m_soundVolume = GetSoundVolume();
  player->m_customCursor = GetShowCustomCursor();
  m_players.push_back(player);
  return true;
}

bool CPlayerProfiles::DeletePlayer(const std::string& name) {
  SPlayer* player = FindExactly(name);
  if (!player) return false;
  m_players.erase(std::find(m_players.begin(), m_players.end(), player));
  if (m_savingAllowed) platform::RemoveFile(player->m_gameState.GetPath());
  if (m_currPlayer && m_currPlayer->name == name)
    SetCurrPlayer(m_players.empty() ? std::string() : m_players.front()->name);
  return true;
}

// --- Preferences -------------------------------------------------------------

float CPlayerProfiles::GetMusicVolume() const {
  return m_currPlayer ? m_currPlayer->m_musicVolume : SPlayer::kDefaultVolume;
}

void CPlayerProfiles::SetMusicVolume(float volume) {
  if (const CApplication* app = GetApplication()) app->GetAudioManager()->SetMusicVolume(volume, true);
  if (m_currPlayer) m_currPlayer->m_musicVolume = volume;
}

float CPlayerProfiles::GetSoundVolume() const {
  return m_currPlayer ? m_currPlayer->m_soundVolume : SPlayer::kDefaultVolume;
}

void CPlayerProfiles::SetSoundVolume(float volume) {
  if (const CApplication* app = GetApplication()) app->GetAudioManager()->SetSoundVolume(volume);
  if (m_currPlayer) m_currPlayer->m_soundVolume = volume;
}

bool CPlayerProfiles::GetFullScreen() const { return m_currPlayer ? m_currPlayer->m_fullScreen : true; }

void CPlayerProfiles::SetFullScreen(bool fullScreen) {
  if (CApplication* app = GetApplication()) {
    if (Kite* kite = app->GetKite()) kite->Ini_SetInt("SYSTEM", "Windowed", fullScreen ? 0 : 1);
    app->SetFullscreen(fullScreen);
  }
  if (m_currPlayer) m_currPlayer->m_fullScreen = fullScreen;
}

bool CPlayerProfiles::GetShowCustomCursor() const { return m_currPlayer ? m_currPlayer->m_customCursor : true; }

void CPlayerProfiles::SetShowCustomCursor(bool show) {
  if (CApplication* app = GetApplication()) app->SetCursorMode(show ? CursorAnimated : CursorSystem);
  if (m_currPlayer) m_currPlayer->m_customCursor = show;
}
