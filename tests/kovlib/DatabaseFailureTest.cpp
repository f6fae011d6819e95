// Every verb that writes the parts database, run while another connection
// holds Parts.abd in an exclusive transaction: the library change stays, the
// database failure is reported and counted, and the exit code is 1.
#include <gtest/gtest.h>

#include <memory>

#include "KovlibTestSupport.h"

namespace kovlib_test {
namespace {

namespace fs = std::filesystem;
using Lines = std::vector<std::string>;

// Stands for the line that reports the database failure.
const std::string kDatabaseLine = "Failed Parts.abd: ...";

TEST_F(KovlibTest, ALockedPartsDatabaseCountsAsAFailure) {
  struct Case {
    Lines args;  // "WS" stands for the case's own workspace
    Lines lines;
  };
  const std::vector<Case> cases = {
      {{"copy", "--workspace", "WS", "IC.PART", "74HC00D", "--to", "RESISTOR.PART"},
       {"Copied 74HC00D", kDatabaseLine, "Copied 1, skipped 0, failed 1"}},
      {{"move", "--workspace", "WS", "IC.PART", "74HC00D", "--to", "RESISTOR.PART"},
       {"Moved 74HC00D", kDatabaseLine, "Moved 1, copied 0, skipped 0, failed 1"}},
      {{"delete", "--workspace", "WS", "IC.PART", "74HC00D"},
       {"Deleted 74HC00D", kDatabaseLine, "Deleted 1, failed 1"}},
      {{"rename", "--workspace", "WS", "IC.PART", "74HC04D", "74HC04X"},
       {"Renamed 74HC04D to 74HC04X", kDatabaseLine, "Renamed 1, failed 1"}},
      {{"rmlib", "--workspace", "WS", "CAPACITOR.PART"},
       {"Deleted CAPACITOR.PART", kDatabaseLine, "Deleted 1, failed 1"}},
      {{"renlib", "--workspace", "WS", "CAPACITOR.PART", "CAPS"},
       {"Renamed CAPACITOR.PART to CAPS.PART", kDatabaseLine, "Renamed 1, failed 1"}},
      {{"newlib", "--workspace", "WS", "element", "MINE"},
       {"Created NewElement1.PART", "Renamed NewElement1.PART to MINE.PART", kDatabaseLine,
        "Created 1, renamed 1, failed 1"}},
      {{"db", "update-search", "--workspace", "WS", "BULK.PART"}, {}},
      {{"seq", "set", "--workspace", "WS", "PART", "RESISTOR.PART", "BULK.PART"}, {"RESISTOR.PART", "BULK.PART"}},
  };
  // Each case on a workspace of its own, all at once: each waits out the lock.
  std::vector<Lines> requests;
  std::vector<std::unique_ptr<DatabaseLock>> locks;
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const fs::path ws = sample("ws" + std::to_string(i));
    Lines args = cases[i].args;
    for (std::string& a : args)
      if (a == "WS") a = ws.string();
    requests.push_back(args);
    locks.push_back(std::make_unique<DatabaseLock>(ws / "LIB" / "Parts.abd"));
    ASSERT_TRUE(locks.back()->held());
  }
  const std::vector<RunResult> results = runTogether(requests);
  locks.clear();
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const Case& c = cases[i];
    const RunResult& r = results[i];
    SCOPED_TRACE(::testing::PrintToString(c.args));
    EXPECT_EQ(r.exitCode, 1) << r.out << r.err;
    EXPECT_NE(r.err.find("kovlib: " + c.args[0] + (c.args[1].rfind("--", 0) == 0 ? "" : " " + c.args[1]) +
                         ": Parts database "),
              std::string::npos)
        << r.err;
    Lines lines = r.lines();
    for (std::string& line : lines) {
      if (line.rfind("Failed Parts.abd: ", 0) == 0 && line.ends_with("database is locked")) line = kDatabaseLine;
    }
    EXPECT_EQ(lines, c.lines) << r.out;
  }
}

}  // namespace
}  // namespace kovlib_test
