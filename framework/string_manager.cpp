/*
 * Holds at most one string table, read by Load, and answers key lookups through it; lookups give
 * null until a table is loaded.
 */
#include "framework/string_manager.h"

#include "engine/kite_strings.h"

namespace ROZOFramework {

CStringManager::CStringManager() = default;
CStringManager::~CStringManager() = default;

void CStringManager::Load(const char* fileName) {
  // The old table is freed before the new one is read, so the two are never held at once.
  m_table.reset();
  m_table = std::make_unique<kiteStringTable>(fileName);
}

const char* CStringManager::GetString(const char* key) const {
  return m_table ? m_table->GetString(key) : nullptr;
}

}  // namespace ROZOFramework
