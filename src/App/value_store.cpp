/*
 * Boxes each value in a CValueHolder of its own type, held by the map through its
 * reference-counted base. The typed getters recover the type by dynamic_cast, so a name answers
 * only for the type it was last set with.
 */
#include "App/value_store.h"

#include <utility>

#include "App/value_holder.h"

template <class T>
void CValueStore::Set(T value, const std::string& name) {
  // Assigning through the map drops the old holder's reference, whatever type it held.
  m_values[name] = new CValueHolder<T>(std::move(value));
}

template <class T>
bool CValueStore::Get(const std::string& name, T& out) const {
  const auto found = m_values.find(name);
  if (found == m_values.end()) return false;
  // A holder of another type fails the cast. For example, after SetIntValue(3, "w"),
  // GetFloatValue("w", f) returns false and leaves f untouched.
  const auto* holder = dynamic_cast<const CValueHolder<T>*>(found->second.Get());
  if (!holder) return false;
  out = holder->GetValue();
  return true;
}

void CValueStore::SetIntValue(int value, const std::string& name) { Set(value, name); }
void CValueStore::SetBoolValue(bool value, const std::string& name) { Set(value, name); }
void CValueStore::SetFloatValue(float value, const std::string& name) { Set(value, name); }
void CValueStore::SetStringValue(const std::string& value, const std::string& name) { Set(value, name); }

bool CValueStore::GetIntValue(const std::string& name, int& out) const { return Get(name, out); }
bool CValueStore::GetBoolValue(const std::string& name, bool& out) const { return Get(name, out); }
bool CValueStore::GetFloatValue(const std::string& name, float& out) const { return Get(name, out); }
bool CValueStore::GetStringValue(const std::string& name, std::string& out) const { return Get(name, out); }

bool CValueStore::HasValue(const std::string& name) const { return m_values.count(name) != 0; }

void CValueStore::RemoveValue(const std::string& name) { m_values.erase(name); }
