// Library operations on a workspace without design.json: copy, move, rename
// and delete of library objects need no open design; only the project
// library does.
#include <gtest/gtest.h>

#include <algorithm>

#include "KovlibTestSupport.h"

namespace kovlib_test {
namespace {

namespace fs = std::filesystem;
using Lines = std::vector<std::string>;

TEST_F(KovlibTest, LibraryOperationsNeedNoDesign) {
  const fs::path ws = sample("ws");
  // Removing design.json makes every later command run with no open design, and the check after
  // the loop confirms that none of them writes it back.
  fs::remove(ws / "design.json");
  // Each call lists the library again, so every check sees the state left by the most recent
  // command.
  auto holds = [&](const std::string& library, const std::string& name) {
    const Lines all = listedNames(ws, library);
    return std::find(all.begin(), all.end(), name) != all.end();
  };
  struct Case {
    Lines args;  // after the verb and its --workspace
    Lines lines;
    Lines present, absent;  // "LIBRARY/NAME" afterwards
  };
  // The cases run in order against the same workspace. The final delete of IC.PART/74HC00D can
  // only succeed because the first case copied that part rather than moving it.
  const std::vector<Case> cases = {
      {{"copy", "IC.PART", "74HC00D", "--to", "RESISTOR.PART"},
       {"Copied 74HC00D", "Copied 1, skipped 0, failed 0"},
       {"RESISTOR.PART/74HC00D", "IC.PART/74HC00D"},
       {}},
      {{"move", "IC.PART", "74HC02D", "--to", "RESISTOR.PART"},
       {"Moved 74HC02D", "Moved 1, copied 0, skipped 0, failed 0"},
       {"RESISTOR.PART/74HC02D"},
       {"IC.PART/74HC02D"}},
      {{"move", "IC.PACKAGE", "DIP-14", "--to", "DISCRETE.PACKAGE"},
       {"Moved DIP-14", "Moved 1, copied 0, skipped 0, failed 0"},
       {"DISCRETE.PACKAGE/DIP-14"},
       {"IC.PACKAGE/DIP-14"}},
      {{"rename", "IC.PART", "74HC04D", "74HC04X"},
       {"Renamed 74HC04D to 74HC04X", "Renamed 1, failed 0"},
       {"IC.PART/74HC04X"},
       {"IC.PART/74HC04D"}},
      {{"rename", "IC.SYMBOL", "AND2", "AND2X"},
       {"Renamed AND2 to AND2X", "Renamed 1, failed 0"},
       {"IC.SYMBOL/AND2X"},
       {"IC.SYMBOL/AND2"}},
      {{"delete", "IC.PART", "74HC00D"}, {"Deleted 74HC00D", "Deleted 1, failed 0"}, {}, {"IC.PART/74HC00D"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.args));
    // The workspace option goes straight after the verb. For example, {"rename", "IC.PART",
    // "74HC04D", "74HC04X"} becomes {"rename", "--workspace", ws, "IC.PART", "74HC04D",
    // "74HC04X"}.
    Lines args = {c.args[0], "--workspace", ws.string()};
    args.insert(args.end(), c.args.begin() + 1, c.args.end());
    const RunResult r = run(args);
    EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
    // The whole output must match line for line, so both the per-object line and the closing
    // totals line are checked.
    EXPECT_EQ(r.lines(), c.lines) << r.err;
    for (const std::string& at : c.present) {
      // The split is made at the first slash, which works because no library or object name in
      // these cases contains one.
      const auto slash = at.find('/');
      EXPECT_TRUE(holds(at.substr(0, slash), at.substr(slash + 1))) << at;
    }
    for (const std::string& at : c.absent) {
      const auto slash = at.find('/');
      EXPECT_FALSE(holds(at.substr(0, slash), at.substr(slash + 1))) << at;
    }
  }
  EXPECT_FALSE(fs::exists(ws / "design.json"));

  // The project library is absent: nothing to copy or delete from.
  for (const Lines& args : {Lines{"copy", "--workspace", ws.string(), "(PROJECT LIBRARY)", "X", "--to", "IC.PART"},
                            Lines{"delete", "--workspace", ws.string(), "(PROJECT LIBRARY)", "X"}}) {
    const RunResult r = run(args);
    // A refusal exits with status 2, puts exactly one prefixed line on stderr and leaves stdout
    // empty.
    EXPECT_EQ(r.exitCode, 2) << r.out << r.err;
    EXPECT_EQ(r.err, "kovlib: " + args[0] + ": the workspace has no open design\n");
    EXPECT_TRUE(r.out.empty()) << r.out;
  }
}

}  // namespace
}  // namespace kovlib_test
