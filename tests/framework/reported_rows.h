// Log rows as they were reported. A log writes a row that repeats the one
// before it once, and later its count as the same row followed by
// " (repeated N times)"; a test that counts reports reads such a row as N
// more of the same. The log is flushed first, so the count of a repeat
// still held back is in the file.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "framework/log.h"

namespace frameworktest {

// How many repeats the row's note counts (0 without a note); `text` gets
// the row without its note.
inline long RepeatsNoted(const std::string& row, std::string* text) {
  static const std::string kMark = " (repeated ";
  *text = row;
  const std::size_t mark = row.rfind(kMark);
  if (mark == std::string::npos) return 0;
  const std::size_t digits = mark + kMark.size();
  const std::size_t digitsEnd = row.find_first_not_of("0123456789", digits);
  if (digitsEnd == std::string::npos || digitsEnd == digits) return 0;
  const std::string rest = row.substr(digitsEnd);
  if (rest != " time)" && rest != " times)") return 0;
  *text = row.substr(0, mark);
  return std::stol(row.substr(digits, digitsEnd - digits));
}

inline std::vector<std::string> ExpandRepeats(const std::vector<std::string>& rows) {
  std::vector<std::string> reported;
  for (const std::string& row : rows) {
    std::string text;
    const long repeats = RepeatsNoted(row, &text);
    if (repeats == 0) reported.push_back(row);
    reported.insert(reported.end(), static_cast<std::size_t>(repeats), text);
  }
  return reported;
}

// Writes the count of a repeated row that the log still holds back.
inline void FlushLog() { ROZOFramework::CLog::GetInstance()->Flush(); }

}  // namespace frameworktest
