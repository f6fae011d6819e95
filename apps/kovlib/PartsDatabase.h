#pragma once
// The sample's parts database "Parts.abd": table PartFields with one row per
// element that carries simulation data.
#include <cstddef>
#include <functional>
#include <string>

#include "DescriptionFields.h"

namespace kovlib {

class PartsDatabase {
 public:
  // Hands each row to `insert` in order; stops when `insert` returns false.
  // The rows are made one at a time: a bulk library has a hundred thousand.
  using RowSource = std::function<void(const std::function<bool(const PartFieldsRow&)>& insert)>;

  // Creates the database file with the table and the rows, all in one
  // transaction, beside a database that exists, which it replaces only when
  // complete (a failed build leaves it as it was). False with a reason in
  // *error on failure; *written (when given) gets the number of rows.
  static bool create(const std::string& path, const RowSource& rows, std::string* error, size_t* written = nullptr);
};

}  // namespace kovlib
