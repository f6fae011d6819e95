// The batch of one long library operation: rows as UpdateLibDB and
// UpdateLibDBDeleteFromFile write them, one broadcast, one transaction.
#include "PartsDbTestSupport.h"

namespace kov::test {
namespace {

TEST_F(PartsDbTest, BatchWritesRowsAsSingleUpdatesDoInOneTransaction) {
  createDatabase();
  insertRow("R1", "T.PART", "old");
  insertRow("GONE", "S.PART");
  insertRow("STAYS", "S.PART");
  openDesign({element("R1", elementText("R1")), element("R2", elementText("R2")),
              element("NOSIM", elementText("NOSIM", "0,0", "None,None"))});
  {
    partsdb::PartsDatabase::Batch batch = parts->BeginBatch();
    batch.UpdateLibDB(device("R1"), "/any/T.PART");
    batch.UpdateLibDB(device("R2"), "/any/T.PART");
    batch.UpdateLibDB(device("NOSIM"), "/any/T.PART");  // no codes: no row
    batch.DeleteFromFile("/any/S.PART", "GONE");
    // Nothing is visible to another connection before the commit.
    EXPECT_EQ(keys(), (std::vector<std::string>{"GONE@S.PART", "STAYS@S.PART", "R1@T.PART"}));
    EXPECT_EQ(batch.changes(), 3);
    batch.Commit();
  }
  EXPECT_EQ(broadcasts(), 1);
  EXPECT_EQ(keys(), (std::vector<std::string>{"STAYS@S.PART", "R1@T.PART", "R2@T.PART"}));
  // The same row a single UpdateLibDB writes.
  const auto batched = rows("Name = 'R2'");
  TestConnection(databaseFile()).exec("DELETE FROM PartFields WHERE Name = 'R2'");
  parts->UpdateLibDB(device("R2"), "/any/T.PART");
  EXPECT_EQ(rows("Name = 'R2'"), batched);
  EXPECT_EQ(rows("Name = 'R1'")[0][2], "R1 full");  // the old row was edited
  EXPECT_TRUE(desktop.messageBoxes.empty());
}

TEST_F(PartsDbTest, BatchNotCommittedLeavesNoRows) {
  createDatabase();
  openDesign({element("R1", elementText("R1"))});
  {
    partsdb::PartsDatabase::Batch batch = parts->BeginBatch();
    batch.UpdateLibDB(device("R1"), "T.PART");
  }
  EXPECT_TRUE(keys().empty());
}

TEST_F(PartsDbTest, BatchWithoutDatabaseOrWithoutRowsDoesNothing) {
  openDesign({element("R1", elementText("R1")), element("NOSIM", elementText("NOSIM", "0,0", "None,None"))});
  {
    partsdb::PartsDatabase::Batch batch = parts->BeginBatch();
    batch.UpdateLibDB(device("R1"), "T.PART");
    batch.DeleteFromFile("T.PART", "R1");
    batch.Commit();
  }
  EXPECT_FALSE(fs::exists(databaseFile()));
  EXPECT_TRUE(desktop.messageBoxes.empty());
  createDatabase();
  // Only elements without codes: the database is not even opened.
  partsdb::PartsDatabase::Batch batch = parts->BeginBatch();
  batch.UpdateLibDB(device("NOSIM"), "T.PART");
  batch.Commit();
  EXPECT_EQ(broadcasts(), 1);  // the first batch's open attempt only
}

TEST_F(PartsDbTest, BatchFailureIsShownOnceAndRollsBack) {
  createDatabase();
  insertRow("KEEP", "S.PART");
  // The database refuses the row of R2.
  TestConnection(databaseFile())
      .exec(
          "CREATE TRIGGER refuse BEFORE INSERT ON PartFields WHEN NEW.Name = 'R2' "
          "BEGIN SELECT RAISE(ABORT, 'refused'); END");
  openDesign({element("R1", elementText("R1")), element("R2", elementText("R2")), element("R3", elementText("R3"))});
  partsdb::PartsDatabase::Batch batch = parts->BeginBatch();
  batch.UpdateLibDB(device("R1"), "T.PART");
  batch.UpdateLibDB(device("R2"), "T.PART");
  // After the failure the batch writes nothing more.
  batch.UpdateLibDB(device("R3"), "T.PART");
  batch.DeleteFromFile("S.PART", "KEEP");
  batch.Commit();
  ASSERT_EQ(desktop.messageBoxes.size(), 1u);
  EXPECT_NE(desktop.messageBoxes[0].prompt.find("refused"), std::string::npos);
  EXPECT_EQ(keys(), (std::vector<std::string>{"KEEP@S.PART"}));
  EXPECT_EQ(broadcasts(), 1);
}

}  // namespace
}  // namespace kov::test
