// What has been told, so that a fault met every frame is told once: the
// first call for a key (a message, a name) answers yes, every later one no.
// For a run of equal lines in a log, kiteLogGate counts the repeats instead.
#pragma once

#include <set>
#include <string>

class kiteToldOnce {
 public:
  // True the first time this key is asked for, false ever after.
  bool First(const std::string& key) { return m_told.insert(key).second; }

 private:
  std::set<std::string> m_told;
};
