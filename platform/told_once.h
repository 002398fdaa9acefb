// What has been told, so that a fault met every frame is told once: the
// first call for a key (a message, a name) answers yes, every later one no.
// A log counts a run of equal lines instead (engine/kite_log_gate.h).
#pragma once

#include <set>
#include <string>

namespace platform {

class ToldOnce {
 public:
  // True the first time this key is asked for, false ever after (until
  // Forget).
  bool First(const std::string& key) { return m_told.insert(key).second; }
  // Every key may be told again.
  void Forget() { m_told.clear(); }

 private:
  std::set<std::string> m_told;
};

}  // namespace platform
