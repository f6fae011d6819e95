// The explorer's changes to table PartFields: single saves, the four
// statements, the bulk refresh, the search-sequence marks, the index, a
// missing or locked database.
#include "partsdb/PartsDatabase.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "PartsDbTestSupport.h"
#include "host/MessageBox.h"

namespace kov::test {
namespace {

using ::testing::HasSubstr;

// Columns by index in DbRow.
constexpr int kName = 0, kLibrary = 1, kFullName = 2, kMMSimCode = 10, kZelElementCode = 12, kZelModel = 13,
              kSSQOn = 14, kSSQNum = 15;

TEST_F(PartsDbTest, DatabasePathIsInTheLibraryDirectory) {
  EXPECT_EQ(parts->DatabasePath(), (libDir / "Parts.abd").string());
  // With a trailing separator on LibDir the result must still be libDir/Parts.abd, so the path is
  // built the same way whether or not the setting ends in a slash.
  ctx->settings.dirs.LibDir = libDir.string() + "/";
  EXPECT_EQ(parts->DatabasePath(), (libDir / "Parts.abd").string());
}

TEST_F(PartsDbTest, UpdateLibDBWritesTheSearchSequenceState) {
  createDatabase();
  openDesign({element("R1", elementText("R1"))});
  // The sequence's positions give SSQNum, so Third.PART, the third file here, is expected to get
  // 3.
  setSearchSequence({"A.PART", "B.PART", "Third.PART"});
  struct Case {
    const char* libraryPath;
    const char* file;
    const char* on;
    const char* num;
  };
  const std::vector<Case> cases = {
      {"/any/dir/Third.PART", "Third.PART", "1", "3"},
      {"/any/dir/THIRD.part", "THIRD.part", "1", "3"},  // compared without case
      {"C.PART", "C.PART", "0", "0"},                   // not in the sequence
  };
  // The second case names the same element in a library that differs only in letter case, so it
  // edits the row of the first case instead of adding one; each query therefore still finds
  // exactly one row.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.libraryPath);
    // Every save broadcasts exactly once, also when it only edits an existing row.
    const int before = broadcasts();
    parts->UpdateLibDB(device("R1"), c.libraryPath);
    EXPECT_EQ(broadcasts(), before + 1);
    // Only the file name part of the library path is stored in Library, in the spelling of the
    // path passed in.
    const auto found = rows("Library = " + quoted(c.file));
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0][kName], "R1");
    EXPECT_EQ(found[0][kFullName], "R1 full");
    EXPECT_EQ(found[0][kZelModel], "Z");
    EXPECT_EQ(found[0][kSSQOn], c.on);
    EXPECT_EQ(found[0][kSSQNum], c.num);
  }
  EXPECT_TRUE(desktop.messageBoxes.empty());
}

TEST_F(PartsDbTest, UpdateLibDBSavedTwiceEditsOneRowAlsoInOtherLetterCase) {
  createDatabase();
  insertRow("R2", "CONNECTOR.PART", "other element");
  openDesign({element("1N4148", elementText("1N4148"))});
  parts->UpdateLibDB(device("1N4148"), "/dir/CONNECTOR.PART");
  // The row of R2 shows that the save added its own row and did not overwrite another element's
  // row in the same library.
  ASSERT_EQ(keys(), (std::vector<std::string>{"1N4148@CONNECTOR.PART", "R2@CONNECTOR.PART"}));
  // The library holds objects without case: a copy renamed to "1n4148" and
  // saved over it is the same element, so its row is edited and takes the new
  // spelling of name and library. No ZelModel now: the column keeps what it had.
  openDesign({element("1n4148", elementText("1n4148", "42", "None"))});
  parts->UpdateLibDB(device("1n4148"), "/dir/connector.part");
  const auto found = rows("Name = '1N4148'");
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0][kName], "1n4148");
  EXPECT_EQ(found[0][kLibrary], "connector.part");
  EXPECT_EQ(found[0][kMMSimCode], "42");
  EXPECT_EQ(found[0][kZelElementCode], "");
  EXPECT_EQ(found[0][kZelModel], "Z");
  EXPECT_EQ(keys(), (std::vector<std::string>{"1n4148@connector.part", "R2@CONNECTOR.PART"}));
  EXPECT_TRUE(desktop.messageBoxes.empty());
}

