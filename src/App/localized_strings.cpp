/*
 * Keeps one string table owned by the singleton; every lookup goes through it, and a null table
 * stands for nothing loaded.
 */
#include "App/localized_strings.h"

#include "App/startup_constants.h"
#include "engine/kite_strings.h"

CLocalizedStrings* CLocalizedStrings::GetInstance() {
  static CLocalizedStrings instance;
  return &instance;
}

CLocalizedStrings::CLocalizedStrings() = default;
CLocalizedStrings::~CLocalizedStrings() = default;

void CLocalizedStrings::Load(const std::string& path) {
  // The old table is freed before the new file is read, so two tables never exist at once.
  m_table.reset();
  m_table = std::make_unique<kiteStringTable>(path.c_str());
  // Each goes in front of everything before it, so the file can never hide
  // the application's own messages.
  for (const BuiltInText& builtIn : kBuiltInTexts) m_table->AddString(builtIn.key, builtIn.text);
}

std::string CLocalizedStrings::GetString(const std::string& key) const {
  if (!m_table) return kMissingTextMarker;
  const char* text = m_table->GetString(key.c_str());
  // A key the table lacks comes back as the marker followed by the key, so the missing key shows
  // on screen.
  return text ? std::string(text) : kMissingTextMarker + key;
}

bool CLocalizedStrings::HasString(const std::string& key) const {
  return m_table && m_table->GetString(key.c_str()) != nullptr;
}

std::string CLocalizedStrings::GetStringOr(const std::string& key, const std::string& words) const {
  // HasString is checked first, so a missing key yields the given words rather than the marker
  // text.
  return HasString(key) ? GetString(key) : words;
}

void CLocalizedStrings::Clear() { m_table.reset(); }
