// The HTML log "Log.html": at start-up the file is rewritten with the blocks
// of the five most recent previous runs and a new block for this run (date,
// time and a description of the machine); every message then becomes a table
// row inserted just before the closing tags, so the file is a complete HTML
// document after every row. The file is opened and closed for each row, so
// it keeps every row written before a crash.
//
// The file stays bounded: start-up reads and keeps at most the last 1 MiB of
// the earlier runs, and a run writes at most 2 MiB of rows. A row equal to
// the one before it is counted instead of written again (see kiteLogGate).
#pragma once

#include <functional>
#include <string>
#include <thread>
#include <utility>

#include "engine/kite_log_gate.h"
#include "framework/system_info.h"

namespace ROZOFramework {

// A moment of local time as the log prints it (month 1-12, year in full).
struct LogTime {
  int year = 0, month = 0, day = 0;
  int hour = 0, minute = 0, second = 0;
};

class CLog {
 public:
  using Clock = std::function<LogTime()>;
  using FactsSource = std::function<SystemFacts()>;

  // The process's log, created on first use and destroyed at process exit.
  static CLog* GetInstance();
  static void DestroyInstance();

  // A log of its own (tests); the program uses GetInstance. Reads the local
  // clock and the machine's facts unless told otherwise.
  CLog();
  ~CLog();
  CLog(const CLog&) = delete;
  CLog& operator=(const CLog&) = delete;

  // A new path ends the repeats of the old one.
  void SetPath(const std::string& path);
  const std::string& GetPath() const { return m_path; }
  void SetClock(Clock clock) { m_clock = std::move(clock); }
  void SetFactsSource(FactsSource source) { m_facts = std::move(source); }

  // Rewrites the file for this run. False when it cannot be written.
  bool WriteHeader();

  // Messages are written as they are: callers put HTML into them on purpose.
  void Info(const std::string& message);
  void Debug(const std::string& message);
  void Warning(const std::string& message);
  void Error(const std::string& message);

  // Inserts one row before the footer, or counts it when it repeats the
  // row before. A row that finds no file (no path yet, or the file cannot be
  // opened) or comes after the run's limit is dropped and false returned.
  bool WriteRow(const std::string& cellText);

  // Writes the count of a repeated row held back (done at exit too).
  void Flush();

 private:
  std::string BlockText() const;
  std::string RowText(const std::string& cellText) const;
  bool RewriteWhole(const std::string& rowText) const;
  std::size_t InsertRow(const std::string& cellText);
  bool InsertRowText(const std::string& row);
  void LetGoOfOldFile();

  std::string m_path;
  std::string m_document;  // head and this run's block
  std::thread m_oldFileClosing;
  std::string m_footer;    // empty until the header is written
  Clock m_clock;
  FactsSource m_facts;
  kiteLogGate m_gate;
};

}  // namespace ROZOFramework
