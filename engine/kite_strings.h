// String tables: named texts read from a "[KITESTRINGTABLE]" file. The
// application's text table and the framework's language file are such files.
#pragma once

#include <forward_list>
#include <string>

#include "engine/kite.h"
#include "engine/kite_engine_ref.h"

class kiteStringTable {
 public:
  // Reads the table from the file (through Kite::Resource_Load). A missing
  // file gives an empty table; a file with a wrong header or a broken entry
  // logs "String table <name> has incorrect format." and keeps what was read
  // before the fault.
  explicit kiteStringTable(const char* fileName);
  kiteStringTable(const kiteStringTable&) = delete;
  kiteStringTable& operator=(const kiteStringTable&) = delete;

  // The text of the newest entry with exactly this name (case matters), or
  // null when there is none. The text lives as long as the table.
  const char* GetString(const char* name) const;
  // Adds an entry that takes precedence over earlier ones of the same name.
  // The name is cut to its first 63 characters, as in a file.
  void AddString(const char* name, const char* value);

 private:
  struct NamedString {
    std::string name;
    std::string value;
  };

  void Parse(const char* text, std::size_t length, const char* fileName);
  void LogIncorrectFormat(const char* fileName);

  KiteEngineRef kite_;
  std::forward_list<NamedString> strings_;  // newest first
};
