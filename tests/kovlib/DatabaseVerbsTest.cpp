// kovlib db and kovlib seq: Update in Search, the table's rows and the search
// sequences of a workspace, through the explorer's own operations.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>

#include "KovlibTestSupport.h"

namespace kovlib_test {
namespace {

namespace fs = std::filesystem;

// Runs one statement on the workspace's Parts.abd.
void execSql(const fs::path& ws, const std::string& sql) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open((ws / "LIB/Parts.abd").string().c_str(), &db), SQLITE_OK);
  char* message = nullptr;
  EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &message), SQLITE_OK) << (message ? message : "");
  sqlite3_free(message);
  sqlite3_close(db);
}

// The rows printed by `db rows`, without the header line.
std::vector<std::vector<std::string>> rowsOf(const RunResult& r) {
  std::vector<std::vector<std::string>> rows;
  const auto lines = r.lines();
  EXPECT_FALSE(lines.empty()) << r.err;
  for (std::size_t i = 1; i < lines.size(); ++i) rows.push_back(splitTabs(lines[i]));
  return rows;
}

// Library, SSQOn and SSQNum of every row of a library.
std::vector<std::string> marks(const std::vector<std::vector<std::string>>& rows, const std::string& library) {
  std::vector<std::string> result;
  for (const auto& row : rows) {
    if (row.size() == 16 && row[1] == library) result.push_back(row[14] + "," + row[15]);
  }
  return result;
}

TEST_F(KovlibTest, DbRowsAreSortedAndFilteredByLibrary) {
  const fs::path ws = sample("ws");
  const RunResult all = run({"db", "rows", "--workspace", ws.string()});
  ASSERT_EQ(all.exitCode, 0) << all.err;
  EXPECT_EQ(splitTabs(all.lines().at(0)).size(), 16u);
  EXPECT_EQ(splitTabs(all.lines().at(0))[0], "Name");
  const auto rows = rowsOf(all);
  ASSERT_GT(rows.size(), 100u);
  EXPECT_TRUE(std::is_sorted(rows.begin(), rows.end(),
                             [](const auto& a, const auto& b) { return std::tie(a[1], a[0]) < std::tie(b[1], b[0]); }));
  const RunResult one = run({"db", "rows", "--workspace", ws.string(), "IC.PART"});
  ASSERT_EQ(one.exitCode, 0) << one.err;
  const auto icRows = rowsOf(one);
  ASSERT_FALSE(icRows.empty());
  for (const auto& row : icRows) EXPECT_EQ(row[1], "IC.PART");
  EXPECT_EQ(icRows.size(), marks(rows, "IC.PART").size());
}

TEST_F(KovlibTest, DbUpdateSearchRestoresTheRowsAndJoinsTheSequenceOnce) {
  const fs::path ws = sample("ws");
  const auto before = rowsOf(run({"db", "rows", "--workspace", ws.string(), "BULK.PART"}));
  ASSERT_FALSE(before.empty());
  execSql(ws, "DELETE FROM PartFields WHERE Library = 'BULK.PART'");
  ASSERT_TRUE(rowsOf(run({"db", "rows", "--workspace", ws.string(), "BULK.PART"})).empty());

  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    const RunResult r = run({"db", "update-search", "--workspace", ws.string(), "BULK.PART"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    // The bulk add marks every row in the search (position 0); otherwise as the sample wrote them.
    auto after = rowsOf(run({"db", "rows", "--workspace", ws.string(), "BULK.PART"}));
    ASSERT_EQ(after.size(), before.size());
    for (std::size_t i = 0; i < after.size(); ++i) {
      EXPECT_EQ(std::vector<std::string>(after[i].begin(), after[i].begin() + 14),
                std::vector<std::string>(before[i].begin(), before[i].begin() + 14));
      EXPECT_EQ(after[i][14] + "," + after[i][15], "1,0");
    }
    const auto devlibs = iniList(readIni(ws / "suite.ini"), "DEVLIBS");
    EXPECT_EQ(std::count(devlibs.begin(), devlibs.end(), "BULK.PART"), 1);
  }

  struct Refused {
    const char* library;
  };
  for (const Refused& c : {Refused{"IC.SYMBOL"}, Refused{"../LIB/BULK.PART"}, Refused{"NOPE.PART/"}}) {
    SCOPED_TRACE(c.library);
    EXPECT_EQ(run({"db", "update-search", "--workspace", ws.string(), c.library}).exitCode, 2);
  }
}

TEST_F(KovlibTest, SeqSetIsTheDialogsAccept) {
  const fs::path ws = sample("ws");
  const auto sequence = [&](const std::string& kind) {
    const RunResult r = run({"seq", "show", "--workspace", ws.string(), kind});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    return r.lines();
  };
  const std::vector<std::string> elements = sequence("PART");
  ASSERT_GE(elements.size(), 3u);
  const std::string kept = elements[1];
  const std::string dropped = elements[0];

  // BULK.PART joins, the second library stays (moved to the end), every other one leaves.
  const RunResult set = run({"seq", "set", "--workspace", ws.string(), "part", "bulk.part", kept});
  ASSERT_EQ(set.exitCode, 0) << set.err;
  EXPECT_EQ(set.lines(), (std::vector<std::string>{"BULK.PART", kept}));
  EXPECT_EQ(sequence("0"), (std::vector<std::string>{"BULK.PART", kept}));
  EXPECT_EQ(iniList(readIni(ws / "suite.ini"), "DEVLIBS"), (std::vector<std::string>{"BULK.PART", kept}));

  const auto rows = rowsOf(run({"db", "rows", "--workspace", ws.string()}));
  const auto all = [](const std::vector<std::string>& values, const std::string& v) {
    return !values.empty() && std::all_of(values.begin(), values.end(), [&](const std::string& x) { return x == v; });
  };
  EXPECT_TRUE(all(marks(rows, "BULK.PART"), "1,1"));  // entered
  EXPECT_TRUE(all(marks(rows, dropped), "0,0"));      // left
  // Stayed in the sequence at another place: no statement touched its rows.
  EXPECT_FALSE(all(marks(rows, kept), "1,1"));
  EXPECT_FALSE(all(marks(rows, kept), "0,0"));

  // Another kind never touches the database.
  const std::vector<std::string> symbols = sequence("SYM");
  ASSERT_GE(symbols.size(), 2u);
  ASSERT_EQ(run({"seq", "set", "--workspace", ws.string(), "Symbol", symbols[1]}).exitCode, 0);
  EXPECT_EQ(sequence("SYM"), std::vector<std::string>{symbols[1]});
  EXPECT_EQ(rowsOf(run({"db", "rows", "--workspace", ws.string()})), rows);

  // Refused: a library of another kind or missing, a name twice, an unknown kind.
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"PART", "IC.SYMBOL"}, std::vector<std::string>{"PART", "NOPE.PART"},
        std::vector<std::string>{"PART", "BULK.PART", "bulk.part"}, std::vector<std::string>{"NOKIND", "BULK.PART"}}) {
    std::vector<std::string> full = {"seq", "set", "--workspace", ws.string()};
    full.insert(full.end(), args.begin(), args.end());
    EXPECT_EQ(run(full).exitCode, 2) << args[1];
  }
  EXPECT_EQ(sequence("PART"), (std::vector<std::string>{"BULK.PART", kept}));
}

}  // namespace
}  // namespace kovlib_test
