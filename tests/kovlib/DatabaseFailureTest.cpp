// Every verb that writes the parts database, run while another connection
// holds Parts.abd in an exclusive transaction: the library change stays, the
// database failure is reported and counted, the exit code is 1, and the user
// is told which libraries' rows Update in Search brings in step.
#include <gtest/gtest.h>

#include <algorithm>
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
    Lines outOfStep = {};  // the libraries the hint names
  };
  const std::vector<Case> cases = {
      {{"copy", "--workspace", "WS", "IC.PART", "74HC00D", "--to", "RESISTOR.PART"},
       {"Copied 74HC00D", kDatabaseLine, "Copied 1, skipped 0, failed 1"},
       {"RESISTOR.PART"}},
      {{"move", "--workspace", "WS", "IC.PART", "74HC00D", "--to", "RESISTOR.PART"},
       {"Moved 74HC00D", kDatabaseLine, "Moved 1, copied 0, skipped 0, failed 1"},
       {"RESISTOR.PART", "IC.PART"}},
      {{"delete", "--workspace", "WS", "ic.part", "74HC00D"},
       {"Deleted 74HC00D", kDatabaseLine, "Deleted 1, failed 1"},
       {"IC.PART"}},
      {{"rename", "--workspace", "WS", "IC.PART", "74HC04D", "74HC04X"},
       {"Renamed 74HC04D to 74HC04X", kDatabaseLine, "Renamed 1, failed 1"},
       {"IC.PART"}},
      {{"rmlib", "--workspace", "WS", "CAPACITOR.PART"},
       {"Deleted CAPACITOR.PART", kDatabaseLine, "Deleted 1, failed 1"},
       {"CAPACITOR.PART"}},
      {{"renlib", "--workspace", "WS", "CAPACITOR.PART", "CAPS"},
       {"Renamed CAPACITOR.PART to CAPS.PART", kDatabaseLine, "Renamed 1, failed 1"},
       {"CAPS.PART", "CAPACITOR.PART"}},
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
    const std::string verb = "kovlib: " + c.args[0] + ": ";
    const std::string lead = verb + "run Update in Search on ";
    Lines hinted;
    for (const std::string& line : splitAt(r.err, "\n")) {
      if (line.rfind(lead, 0) != 0) continue;
      const std::string library = line.substr(lead.size(), line.find(' ', lead.size()) - lead.size());
      hinted.push_back(library);
      EXPECT_EQ(line, lead + library + " to bring its rows of Parts.abd in step (kovlib db update-search --workspace " +
                          requests[i][2] + " " + library + ")");
    }
    EXPECT_EQ(hinted, c.outOfStep) << r.err;
  }

  // The hint brings the rows in step: a deleted or renamed library's rows go,
  // the renamed one's come under its new name.
  const fs::path renamed = tmp_.path() / "ws5";
  auto rowsOf = [&](const std::string& library) {
    const RunResult r = run({"db", "rows", "--workspace", renamed.string(), library});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    return r.lines().size() - 1;  // without the header
  };
  const std::size_t rows = rowsOf("CAPACITOR.PART");
  ASSERT_GT(rows, 0u);
  EXPECT_EQ(rowsOf("CAPS.PART"), 0u);
  for (const char* library : {"CAPS.PART", "CAPACITOR.PART"}) {
    const RunResult r = run({"db", "update-search", "--workspace", renamed.string(), library});
    EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
  }
  EXPECT_EQ(rowsOf("CAPS.PART"), rows);
  EXPECT_EQ(rowsOf("CAPACITOR.PART"), 0u);
  const auto devlibs = iniList(readIni(renamed / "suite.ini"), "DEVLIBS");
  EXPECT_EQ(std::count(devlibs.begin(), devlibs.end(), "CAPS.PART"), 1);
  EXPECT_EQ(std::count(devlibs.begin(), devlibs.end(), "CAPACITOR.PART"), 0);
}

}  // namespace
}  // namespace kovlib_test
