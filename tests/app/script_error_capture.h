// Captures what the script host reports: console lines through its sink,
// and the "Lua error: " rows of a "Log.html" in a fresh folder.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "App/script_manager.h"
#include "framework/log.h"
#include "tests/framework/reported_rows.h"
#include "tests/framework/temp_folder.h"

namespace apptest {

class ScriptErrorCapture {
 public:
  ScriptErrorCapture() {
    ROZOFramework::CLog* log = ROZOFramework::CLog::GetInstance();
    log->SetClock([] { return ROZOFramework::LogTime{}; });
    log->SetFactsSource([] { return ROZOFramework::SystemFacts{}; });
    log->SetPath(m_folder / "Log.html");
    EXPECT_TRUE(log->WriteHeader());
    CScriptManager::GetInstance()->SetConsoleSink(
        [this](const std::string& message) { m_consoleLines.push_back(message); });
  }
  ~ScriptErrorCapture() {
    CScriptManager::GetInstance()->SetConsoleSink(nullptr);
    ROZOFramework::CLog::GetInstance()->SetPath("");
  }
  ScriptErrorCapture(const ScriptErrorCapture&) = delete;
  ScriptErrorCapture& operator=(const ScriptErrorCapture&) = delete;

  const std::vector<std::string>& ConsoleLines() const { return m_consoleLines; }

  // The text after "Lua error: " of every such row, in order, a counted
  // repeat read as rows of its own.
  std::vector<std::string> LogErrorMessages() const {
    frameworktest::FlushLog();
    static const std::string kPrefix = "Lua error: ";
    static const std::string kRowEnd = "\t</FONT></TD>\n</TR>";
    const std::string document = frameworktest::ReadFile(m_folder / "Log.html");
    std::vector<std::string> messages;
    for (std::size_t at = document.find(kPrefix); at != std::string::npos; at = document.find(kPrefix, at)) {
      at += kPrefix.size();
      const std::size_t end = document.find(kRowEnd, at);
      messages.push_back(document.substr(at, end - at));
    }
    return frameworktest::ExpandRepeats(messages);
  }

  const frameworktest::TempFolder& Folder() const { return m_folder; }

 private:
  frameworktest::TempFolder m_folder;
  std::vector<std::string> m_consoleLines;
};

}  // namespace apptest
