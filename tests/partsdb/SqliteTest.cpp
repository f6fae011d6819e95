// The SQLite wrapper: opening never creates a file, failures carry SQLite's
// message, a transaction rolls back unless committed.
#include "partsdb/Sqlite.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "testsupport/TempFolder.h"

namespace kov::partsdb {
namespace {

using ::testing::HasSubstr;

// Each test gets a fresh empty x.abd opened through the wrapper with table T already made. The
// file is written first because opening never creates one.
class SqliteTest : public ::testing::Test {
 protected:
  void SetUp() override {
    test::TempFolder::writeFile(file(), "");
    ASSERT_TRUE(db.open(file()));
    ASSERT_TRUE(db.exec("CREATE TABLE T (Name TEXT, N INTEGER)"));
  }
  std::string file() const { return (dir / "x.abd").string(); }
  // Counts T through the wrapper's own prepare and step, so the transaction test checks what the
  // database holds rather than what a test connection sees.
  int64_t rowCount() {
    DbResult r;
    Statement s = db.prepare("SELECT count(*) FROM T", r);
    EXPECT_TRUE(r) << r.message;
    EXPECT_EQ(s.step(), Statement::Step::Row);
    return s.columnInt64(0);
  }

  test::TempFolder dir;
  Database db;
};

// A missing path must fail with SQLite's text, leave the Database closed and leave no file behind.
TEST_F(SqliteTest, OpeningAMissingFileFailsWithoutCreatingIt) {
  Database other;
  const std::string missing = (dir / "missing.abd").string();
  const DbResult r = other.open(missing);
  EXPECT_FALSE(r);
  EXPECT_THAT(r.message, HasSubstr("unable to open"));
  EXPECT_FALSE(other.isOpen());
  EXPECT_FALSE(std::filesystem::exists(missing));
}

TEST_F(SqliteTest, BoundValuesRoundTripAndFailuresCarryTheMessage) {
  DbResult r;
  Statement insert = db.prepare("INSERT INTO T (Name, N) VALUES (?1, ?2)", r);
  ASSERT_TRUE(r) << r.message;
  // Five bytes with a quote and an embedded NUL. The read-back must return all five, so text is
  // bound and read by length, not as a C string.
  const std::string withNul("a'b\0c", 5);
  ASSERT_TRUE(insert.bindText(1, withNul));
  // 2^40 does not fit in 32 bits, so equality shows the 64-bit path end to end.
  ASSERT_TRUE(insert.bindInt64(2, int64_t{1} << 40));
  ASSERT_TRUE(insert.run("adding"));
  // The statement is reset before the second run. Only parameter 1 is rebound, to NULL.
  insert.reset();
  ASSERT_TRUE(insert.bindNull(1));
  ASSERT_TRUE(insert.run("adding"));

  Statement select = db.prepare("SELECT Name, N FROM T ORDER BY rowid", r);
  ASSERT_EQ(select.step(), Statement::Step::Row);
  EXPECT_EQ(select.columnText(0), withNul);
  EXPECT_EQ(select.columnInt64(1), int64_t{1} << 40);
  ASSERT_EQ(select.step(), Statement::Step::Row);
  EXPECT_TRUE(select.columnIsNull(0));
  // A NULL column reads back as an empty string, so columnIsNull is the only way to tell it from
  // "".
  EXPECT_EQ(select.columnText(0), "");
  EXPECT_EQ(select.step(), Statement::Step::Done);

  // A failed prepare yields an invalid Statement whose step reports Error and whose binds refuse,
  // with SQLite's message in r.
  Statement bad = db.prepare("SELECT Nope FROM T", r);
  EXPECT_FALSE(r);
  EXPECT_FALSE(bad.isValid());
  EXPECT_THAT(r.message, HasSubstr("no such column: Nope"));
  EXPECT_EQ(bad.step(), Statement::Step::Error);
  EXPECT_FALSE(bad.bindText(1, "x"));
}

TEST_F(SqliteTest, TransactionRollsBackUnlessCommitted) {
  {
    Transaction t(db);
    ASSERT_TRUE(t.status());
    ASSERT_TRUE(db.exec("INSERT INTO T VALUES ('a', 1)"));
  }
  EXPECT_EQ(rowCount(), 0);
  {
    Transaction t(db);
    ASSERT_TRUE(db.exec("INSERT INTO T VALUES ('a', 1)"));
    // The first commit succeeds and a second on the same Transaction is refused. Its destructor
    // then has nothing to roll back, and the count is 1.
    ASSERT_TRUE(t.commit());
    EXPECT_FALSE(t.commit()) << "a transaction commits once";
  }
  EXPECT_EQ(rowCount(), 1);
  // A second transaction cannot begin while one is open.
  Transaction outer(db);
  // Begun while outer is still open, inner fails and carries SQLite's nesting message in its
  // status.
  Transaction inner(db);
  EXPECT_FALSE(inner.status());
  EXPECT_THAT(inner.status().message, HasSubstr("within a transaction"));
}

TEST_F(SqliteTest, ClosedDatabaseRefusesWork) {
  // After close, exec and prepare both fail instead of touching a released handle.
  db.close();
  EXPECT_FALSE(db.isOpen());
  EXPECT_FALSE(db.exec("SELECT 1"));
  DbResult r;
  EXPECT_FALSE(db.prepare("SELECT 1", r).isValid());
  EXPECT_FALSE(r);
}

}  // namespace
}  // namespace kov::partsdb