// Names may hold blanks (objects copied from the open design keep a leading
// one): every operation finds the row of exactly the name it is given.
TEST_F(PartsDbTest, EveryOperationAddressesTheExactName) {
  // Three names that differ only in leading or trailing blanks, so a lookup that trimmed names
  // would hit the wrong row.
  const std::vector<std::string> names = {" R1", "R1", "R1 "};
  struct Operation {
    const char* what;
    std::function<void(const std::string& name)> run;
    // The row of `name` afterwards ("Name@FullName"), or empty when it is gone.
    std::function<std::string(const std::string& name)> expected;
  };
  // Rename keeps the row's FullName, so its expected key is the new name with "old"; both deletes
  // expect the row gone, shown by the empty string.
  const std::vector<Operation> operations = {
      {"UpdateLibDB", [&](const std::string& n) { parts->UpdateLibDB(device(n), "/dir/LIB.PART"); },
       [](const std::string& n) { return n + "@" + n + " full"; }},
      {"UpdateLibDBDeleteFromFile", [&](const std::string& n) { parts->UpdateLibDBDeleteFromFile("/dir/LIB.PART", n); },
       [](const std::string&) { return std::string(); }},
      {"UpdateLibDBRenameinFile",
       [&](const std::string& n) { parts->UpdateLibDBRenameinFile("/dir/LIB.PART", n, "X" + n); },
       [](const std::string& n) { return "X" + n + "@old"; }},
      {"Batch.UpdateLibDB",
       [&](const std::string& n) {
         partsdb::PartsDatabase::Batch batch = parts->BeginBatch();
         batch.UpdateLibDB(device(n), "/dir/LIB.PART");
         batch.Commit();
       },
       [](const std::string& n) { return n + "@" + n + " full"; }},
      {"Batch.DeleteFromFile",
       [&](const std::string& n) {
         partsdb::PartsDatabase::Batch batch = parts->BeginBatch();
         batch.DeleteFromFile("/dir/LIB.PART", n);
         batch.Commit();
       },
       [](const std::string&) { return std::string(); }},
  };
  std::vector<kernel::Element> elements;
  for (const std::string& n : names) elements.push_back(element(n, elementText(n)));
  openDesign(elements);
  for (const Operation& op : operations) {
    for (const std::string& name : names) {
      SCOPED_TRACE(std::string(op.what) + " of '" + name + "'");
      // The database is made again before each run, so every pair of operation and name starts
      // from the same three rows with FullName "old".
      createDatabase();
      for (const std::string& n : names) insertRow(n, "LIB.PART");
      op.run(name);
      std::vector<std::string> expected;
      for (const std::string& n : names) {
        // For example, UpdateLibDB of "R1" expects " R1@old", "R1@R1 full" and "R1 @old": only the
        // addressed row changes.
        const std::string row = n == name ? op.expected(n) : n + "@old";
        if (!row.empty()) expected.push_back(row);
      }
      std::vector<std::string> found;
      for (const DbRow& r : rows()) found.push_back(*r[kName] + "@" + *r[kFullName]);
      // Both lists are sorted because only which rows exist matters, not the order rows() returns
      // them in.
      std::sort(expected.begin(), expected.end());
      std::sort(found.begin(), found.end());
      EXPECT_EQ(found, expected);
    }
  }
  EXPECT_TRUE(desktop.messageBoxes.empty());
}

TEST_F(PartsDbTest, ARowOfANameWithALeadingBlankKeepsItAndRenamesToTheTrimmedName) {
  createDatabase();
  openDesign({element(" R1", elementText(" R1"))});
  // The leading blank is stored as given, not trimmed.
  parts->UpdateLibDB(device(" R1"), "LIB.PART");
  EXPECT_EQ(keys(), (std::vector<std::string>{" R1@LIB.PART"}));
  // The rename must find " R1" by its exact name even though the new name differs from it only by
  // that blank.
  parts->UpdateLibDBRenameinFile("LIB.PART", " R1", "R1");
  EXPECT_EQ(keys(), (std::vector<std::string>{"R1@LIB.PART"}));
  EXPECT_TRUE(desktop.messageBoxes.empty());
}

