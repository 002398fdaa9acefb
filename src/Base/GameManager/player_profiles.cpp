#include "Base/GameManager/player_profiles.h"

#include <algorithm>
#include <cstdint>
#include <locale>
#include <sstream>

#include "App/application.h"
#include "App/string_to_bool.h"
#include "Base/GameManager/profile_checksum.h"
#include "Entities/path_move_parser.h"
#include "framework/audio_manager.h"
#include "framework/log.h"
#include "platform/system.h"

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

constexpr const char* kStateFolder = "data\\";
constexpr const char* kStateSuffix = "_state.xml";
constexpr const char* kSetAsideSuffix = ".bad";

// TinyXML's error number for a file that could not be opened.
constexpr int kFileNotOpened = 2;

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

bool EqualIgnoringCase(const std::string& a, const std::string& b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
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
  users.Load(m_usersFile);
  last_players_load_result_.clear();
  m_restoredCount = 0;
  m_droppedPlayers.clear();
  if (users.GetErrorId() != kFileNotOpened) {
    if (IsProfileSectionDamaged(users, kProfiles)) {
      last_players_load_result_ = kProfilesListCorrupted;
      RestorePlayersFromStateFiles();
    } else {
      LoadListedPlayers(*LastChildNamed(*users.GetRootElement(), kProfiles));
    }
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
    const std::string path = GetStateFile(name);
    XMLDocument state(kStateRoot);
    state.Load(path);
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

// A damaged list names nobody reliably, but every player's own state file
// carries its own checksum: the players are rebuilt from the intact ones.
// Their order is that of the files' last writes: a save writes them in list
// order, so the list comes back as it was saved, a player added since last.
// No player is made current.
void CPlayerProfiles::RestorePlayersFromStateFiles() {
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
    state.Load(GetStateFile(name));
    if (state.GetErrorId() == kFileNotOpened) continue;
    // Left where it is: no list names it, and a new player of that name
    // moves it aside.
    if (IsProfileSectionDamaged(state, kData)) {
      m_droppedPlayers.push_back(name);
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
    if (state.Load(player->m_gameState.GetPath())) ReadPreferences(state, *player);
    m_players.push_back(player);
  }
  m_restoredCount = GetProfilesCount();
  // The damaged list is kept for a person to look at, and the rebuilt one
  // takes its place at once, so that the next start finds it whole.
  if (!m_savingAllowed) return;
  SetAside(m_usersFile, kProfilesListCorrupted);
  SaveUsersFile();
}

// --- Saving ----------------------------------------------------------------

XMLDocument CPlayerProfiles::MakeStateDocument(const SPlayer& player) const {
  XMLDocument document = player.m_gameState.MakeDocument();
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
  return SaveUsersFile() && saved;
}

bool CPlayerProfiles::SaveUsersFile() const {
  XMLDocument users(kUsersRoot);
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
  // A name that differs only in letter case would share the state file
  // through the case-insensitive path resolution.
  if (NewPlayerNameProblem(name) != NameProblem::kNone || GetPlayer(name)) return false;
  const std::string path = GetStateFile(name);
  if (m_savingAllowed && platform::FileExists(path))
    SetAside(path, "A state file was left over for the new player " + name);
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
