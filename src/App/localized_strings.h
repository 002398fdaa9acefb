// The application's text table: every text the program itself shows the
// player is looked up here by key. Four warning texts are built in, ahead of
// the file's entries, so the application's own messages read right even
// with a missing or incomplete file.
#pragma once

#include <memory>
#include <string>

class kiteStringTable;

class CLocalizedStrings {
 public:
  // Created empty on first use; lives until the process ends.
  static CLocalizedStrings* GetInstance();

  ~CLocalizedStrings();
  CLocalizedStrings(const CLocalizedStrings&) = delete;
  CLocalizedStrings& operator=(const CLocalizedStrings&) = delete;

  // Replaces the table, built-in texts included, by the file's entries
  // behind the built-in texts. A file that cannot be read leaves the
  // built-in texts alone.
  void Load(const std::string& path);
  // The text of the key; "$ NO STRING $" followed by the key when the table
  // lacks it, and "$ NO STRING $" alone before anything is loaded.
  std::string GetString(const std::string& key) const;
  bool HasString(const std::string& key) const;
  // The text of the key, or the given words when the table lacks it: for
  // messages a game may word in its own table but need not.
  std::string GetStringOr(const std::string& key, const std::string& words) const;
  // Back to nothing loaded.
  void Clear();

 private:
  CLocalizedStrings();

  std::unique_ptr<kiteStringTable> m_table;
};
