// The headless engine with its text log "app.log" in the test's temporary
// folder, and helpers to write files there and to read the log back.
#pragma once

#include <fstream>
#include <iterator>
#include <string>

#include "engine_fixture.h"

namespace enginetest {

class LoggedEngineTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    engine->System_SetStateString(LogFile, "app.log");
  }

  // Writes a file of the given bytes into the temporary folder.
  void WriteFile(const std::string& name, const std::string& bytes) const {
    std::ofstream out(tempDir + "/" + name, std::ios::binary | std::ios::trunc);
    out << bytes;
  }

  // The log as written so far, the count of a repeat still held back
  // included.
  std::string ReadLog() const {
    engine->logGate.Flush();
    std::ifstream in(tempDir + "/app.log", std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
};

}  // namespace enginetest