TEST_F(PartsDbTest, UpdateLibDBWithoutCodesChangesNothingAndBroadcastsNothing) {
  createDatabase();
  insertRow("R1", "LIB.PART", "kept");
  // "0,0" and "None,None" give the element no simulation code and no element code, which is what
  // makes UpdateLibDB skip it.
  openDesign({element("R1", elementText("R1", "0,0", "None,None"))});
  parts->UpdateLibDB(device("R1"), "LIB.PART");
  // An element the kernel cannot read has no codes either.
  parts->UpdateLibDB(987654, "LIB.PART");
  // Neither call broadcasts: without codes the save returns before it would announce a change.
  EXPECT_EQ(broadcasts(), 0);
  const auto found = rows();
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0][kFullName], "kept");
}

TEST_F(PartsDbTest, NewRowWithoutModelLeavesTheColumnNull) {
  createDatabase();
  // On a new row the missing model stays NULL, whereas an existing row keeps the ZelModel it
  // already had.
  openDesign({element("R1", elementText("R1", "3", "None"))});
  parts->UpdateLibDB(device("R1"), "LIB.PART");
  const auto found = rows();
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0][kZelElementCode], "");
  EXPECT_EQ(found[0][kMMSimCode], "3");
  EXPECT_EQ(found[0][kZelModel], std::nullopt);
}

TEST_F(PartsDbTest, RenamesTouchOnlyTheirRows) {
  createDatabase();
  for (const char* library : {"A.PART", "B.PART"})
    for (const char* name : {"R1", "R2"}) insertRow(name, library);
  // Renaming the file moves all rows of A.PART and leaves B.PART's rows alone.
  parts->UpdateLibDBRenameFile("A.PART", "C.PART");
  EXPECT_EQ(keys(), (std::vector<std::string>{"R1@B.PART", "R2@B.PART", "R1@C.PART", "R2@C.PART"}));
  parts->UpdateLibDBRenameinFile("/lib/dir/B.PART", "R1", "R9");
  EXPECT_EQ(keys(), (std::vector<std::string>{"R2@B.PART", "R9@B.PART", "R1@C.PART", "R2@C.PART"}));
  parts->UpdateLibDBDeleteFromFile("/lib/dir/C.PART", "R2");
  EXPECT_EQ(keys(), (std::vector<std::string>{"R2@B.PART", "R9@B.PART", "R1@C.PART"}));
  parts->UpdateLibDBDeleteFile("B.PART");
  EXPECT_EQ(keys(), (std::vector<std::string>{"R1@C.PART"}));
  // One broadcast for each of the four operations.
  EXPECT_EQ(broadcasts(), 4);
  EXPECT_TRUE(desktop.messageBoxes.empty());
}

