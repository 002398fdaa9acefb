/*
 * Sends entries through kiteLogGate. Pass either counts a repeat of the last entry, or flushes any
 * held count and then writes the new entry. Write keeps a running byte total; when an entry would
 * cross the limit it writes the limit note instead and refuses every later entry until Restart.
 */
#include "engine/kite_log_gate.h"

#include <utility>

kiteLogGate::kiteLogGate(std::size_t byteLimit, std::string limitNote, Writer writer)
    : m_byteLimit(byteLimit), m_limitNote(std::move(limitNote)), m_writer(std::move(writer)) {}

// For entry "x", 1 repeat gives "x (repeated 1 time)" and 3 give "x (repeated 3 times)".
std::string kiteLogGate::RepeatNote(const std::string& entry, long repeats) {
  return entry + " (repeated " + std::to_string(repeats) + (repeats == 1 ? " time)" : " times)");
}

bool kiteLogGate::Pass(const std::string& entry) {
  if (m_hasLast && entry == m_last) {
    ++m_repeats;
    return true;
  }
  // The held count is flushed first, so the repeat note lands before the new entry.
  Flush();
  m_hasLast = true;
  m_last = entry;
  return Write(entry);
}

void kiteLogGate::Flush() {
  if (m_repeats == 0) return;
  const long repeats = m_repeats;
  m_repeats = 0;
  Write(RepeatNote(m_last, repeats));
}

void kiteLogGate::Restart() {
  m_written = 0;
  m_full = false;
  m_hasLast = false;
  m_last.clear();
  m_repeats = 0;
}

bool kiteLogGate::Write(const std::string& entry) {
  if (m_full) return false;
  // Judged by the entry's own length: the writer's framing adds a little.
  if (m_written + entry.size() > m_byteLimit) {
    m_full = true;
    m_writer(m_limitNote);
    return false;
  }
  const std::size_t taken = m_writer(entry);
  m_written += taken;
  return taken != 0;
}
