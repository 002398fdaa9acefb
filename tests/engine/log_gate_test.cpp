// The gate both logs write through, alone, with a writer that records what
// reaches it: repeats counted and told once, the byte limit with its one
// note, a writer that fails, and a new run.
#include "engine/kite_log_gate.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace {

constexpr char kNote[] = "full";
constexpr char kFlush[] = "<flush>";
constexpr char kRestart[] = "<restart>";

struct GateCase {
  const char* name;
  std::size_t limit;
  // Entries the writer cannot write.
  std::set<std::string> failing;
  // Entries handed to Pass, and kFlush and kRestart for those calls.
  std::vector<std::string> steps;
  // What Pass returned, one per entry.
  std::vector<bool> passed;
  // What reached the writer, in order.
  std::vector<std::string> written;
};

TEST(LogGateTest, RepeatsLimitFailedWritesAndNewRuns) {
  // The writer takes one byte more than the entry, as a log's framing does,
  // and nothing for an entry it fails.
  const GateCase cases[] = {
      {"a repeat is counted and told when another entry comes", 100, {},
       {"a", "a", "a", "b"}, {true, true, true, true},
       {"a", "a (repeated 2 times)", "b"}},
      {"one repeat is told in the singular at a flush", 100, {},
       {"a", "a", kFlush}, {true, true},
       {"a", "a (repeated 1 time)"}},
      {"a flush tells the count once and nothing without repeats", 100, {},
       {"a", kFlush, "b", "b", kFlush, kFlush, "b"}, {true, true, true, true},
       {"a", "b", "b (repeated 1 time)"}},
      {"an entry equal to an earlier but not the last one is written", 100, {},
       {"a", "b", "a"}, {true, true, true},
       {"a", "b", "a"}},
      {"the framing counts against the limit; past it one note, then nothing", 10, {},
       {"aaaa", "bbbb", "c", "d", kFlush}, {true, true, false, false},
       {"aaaa", "bbbb", kNote}},
      {"repeats past the limit are counted but never told", 8, {},
       {"aaaa", "bbbbbbb", "bbbbbbb", "bbbbbbb", kFlush, "c"}, {true, false, true, true, false},
       {"aaaa", kNote}},
      // 25 + 7 + 8 bytes fill the 40 exactly: the failed write took none.
      {"a failed write takes none of the limit and its repeats are still counted", 40, {"xxxxxx"},
       {"xxxxxx", "xxxxxx", "yyyyyy", "zzzzzzzz"}, {false, true, true, true},
       {"xxxxxx", "xxxxxx (repeated 1 time)", "yyyyyy", "zzzzzzzz"}},
      {"a new run starts a fresh allowance and forgets the last entry and its repeats", 6, {},
       {"aaaa", "bbbb", kRestart, "bbbb", "bbbb", kRestart, "bbbb"}, {true, false, true, true, true},
       {"aaaa", kNote, "bbbb", "bbbb"}},
  };
  for (const GateCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> written;
    kiteLogGate gate(c.limit, kNote, [&](const std::string& entry) -> std::size_t {
      written.push_back(entry);
      return c.failing.count(entry) ? 0 : entry.size() + 1;
    });
    std::vector<bool> passed;
    for (const std::string& step : c.steps) {
      if (step == kFlush)
        gate.Flush();
      else if (step == kRestart)
        gate.Restart();
      else
        passed.push_back(gate.Pass(step));
    }
    EXPECT_EQ(passed, c.passed);
    EXPECT_EQ(written, c.written);
  }
}

}  // namespace