TEST_F(PartsDbTest, NamesWithSingleQuotesWorkInEveryOperation) {
  createDatabase();
  const std::string lib = "O'Lib.PART";
  // A row whose name looks like SQL must come through every operation untouched, which only holds
  // if names and libraries reach the statements as values and not as SQL text.
  insertRow("x' OR '1'='1", "Other.PART");
  openDesign({element("R'1", elementText("R'1"))});
  writeLibrary(lib, {element("Q'2", elementText("Q'2"))});

  parts->UpdateLibDB(device("R'1"), "/dir/" + lib);
  EXPECT_EQ(keys(), (std::vector<std::string>{"R'1@O'Lib.PART", "x' OR '1'='1@Other.PART"}));
  // The new name is stored with both quote characters exactly as passed.
  parts->UpdateLibDBRenameinFile(lib, "R'1", "R''9");
  EXPECT_EQ(keys(), (std::vector<std::string>{"R''9@O'Lib.PART", "x' OR '1'='1@Other.PART"}));
  parts->UpdateLibDBRenameFile(lib, "N'ew.PART");
  EXPECT_EQ(keys(), (std::vector<std::string>{"R''9@N'ew.PART", "x' OR '1'='1@Other.PART"}));
  parts->UpdateLibDBDeleteFromFile("N'ew.PART", "R''9");
  EXPECT_EQ(keys(), (std::vector<std::string>{"x' OR '1'='1@Other.PART"}));
  // The refresh reads the library file written above and adds Q'2, its only element.
  EXPECT_TRUE(parts->UpdateInSearch(lib));
  EXPECT_EQ(keys(), (std::vector<std::string>{"Q'2@O'Lib.PART", "x' OR '1'='1@Other.PART"}));
  bool present = false;
  // Entries of the first list are marked on, so the row of O'Lib.PART gets SSQNum 1.
  ASSERT_TRUE(parts->MarkSearchSequence({lib}, {"Other.PART"}, present));
  EXPECT_EQ(rows("Library = 'O''Lib.PART'")[0][kSSQNum], "1");
  parts->UpdateLibDBDeleteFile(lib);
  // No library has this name, so nothing else may be deleted.
  parts->UpdateLibDBDeleteFile("x' OR '1'='1");
  EXPECT_EQ(keys(), (std::vector<std::string>{"x' OR '1'='1@Other.PART"}));
  EXPECT_TRUE(desktop.messageBoxes.empty());
}

TEST_F(PartsDbTest, UpdateInSearchReplacesTheLibraryRows) {
  createDatabase();
  // Without the unique index the duplicate pair of " R1 " below can be inserted.
  TestConnection(databaseFile()).exec("DROP INDEX PartFieldsLibraryName");
  insertRow("OLD", "LIB.PART");
  insertRow("R1", "KEEP.PART", "kept");
  insertRow("r4", "lib.part", "R4's row in other letter case");
  // Old rows of elements still there: stale texts, a model the element lost,
  // one with no data now, and a duplicate pair.
  insertRow("R3", "LIB.PART", "stale", 1, 0);
  insertRow("R2", "LIB.PART", "has no data now");
  insertRow(" R1 ", "LIB.PART", "first of a pair");
  insertRow(" R1 ", "LIB.PART", "second of a pair");
  // The file holds " R1 " with the texts of R1, R2 without any code, R3 with only an element code,
  // and R4.
  writeLibrary("LIB.PART", {element(" R1 ", elementText("R1")), element("R2", elementText("R2", "0", "None")),
                            element("R3", elementText("R3", "5", "NONE")), element("R4", elementText("R4"))});
  ASSERT_TRUE(parts->UpdateInSearch("LIB.PART"));
  // The bulk add keeps names as they are and marks every row 1 / 0.
  const auto found = rows("Library = 'LIB.PART'");
  // OLD, which is not in the file, and R2, which has no data now, are gone, and the duplicate pair
  // became one row: three rows remain.
  ASSERT_EQ(found.size(), 3u);
  EXPECT_EQ(found[0][kName], " R1 ");
  EXPECT_EQ(found[0][kFullName], "R1 full");
  EXPECT_EQ(found[0][kZelModel], "Z");
  EXPECT_EQ(found[1][kName], "R3");
  EXPECT_EQ(found[1][kFullName], "R3 full");
  // Unlike "None" elsewhere, which leaves the column empty, "NONE" is stored as written.
  EXPECT_EQ(found[1][kZelElementCode], "NONE");
  EXPECT_EQ(found[1][kZelModel], std::nullopt);
  // The row of R4 spelled in other letter case is R4's and takes its spelling.
  EXPECT_EQ(found[2][kName], "R4");
  EXPECT_EQ(found[2][kLibrary], "LIB.PART");
  EXPECT_EQ(found[2][kFullName], "R4 full");
  for (const DbRow& r : found) {
    EXPECT_EQ(r[kSSQOn], "1");
    EXPECT_EQ(r[kSSQNum], "0");
  }
  // KEEP.PART is not refreshed, so its row is left as it was.
  EXPECT_EQ(keys(), (std::vector<std::string>{"R1@KEEP.PART", " R1 @LIB.PART", "R3@LIB.PART", "R4@LIB.PART"}));
  EXPECT_EQ(broadcasts(), 1);
  EXPECT_TRUE(desktop.messageBoxes.empty());
}

