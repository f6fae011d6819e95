/*
 * Keeps table PartFields of the parts database in step with the element libraries. Most public
 * operations go through openForChange, which sends CLOSE_ACCESS over the host link and opens the
 * file through InitDB, where the table is upgraded and the lookup index ensured. A missing
 * database file is no error: these operations return without writing. Single rows go through
 * RowWriter, which looks up the row and then updates or inserts it. Whole libraries go through
 * addFileElements, which either inserts every coded element or merges the library's elements with
 * its stored rows. Batch holds one connection and transaction across many edits. Failures end in
 * report's message box.
 */
#include "partsdb/PartsDatabase.h"

#include <algorithm>
#include <array>
#include <optional>

#include "host/Commands.h"
#include "host/LibraryHeader.h"
#include "host/LibraryPaths.h"
#include "host/MessageBox.h"
#include "host/Settings.h"
#include "partsdb/PartFieldsUpgrade.h"
#include "support/ProfileAccess.h"

namespace kov::partsdb {

namespace {

// Another writer may change the library between the header read and the
// kernel's listing: the count is read again and the listing retried.
constexpr int kPartInfoRetries = 3;

// The table's columns in the order the rows are written.
constexpr std::array<const char*, 16> kColumns = {
    "Name", "Library",      "FullName",  "Symbol",    "Package",        "PackageType", "Manufacturer", "Technology",
    "Type", "ExtIndexCode", "MMSimCode", "ZelSimRef", "ZelElementCode", "ZelModel",    "SSQOn",        "SSQNum"};
// Index of "ZelModel" in kColumns. columnsOf leaves it out for a row without a model, so no
// statement writes that column then.
constexpr size_t kZelModelColumn = 13;

// The written columns: ZelModel only when the row sets it.
std::vector<const char*> columnsOf(bool withModel) {
  std::vector<const char*> columns;
  for (size_t i = 0; i < kColumns.size(); ++i)
    if (withModel || i != kZelModelColumn) columns.push_back(kColumns[i]);
  return columns;
}

std::string insertSql(bool withModel) {
  const std::vector<const char*> columns = columnsOf(withModel);
  std::string names, values;
  for (size_t i = 0; i < columns.size(); ++i) {
    names += (i ? ", " : "") + std::string(columns[i]);
    // Parameters follow column order: ?1..?16 with the model, ?1..?15 without.
    values += (i ? ", ?" : "?") + std::to_string(i + 1);
  }
  return "INSERT INTO PartFields (" + names + ") VALUES (" + values + ")";
}

// Edits one row picked by its rowid, the parameter after the columns.
std::string updateSql(bool withModel) {
  const std::vector<const char*> columns = columnsOf(withModel);
  std::string sql = "UPDATE PartFields SET ";
  for (size_t i = 0; i < columns.size(); ++i)
    sql += (i ? ", " : "") + std::string(columns[i]) + " = ?" + std::to_string(i + 1);
  // The rowid parameter is ?17 with the model and ?16 without, which is one past what bindRow
  // reports as bound.
  return sql + " WHERE rowid = ?" + std::to_string(columns.size() + 1);
}

// Binds the row's values as ?1 ... in column order without copies (the row
// outlives the step); an unset ZelModel is left out. The number bound comes
// back.
DbResult bindRow(Statement& stmt, const PartFieldsRow& row, int& bound) {
  // The order matches kColumns without ZelModel. The model, when set, goes after these 13 texts,
  // at column index 13.
  const std::array<const std::string*, 13> texts = {
      &row.name,        &row.library,      &row.fullName,      &row.symbol, &row.package,
      &row.packageType, &row.manufacturer, &row.technology,    &row.type,   &row.extIndexCode,
      &row.mmSimCode,   &row.zelSimRef,    &row.zelElementCode};
  int index = 0;
  for (const std::string* text : texts)
    if (DbResult r = stmt.bindTextNoCopy(++index, *text); !r) return r;
  if (row.zelModel)
    if (DbResult r = stmt.bindTextNoCopy(++index, *row.zelModel); !r) return r;
  if (DbResult r = stmt.bindInt64(++index, row.ssqOn); !r) return r;
  if (DbResult r = stmt.bindInt64(++index, row.ssqNum); !r) return r;
  // 16 with a model, 15 without; RowWriter binds the rowid at bound + 1.
  bound = index;
  return {};
}

// The text after the last directory separator, or the whole text.
std::string withoutDirectory(const std::string& path) {
  // Both separator kinds count, so "lib\\a.lib" and "lib/a.lib" both give "a.lib".
  const size_t slash = path.find_last_of("/\\");
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Writes the row of one saved element: edits the row of (Name, Library), or
// adds it. The statements are prepared at the first row and kept, so that a
// batch of rows costs one lookup and one write each.
class RowWriter {
 public:
  DbResult save(Database& db, const PartFieldsRow& row) {
    DbResult result;
    if (!find_.isValid()) {
      // Prepared once per writer. LIMIT 1 returns a single rowid even when the pair is stored more
      // than once.
      find_ = db.prepare("SELECT rowid FROM PartFields WHERE (Name = ?1) AND (Library = ?2) LIMIT 1", result);
      if (!result) return result;
    }
    std::optional<int64_t> rowid;
    {
      const DbResult bound = bindKey(row);
      if (!bound) return bound;
      switch (find_.step()) {
        case Statement::Step::Row: rowid = find_.columnInt64(0); break;
        case Statement::Step::Done: break;
        case Statement::Step::Error: {
          DbResult error = find_.error("looking up element " + row.name);
          find_.reset();
          return error;
        }
      }
      // Reset on every path, including errors, so the next save can bind the key again.
      find_.reset();
    }
    const bool withModel = row.zelModel.has_value();
    // One of four cached statements, chosen by whether a row exists and whether the row sets a
    // model.
    Statement& save = statement(db, rowid.has_value(), withModel, result);
    if (!result) return result;
    int bound = 0;
    result = bindRow(save, row, bound);
    // The rowid follows the row's values, matching the WHERE parameter of updateSql.
    if (result && rowid) result = save.bindInt64(bound + 1, *rowid);
    if (result) result = save.run("saving element " + row.name);
    // Reset even after a failure, so the cached statement stays usable.
    save.reset();
    return result;
  }

 private:
  DbResult bindKey(const PartFieldsRow& row) {
    if (DbResult r = find_.bindText(1, row.name); !r) return r;
    return find_.bindText(2, row.library);
  }
  Statement& statement(Database& db, bool update, bool withModel, DbResult& result) {
    // Slots are insert 0, insert with model 1, update 2, update with model 3. Each is prepared at
    // its first use.
    Statement& stmt = statements_[(update ? 2 : 0) + (withModel ? 1 : 0)];
    if (!stmt.isValid()) stmt = db.prepare(update ? updateSql(withModel) : insertSql(withModel), result);
    return stmt;
  }

  Statement find_;
  std::array<Statement, 4> statements_;  // insert, insert with model, update, update with model
};

constexpr const char* kDeleteFromFileSql = "DELETE FROM PartFields WHERE (Library = ?1) AND (Name = ?2)";

}  // namespace

PartFieldsInserter::PartFieldsInserter(Database& db, DbResult& result) {
  // Both insert variants are prepared up front; the second only when the first succeeded.
  withModel_ = db.prepare(insertSql(true), result);
  if (result) withoutModel_ = db.prepare(insertSql(false), result);
}

DbResult PartFieldsInserter::insert(const PartFieldsRow& row) {
  // The statement is chosen per row, so rows with and without a model can be mixed freely.
  Statement& stmt = row.zelModel ? withModel_ : withoutModel_;
  int bound = 0;
  DbResult result = bindRow(stmt, row, bound);
  if (result) result = stmt.run("adding element " + row.name);
  stmt.reset();
  return result;
}

PartsDatabase::PartsDatabase(host::Services& services, const host::Presentation& presentation, host::HostLink& link,
                             host::ExplorerSettings& settings)
    : services_(services), presentation_(presentation), link_(link), settings_(settings) {}

std::string PartsDatabase::DatabasePath() const {
  return support::ProfileAccess::dirWithSeparator(settings_.dirs.LibDir) + std::string(kPartsDatabaseFile);
}

bool PartsDatabase::IsFileExists(const std::string& path) { return host::canOpenForReading(path); }

DbResult PartsDatabase::InitDB(Database& db) {
  const std::string path = DatabasePath();
  // Without the file the result is success and db stays closed; callers tell this case from an
  // open database through db.isOpen().
  if (!IsFileExists(path)) return {};
  // Closed first, so a connection already open elsewhere is replaced.
  db.close();
  if (DbResult r = db.open(path, busyTimeoutMs_); !r) return r;
  // Every operation opens here: a file of an earlier version is brought up to
  // date at its first open, before any statement compares a name.
  DbResult r = UpgradePartFields(db, [this](const std::string& file) -> std::optional<std::vector<std::string>> {
    std::vector<kernel::PartInfoRecord> records;
    if (!readElements(file, records)) return std::nullopt;
    std::vector<std::string> names;
    names.reserve(records.size());
    for (kernel::PartInfoRecord& record : records) names.push_back(std::move(record.name));
    return names;
  });
  if (r) r = EnsureLookupIndex(db);
  // After any failure the connection is closed, so callers never work on a half-upgraded file.
  if (!r) db.close();
  return r;
}

PartsDatabase::Opened PartsDatabase::openForChange(Database& db) {
  host::SendToAll(link_, "CLOSE_ACCESS");
  if (DbResult r = InitDB(db); !r) {
    report(r);
    return Opened::Failed;
  }
  // NoFile means InitDB succeeded without opening anything, because the file does not exist.
  return db.isOpen() ? Opened::Yes : Opened::NoFile;
}

void PartsDatabase::report(const DbResult& result) {
  host::MessageBoxEx(services_, presentation_, "Parts database " + DatabasePath() + ": " + result.message,
                     host::kMbIconExclamation);
}

DbResult PartsDatabase::runStatement(Database& db, std::string_view sql,
                                     const std::vector<std::string_view>& parameters) {
  DbResult result;
  Statement stmt = db.prepare(sql, result);
  if (!result) return result;
  int index = 0;
  // Texts are bound as ?1, ?2 and so on in the order given; the SQL text also serves as the error
  // context.
  for (std::string_view p : parameters)
    if (DbResult r = stmt.bindText(++index, p); !r) return r;
  return stmt.run(sql);
}

std::optional<PartFieldsRow> PartsDatabase::rowForDevice(int32_t device, const std::string& libraryPath) const {
  const std::string libraryFile = withoutDirectory(libraryPath);
  // The sequence comes from libraryLists[0], matched by the file name without its directory.
  const SequenceState sequence = SearchSequenceState(settings_.libraryLists[0], libraryFile);
  kernel::DeviceRecord record;
  // A failed read leaves both texts empty: no codes, no change.
  services_.kernel.D_ReadDevice(device, record);
  const std::string name = support::ProfileAccess::stringFromPointer(record.name);
  const std::string description = support::ProfileAccess::stringFromPointer(record.description);
  return PartFieldsRowFor(name, description, libraryFile, sequence);
}

void PartsDatabase::UpdateLibDB(int32_t device, const std::string& libraryPath) {
  const std::optional<PartFieldsRow> row = rowForDevice(device, libraryPath);
  // An element without codes returns before the database is opened, so no stored row is touched.
  if (!row) return;

  Database db;
  if (openForChange(db) != Opened::Yes) return;
  auto write = [&]() -> DbResult {
    Transaction transaction(db);
    // Any failure before commit leaves the transaction uncommitted.
    if (!transaction.status()) return transaction.status();
    RowWriter writer;
    if (DbResult r = writer.save(db, *row); !r) return r;
    return transaction.commit();
  };
  if (DbResult r = write(); !r) report(r);
}

DbResult PartsDatabase::readElements(const std::string& file, std::vector<kernel::PartInfoRecord>& records) const {
  const std::optional<std::string> path = host::libraryPathFor(settings_.dirs.LibDir, file);
  if (!path) return DbResult::failure("not a library file name: " + file);
  for (int attempt = 0;; ++attempt) {
    const std::optional<host::LibraryHeader> header = host::readLibraryHeader(*path);
    const std::optional<host::LibraryStamp> stamp = header ? host::stampOf(*path, *header) : std::nullopt;
    // Every object takes more than 16 bytes of the file: a larger count is damage.
    if (!stamp || header->count < 0 || header->count > stamp->size / 16)
      return DbResult::failure("cannot read library " + *path);
    records.assign(static_cast<size_t>(header->count), kernel::PartInfoRecord{});
    // An empty library gives an empty list and success, without asking the kernel.
    if (header->count == 0) break;
    // Success only when the kernel lists exactly the counted objects.
    if (services_.kernel.E_GetPartInfo(*path, header->count, records.data()) == header->count) break;
    const std::optional<host::LibraryHeader> again = host::readLibraryHeader(*path);
    // It retries only if the header count changed since the listing. Attempts run from 0 to
    // kPartInfoRetries, so there are at most four listings.
    if (attempt == kPartInfoRetries || !again || again->count == header->count)
      return DbResult::failure("cannot read library " + *path);
  }
  return {};
}

DbResult PartsDatabase::addFileElements(Database& db, const std::string& file, FileRows mode,
                                        SequenceState sequence) {
  std::vector<kernel::PartInfoRecord> records;
  if (DbResult r = readElements(file, records); !r) return r;

  DbResult result;
  PartFieldsInserter inserter(db, result);
  if (!result) return result;
  // Add mode inserts without looking at the rows already stored for the file.
  if (mode == FileRows::Add) {
    for (const kernel::PartInfoRecord& record : records) {
      const std::optional<PartFieldsRow> row =
          PartFieldsRowFor(record.name, record.description, file, sequence);
      // Elements with no code in field 9 or field 8 get no row.
      if (!row) continue;
      if (result = inserter.insert(*row); !result) return result;
    }
    return {};
  }

  // Replacing: the same outcome as deleting the library's rows and adding
  // them again, but a row that stays as it is is not written. The elements in
  // name order meet the old rows, read in the index's name order (without
  // case); rows are made one at a time, never all held at once.
  auto rowOf = [&](size_t i) {
    return PartFieldsRowFor(records[i].name, records[i].description, file, sequence);
  };
  std::vector<size_t> order(records.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = i;
  // The stable sort keeps library order among names equal without case, so the first of them in
  // the library comes first here.
  std::stable_sort(order.begin(), order.end(),
                   [&](size_t a, size_t b) { return CompareNoCase(records[a].name, records[b].name) < 0; });

  std::vector<int64_t> removals;
  std::vector<std::pair<int64_t, size_t>> edits;    // rowid, element
  std::vector<std::pair<int64_t, size_t>> respell;  // rowid, element: name or library in other letter case
  std::vector<bool> matched(records.size(), false);
  // A library holds one object per name without case; should it list two, the
  // first one's row is the one written.
  for (size_t k = 1; k < order.size(); ++k)
    if (CompareNoCase(records[order[k - 1]].name, records[order[k]].name) == 0) matched[order[k]] = true;
  {
    // Rows come in name order without case, so one forward walk over them pairs each row with its
    // element in order.
    Statement read = db.prepare(
        "SELECT rowid, Name, FullName, Symbol, Package, PackageType, Manufacturer, Technology, Type, ExtIndexCode, "
        "MMSimCode, ZelSimRef, ZelElementCode, ZelModel, SSQOn, SSQNum, Library FROM PartFields WHERE Library = ?1 "
        "ORDER BY Name COLLATE NOCASE",
        result);
    if (!result) return result;
    if (result = read.bindText(1, file); !result) return result;
    // The row as it is stored equals the one the refresh would write.
    auto unchanged = [&](const PartFieldsRow& row) {
      const std::string* texts[] = {&row.fullName,     &row.symbol,     &row.package,       &row.packageType,
                                    &row.manufacturer, &row.technology, &row.type,          &row.extIndexCode,
                                    &row.mmSimCode,    &row.zelSimRef,  &row.zelElementCode};
      for (int i = 0; i < 11; ++i)
        if (read.columnIsNull(i + 2) || read.columnView(i + 2) != *texts[i]) return false;
      if (read.columnIsNull(13) != !row.zelModel || (row.zelModel && read.columnView(13) != *row.zelModel))
        return false;
      return !read.columnIsNull(14) && !read.columnIsNull(15) && read.columnInt64(14) == row.ssqOn &&
             read.columnInt64(15) == row.ssqNum;
    };
    std::string previous;
    bool first = true;
    size_t k = 0;
    for (;;) {
      const Statement::Step step = read.step();
      if (step == Statement::Step::Error) return read.error("reading the rows of " + file);
      if (step == Statement::Step::Done) break;
      const int64_t rowid = read.columnInt64(0);
      const std::string_view name = read.columnView(1);
      // A second row of a name (a table without the unique index) goes.
      if (!first && CompareNoCase(name, previous) == 0) {
        removals.push_back(rowid);
        continue;
      }
      first = false;
      previous.assign(name);
      while (k < order.size() && CompareNoCase(records[order[k]].name, name) < 0) ++k;
      std::optional<PartFieldsRow> row;
      // A row with a NULL Name never matches, so it is deleted.
      if (k < order.size() && CompareNoCase(records[order[k]].name, name) == 0 && !read.columnIsNull(1))
        row = rowOf(order[k]);
      if (row) {
        matched[order[k]] = true;
        if (!unchanged(*row)) edits.emplace_back(rowid, order[k]);
        // The row keeps its rowid but takes the library's spelling when its Name differs in bytes,
        // or when Library is NULL or spelled otherwise.
        if (name != row->name || read.columnIsNull(16) || read.columnView(16) != file)
          respell.emplace_back(rowid, order[k]);
        ++k;
      } else {
        removals.push_back(rowid);
      }
    }
  }

  Statement remove = db.prepare("DELETE FROM PartFields WHERE rowid = ?1", result);
  if (!result) return result;
  // Rows that go come out first, so that a new row never meets an old one.
  for (int64_t rowid : removals) {
    result = remove.bindInt64(1, rowid);
    if (result) result = remove.run("deleting a row of " + file);
    remove.reset();
    if (!result) return result;
  }
  // Name and Library are equal without case; only a row that spells them
  // otherwise touches the index.
  if (!respell.empty()) {
    // Only rows listed in respell are rewritten here; every other row keeps its Name and Library
    // untouched.
    Statement names = db.prepare("UPDATE PartFields SET Name = ?1, Library = ?2 WHERE rowid = ?3", result);
    if (!result) return result;
    for (const auto& [rowid, index] : respell) {
      result = names.bindText(1, records[index].name);
      if (result) result = names.bindText(2, file);
      if (result) result = names.bindInt64(3, rowid);
      if (result) result = names.run("saving element " + records[index].name);
      names.reset();
      if (!result) return result;
    }
  }
  // Unlike RowWriter, this binds NULL for an unset model, so a stored ZelModel is cleared just as
  // delete and re-insert would clear it.
  Statement update = db.prepare(
      "UPDATE PartFields SET FullName = ?1, Symbol = ?2, Package = ?3, PackageType = ?4, Manufacturer = ?5, "
      "Technology = ?6, Type = ?7, ExtIndexCode = ?8, MMSimCode = ?9, ZelSimRef = ?10, ZelElementCode = ?11, "
      "ZelModel = ?12, SSQOn = ?13, SSQNum = ?14 WHERE rowid = ?15",
      result);
  if (!result) return result;
  for (const auto& [rowid, index] : edits) {
    // The row is built again from its record instead of being held. It has a value, since it had
    // one when the edit was queued.
    const std::optional<PartFieldsRow> row = rowOf(index);
    const std::string* texts[] = {&row->fullName,     &row->symbol,     &row->package,       &row->packageType,
                                  &row->manufacturer, &row->technology, &row->type,          &row->extIndexCode,
                                  &row->mmSimCode,    &row->zelSimRef,  &row->zelElementCode};
    for (int i = 0; result && i < 11; ++i) result = update.bindTextNoCopy(i + 1, *texts[i]);
    if (result) result = row->zelModel ? update.bindTextNoCopy(12, *row->zelModel) : update.bindNull(12);
    if (result) result = update.bindInt64(13, row->ssqOn);
    if (result) result = update.bindInt64(14, row->ssqNum);
    if (result) result = update.bindInt64(15, rowid);
    if (result) result = update.run("saving element " + row->name);
    update.reset();
    if (!result) return result;
  }
  // Unmatched elements with codes are inserted last, after every delete.
  for (size_t i = 0; i < records.size(); ++i) {
    if (matched[i]) continue;
    if (const std::optional<PartFieldsRow> row = rowOf(i))
      if (result = inserter.insert(*row); !result) return result;
  }
  return {};
}

void PartsDatabase::UpdateLibDBAddFileElements(const std::string& file) {
  Database db;
  if (openForChange(db) != Opened::Yes) return;
  Transaction transaction(db);
  DbResult result = transaction.status();
  // Any failure skips the commit, and the whole library's rows are dropped together.
  if (result) result = addFileElements(db, file, FileRows::Add);
  if (result) result = transaction.commit();
  if (!result) report(result);
}

void PartsDatabase::UpdateLibDBDeleteFile(const std::string& file) {
  Database db;
  if (openForChange(db) != Opened::Yes) return;
  // A single statement, run without an explicit transaction.
  if (DbResult r = runStatement(db, "DELETE FROM PartFields WHERE Library = ?1", {file}); !r) report(r);
}

void PartsDatabase::UpdateLibDBDeleteFromFile(const std::string& libraryPath, const std::string& name) {
  Database db;
  if (openForChange(db) != Opened::Yes) return;
  const std::string file = withoutDirectory(libraryPath);
  if (DbResult r = runStatement(db, kDeleteFromFileSql, {file, name}); !r) report(r);
}

void PartsDatabase::UpdateLibDBRenameinFile(const std::string& libraryPath, const std::string& oldName,
                                            const std::string& newName) {
  Database db;
  if (openForChange(db) != Opened::Yes) return;
  const std::string file = withoutDirectory(libraryPath);
  if (DbResult r = runStatement(db, "UPDATE PartFields SET Name = ?1 WHERE (Library = ?2) AND (Name = ?3)",
                                {newName, file, oldName});
      !r)
    report(r);
}

void PartsDatabase::UpdateLibDBRenameFile(const std::string& oldFile, const std::string& newFile) {
  Database db;
  if (openForChange(db) != Opened::Yes) return;
  if (DbResult r = runStatement(db, "UPDATE PartFields SET Library = ?1 WHERE Library = ?2", {newFile, oldFile}); !r)
    report(r);
}

// The library is refreshed with SSQOn set to 1 and SSQNum set to 0, whatever the search list
// holds.
bool PartsDatabase::UpdateInSearch(const std::string& file) { return replaceFileRows(file, SequenceState{1, 0}); }

bool PartsDatabase::UpdateRowsOfFile(const std::string& file) {
  // The sequence values follow the file's place in libraryLists[0].
  return replaceFileRows(file, SearchSequenceState(settings_.libraryLists[0], file));
}

bool PartsDatabase::MarkSequencePlace(const std::string& file) {
  Database db;
  switch (openForChange(db)) {
    case Opened::Failed: return false;
    // No database file counts as success; only the two sequence columns of the library's rows
    // change.
    case Opened::NoFile: return true;
    case Opened::Yes: break;
  }
  const SequenceState sequence = SearchSequenceState(settings_.libraryLists[0], file);
  const std::string on = std::to_string(sequence.on), position = std::to_string(sequence.position);
  const DbResult r =
      runStatement(db, "UPDATE PartFields SET SSQOn = ?1, SSQNum = ?2 WHERE Library = ?3", {on, position, file});
  if (!r) report(r);
  return r.ok;
}

bool PartsDatabase::replaceFileRows(const std::string& file, SequenceState sequence) {
  Database db;
  switch (openForChange(db)) {
    case Opened::Failed: return false;
    // No database file counts as success, so UpdateLibraryInSearch still adds the library.
    case Opened::NoFile: return true;
    case Opened::Yes: break;
  }
  // The library's rows are rewritten in one transaction: a cache that holds
  // them keeps SQLite from spilling pages to the file half-way.
  db.exec("PRAGMA cache_size = -65536");
  Transaction transaction(db);
  DbResult result = transaction.status();
  if (result) result = addFileElements(db, file, FileRows::Replace, sequence);
  if (result) result = transaction.commit();
  if (!result) report(result);
  return result.ok;
}

void PartsDatabase::UpdateLibraryInSearch(const std::string& file) {
  // The library is added only after a successful refresh, or when no database exists.
  if (UpdateInSearch(file)) host::AddElementLibrary(services_, settings_, file);
}

DbResult PartsDatabase::MarkSearchSequence(const std::vector<std::string>& on, const std::vector<std::string>& off,
                                           bool& databasePresent) {
  host::SendToAll(link_, "CLOSE_ACCESS");
  Database db;
  DbResult result = InitDB(db);
  // True both after a failure and when the file was opened; false only when no file exists, which
  // returns success.
  databasePresent = !result || db.isOpen();
  if (result && !databasePresent) return result;
  auto mark = [&](const std::vector<std::string>& libraries, int value) -> DbResult {
    if (libraries.empty()) return {};
    std::string sql = "UPDATE PartFields SET SSQON = ?1, SSQNum = ?2 WHERE (";
    for (size_t i = 0; i < libraries.size(); ++i)
      sql += (i ? " OR Library = ?" : "Library = ?") + std::to_string(i + 3);
    sql += ")";
    DbResult r;
    Statement stmt = db.prepare(sql, r);
    if (!r) return r;
    if (r = stmt.bindInt64(1, value); !r) return r;
    if (r = stmt.bindInt64(2, value); !r) return r;
    for (size_t i = 0; i < libraries.size(); ++i)
      if (r = stmt.bindText(static_cast<int>(i + 3), libraries[i]); !r) return r;
    return stmt.run("marking the search sequence");
  };
  if (result) {
    Transaction transaction(db);
    result = transaction.status();
    // Both lists are marked in one transaction: on first, then off.
    if (result) result = mark(on, 1);
    if (result) result = mark(off, 0);
    if (result) result = transaction.commit();
  }
  if (!result) report(result);
  return result;
}

// --- batch

struct PartsDatabase::Batch::State {
  // Members are destroyed in reverse order, so the statements and the transaction end before the
  // connection they use.
  Database db;
  std::optional<Transaction> transaction;
  RowWriter writer;
  Statement remove;
};

PartsDatabase::Batch::Batch(PartsDatabase& owner) : owner_(&owner) {}
PartsDatabase::Batch::Batch(Batch&& other) noexcept = default;
PartsDatabase::Batch::~Batch() = default;

// Nothing is opened here; ready opens the database at the first real change.
PartsDatabase::Batch PartsDatabase::BeginBatch() { return Batch(*this); }

PartsDatabase::Batch::State* PartsDatabase::Batch::ready() {
  if (phase_ == Phase::Done) return nullptr;
  if (phase_ == Phase::Open) return state_.get();
  // Opened once: without the file, or after a failure, the batch stays done.
  phase_ = Phase::Done;
  auto state = std::make_unique<State>();
  // openForChange reports its own failures; a missing file is not reported.
  if (owner_->openForChange(state->db) != Opened::Yes) return nullptr;
  state->transaction.emplace(state->db);
  if (DbResult status = state->transaction->status(); !status) {
    owner_->report(status);
    return nullptr;
  }
  state_ = std::move(state);
  phase_ = Phase::Open;
  return state_.get();
}

void PartsDatabase::Batch::fail(const DbResult& result) {
  state_.reset();  // rolls back
  phase_ = Phase::Done;
  owner_->report(result);
}

void PartsDatabase::Batch::UpdateLibDB(int32_t device, const std::string& libraryPath) {
  if (phase_ == Phase::Done) return;
  // The row is computed before opening, so elements without codes never open the database.
  const std::optional<PartFieldsRow> row = owner_->rowForDevice(device, libraryPath);
  if (!row) return;
  State* state = ready();
  if (state == nullptr) return;
  // The first failed save rolls back every change of the batch, and later calls do nothing.
  if (DbResult r = state->writer.save(state->db, *row); !r) return fail(r);
  ++changes_;
}

void PartsDatabase::Batch::DeleteFromFile(const std::string& libraryPath, const std::string& name) {
  State* state = ready();
  if (state == nullptr) return;
  DbResult result;
  // Prepared once per batch. A failed prepare skips the binds and ends the batch through fail.
  if (!state->remove.isValid()) state->remove = state->db.prepare(kDeleteFromFileSql, result);
  const std::string file = withoutDirectory(libraryPath);
  if (result) result = state->remove.bindText(1, file);
  if (result) result = state->remove.bindText(2, name);
  if (result) result = state->remove.run(kDeleteFromFileSql);
  state->remove.reset();
  if (!result) return fail(result);
  ++changes_;
}

void PartsDatabase::Batch::Commit() {
  if (phase_ != Phase::Open) return;
  // Done is set first, so a second Commit does nothing. A batch that never opened commits nothing.
  phase_ = Phase::Done;
  DbResult result = state_->transaction->commit();
  // Destroying the state ends the statements and then closes the connection.
  state_.reset();
  if (!result) owner_->report(result);
}

}  // namespace kov::partsdb
