#pragma once
// A thin wrapper of SQLite 3 for the parts database: a connection, prepared
// statements with bound parameters and a write transaction. Failures are
// results carrying SQLite's message, never exceptions.
#include <cstdint>
#include <string>
#include <string_view>

struct sqlite3;
struct sqlite3_stmt;

namespace kov::partsdb {

struct DbResult {
  bool ok = true;
  std::string message;  // what was being done and SQLite's message

  explicit operator bool() const { return ok; }
  static DbResult failure(std::string message) { return DbResult{false, std::move(message)}; }
};

class Statement {
 public:
  enum class Step { Row, Done, Error };

  Statement() = default;
  ~Statement();
  Statement(Statement&& other) noexcept;
  Statement& operator=(Statement&& other) noexcept;
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  bool isValid() const { return stmt_ != nullptr; }

  // Parameters by 1-based index.
  DbResult bindText(int index, std::string_view value);
  // Without a copy: the text must stay unchanged until the statement is reset.
  DbResult bindTextNoCopy(int index, std::string_view value);
  DbResult bindInt64(int index, int64_t value);
  DbResult bindNull(int index);

  Step step();
  // Steps to the end; a failure names what was being done.
  DbResult run(std::string_view doing);

  // Columns of the current row by 0-based index; NULL reads as "" and 0.
  std::string columnText(int column) const;
  // The same text without a copy, valid until the next step or reset.
  std::string_view columnView(int column) const;
  int64_t columnInt64(int column) const;
  bool columnIsNull(int column) const;

  // Ready to step again, parameters cleared.
  void reset();

  // SQLite's last message on this connection, after what was being done.
  DbResult error(std::string_view doing) const;

 private:
  friend class Database;
  Statement(sqlite3* db, sqlite3_stmt* stmt) : db_(db), stmt_(stmt) {}
  void finalize();

  sqlite3* db_ = nullptr;
  sqlite3_stmt* stmt_ = nullptr;
};

class Database {
 public:
  static constexpr int kDefaultBusyTimeoutMs = 5000;

  Database() = default;
  ~Database();
  Database(Database&& other) noexcept;
  Database& operator=(Database&& other) noexcept;
  Database(const Database&) = delete;
  Database& operator=(const Database&) = delete;

  // Opens an existing file for reading and writing; a missing file is an
  // error, never created. Another connection's lock is waited for up to the
  // busy timeout.
  DbResult open(const std::string& path, int busyTimeoutMs = kDefaultBusyTimeoutMs);
  // One or more statements without parameters.
  DbResult exec(std::string_view sql);
  // An invalid statement and a failed result when SQLite refuses the text.
  Statement prepare(std::string_view sql, DbResult& result);
  // Rows changed by the last statement.
  int64_t changes() const;

  bool isOpen() const { return db_ != nullptr; }
  // The file could only be opened for reading (a write-protected file).
  bool isReadOnly() const;
  void close();

  // SQLite's last message, after what was being done.
  DbResult error(std::string_view doing) const;

 private:
  sqlite3* db_ = nullptr;
};

// BEGIN IMMEDIATE at construction (status() tells whether it began); rolls
// back at destruction unless committed.
class Transaction {
 public:
  explicit Transaction(Database& db);
  ~Transaction();
  Transaction(const Transaction&) = delete;
  Transaction& operator=(const Transaction&) = delete;

  const DbResult& status() const { return status_; }
  DbResult commit();

 private:
  Database& db_;
  DbResult status_;
  bool open_ = false;
};

}  // namespace kov::partsdb
