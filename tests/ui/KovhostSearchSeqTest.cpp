// kovhost's search sequence action and Update in Search chosen from the
// context menu: the dialog driven as the user drives it, and what reaches the
// profile, the parts database and the other modules.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "KovhostTestSupport.h"

namespace {

using namespace kovhost_test;

// The lines of one kind in the first "SearchSeq dump".
std::vector<std::string> dumpedKind(const std::vector<std::string>& lines, const std::string& kind) {
  std::vector<std::string> entries;
  const auto dump = std::find(lines.begin(), lines.end(), "SearchSeq dump");
  if (dump == lines.end()) return entries;
  for (auto it = dump + 1; it != lines.end() && it->rfind("  ", 0) == 0; ++it) {
    if (it->rfind("  " + kind, 0) != 0) continue;
    entries.push_back(*it);
    for (auto e = it + 1; e != lines.end() && e->rfind("    ", 0) == 0; ++e) entries.push_back(*e);
    break;
  }
  return entries;
}

class KovhostSearchSeqTest : public KovhostTest {};

TEST_F(KovhostSearchSeqTest, AcceptStoresTheOrderAndTellsTheModules) {
  const fs::path ws = copyWorkspace("accept");
  const ProgramRun run = runScript("accept",
                                   "searchseq check PART BULK.PART; select PART BULK.PART; up; dump; "
                                   "uncheck PART 1; accept\n",
                                   {}, ws);
  EXPECT_EQ(run.exitCode, 0) << run.out << run.err;
  EXPECT_EQ(countLines(run.lines, "Modal frmSearchSeq | Library Search Sequence"), 1) << run.out;
  // The sample's six element libraries in their order, BULK.PART checked and moved up once.
  const std::vector<std::string> part = dumpedKind(run.lines, "PART");
  ASSERT_GE(part.size(), 8u) << run.out;
  EXPECT_EQ(part[0], "  PART (shown) | up 1 | down 1");
  EXPECT_EQ(part[6], "    [x] BULK.PART <");
  EXPECT_EQ(part[7], "    [x] SYSTEM.PART");
  EXPECT_EQ(countLines(run.lines, "SearchSeq up"), 1) << run.out;
  // The database is closed to the others before Accept marks it, then the change is announced.
  const auto access = std::find(run.lines.begin(), run.lines.end(), "NotifyServer KOVEXPLR All,CLOSE_ACCESS");
  const auto ssq = std::find(run.lines.begin(), run.lines.end(), "NotifyServer KOVEXPLR All,SSQ");
  ASSERT_NE(access, run.lines.end()) << run.out;
  ASSERT_NE(ssq, run.lines.end()) << run.out;
  EXPECT_LT(access, ssq);

  const ProgramRun shown = runKovlib({"seq", "show", "--workspace", ws.string(), "PART"});
  ASSERT_EQ(shown.exitCode, 0) << shown.err;
  EXPECT_EQ(shown.lines, (std::vector<std::string>{"CAPACITOR.PART", "DISCRETE.PART", "IC.PART", "CONNECTOR.PART",
                                                   "BULK.PART", "SYSTEM.PART"}));
}

TEST_F(KovhostSearchSeqTest, CancelAndFailedCommandsStoreNothing) {
  const fs::path ws = copyWorkspace("cancel");
  const ProgramRun before = runKovlib({"seq", "show", "--workspace", ws.string(), "SYM"});
  const ProgramRun run =
      runScript("cancel", "searchseq unselectall SYM; up PAD; check PART NOPE.PART; cancel\n", {}, ws);
  EXPECT_NE(run.exitCode, 0);
  EXPECT_EQ(countLines(run.lines, "SearchSeq up PAD failed"), 1) << run.out;  // no entry clicked yet
  EXPECT_EQ(countLines(run.lines, "SearchSeq check PART NOPE.PART failed"), 1) << run.out;
  EXPECT_EQ(countLines(run.lines, "NotifyServer KOVEXPLR All,SSQ"), 0) << run.out;
  EXPECT_EQ(runKovlib({"seq", "show", "--workspace", ws.string(), "SYM"}).out, before.out);
}

TEST_F(KovhostSearchSeqTest, UpdateInSearchFromTheContextMenu) {
  const fs::path ws = copyWorkspace("update");
  const ProgramRun run = runScript("update", "click PART|1\nrclick PART|2|BULK.PART\ntool ATB_UpdateSearch\n", {}, ws);
  EXPECT_EQ(run.exitCode, 0) << run.out << run.err;
  EXPECT_EQ(countLines(run.lines, "NotifyServer KOVEXPLR All,CLOSE_ACCESS"), 1) << run.out;
  const ProgramRun shown = runKovlib({"seq", "show", "--workspace", ws.string(), "PART"});
  ASSERT_FALSE(shown.lines.empty());
  EXPECT_EQ(shown.lines.back(), "BULK.PART");
  // Every row of the library is in the search now (SSQOn 1, SSQNum 0).
  const ProgramRun rows = runKovlib({"db", "rows", "--workspace", ws.string(), "BULK.PART"});
  ASSERT_GT(rows.lines.size(), 1u) << rows.err;
  for (std::size_t i = 1; i < rows.lines.size(); ++i) {
    const std::vector<std::string> fields = splitAt(rows.lines[i], "\t");
    ASSERT_EQ(fields.size(), 16u);
    EXPECT_EQ(fields[14] + "," + fields[15], "1,0") << rows.lines[i];
  }
}

}  // namespace