TEST_F(PartsDbTest, UpdateInSearchGivesTheSameRowsAsAFreshAdd) {
  createDatabase();
  writeLibrary("LIB.PART", {element("A", elementText("A")), element("B", elementText("B", "3", "None")),
                            element("C", elementText("C"))});
  parts->UpdateLibDBAddFileElements("LIB.PART");
  const std::vector<DbRow> fresh = rows();
  ASSERT_EQ(fresh.size(), 3u);
  // A row with a NULL where a text belongs, and one with other marks.
  TestConnection(databaseFile()).exec("UPDATE PartFields SET Symbol = NULL WHERE Name = 'A'");
  TestConnection(databaseFile()).exec("UPDATE PartFields SET SSQOn = 0, SSQNum = 7 WHERE Name = 'C'");
  // A row whose name and library are written in other letter case.
  TestConnection(databaseFile()).exec("UPDATE PartFields SET Name = 'b', Library = 'Lib.Part' WHERE Name = 'B'");
  ASSERT_TRUE(parts->UpdateInSearch("LIB.PART"));
  EXPECT_EQ(rows(), fresh);
  // A second refresh of unchanged data must give the same rows again.
  ASSERT_TRUE(parts->UpdateInSearch("LIB.PART"));
  EXPECT_EQ(rows(), fresh);
}

TEST_F(PartsDbTest, UpdateInSearchOfAnEmptyLibraryLeavesNoRows) {
  createDatabase();
  insertRow("OLD", "EMPTY.PART");
  insertRow("R1", "KEEP.PART");
  writeLibrary("EMPTY.PART", {});
  EXPECT_TRUE(parts->UpdateInSearch("EMPTY.PART"));
  EXPECT_EQ(keys(), (std::vector<std::string>{"R1@KEEP.PART"}));
  // With no elements in the file the listing is never asked for.
  EXPECT_EQ(kernel.calls("E_GetPartInfo"), 0);
}

TEST_F(PartsDbTest, UpdateLibraryInSearchAppendsTheFileToTheSequence) {
  createDatabase();
  writeLibrary("LIB.PART", {element("R1", elementText("R1"))});
  setSearchSequence({"A.PART"});
  parts->UpdateLibraryInSearch("LIB.PART");
  // The sequence already holds LIB.PART in other letter case, so this call appends nothing.
  parts->UpdateLibraryInSearch("lib.part");  // already there, without case
  // Slot 0 of the list is empty, so the appended file lands at index 2.
  EXPECT_EQ(ctx->settings.libraryLists[0].entries, (std::vector<std::string>{"", "A.PART", "LIB.PART"}));
  // The profile stores the new entry under its index in the list.
  EXPECT_EQ(ctx->services.profile.read("DEVLIBS", "2", ""), "LIB.PART");
  EXPECT_EQ(keys(), (std::vector<std::string>{"R1@LIB.PART"}));
}

// Rows of LIB.PART before a refresh that fails.
class FailedRefreshTest : public PartsDbTest {
 protected:
  void SetUp() override {
    PartsDbTest::SetUp();
    createDatabase();
    for (int i = 1; i <= 3; ++i) insertRow("OLD" + std::to_string(i), "LIB.PART");
    std::vector<kernel::Element> elements;
    // Twenty elements E101 to E120; a refresh that completed would replace OLD1 to OLD3 with them.
    for (int i = 1; i <= 20; ++i) elements.push_back(element("E" + std::to_string(100 + i), elementText("E")));
    writeLibrary("LIB.PART", elements);
    // One entry after the empty slot 0, so a list of two entries means the library was not
    // appended.
    setSearchSequence({"A.PART"});
    before = rows();
  }
  void expectOldRowsAndOneMessage(const std::string& text) {
    EXPECT_EQ(rows(), before);
    ASSERT_EQ(desktop.messageBoxes.size(), 1u);
    EXPECT_THAT(desktop.messageBoxes[0].prompt, HasSubstr(parts->DatabasePath()));
    EXPECT_THAT(desktop.messageBoxes[0].prompt, HasSubstr(text));
    // The failure is shown with the exclamation icon.
    EXPECT_EQ(desktop.messageBoxes[0].flags, host::kMbIconExclamation);
    // The library does not join the sequence after a failed refresh.
    EXPECT_EQ(ctx->settings.libraryLists[0].entries.size(), 2u);
  }
  std::vector<DbRow> before;
};

