// A Parts.abd written before names and libraries were compared without case
// is rebuilt at its first open: rows that differ from another only in letter
// case go, the one of the stored object's spelling stays, nothing else changes.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <set>
#include <string>
#include <vector>

#include "PartsDbTestSupport.h"

namespace kov::test {
namespace {

using ::testing::HasSubstr;

class MigrationTest : public PartsDbTest {
 protected:
  // Every column of every row with its rowid, in rowid order.
  std::vector<DbRow> dump() {
    return TestConnection(databaseFile()).query("SELECT rowid, * FROM PartFields ORDER BY rowid");
  }
  // The rows of `before` whose rowid is not in `gone`.
  static std::vector<DbRow> without(const std::vector<DbRow>& before, const std::set<std::string>& gone) {
    std::vector<DbRow> out;
    for (const DbRow& r : before)
      if (!gone.count(*r[0])) out.push_back(r);
    return out;
  }
  std::string schema() {
    return single(
        "SELECT group_concat(type || ' ' || name || ': ' || ifnull(sql, ''), '; ') FROM "
        "(SELECT * FROM sqlite_schema ORDER BY name)");
  }
  // name:unique of each index of the table.
  std::vector<std::string> indexes() {
    std::vector<std::string> out;
    for (const DbRow& r : TestConnection(databaseFile())
                              .query("SELECT name, \"unique\" FROM pragma_index_list('PartFields') ORDER BY name"))
      out.push_back(*r[0] + ":" + *r[1]);
    return out;
  }
  void open() {
    partsdb::Database db;
    ASSERT_TRUE(parts->InitDB(db));
    EXPECT_TRUE(db.isOpen());
  }
};

TEST_F(MigrationTest, CaseDuplicatesKeepTheRowOfTheStoredName) {
  createOldDatabase(1);
  writeLibrary("CONNECTOR.PART", {element("1N4148", elementText("1N4148")), element("d2", elementText("d2"))});
  writeLibrary("A.PART", {element("R9", elementText("R9"))});
  insertRow("1N4148", "CONNECTOR.PART", "stored spelling");  // 1: kept, the library's spelling
  insertRow("1n4148", "CONNECTOR.PART", "newer");            // 2
  insertRow("d2", "CONNECTOR.PART", "stored spelling");      // 3: kept
  insertRow("D2", "CONNECTOR.PART", "newer");                // 4
  insertRow("Q1", "GONE.PART", "older");                     // 5
  insertRow("q1", "GONE.PART", "newest");                    // 6: kept, no library to ask
  insertRow("R9", "A.PART", "older");                        // 7
  insertRow("R9", "a.part", "newest");                       // 8: kept, both spell the name as stored
  insertRow("X1", "CONNECTOR.PART", "alone");                // 9
  insertRow("x1", "OTHER.PART", "other library");            // 10
  insertRow("d2 ", "CONNECTOR.PART", "blank");               // 11: another name
  // Rows without a name are no element's: never duplicates.
  TestConnection(databaseFile()).exec("INSERT INTO PartFields (Library) VALUES ('CONNECTOR.PART'), ('CONNECTOR.PART')");
  const std::vector<DbRow> before = dump();
  ASSERT_EQ(before.size(), 13u);

  open();
  EXPECT_EQ(dump(), without(before, {"2", "4", "5", "7"}));
  EXPECT_EQ(userVersion(), "2");
  EXPECT_EQ(indexes(), (std::vector<std::string>{"PartFieldsLibraryName:1"}));
  // Now compared without case.
  EXPECT_EQ(single("SELECT FullName FROM PartFields WHERE Name = 'Q1' AND Library = 'gone.part'"), "newest");
  EXPECT_TRUE(desktop.messageBoxes.empty());

  // Opened again, the file is left as it is and no library is asked.
  const std::vector<DbRow> migrated = dump();
  const std::string migratedSchema = schema();
  const int listings = kernel.calls("E_GetPartInfo");
  open();
  EXPECT_EQ(dump(), migrated);
  EXPECT_EQ(schema(), migratedSchema);
  EXPECT_EQ(kernel.calls("E_GetPartInfo"), listings);
}

TEST_F(MigrationTest, AFileWithoutIndexKeepsExactDuplicatesAndWhatElseItHolds) {
  createOldDatabase(0);
  {
    TestConnection db(databaseFile());
    db.exec("ALTER TABLE PartFields ADD COLUMN Notes TEXT NOT NULL DEFAULT 'none'");
    db.exec("CREATE INDEX ByFullName ON PartFields (FullName)");
    db.exec("CREATE VIEW Elements AS SELECT Name, Library FROM PartFields");
    db.exec(
        "CREATE TRIGGER Stamp AFTER INSERT ON PartFields BEGIN "
        "UPDATE PartFields SET Notes = 'added' WHERE rowid = NEW.rowid; END");
  }
  writeLibrary("LIB.PART", {element("R1", elementText("R1"))});
  insertRow("R1", "LIB.PART", "first");
  insertRow("R1", "LIB.PART", "second");
  insertRow("r1", "LIB.PART", "other case");
  insertRow("R2", "LIB.PART", "own notes");
  TestConnection(databaseFile()).exec("UPDATE PartFields SET Notes = 'mine' WHERE Name = 'R2'");
  const std::vector<DbRow> before = dump();

  open();
  // The pair written twice alike stays twice, as before: its index is a plain one.
  EXPECT_EQ(dump(), without(before, {"3"}));
  EXPECT_EQ(userVersion(), "2");
  EXPECT_EQ(indexes(), (std::vector<std::string>{"ByFullName:0", "PartFieldsLibraryNameLookup:0"}));
  EXPECT_EQ(single("SELECT count(*) FROM Elements WHERE Name = 'r1'"), "2");
  insertRow("R3", "LIB.PART");
  EXPECT_EQ(single("SELECT Notes FROM PartFields WHERE Name = 'R3'"), "added");
  EXPECT_EQ(single("SELECT type || ' ' || \"notnull\" || ' ' || dflt_value FROM pragma_table_info('PartFields') "
                   "WHERE name = 'Notes'"),
            "TEXT 1 'none'");
  EXPECT_TRUE(desktop.messageBoxes.empty());
}

// The bug report's search sequence entry on a file of an earlier version.
TEST_F(MigrationTest, AChangeMigratesTheFileFirst) {
  createOldDatabase(1);
  insertRow("R1", "BULK.PART");
  insertRow("R2", "Bulk.Part");
  bool present = false;
  ASSERT_TRUE(parts->MarkSearchSequence({"bulk.part"}, {}, present));
  EXPECT_EQ(single("SELECT group_concat(SSQOn || '/' || SSQNum) FROM PartFields"), "1/1,1/1");
  EXPECT_EQ(userVersion(), "2");
  EXPECT_EQ(broadcasts(), 1);
}

TEST_F(MigrationTest, AFailureHalfWayLeavesTheFileAsItWas) {
  createOldDatabase(1);
  // Unique with case, not without: the index cannot be made again.
  TestConnection(databaseFile()).exec("CREATE UNIQUE INDEX OneRowPerName ON PartFields (Name)");
  insertRow("R1", "A.PART");
  insertRow("r1", "B.PART");
  const std::vector<DbRow> before = dump();
  const std::string oldSchema = schema();
  parts->UpdateLibDBDeleteFile("A.PART");
  ASSERT_EQ(desktop.messageBoxes.size(), 1u);
  EXPECT_THAT(desktop.messageBoxes[0].prompt, HasSubstr("UNIQUE constraint failed"));
  EXPECT_THAT(desktop.messageBoxes[0].prompt, HasSubstr(parts->DatabasePath()));
  EXPECT_EQ(dump(), before);
  EXPECT_EQ(schema(), oldSchema);
  EXPECT_EQ(userVersion(), "1");
}

TEST_F(MigrationTest, ALockedFileIsReportedOnceAndMigratedByTheNextChange) {
  createOldDatabase(1);
  insertRow("R1", "LIB.PART");
  insertRow("r1", "LIB.PART");
  {
    TestConnection other(databaseFile());
    other.exec("BEGIN EXCLUSIVE");
    parts->UpdateLibDBDeleteFile("OTHER.PART");
    other.exec("ROLLBACK");
  }
  ASSERT_EQ(desktop.messageBoxes.size(), 1u);
  EXPECT_THAT(desktop.messageBoxes[0].prompt, HasSubstr("database is locked"));
  EXPECT_EQ(userVersion(), "1");
  parts->UpdateLibDBDeleteFile("OTHER.PART");
  EXPECT_EQ(userVersion(), "2");
  EXPECT_EQ(keys(), (std::vector<std::string>{"r1@LIB.PART"}));
  EXPECT_EQ(desktop.messageBoxes.size(), 1u);
}

// A file that opens read-only is read as it is: only a change fails.
TEST_F(MigrationTest, AReadOnlyFileIsNotMigrated) {
  createOldDatabase(1);
  insertRow("R1", "LIB.PART");
  fs::permissions(databaseFile(), fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  fs::permissions(libDir, fs::perms::owner_read | fs::perms::owner_exec);
  if (::access(databaseFile().c_str(), W_OK) == 0) {
    fs::permissions(libDir, fs::perms::owner_all);
    GTEST_SKIP() << "this user writes read-only files";
  }
  bool present = false;
  EXPECT_TRUE(parts->MarkSearchSequence({}, {}, present));
  EXPECT_TRUE(present);
  EXPECT_TRUE(desktop.messageBoxes.empty());
  parts->UpdateLibDBDeleteFile("LIB.PART");
  EXPECT_EQ(desktop.messageBoxes.size(), 1u);
  fs::permissions(libDir, fs::perms::owner_all);
  EXPECT_EQ(userVersion(), "1");
  EXPECT_EQ(keys(), (std::vector<std::string>{"R1@LIB.PART"}));
}

}  // namespace
}  // namespace kov::test
