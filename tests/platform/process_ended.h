// Whether a process has ended: gone, or a zombie that nobody collected yet.
// Tests wait for a process they had ended this way; a hang is left to the
// test runner's timeout.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <fstream>
#include <string>
#include <thread>

namespace platformtest {

inline bool ProcessEnded(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  if (!std::getline(stat, line)) return true;
  // "pid (name) state ...": the name may hold spaces and parentheses.
  const std::string::size_type close = line.rfind(')');
  return close != std::string::npos && close + 2 < line.size() && line[close + 2] == 'Z';
}

inline void WaitUntilProcessEnded(pid_t pid) {
  while (!ProcessEnded(pid)) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

}  // namespace platformtest
