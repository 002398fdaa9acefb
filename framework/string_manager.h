// The framework's text table, loaded from the language file named in
// "app.ini".
#pragma once

#include <memory>

class kiteStringTable;

namespace ROZOFramework {

class CStringManager {
 public:
  CStringManager();
  ~CStringManager();
  CStringManager(const CStringManager&) = delete;
  CStringManager& operator=(const CStringManager&) = delete;

  // Replaces the held table by one read from the file.
  void Load(const char* fileName);
  // Null when no table is held or the key is missing.
  const char* GetString(const char* key) const;

 private:
  std::unique_ptr<kiteStringTable> m_table;
};

}  // namespace ROZOFramework
