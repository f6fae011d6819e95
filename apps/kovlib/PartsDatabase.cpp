#include "PartsDatabase.h"

#include "kernel/store/ReplaceFile.h"
#include "partsdb/PartsDatabase.h"
#include "partsdb/Sqlite.h"

namespace kovlib {

bool PartsDatabase::create(const std::string& path, const RowSource& rows, std::string* error, size_t* written) {
  auto fail = [&](const std::string& why) {
    if (error) *error = why;
    return false;
  };
  // Built under a temporary name beside the old database, which stays until
  // the new one is complete and takes its name.
  kov::kernel::FileReplacement replacement;
  std::string why;
  if (!replacement.begin(path, &why)) return fail("cannot create " + path + ": " + why);
  {
    kov::partsdb::Database db;
    // The temporary is an empty file, which SQLite takes as an empty database.
    kov::partsdb::DbResult result = db.open(replacement.temporary());
    if (!result) return fail("cannot create " + path + ": " + result.message);
    // A failed build throws the temporary away, so the rollback journal stays in
    // memory instead of in a file that could be left behind.
    if (result = db.exec("PRAGMA journal_mode=MEMORY"); !result) return fail(path + ": " + result.message);
    // The replacement flushes the finished file before it takes the name, so
    // SQLite need not; a cache that holds the whole build spares it spilling
    // half-built pages to the file (memory is taken only as pages fill).
    if (result = db.exec("PRAGMA synchronous=OFF; PRAGMA cache_size=-65536"); !result)
      return fail(path + ": " + result.message);
    kov::partsdb::Transaction transaction(db);
    if (result = transaction.status(); !result) return fail(path + ": " + result.message);
    if (result = db.exec(kov::partsdb::PartFieldsSchema()); !result)
      return fail("cannot create table PartFields: " + result.message);
    kov::partsdb::PartFieldsInserter inserter(db, result);
    if (!result) return fail(path + ": " + result.message);
    size_t count = 0;
    rows([&](const PartFieldsRow& row) {
      result = inserter.insert(row);
      count += result ? 1 : 0;
      return static_cast<bool>(result);
    });
    if (!result) return fail(path + ": " + result.message);
    if (result = transaction.commit(); !result) return fail(path + ": " + result.message);
    if (written) *written = count;
  }
  if (!replacement.commit(&why)) return fail("cannot replace " + path + ": " + why);
  return true;
}

}  // namespace kovlib
