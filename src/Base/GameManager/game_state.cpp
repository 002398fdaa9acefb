/*
 * Keeps named lists of text values in a map and mirrors them to an XML file. The constructor
 * appends every State it reads through AddState. Save rebuilds the whole document through
 * MakeDocument and writes it over the file. The destructor saves unless saving was switched off or
 * FileHoldsProfile finds profile parts on disk.
 */
#include "Base/GameManager/game_state.h"

#include <algorithm>

#include "framework/log.h"
#include "framework/xml_document.h"

using ROZOFramework::CountedRef;
using ROZOFramework::XMLDocument;
using ROZOFramework::XMLElement;

namespace {

constexpr const char* kRoot = "GameState";
constexpr const char* kData = "Data";
constexpr const char* kState = "State";
constexpr const char* kName = "Name";
constexpr const char* kValue = "Value";
// What the profile code adds to a state file.
constexpr const char* kPreferences = "Preferences";
constexpr const char* kChecksum = "Checksum";

bool HasChildNamed(const XMLElement& element, const std::string& name) {
  for (const XMLElement* child : element.GetElements())
    if (child->GetName() == name) return true;
  return false;
}

}  // namespace

// --- CGameStateRecord --------------------------------------------------------

bool CGameStateRecord::HasValue(const std::string& value) const {
  return std::find(m_values.begin(), m_values.end(), value) != m_values.end();
}

std::string CGameStateRecord::Get(unsigned index) const {
  // Out of range gives an empty string rather than failing: index 3 of a two-value record returns
  // "".
  return index < m_values.size() ? m_values[index] : std::string();
}

bool CGameStateRecord::RemoveFirst(const std::string& value) {
  // Only the first match goes: removing "a" from a, b, a leaves b, a.
  const auto found = std::find(m_values.begin(), m_values.end(), value);
  if (found == m_values.end()) return false;
  m_values.erase(found);
  return true;
}

// --- CGameState --------------------------------------------------------------

CGameState::CGameState(const std::string& path, bool writeEmptyFile) : m_path(path) {
  XMLDocument document(kRoot);
  // On a failed load the map stays empty, so this save writes only the root and an empty Data
  // element.
  if (!document.LoadInCodePage(m_path)) {
    if (writeEmptyFile) Save();
    return;
  }
  // Elements other than Data and State are skipped, so a profile's Preferences and Checksum are
  // never read as states.
  for (const XMLElement* data : document.GetRootElement()->GetElements()) {
    if (data->GetName() != kData) continue;
    for (const XMLElement* state : data->GetElements()) {
      if (state->GetName() != kState) continue;
      const CountedRef<ROZOFramework::XMLAttribute> name = state->GetAttribute(kName);
      const CountedRef<ROZOFramework::XMLAttribute> value = state->GetAttribute(kValue);
      // Half a state cannot be told from a damaged one: it is left out.
      if (name && value) AddState(name->GetValue(), value->GetValue());
    }
  }
}

CGameState::~CGameState() {
  if (!m_saveOnDestruction) return;
  // Rewriting a profile's file without its preferences and checksum would
  // make the next profile load delete the profile.
  if (FileHoldsProfile()) {
    ROZOFramework::CLog::GetInstance()->Warning("CGameState: " + m_path +
                                                " holds a player profile; it is not overwritten");
    return;
  }
  Save();
}

void CGameState::AddState(const std::string& name, const std::string& value) {
  // A new name gets a null pointer from operator[], which the next line fills with a fresh record.
  CPointer<CGameStateRecord>& record = m_states[name];
  if (!record) record = new CGameStateRecord;
  record->AddValue(value);
}

void CGameState::SetState(const std::string& name, const std::string& value) {
  // Fetching through GetState keeps a missing name out of the map, where operator[] would insert
  // it.
  const CPointer<CGameStateRecord> rec = GetState(name);
  if (!rec || rec->GetSize() != 1) {
    ROZOFramework::CLog::GetInstance()->Error(std::string(__FILE__) + "(" + std::to_string(__LINE__) + ") " +
                                              __PRETTY_FUNCTION__ + ": Assertion failed: (rec.GetSize() == 1)<br>");
    return;
  }
  rec->Set(0, value);
}

bool CGameState::HasState(const std::string& name) const { return m_states.count(name) != 0; }

CPointer<CGameStateRecord> CGameState::GetState(const std::string& name) const {
  const auto found = m_states.find(name);
  return found == m_states.end() ? CPointer<CGameStateRecord>() : found->second;
}

void CGameState::RemoveState(const std::string& name, const std::string& value) {
  const auto found = m_states.find(name);
  if (found == m_states.end()) return;
  found->second->RemoveFirst(value);
  // A state whose last value goes is erased, so HasState turns false; a value not present changes
  // nothing.
  if (found->second->GetSize() == 0) m_states.erase(found);
}

void CGameState::Clear() { m_states.clear(); }

bool CGameState::Save() const { return MakeDocument().Save(m_path); }

XMLDocument CGameState::MakeDocument() const {
  XMLDocument document(kRoot);
  CountedRef<XMLElement> data(new XMLElement(kData));
  // Each value becomes its own State element, so a state holding x and y yields two elements with
  // its name; the map gives byte-wise name order.
  for (const auto& [name, record] : m_states) {
    for (unsigned i = 0; i < record->GetSize(); ++i) {
      CountedRef<XMLElement> state(new XMLElement(kState));
      state->AddAttribute(kName, name);
      state->AddAttribute(kValue, record->Get(i));
      data->AddElement(state);
    }
  }
  document.GetRootElement()->AddElement(data);
  return document;
}

bool CGameState::FileHoldsProfile() const {
  XMLDocument document(kRoot);
  // The disk copy is read afresh, since only it can hold the profile's parts; a file that does not
  // load counts as no profile.
  if (!document.LoadInCodePage(m_path)) return false;
  const XMLElement& root = *document.GetRootElement();
  if (HasChildNamed(root, kChecksum)) return true;
  for (const XMLElement* data : root.GetElements())
    if (data->GetName() == kData && HasChildNamed(*data, kPreferences)) return true;
  return false;
}
