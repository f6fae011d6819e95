#include "partsdb/PartFieldsUpgrade.h"

#include <map>
#include <string_view>
#include <utility>

#include "partsdb/PartFields.h"

namespace kov::partsdb {

namespace {

constexpr const char* kUniqueIndex = "PartFieldsLibraryName";
constexpr const char* kPlainIndex = "PartFieldsLibraryNameLookup";

// The index named by `name` (a column of sqlite_schema or a text) has exactly
// the two columns Library and Name, in either order.
std::string coversLibraryAndName(const std::string& name) {
  return "((SELECT count(*) FROM pragma_index_info(" + name +
         ")) = 2 AND (SELECT count(DISTINCT upper(ii.name)) FROM pragma_index_info(" + name +
         ") AS ii WHERE upper(ii.name) IN ('LIBRARY', 'NAME')) = 2)";
}

const std::string kHasUniqueIndex =
    "SELECT 1 FROM pragma_index_list('PartFields') AS il WHERE il.\"unique\" = 1 AND il.partial = 0 AND " +
    coversLibraryAndName("il.name");

constexpr const char* kHasDuplicates = "SELECT 1 FROM PartFields GROUP BY Library, Name HAVING count(*) > 1 LIMIT 1";

// A name in an SQL text, quoted.
std::string quotedName(std::string_view name) {
  std::string out = "\"";
  for (char c : name) out += c == '"' ? std::string("\"\"") : std::string(1, c);
  return out + "\"";
}

bool sameNoCase(std::string_view a, std::string_view b) { return CompareNoCase(a, b) == 0; }

DbResult readVersion(Database& db, int64_t& version) {
  DbResult result;
  Statement stmt = db.prepare("PRAGMA user_version", result);
  if (!result) return result;
  if (stmt.step() != Statement::Step::Row) return stmt.error("reading the version of the database");
  version = stmt.columnInt64(0);
  return {};
}

// One row of a pair that other rows also have in other letter case.
struct KeyRow {
  int64_t rowid;
  std::string library, name;
};

// The rows of pairs written in more than one spelling, one group per pair.
DbResult caseDuplicates(Database& db, std::vector<std::vector<KeyRow>>& groups) {
  DbResult result;
  Statement read = db.prepare(
      "SELECT rowid, Library, Name FROM PartFields WHERE Library IS NOT NULL AND Name IS NOT NULL "
      "ORDER BY Library COLLATE NOCASE, Name COLLATE NOCASE, rowid",
      result);
  if (!result) return result;
  std::vector<KeyRow> group;
  auto close = [&] {
    bool spellings = false;
    for (const KeyRow& row : group)
      spellings = spellings || row.library != group.front().library || row.name != group.front().name;
    if (spellings) groups.push_back(std::move(group));
    group.clear();
  };
  for (;;) {
    const Statement::Step step = read.step();
    if (step == Statement::Step::Error) return read.error("looking for rows that differ in letter case only");
    if (step == Statement::Step::Done) break;
    KeyRow row{read.columnInt64(0), read.columnText(1), read.columnText(2)};
    if (!group.empty() && !(sameNoCase(row.library, group.front().library) && sameNoCase(row.name, group.front().name)))
      close();
    group.push_back(std::move(row));
  }
  close();
  return {};
}

// Rows to drop: in each group, every row not spelled as the one kept.
std::vector<int64_t> rowsToDrop(const std::vector<std::vector<KeyRow>>& groups, const LibraryNames& libraryNames) {
  // Each library read once: its names by folded spelling.
  std::map<std::string, std::optional<std::map<std::string, std::string, std::less<>>>> libraries;
  auto storedName = [&](const std::string& library, const std::string& name) -> std::optional<std::string> {
    auto it = libraries.find(library);
    if (it == libraries.end()) {
      std::optional<std::map<std::string, std::string, std::less<>>> names;
      if (std::optional<std::vector<std::string>> list = libraryNames(library)) {
        names.emplace();
        for (std::string& stored : *list) names->emplace(UpperAscii(stored), std::move(stored));
      }
      it = libraries.emplace(library, std::move(names)).first;
    }
    if (!it->second) return std::nullopt;
    const auto found = it->second->find(UpperAscii(name));
    return found == it->second->end() ? std::nullopt : std::optional<std::string>(found->second);
  };

  std::vector<int64_t> drop;
  for (const std::vector<KeyRow>& group : groups) {
    // The first library spelling that can be read tells the stored name.
    std::optional<std::string> stored;
    for (auto row = group.rbegin(); row != group.rend() && !stored; ++row) stored = storedName(row->library, row->name);
    // Rows come in rowid order: the newest row that fits is the last.
    const KeyRow* kept = &group.back();
    if (stored)
      for (const KeyRow& row : group)
        if (row.name == *stored) kept = &row;
    for (const KeyRow& row : group)
      if (row.library != kept->library || row.name != kept->name) drop.push_back(row.rowid);
  }
  return drop;
}

// One column of the table as declared.
struct Column {
  std::string name, type;
  bool notNull = false;
  std::optional<std::string> defaultValue;
  int primaryKey = 0;
};

DbResult columnsOf(Database& db, std::vector<Column>& columns) {
  DbResult result;
  Statement info = db.prepare(
      "SELECT name, type, \"notnull\", dflt_value, pk FROM pragma_table_info('PartFields') ORDER BY cid", result);
  if (!result) return result;
  for (;;) {
    const Statement::Step step = info.step();
    if (step == Statement::Step::Error) return info.error("reading the columns of PartFields");
    if (step == Statement::Step::Done) return {};
    Column c{info.columnText(0), info.columnText(1), info.columnInt64(2) != 0, std::nullopt,
             static_cast<int>(info.columnInt64(4))};
    if (!info.columnIsNull(3)) c.defaultValue = info.columnText(3);
    columns.push_back(std::move(c));
  }
}

// The table as declared, Name and Library compared without case.
std::string createTableSql(const std::vector<Column>& columns) {
  std::string sql = "CREATE TABLE main.PartFields (";
  std::map<int, std::string> primaryKey;
  for (size_t i = 0; i < columns.size(); ++i) {
    const Column& c = columns[i];
    sql += (i ? ", " : "") + quotedName(c.name);
    if (!c.type.empty()) sql += " " + c.type;
    if (sameNoCase(c.name, "Name") || sameNoCase(c.name, "Library")) sql += " COLLATE NOCASE";
    if (c.notNull) sql += " NOT NULL";
    if (c.defaultValue) sql += " DEFAULT (" + *c.defaultValue + ")";
    if (c.primaryKey > 0) primaryKey[c.primaryKey] = quotedName(c.name);
  }
  if (!primaryKey.empty()) {
    sql += ", PRIMARY KEY (";
    for (auto it = primaryKey.begin(); it != primaryKey.end(); ++it)
      sql += (it == primaryKey.begin() ? "" : ", ") + it->second;
    sql += ")";
  }
  return sql + ")";
}

// The texts that make the table's own indexes and triggers again, in the order
// they were made; the ones on (Library, Name) are left to EnsureLookupIndex.
DbResult tableObjects(Database& db, std::vector<std::string>& sql) {
  DbResult result;
  Statement read = db.prepare(
      "SELECT s.sql FROM sqlite_schema AS s WHERE s.tbl_name = 'PartFields' COLLATE NOCASE "
      "AND s.type IN ('index', 'trigger') AND s.sql IS NOT NULL AND NOT (s.type = 'index' AND " +
          coversLibraryAndName("s.name") + ") ORDER BY s.type, s.rowid",
      result);
  if (!result) return result;
  for (;;) {
    const Statement::Step step = read.step();
    if (step == Statement::Step::Error) return read.error("reading the indexes and triggers of PartFields");
    if (step == Statement::Step::Done) return {};
    sql.push_back(read.columnText(0));
  }
}

DbResult rebuild(Database& db, const LibraryNames& libraryNames) {
  std::vector<Column> columns;
  if (DbResult r = columnsOf(db, columns); !r) return r;
  // No table: the file is no parts database, and the explorer never makes one.
  if (columns.empty()) return {};

  std::vector<std::vector<KeyRow>> groups;
  if (DbResult r = caseDuplicates(db, groups); !r) return r;
  const std::vector<int64_t> drop = rowsToDrop(groups, libraryNames);
  std::vector<std::string> objects;
  if (DbResult r = tableObjects(db, objects); !r) return r;

  std::string names;
  for (size_t i = 0; i < columns.size(); ++i) names += (i ? ", " : "") + quotedName(columns[i].name);
  // The rows wait in a temporary table while the table is made again under its
  // own name: renaming a new table into place would rewrite or check the views
  // that name PartFields.
  if (DbResult r = db.exec("CREATE TEMP TABLE PartFieldsUpgrade AS SELECT rowid AS KovRowid, " + names +
                           " FROM main.PartFields");
      !r)
    return r;
  if (!drop.empty()) {
    DbResult result;
    Statement remove = db.prepare("DELETE FROM temp.PartFieldsUpgrade WHERE KovRowid = ?1", result);
    if (!result) return result;
    for (int64_t rowid : drop) {
      result = remove.bindInt64(1, rowid);
      if (result) result = remove.run("dropping a row that differs in letter case only");
      remove.reset();
      if (!result) return result;
    }
  }
  // Dropping the table drops its indexes and triggers; they come back after
  // the rows, so that no trigger fires on the copy.
  for (const std::string& sql : {std::string("DROP TABLE main.PartFields"), createTableSql(columns),
                                 "INSERT INTO main.PartFields (rowid, " + names + ") SELECT KovRowid, " + names +
                                     " FROM temp.PartFieldsUpgrade ORDER BY KovRowid",
                                 std::string("DROP TABLE temp.PartFieldsUpgrade")})
    if (DbResult r = db.exec(sql); !r) return r;
  for (const std::string& sql : objects)
    if (DbResult r = db.exec(sql); !r) return r;
  if (DbResult r = EnsureLookupIndex(db); !r) return r;
  return db.exec("PRAGMA user_version = " + std::to_string(kPartFieldsVersion));
}

}  // namespace

DbResult EnsureLookupIndex(Database& db) {
  DbResult result;
  Statement has = db.prepare(kHasUniqueIndex, result);
  if (!result) return result;
  switch (has.step()) {
    case Statement::Step::Row: return {};
    case Statement::Step::Error: return has.error("reading the indexes of PartFields");
    case Statement::Step::Done: break;
  }
  has = Statement();
  result = db.exec(std::string("CREATE UNIQUE INDEX IF NOT EXISTS ") + kUniqueIndex + " ON PartFields (Library, Name)");
  if (result) return result;
  Statement duplicates = db.prepare(kHasDuplicates, result);
  if (!result) return result;
  const Statement::Step step = duplicates.step();
  if (step == Statement::Step::Error) return duplicates.error("looking for duplicate rows");
  if (step == Statement::Step::Done) return db.error("creating the index of PartFields");
  duplicates = Statement();
  return db.exec(std::string("CREATE INDEX IF NOT EXISTS ") + kPlainIndex + " ON PartFields (Library, Name)");
}

DbResult UpgradePartFields(Database& db, const LibraryNames& libraryNames) {
  if (db.isReadOnly()) return {};
  int64_t version = 0;
  if (DbResult r = readVersion(db, version); !r || version >= kPartFieldsVersion) return r;
  Transaction transaction(db);
  if (!transaction.status()) return transaction.status();
  // Another program may have upgraded the file while this one waited.
  if (DbResult r = readVersion(db, version); !r || version >= kPartFieldsVersion) return r;
  if (DbResult r = rebuild(db, libraryNames); !r) return r;
  return transaction.commit();
}

}  // namespace kov::partsdb
