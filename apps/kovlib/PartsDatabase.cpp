#include "PartsDatabase.h"

#include <sqlite3.h>

#include <memory>

#include "kernel/store/ReplaceFile.h"

namespace kovlib {

namespace {

// Columns 1 to 14 text, the two search-sequence columns integers.
const char* const kCreateTable =
    "CREATE TABLE PartFields ("
    "Name TEXT, Library TEXT, FullName TEXT, Symbol TEXT, Package TEXT, PackageType TEXT, "
    "Manufacturer TEXT, Technology TEXT, Type TEXT, ExtIndexCode TEXT, MMSimCode TEXT, ZelSimRef TEXT, "
    "ZelElementCode TEXT, ZelModel TEXT, SSQOn INTEGER, SSQNum INTEGER)";

const char* const kInsert =
    "INSERT INTO PartFields (Name, Library, FullName, Symbol, Package, PackageType, Manufacturer, Technology, "
    "Type, ExtIndexCode, MMSimCode, ZelSimRef, ZelElementCode, ZelModel, SSQOn, SSQNum) "
    "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14, ?15, ?16)";

struct DbClose {
  void operator()(sqlite3* db) const { sqlite3_close(db); }
};
struct StmtFinalize {
  void operator()(sqlite3_stmt* s) const { sqlite3_finalize(s); }
};

bool fail(sqlite3* db, const std::string& what, std::string* error) {
  if (error) *error = what + ": " + (db ? sqlite3_errmsg(db) : "out of memory");
  return false;
}

bool bindText(sqlite3_stmt* s, int index, const std::string& v) {
  return sqlite3_bind_text(s, index, v.data(), static_cast<int>(v.size()), SQLITE_TRANSIENT) == SQLITE_OK;
}

}  // namespace

bool PartsDatabase::create(const std::string& path, const std::vector<PartFieldsRow>& rows, std::string* error) {
  // Built under a temporary name beside the old database, which stays until
  // the new one is complete and takes its name.
  kov::kernel::FileReplacement replacement;
  std::string why;
  if (!replacement.begin(path, &why)) {
    if (error) *error = "cannot create " + path + ": " + why;
    return false;
  }
  const std::string& temporary = replacement.temporary();
  sqlite3* raw = nullptr;
  // The temporary is an empty file, which SQLite takes as an empty database.
  int rc = sqlite3_open_v2(temporary.c_str(), &raw, SQLITE_OPEN_READWRITE, nullptr);
  std::unique_ptr<sqlite3, DbClose> db(raw);
  if (rc != SQLITE_OK) return fail(raw, "cannot create " + path, error);
  // A failed build throws the temporary away, so the rollback journal stays in
  // memory instead of in a file that could be left behind.
  if (sqlite3_exec(db.get(), "PRAGMA journal_mode=MEMORY", nullptr, nullptr, nullptr) != SQLITE_OK)
    return fail(db.get(), path, error);

  if (sqlite3_exec(db.get(), "BEGIN", nullptr, nullptr, nullptr) != SQLITE_OK) return fail(db.get(), path, error);
  auto rollback = [&](const std::string& what) {
    bool r = fail(db.get(), what, error);
    sqlite3_exec(db.get(), "ROLLBACK", nullptr, nullptr, nullptr);
    return r;
  };
  if (sqlite3_exec(db.get(), kCreateTable, nullptr, nullptr, nullptr) != SQLITE_OK)
    return rollback("cannot create table PartFields");

  sqlite3_stmt* rawStmt = nullptr;
  if (sqlite3_prepare_v2(db.get(), kInsert, -1, &rawStmt, nullptr) != SQLITE_OK) return rollback("cannot prepare");
  std::unique_ptr<sqlite3_stmt, StmtFinalize> stmt(rawStmt);
  for (const PartFieldsRow& r : rows) {
    sqlite3_stmt* s = stmt.get();
    bool ok = bindText(s, 1, r.name) && bindText(s, 2, r.library) && bindText(s, 3, r.fullName) &&
              bindText(s, 4, r.symbol) && bindText(s, 5, r.package) && bindText(s, 6, r.packageType) &&
              bindText(s, 7, r.manufacturer) && bindText(s, 8, r.technology) && bindText(s, 9, r.type) &&
              bindText(s, 10, r.extIndexCode) && bindText(s, 11, r.mmSimCode) && bindText(s, 12, r.zelSimRef) &&
              bindText(s, 13, r.zelElementCode) &&
              (r.zelModel ? bindText(s, 14, *r.zelModel) : sqlite3_bind_null(s, 14) == SQLITE_OK) &&
              sqlite3_bind_int(s, 15, r.ssqOn) == SQLITE_OK && sqlite3_bind_int(s, 16, r.ssqNum) == SQLITE_OK;
    if (!ok || sqlite3_step(s) != SQLITE_DONE) return rollback("cannot add element " + r.name);
    sqlite3_reset(s);
    sqlite3_clear_bindings(s);
  }
  stmt.reset();
  if (sqlite3_exec(db.get(), "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK) return rollback("cannot commit");
  if (sqlite3_close(db.release()) != SQLITE_OK) {
    if (error) *error = "cannot close " + path;
    return false;
  }
  if (!replacement.commit(&why)) {
    if (error) *error = "cannot replace " + path + ": " + why;
    return false;
  }
  return true;
}

}  // namespace kovlib
