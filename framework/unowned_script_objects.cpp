/*
 * Keeps a process-wide list of objects with type-erased deleters, found by whole-object address
 * or, for entities, by entity-part address.
 */
#include "framework/unowned_script_objects.h"

#include <algorithm>

namespace ROZOFramework {

CUnownedScriptObjects& CUnownedScriptObjects::Instance() {
  static CUnownedScriptObjects s_instance;
  return s_instance;
}

namespace {

template <class Entry>
bool Matches(const Entry& entry, const void* key) {
  // Either address finds the entry; a null entityKey never matches, even a null key.
  return entry.key == key || (entry.entityKey && entry.entityKey == key);
}

}  // namespace

void CUnownedScriptObjects::KeepObject(const void* key, const void* entityKey, void* kept, Deleter deleter) {
  // A duplicate keep is dropped, so the first deleter stays.
  if (HoldsObject(key)) return;
  m_objects.push_back(Entry{key, entityKey, kept, deleter});
}

void CUnownedScriptObjects::ReleaseObject(const void* key) {
  auto found =
      std::find_if(m_objects.begin(), m_objects.end(), [key](const Entry& e) { return Matches(e, key); });
  // Only the first match is erased, and the object is not deleted.
  if (found != m_objects.end()) m_objects.erase(found);
}

bool CUnownedScriptObjects::HoldsObject(const void* key) const {
  return std::any_of(m_objects.begin(), m_objects.end(), [key](const Entry& e) { return Matches(e, key); });
}

void CUnownedScriptObjects::DeleteAll() {
  while (!m_objects.empty()) {
    // Out of the list before its destructor runs, which may change the list.
    const Entry entry = m_objects.back();
    m_objects.pop_back();
    // The loop checks for emptiness again after each deleter, so objects a destructor keeps are
    // deleted as well.
    entry.deleter(entry.kept);
  }
}

}  // namespace ROZOFramework
