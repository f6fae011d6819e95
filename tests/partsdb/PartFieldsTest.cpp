// The description split, the placeholder rules and the search-sequence state.
#include "partsdb/PartFields.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <optional>
#include <string>
#include <vector>

#include "kernel/Objects.h"

namespace kov::partsdb {
namespace {

// Field separator the element description uses; the hand-built descriptions below join their
// fields with it directly.
const std::string kSep = kernel::kFieldSep;

// Ten fields named f1 ... f10 with fields 8 and 9 given.
std::string description(const std::string& package, const std::string& field8, const std::string& field9) {
  // Builds the description through kernel::elementDescription, so fields 1, 10 and the package
  // come out as "f1", "f10" and the given package whenever a row is written.
  return kernel::elementDescription(package, {"f1", "f2", "f3", "f4", "f5", "f6", "f7", field8, field9, "f10"});
}

// One expectation per description: whether PartFieldsRowFor writes a row and, if it does, the
// columns it fills; zelModel is std::nullopt where no model is derived.
struct RowCase {
  const char* what;
  std::string description;
  bool row;  // a row is written
  std::string package;
  std::string fullName;        // field 1
  std::string symbol;          // field 10
  std::string mmSimCode;       // field 8 after placeholder removal
  std::string zelElementCode;  // field 9 after placeholder removal
  std::optional<std::string> zelModel;
};

// Fields 8 and 9 made only of "0" and "None" entries give no row, as do two empty fields; six
// entries, a case other than "None", or a leading blank make the text a real code. The model
// follows field 9: " r1k " gives "R" and "zec9" gives "Z", while "NONE" and " None" give none.
TEST(PartFieldsRowTest, DescriptionSplitAndPlaceholders) {
  const std::vector<RowCase> cases = {
      {"both placeholders", description("0603", "0,0", "None,None"), false, "", "", "", "", "", std::nullopt},
      {"both empty", description("0603", "", ""), false, "", "", "", "", "", std::nullopt},
      {"five entries are placeholders", description("0603", "0,0,0,0,0", "None,None,None,None,None"), false, "", "", "",
       "", "", std::nullopt},
      {"None and an MM code", description("0603", "3", "None"), true, "0603", "f1", "f10", "3", "", std::nullopt},
      {"six Nones are a code", description("0603", "0", "None,None,None,None,None,None"), true, "0603", "f1", "f10", "",
       "None,None,None,None,None,None", "N"},
      {"six zeros are a code", description("0603", "0,0,0,0,0,0", "None"), true, "0603", "f1", "f10", "0,0,0,0,0,0", "",
       std::nullopt},
      {"upper-case NONE is kept, no model", description("0603", "0", "NONE"), true, "0603", "f1", "f10", "", "NONE",
       std::nullopt},
      {"lower-case none is kept, no model", description("0603", "0", "none,none"), true, "0603", "f1", "f10", "",
       "none,none", std::nullopt},
      {"untrimmed None is kept, no model", description("0603", "0", " None"), true, "0603", "f1", "f10", "", " None",
       std::nullopt},
      {"code with blanks keeps them", description("0603", "0", " r1k "), true, "0603", "f1", "f10", "", " r1k ", "R"},
      {"model is one whole UTF-8 character", description("0603", "", "\xC3\xA9x"), true, "0603", "f1", "f10", "",
       "\xC3\xA9x", "\xC3\xA9"},
      {"no blank: package is the trimmed text, field 1 up to the separator",
       "SOT23" + kSep + "f2" + kSep + "f3" + kSep + "f4" + kSep + "f5" + kSep + "f6" + kSep + "f7" + kSep + "m" + kSep +
           "Q1",
       true,
       "SOT23" + kSep + "f2" + kSep + "f3" + kSep + "f4" + kSep + "f5" + kSep + "f6" + kSep + "f7" + kSep + "m" + kSep +
           "Q1",
       "SOT23", "", "m", "Q1", "Q"},
      {"leading blank: empty package",
       " DIP8 f1" + kSep + "" + kSep + "" + kSep + "" + kSep + "" + kSep + "" + kSep + "" + kSep + "7", true, "",
       "DIP8 f1", "", "7", "", std::nullopt},
      {"package not trimmed, fields beyond ten ignored",
       "P  a" + kSep + "b" + kSep + "c" + kSep + "d" + kSep + "e" + kSep + "f" + kSep + "g" + kSep + "h" + kSep + "i" +
           kSep + "j" + kSep + "k",
       true, "P", " a", "j", "h", "i", "I"},
      {"fields 8 and 9 missing: no row", "SO8 only", false, "", "", "", "", "", std::nullopt},
  };
  // SCOPED_TRACE tags every failure with the case text, so one failing case names itself without
  // stopping the loop.
  for (const RowCase& c : cases) {
    SCOPED_TRACE(c.what);
    // No sequence state is passed; the row only depends on the name, description and library here.
    const std::optional<PartFieldsRow> row = PartFieldsRowFor("R1", c.description, "LIB.PART", {});
    ASSERT_EQ(row.has_value(), c.row);
    // ASSERT_EQ already proved the expectation, so a missing row here is the expected one.
    if (!row) continue;
    EXPECT_EQ(row->package, c.package);
    EXPECT_EQ(row->fullName, c.fullName);
    EXPECT_EQ(row->symbol, c.symbol);
    EXPECT_EQ(row->mmSimCode, c.mmSimCode);
    EXPECT_EQ(row->zelElementCode, c.zelElementCode);
    EXPECT_EQ(row->zelModel, c.zelModel);
  }
}

TEST(PartFieldsRowTest, FieldsGoToTheirColumns) {
  const std::string text =
      kernel::elementDescription("0805", {"Full", "Ext", "ZRef", "Acme", "RES", "SMD", "CHIP", "MM7", "zec9", "Sym10"});
  // {1, 3} is the sequence state; it goes straight into ssqOn and ssqNum, checked at the end.
  const std::optional<PartFieldsRow> row = PartFieldsRowFor("  R 1  ", text, "Res.PART", {1, 3});
  ASSERT_TRUE(row);
  // The row names the object by its stored name, blanks and all.
  EXPECT_EQ(row->name, "  R 1  ");
  EXPECT_EQ(row->library, "Res.PART");
  EXPECT_EQ(row->fullName, "Full");
  EXPECT_EQ(row->extIndexCode, "Ext");
  EXPECT_EQ(row->zelSimRef, "ZRef");
  EXPECT_EQ(row->manufacturer, "Acme");
  EXPECT_EQ(row->type, "RES");
  EXPECT_EQ(row->technology, "SMD");
  EXPECT_EQ(row->packageType, "CHIP");
  EXPECT_EQ(row->mmSimCode, "MM7");
  EXPECT_EQ(row->zelElementCode, "zec9");
  EXPECT_EQ(row->symbol, "Sym10");
  EXPECT_EQ(row->package, "0805");
  // The model is the upper-cased first character of field 9 ("zec9" gives "Z").
  EXPECT_EQ(row->zelModel, "Z");
  EXPECT_EQ(row->ssqOn, 1);
  EXPECT_EQ(row->ssqNum, 3);
  // With an empty state the name is still kept as given, leading and trailing blanks included.
  EXPECT_EQ(PartFieldsRowFor("  R 1  ", text, "Res.PART", {})->name, "  R 1  ");
}

// Splitting never drops fields: an empty text is one empty field, and a trailing separator adds a
// final empty field, so "a", "", "b", "" gives four.
TEST(PartFieldsRowTest, SplitFieldsKeepsEmptyOnes) {
  EXPECT_EQ(SplitFields(""), std::vector<std::string>{""});
  EXPECT_EQ(SplitFields("a" + kSep + kSep + "b" + kSep), (std::vector<std::string>{"a", "", "b", ""}));
}

// SearchSequenceState looks the file up in devlibs ignoring case and skips index 0; a hit gives on
// 1 and its index, a miss or an empty name gives {0, 0}.
TEST(SearchSequenceStateTest, PositionCountsFromOneWithoutCase) {
  host::LibraryList devlibs;
  // Index 0 is the list's placeholder and never matches.
  devlibs.entries = {"LIB.PART", "A.PART", "B.PART", "Lib.Part", "LIB.PART"};
  struct Case {
    const char* file;
    SequenceState expected;
  };
  // "lib.part" matches index 0 (skipped), 3 and 4; index 3 is the first counted match, so position
  // is 3.
  const std::vector<Case> cases = {
      {"lib.part", {1, 3}},  // third entry, first match wins
      {"A.PART", {1, 1}},   {"b.Part", {1, 2}}, {"C.PART", {0, 0}}, {"", {0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const SequenceState s = SearchSequenceState(devlibs, c.file);
    EXPECT_EQ(s.on, c.expected.on);
    EXPECT_EQ(s.position, c.expected.position);
  }
}

// Runs the schema on an in-memory database and checks the version, column list and the unique rule
// on Name and Library.
TEST(PartFieldsSchemaTest, CreatesTheTableWithItsUniqueIndexAndVersion) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(":memory:", &db), SQLITE_OK);
  const std::string schema(PartFieldsSchema());
  ASSERT_EQ(sqlite3_exec(db, schema.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
  // Returns the first column of the first row as text, or "" when there is no row or the value is
  // NULL.
  auto single = [&](const char* sql) {
    sqlite3_stmt* stmt = nullptr;
    EXPECT_EQ(sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    std::string value;
    if (sqlite3_step(stmt) == SQLITE_ROW && sqlite3_column_text(stmt, 0))
      value = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
    sqlite3_finalize(stmt);
    return value;
  };
  // The schema text itself sets user_version to 2.
  EXPECT_EQ(single("PRAGMA user_version"), "2");
  // Columns come back in declared order with their declared types, joined into one string for a
  // single comparison.
  EXPECT_EQ(single("SELECT group_concat(name || ':' || type, ',') FROM pragma_table_info('PartFields')"),
            "Name:TEXT,Library:TEXT,FullName:TEXT,Symbol:TEXT,Package:TEXT,PackageType:TEXT,Manufacturer:TEXT,"
            "Technology:TEXT,Type:TEXT,ExtIndexCode:TEXT,MMSimCode:TEXT,ZelSimRef:TEXT,ZelElementCode:TEXT,"
            "ZelModel:TEXT,SSQOn:INTEGER,SSQNum:INTEGER");
  const char* insert = "INSERT INTO PartFields (Name, Library) VALUES ('R1', 'A.PART')";
  EXPECT_EQ(sqlite3_exec(db, insert, nullptr, nullptr, nullptr), SQLITE_OK);
  // A second identical row breaks the unique index and sqlite3_exec returns SQLITE_CONSTRAINT.
  EXPECT_EQ(sqlite3_exec(db, insert, nullptr, nullptr, nullptr), SQLITE_CONSTRAINT) << "one row per element";
  // Names and libraries are compared without case (ASCII letters), blanks count.
  struct Case {
    const char* name;
    const char* library;
    int result;
  };
  // Case differences in either column collide with the existing R1/A.PART row; a leading blank or
  // another library makes a new key.
  const std::vector<Case> cases = {
      {"r1", "A.PART", SQLITE_CONSTRAINT},
      {"R1", "a.part", SQLITE_CONSTRAINT},
      {" R1", "A.PART", SQLITE_OK},
      {"R1", "B.PART", SQLITE_OK},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + "@" + c.library);
    const std::string sql =
        std::string("INSERT INTO PartFields (Name, Library) VALUES ('") + c.name + "', '" + c.library + "')";
    EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), c.result);
  }
  // Plain WHERE equality also ignores case, and the " R1" and B.PART rows do not match, so the
  // count is 1.
  EXPECT_EQ(single("SELECT count(*) FROM PartFields WHERE Name = 'r1' AND Library = 'a.part'"), "1");
  sqlite3_close(db);
}

}  // namespace
}  // namespace kov::partsdb
