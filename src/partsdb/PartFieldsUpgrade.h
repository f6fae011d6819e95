#pragma once
// Upkeep of table PartFields when a Parts.abd is opened: the (Library, Name)
// index, and the rebuild of a file written before Name and Library compared
// without case.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "partsdb/Sqlite.h"

namespace kov::partsdb {

// Makes sure (Library, Name) has an index: unique, or a plain one when rows
// already hold a pair twice (rows are never deleted for it).
DbResult EnsureLookupIndex(Database& db);

// The names of the elements of a library file as it stores them; nullopt when
// the library cannot be read.
using LibraryNames = std::function<std::optional<std::vector<std::string>>(const std::string& libraryFile)>;

// A file below kPartFieldsVersion gets the current table in one transaction:
// Name and Library compare without case, every other column, index and
// trigger of the table stays, and the rows keep their rowids. Of rows whose
// (Library, Name) differ only in letter case, the one spelling the name as the
// library stores it stays (the newest such row), else the newest; rows written
// alike twice all stay. Nothing happens to a file at the current version, to
// one without the table, or to one opened read-only (read as it is).
DbResult UpgradePartFields(Database& db, const LibraryNames& libraryNames);

}  // namespace kov::partsdb