TEST_F(FailedRefreshTest, KernelFailureKeepsTheOldRows) {
  kernel.failOn("E_GetPartInfo");
  parts->UpdateLibraryInSearch("LIB.PART");
  expectOldRowsAndOneMessage("LIB.PART");
  // The count did not change, so there is no point in asking again.
  EXPECT_EQ(kernel.calls("E_GetPartInfo"), 1);
}

TEST_F(FailedRefreshTest, InsertFailingHalfWayKeepsTheOldRows) {
  // E110 is the tenth of twenty elements, so nine rows are already inserted when the insert fails,
  // and they must be rolled back too.
  TestConnection(databaseFile())
      .exec(
          "CREATE TRIGGER refuse BEFORE INSERT ON PartFields WHEN NEW.Name = 'E110' "
          "BEGIN SELECT RAISE(ABORT, 'refused by trigger'); END");
  parts->UpdateLibraryInSearch("LIB.PART");
  expectOldRowsAndOneMessage("refused by trigger");
}

TEST_F(FailedRefreshTest, CountChangingEveryTimeGivesUpAfterThreeRetries) {
  int added = 0;
  // Each listing saves one more element, so the count read before the listing never matches the
  // listing.
  kernel.onCall = [&](const std::string& call) {
    if (call != "E_GetPartInfo") return;
    // Another writer saves an element between the header read and the listing.
    auto lib = kernel::LibraryFile::open((libDir / "LIB.PART").string(), kernel::LibType::Element,
                                         kernel::LibraryFile::Mode::Write);
    const std::string name = "X" + std::to_string(++added);
    ASSERT_TRUE(lib->save(name, element(name, elementText("X"))));
  };
  parts->UpdateLibraryInSearch("LIB.PART");
  // Four listings: the first one and three retries, after which the refresh gives up.
  EXPECT_EQ(kernel.calls("E_GetPartInfo"), 4);
  expectOldRowsAndOneMessage("LIB.PART");
}

TEST_F(PartsDbTest, CountChangedOnceIsReadAgain) {
  createDatabase();
  writeLibrary("LIB.PART", {element("R1", elementText("R1")), element("R2", elementText("R2"))});
  bool changed = false;
  kernel.onCall = [&](const std::string& call) {
    if (call != "E_GetPartInfo" || changed) return;
    changed = true;
    auto lib = kernel::LibraryFile::open((libDir / "LIB.PART").string(), kernel::LibType::Element,
                                         kernel::LibraryFile::Mode::Write);
    // Only the first listing sees a count change; the second one matches, so R3 is in the result.
    ASSERT_TRUE(lib->save("R3", element("R3", elementText("R3"))));
  };
  EXPECT_TRUE(parts->UpdateInSearch("LIB.PART"));
  // One retry after the change, two listings in all.
  EXPECT_EQ(kernel.calls("E_GetPartInfo"), 2);
  EXPECT_EQ(keys(), (std::vector<std::string>{"R1@LIB.PART", "R2@LIB.PART", "R3@LIB.PART"}));
  EXPECT_TRUE(desktop.messageBoxes.empty());
}

