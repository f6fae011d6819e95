/*
 * Implements the SQLite wrappers declared in Sqlite.h. Database, Statement and Transaction each
 * hold one raw handle, release it on destruction and give it up when moved, so a moved-from object
 * holds nothing. Each failure becomes a DbResult of the form "what was being done: SQLite's
 * message", taken from the connection that a Statement keeps next to its handle. A Database must
 * be opened before exec or prepare succeed. A Transaction begins in its constructor and rolls back
 * in its destructor unless commit succeeded.
 */
#include "partsdb/Sqlite.h"

#include <sqlite3.h>

#include <climits>
#include <utility>

namespace kov::partsdb {

namespace {

// A null connection means sqlite3_open_v2 could not even allocate one, so no SQLite message exists
// and a fixed text is used.
DbResult failureOf(sqlite3* db, std::string_view doing) {
  std::string message(doing);
  message += ": ";
  message += db ? sqlite3_errmsg(db) : "out of memory";
  return DbResult::failure(std::move(message));
}

// SQLite takes lengths as int; longer texts are refused instead of cut.
bool fitsInt(size_t size) { return size <= static_cast<size_t>(INT_MAX); }

}  // namespace

// --- Statement

Statement::~Statement() { finalize(); }

Statement::Statement(Statement&& other) noexcept
    : db_(std::exchange(other.db_, nullptr)), stmt_(std::exchange(other.stmt_, nullptr)) {}

// The statement already held is finalized before taking the other's, so it is not leaked; the
// self-check keeps a self-move from finalizing the very statement it would keep.
Statement& Statement::operator=(Statement&& other) noexcept {
  if (this != &other) {
    finalize();
    db_ = std::exchange(other.db_, nullptr);
    stmt_ = std::exchange(other.stmt_, nullptr);
  }
  return *this;
}

void Statement::finalize() {
  if (stmt_) sqlite3_finalize(stmt_);
  stmt_ = nullptr;
}

// SQLITE_TRANSIENT makes SQLite copy the text during the call, so value may be destroyed as soon
// as this returns.
DbResult Statement::bindText(int index, std::string_view value) {
  if (!stmt_) return DbResult::failure("statement not prepared");
  if (!fitsInt(value.size())) return DbResult::failure("text too long");
  if (sqlite3_bind_text(stmt_, index, value.data(), static_cast<int>(value.size()), SQLITE_TRANSIENT) != SQLITE_OK)
    return error("binding a parameter");
  return {};
}

// With SQLITE_STATIC SQLite reads value.data() again at each step, so the caller's buffer is used
// in place.
DbResult Statement::bindTextNoCopy(int index, std::string_view value) {
  if (!stmt_) return DbResult::failure("statement not prepared");
  if (!fitsInt(value.size())) return DbResult::failure("text too long");
  if (sqlite3_bind_text(stmt_, index, value.data(), static_cast<int>(value.size()), SQLITE_STATIC) != SQLITE_OK)
    return error("binding a parameter");
  return {};
}

DbResult Statement::bindInt64(int index, int64_t value) {
  if (!stmt_) return DbResult::failure("statement not prepared");
  if (sqlite3_bind_int64(stmt_, index, value) != SQLITE_OK) return error("binding a parameter");
  return {};
}

DbResult Statement::bindNull(int index) {
  if (!stmt_) return DbResult::failure("statement not prepared");
  if (sqlite3_bind_null(stmt_, index) != SQLITE_OK) return error("binding a parameter");
  return {};
}

// Every code other than ROW and DONE, including SQLITE_BUSY after the busy timeout has run out,
// becomes Error; the reason is read afterwards through error().
Statement::Step Statement::step() {
  if (!stmt_) return Step::Error;
  switch (sqlite3_step(stmt_)) {
    case SQLITE_ROW: return Step::Row;
    case SQLITE_DONE: return Step::Done;
    default: return Step::Error;
  }
}

// Rows are stepped past and dropped, so this suits INSERT, UPDATE and DELETE; a query run this way
// loses its results.
DbResult Statement::run(std::string_view doing) {
  for (;;) {
    switch (step()) {
      case Step::Row: continue;
      case Step::Done: return {};
      case Step::Error: return error(doing);
    }
  }
}

std::string Statement::columnText(int column) const {
  if (!stmt_) return {};
  const auto* text = sqlite3_column_text(stmt_, column);
  if (!text) return {};
  // sqlite3_column_bytes is called after sqlite3_column_text, so it gives the byte length of that
  // UTF-8 text, and embedded NUL bytes are kept.
  return std::string(reinterpret_cast<const char*>(text), static_cast<size_t>(sqlite3_column_bytes(stmt_, column)));
}

std::string_view Statement::columnView(int column) const {
  if (!stmt_) return {};
  const auto* text = sqlite3_column_text(stmt_, column);
  if (!text) return {};
  return std::string_view(reinterpret_cast<const char*>(text),
                          static_cast<size_t>(sqlite3_column_bytes(stmt_, column)));
}

int64_t Statement::columnInt64(int column) const { return stmt_ ? sqlite3_column_int64(stmt_, column) : 0; }

// A statement that was never prepared reads as NULL, matching the other column readers, which
// return "" and 0.
bool Statement::columnIsNull(int column) const { return !stmt_ || sqlite3_column_type(stmt_, column) == SQLITE_NULL; }

void Statement::reset() {
  if (!stmt_) return;
  sqlite3_reset(stmt_);
  // Clearing the bindings sets every parameter to NULL, so a later use that skips a bind gets NULL
  // rather than the previous row's value.
  sqlite3_clear_bindings(stmt_);
}

DbResult Statement::error(std::string_view doing) const {
  if (!stmt_) return DbResult::failure(std::string(doing) + ": statement not prepared");
  return failureOf(db_, doing);
}

// --- Database

Database::~Database() { close(); }

Database::Database(Database&& other) noexcept : db_(std::exchange(other.db_, nullptr)) {}

Database& Database::operator=(Database&& other) noexcept {
  if (this != &other) {
    close();
    db_ = std::exchange(other.db_, nullptr);
  }
  return *this;
}

// Whatever was open is closed first, so after a failed open the Database is closed.
DbResult Database::open(const std::string& path, int busyTimeoutMs) {
  close();
  sqlite3* raw = nullptr;
  const int rc = sqlite3_open_v2(path.c_str(), &raw, SQLITE_OPEN_READWRITE, nullptr);
  if (rc != SQLITE_OK) {
    DbResult result = failureOf(raw, "opening");
    // SQLite can hand back a handle even when opening fails; its message is read first, then the
    // handle is released.
    sqlite3_close(raw);
    return result;
  }
  db_ = raw;
  // SQLite then retries a locked database for up to this many milliseconds before a step fails
  // with SQLITE_BUSY.
  sqlite3_busy_timeout(db_, busyTimeoutMs);
  return {};
}

DbResult Database::exec(std::string_view sql) {
  if (!db_) return DbResult::failure("database not open");
  // sqlite3_exec needs a terminated text.
  const std::string text(sql);
  // The failure message names the whole SQL text as what was being done.
  if (sqlite3_exec(db_, text.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK) return error(text);
  return {};
}

Statement Database::prepare(std::string_view sql, DbResult& result) {
  if (!db_) {
    result = DbResult::failure("database not open");
    return {};
  }
  if (!fitsInt(sql.size())) {
    result = DbResult::failure("statement too long");
    return {};
  }
  sqlite3_stmt* stmt = nullptr;
  if (sqlite3_prepare_v2(db_, sql.data(), static_cast<int>(sql.size()), &stmt, nullptr) != SQLITE_OK) {
    result = error(sql);
    // sqlite3_finalize accepts the null statement that a failed prepare may leave.
    sqlite3_finalize(stmt);
    return {};
  }
  result = {};
  return Statement(db_, stmt);
}

int64_t Database::changes() const { return db_ ? sqlite3_changes64(db_) : 0; }

// sqlite3_db_readonly gives -1 when there is no "main" database, so only 1 counts as read-only.
bool Database::isReadOnly() const { return db_ != nullptr && sqlite3_db_readonly(db_, "main") == 1; }

void Database::close() {
  // close_v2 frees the connection once the last statement is finalized.
  if (db_) sqlite3_close_v2(db_);
  db_ = nullptr;
}

DbResult Database::error(std::string_view doing) const { return failureOf(db_, doing); }

// --- Transaction

Transaction::Transaction(Database& db) : db_(db) {
  // BEGIN IMMEDIATE takes the write lock at once, so a competing writer is met here, after the
  // busy timeout, rather than at the first write.
  status_ = db_.exec("BEGIN IMMEDIATE");
  open_ = status_.ok;
}

Transaction::~Transaction() {
  if (open_) db_.exec("ROLLBACK");
}

DbResult Transaction::commit() {
  // A transaction that never began returns its BEGIN failure; one already committed gets its own
  // message.
  if (!open_) return status_.ok ? DbResult::failure("transaction already ended") : status_;
  DbResult result = db_.exec("COMMIT");
  // A failed COMMIT (e.g. a reader holding its lock) leaves the transaction
  // open; the destructor rolls it back.
  if (result) open_ = false;
  return result;
}

}  // namespace kov::partsdb
