// What keeps a log from flooding, shared by the text log "app.log" and the
// framework's "Log.html". An entry equal to the one before it is not written
// again but counted; the count goes into the log as one entry ("... (repeated
// 312 times)") when a different entry comes or when the log is flushed, so a
// fault met every frame costs two entries instead of sixty a second. And a
// run's entries stop at a byte limit, after one entry that says so.
#pragma once

#include <cstddef>
#include <functional>
#include <string>

class kiteLogGate {
 public:
  // Writes one entry and returns the bytes it took, 0 when it could not.
  using Writer = std::function<std::size_t(const std::string& entry)>;

  // limitNote is written, outside the limit, by the first entry that would
  // go beyond it.
  kiteLogGate(std::size_t byteLimit, std::string limitNote, Writer writer);

  // Writes the entry, or counts it when it repeats the one before. False
  // when it was neither written nor counted (the writer failed, or the limit
  // is reached).
  bool Pass(const std::string& entry);

  // Writes the count of the held-back repeats, if any.
  void Flush();

  // A new run: the limit and the repeats start afresh.
  void Restart();

  static std::string RepeatNote(const std::string& entry, long repeats);

 private:
  bool Write(const std::string& entry);

  std::size_t m_byteLimit;
  std::string m_limitNote;
  Writer m_writer;
  std::size_t m_written = 0;
  bool m_full = false;
  bool m_hasLast = false;
  std::string m_last;
  long m_repeats = 0;
};