TEST_F(PartsDbTest, MarkSearchSequenceSetsOnAndOffRowsOnly) {
  createDatabase();
  insertRow("R1", "BULK.PART", "", 0, 0);
  insertRow("R2", "BULK.PART", "", 0, 0);
  insertRow("R3", "Bulk.Part", "", 0, 0);  // one library, written in other letter case
  insertRow("R1", "OFF.PART", "", 1, 4);
  insertRow("R1", "STAY.PART", "", 1, 2);
  bool present = false;
  // A sequence entry names its file without case: "bulk.part" is BULK.PART.
  ASSERT_TRUE(parts->MarkSearchSequence({"bulk.part"}, {"Off.Part"}, present));
  EXPECT_TRUE(present);
  auto marks = [&] {
    std::vector<std::string> out;
    for (const DbRow& r : rows()) out.push_back(*r[kName] + "@" + *r[kLibrary] + "=" + *r[kSSQOn] + "/" + *r[kSSQNum]);
    return out;
  };
  const std::vector<std::string> expected = {"R1@BULK.PART=1/1", "R2@BULK.PART=1/1", "R3@Bulk.Part=1/1",
                                             "R1@OFF.PART=0/0", "R1@STAY.PART=1/2"};
  EXPECT_EQ(marks(), expected);
  // Empty lists run no statement and change nothing.
  ASSERT_TRUE(parts->MarkSearchSequence({}, {}, present));
  EXPECT_EQ(marks(), expected);
  // Entries of the off list are also matched without case, so all three rows of BULK.PART and
  // Bulk.Part are set to 0/0.
  ASSERT_TRUE(parts->MarkSearchSequence({}, {"bulk.part", "STAY.PART"}, present));
  EXPECT_EQ(marks(), (std::vector<std::string>{"R1@BULK.PART=0/0", "R2@BULK.PART=0/0", "R3@Bulk.Part=0/0",
                                               "R1@OFF.PART=0/0", "R1@STAY.PART=0/0"}));
  EXPECT_EQ(broadcasts(), 3);
}

TEST_F(PartsDbTest, MissingDatabaseDoesNothingAfterTheBroadcast) {
  openDesign({element("R1", elementText("R1"))});
  writeLibrary("LIB.PART", {element("R1", elementText("R1"))});
  partsdb::Database db;
  // Without the file InitDB still succeeds but leaves the database closed, so each operation that
  // follows writes nothing.
  EXPECT_TRUE(parts->InitDB(db));
  EXPECT_FALSE(db.isOpen());
  parts->UpdateLibDB(device("R1"), "LIB.PART");
  parts->UpdateLibDBAddFileElements("LIB.PART");
  parts->UpdateLibDBDeleteFile("LIB.PART");
  parts->UpdateLibDBDeleteFromFile("LIB.PART", "R1");
  parts->UpdateLibDBRenameinFile("LIB.PART", "R1", "R2");
  parts->UpdateLibDBRenameFile("LIB.PART", "NEW.PART");
  EXPECT_TRUE(parts->UpdateInSearch("LIB.PART"));
  bool present = true;
  EXPECT_TRUE(parts->MarkSearchSequence({"LIB.PART"}, {}, present));
  // present is set to false because there is no database file.
  EXPECT_FALSE(present);
  // Eight operations, one broadcast each; InitDB itself adds none.
  EXPECT_EQ(broadcasts(), 8);
  EXPECT_FALSE(fs::exists(databaseFile())) << "the explorer never creates the database";
  EXPECT_TRUE(desktop.messageBoxes.empty());
}

