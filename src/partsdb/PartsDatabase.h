#pragma once
// The explorer's changes to table PartFields of "Parts.abd" in the library
// directory. Every change broadcasts "CLOSE_ACCESS", opens the database for
// itself and closes it again; without the file nothing more happens. A
// database failure never undoes the library change made before: the
// operation returns and the failure is shown once.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/ExplorerSettings.h"
#include "host/HostLink.h"
#include "host/Presentation.h"
#include "host/Services.h"
#include "partsdb/PartFields.h"
#include "partsdb/Sqlite.h"

namespace kov::partsdb {

inline constexpr std::string_view kPartsDatabaseFile = "Parts.abd";

// Adds rows to table PartFields through two prepared statements (ZelModel
// written only when the row sets it). The caller holds the transaction.
class PartFieldsInserter {
 public:
  PartFieldsInserter(Database& db, DbResult& result);
  DbResult insert(const PartFieldsRow& row);

 private:
  Statement withModel_;
  Statement withoutModel_;
};

class PartsDatabase {
 public:
  PartsDatabase(host::Services& services, const host::Presentation& presentation, host::HostLink& link,
                host::ExplorerSettings& settings);

  // The library directory with a separator, then "Parts.abd".
  std::string DatabasePath() const;
  // A regular file that opens for reading.
  static bool IsFileExists(const std::string& path);
  // Opens the database into db (closing what db held). Without the file, db
  // stays as it was and the result is ok. A file of an earlier version is
  // upgraded first (PartFieldsUpgrade.h; its libraries are asked for the
  // stored spelling of names), then (Library, Name) gets its index, unique
  // unless the rows already hold duplicates.
  DbResult InitDB(Database& db);

  // The element `device` was saved into the library at `libraryPath`: its row
  // is edited, or added when it has none. An element without simulation data
  // changes nothing and broadcasts nothing.
  void UpdateLibDB(int32_t device, const std::string& libraryPath);
  // Adds the rows of every element with simulation data of the library file
  // (in the library directory), in one transaction.
  void UpdateLibDBAddFileElements(const std::string& file);
  void UpdateLibDBDeleteFile(const std::string& file);
  void UpdateLibDBDeleteFromFile(const std::string& libraryPath, const std::string& name);
  void UpdateLibDBRenameinFile(const std::string& libraryPath, const std::string& oldName, const std::string& newName);
  void UpdateLibDBRenameFile(const std::string& oldFile, const std::string& newFile);

  // Deletes the library's rows and adds them again, in one transaction (rows
  // that would come back unchanged are left in place): a failure on the way
  // keeps the old rows. True when done or when there is no database; false
  // after showing the failure.
  bool UpdateInSearch(const std::string& file);
  // As UpdateInSearch, but SSQOn and SSQNum come from the library's place in
  // the element library search sequence (1 and its place, else 0 and 0): a
  // library written by a tool follows the sequence as it stands.
  bool UpdateRowsOfFile(const std::string& file);
  // Sets SSQOn and SSQNum of the library's rows from its place in the element
  // library search sequence, in one statement. True when done or when there
  // is no database; false after showing the failure.
  bool MarkSequencePlace(const std::string& file);
  // "Update in Search": UpdateInSearch, then the file joins the element
  // library search sequence unless it is in it (only when the rows were
  // refreshed).
  void UpdateLibraryInSearch(const std::string& file);

  // The search sequence dialog's Accept: rows of the libraries in `on` get
  // SSQOn 1 and SSQNum 1, those in `off` 0 and 0, in one transaction; an empty
  // list runs no statement. databasePresent tells whether Parts.abd exists. A
  // failure is shown here already; the result tells the dialog whether to go on.
  DbResult MarkSearchSequence(const std::vector<std::string>& on, const std::vector<std::string>& off,
                              bool& databasePresent);

  // The changes of one long library operation in one transaction: the
  // database is opened (after "CLOSE_ACCESS") at the first change, the rows
  // are written as UpdateLibDB and UpdateLibDBDeleteFromFile write them, and
  // Commit makes them last. A database failure is shown once and rolls back
  // the batch; later changes of the batch are then ignored. Without the file
  // nothing happens. A batch that is not committed rolls back.
  class Batch {
   public:
    Batch(Batch&& other) noexcept;
    Batch& operator=(Batch&&) = delete;
    ~Batch();

    void UpdateLibDB(int32_t device, const std::string& libraryPath);
    void DeleteFromFile(const std::string& libraryPath, const std::string& name);
    void Commit();
    // Rows written since the batch began (not yet committed ones included).
    int changes() const { return changes_; }

   private:
    friend class PartsDatabase;
    struct State;
    explicit Batch(PartsDatabase& owner);
    // The open transaction, opened at the first use; nullptr without one.
    State* ready();
    void fail(const DbResult& result);

    PartsDatabase* owner_;
    std::unique_ptr<State> state_;
    enum class Phase { Closed, Open, Done } phase_ = Phase::Closed;
    int changes_ = 0;
  };
  Batch BeginBatch();

  // How long an operation waits for another module's lock.
  void setBusyTimeout(int milliseconds) { busyTimeoutMs_ = milliseconds; }

 private:
  enum class Opened { Yes, NoFile, Failed };
  // Common frame: broadcast "CLOSE_ACCESS" and open; a failure is shown.
  Opened openForChange(Database& db);
  // Runs one statement with text parameters.
  DbResult runStatement(Database& db, std::string_view sql, const std::vector<std::string_view>& parameters);
  // Adds the library's rows, or replaces those it has; the caller holds the
  // transaction.
  enum class FileRows { Add, Replace };
  DbResult addFileElements(Database& db, const std::string& file, FileRows mode,
                           SequenceState sequence = SequenceState{1, 0});
  // UpdateInSearch with the rows' sequence state.
  bool replaceFileRows(const std::string& file, SequenceState sequence);
  void report(const DbResult& result);
  // Every element record of a library file of the library directory.
  DbResult readElements(const std::string& file, std::vector<kernel::PartInfoRecord>& records) const;
  // The row of a saved element; nothing for an element without simulation data.
  std::optional<PartFieldsRow> rowForDevice(int32_t device, const std::string& libraryPath) const;

  host::Services& services_;
  const host::Presentation& presentation_;
  host::HostLink& link_;
  host::ExplorerSettings& settings_;
  int busyTimeoutMs_ = Database::kDefaultBusyTimeoutMs;
};

}  // namespace kov::partsdb