TEST_F(PartsDbTest, LockedDatabaseIsReportedOnceAndTheOperationReturns) {
  createDatabase();
  insertRow("R1", "LIB.PART", "kept");
  openDesign({element("R1", elementText("R1"))});
  writeLibrary("LIB.PART", {element("R1", elementText("R1"))});
  const std::vector<DbRow> before = rows();
  const std::vector<std::pair<const char*, std::function<void()>>> operations = {
      {"UpdateLibDB", [&] { parts->UpdateLibDB(device("R1"), "LIB.PART"); }},
      {"UpdateLibDBAddFileElements", [&] { parts->UpdateLibDBAddFileElements("LIB.PART"); }},
      {"UpdateLibDBDeleteFile", [&] { parts->UpdateLibDBDeleteFile("LIB.PART"); }},
      {"UpdateLibDBDeleteFromFile", [&] { parts->UpdateLibDBDeleteFromFile("LIB.PART", "R1"); }},
      {"UpdateLibDBRenameinFile", [&] { parts->UpdateLibDBRenameinFile("LIB.PART", "R1", "R2"); }},
      {"UpdateLibDBRenameFile", [&] { parts->UpdateLibDBRenameFile("LIB.PART", "NEW.PART"); }},
      {"UpdateLibraryInSearch", [&] { parts->UpdateLibraryInSearch("LIB.PART"); }},
      {"MarkSearchSequence",
       [&] {
         bool present = false;
         EXPECT_FALSE(parts->MarkSearchSequence({"LIB.PART"}, {}, present));
         // The file exists even though it is locked, so present becomes true while the call
         // returns false.
         EXPECT_TRUE(present);
       }},
  };
  {
    TestConnection other(databaseFile());
    // The exclusive transaction on another connection makes every write and read of the explorer
    // fail with "database is locked".
    other.exec("BEGIN EXCLUSIVE");
    for (const auto& [name, run] : operations) {
      SCOPED_TRACE(name);
      // Cleared so that each operation must show exactly one message of its own.
      desktop.messageBoxes.clear();
      run();
      ASSERT_EQ(desktop.messageBoxes.size(), 1u);
      EXPECT_THAT(desktop.messageBoxes[0].prompt, HasSubstr("database is locked"));
      EXPECT_THAT(desktop.messageBoxes[0].prompt, HasSubstr(parts->DatabasePath()));
    }
    other.exec("ROLLBACK");
  }
  EXPECT_EQ(rows(), before);
  // The failed refresh did not append LIB.PART to the search sequence.
  EXPECT_EQ(ctx->settings.libraryLists[0].entries.size(), 1u);
}

TEST_F(PartsDbTest, OpeningAddsTheUniqueIndexToADatabaseWithoutIt) {
  createDatabase();
  TestConnection(databaseFile()).exec("DROP INDEX PartFieldsLibraryName");
  insertRow("R1", "LIB.PART");
  partsdb::Database db;
  ASSERT_TRUE(parts->InitDB(db));
  EXPECT_TRUE(db.isOpen());
  db.close();
  const auto indexes =
      TestConnection(databaseFile()).query("SELECT name, \"unique\" FROM pragma_index_list('PartFields')");
  ASSERT_EQ(indexes.size(), 1u);
  // The index made at open is unique, because the single row leaves no duplicate pair.
  EXPECT_EQ(indexes[0][1], "1");
  // Now a second row for the pair is refused.
  openDesign({element("R1", elementText("R1"))});
  parts->UpdateLibDB(device("R1"), "LIB.PART");
  EXPECT_EQ(rows().size(), 1u);
}

TEST_F(PartsDbTest, DuplicateRowsGetAPlainIndexAndAreKept) {
  createDatabase();
  TestConnection(databaseFile()).exec("DROP INDEX PartFieldsLibraryName");
  insertRow("R1", "LIB.PART", "first");
  insertRow("R1", "LIB.PART", "second");
  openDesign({element("R1", elementText("R1"))});
  parts->UpdateLibDB(device("R1"), "LIB.PART");
  EXPECT_TRUE(desktop.messageBoxes.empty());
  const auto indexes =
      TestConnection(databaseFile()).query("SELECT name, \"unique\" FROM pragma_index_list('PartFields')");
  ASSERT_EQ(indexes.size(), 1u);
  // Two rows of the same pair prevent a unique index, so the open makes a plain one and deletes
  // neither row.
  EXPECT_EQ(indexes[0][1], "0");
  // The first match was edited, the duplicate kept.
  const auto found = rows();
  ASSERT_EQ(found.size(), 2u);
  EXPECT_EQ(found[0][kFullName], "R1 full");
  EXPECT_EQ(found[1][kFullName], "second");
}

}  // namespace
}  // namespace kov::test
