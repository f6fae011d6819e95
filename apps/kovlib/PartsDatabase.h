#pragma once
// The sample's parts database "Parts.abd": table PartFields with one row per
// element that carries simulation data.
#include <string>
#include <vector>

#include "DescriptionFields.h"

namespace kovlib {

class PartsDatabase {
 public:
  // Creates the database file with the table and the rows, all in one
  // transaction, beside a database that exists, which it replaces only when
  // complete (a failed build leaves it as it was). False with a reason in
  // *error on failure.
  static bool create(const std::string& path, const std::vector<PartFieldsRow>& rows, std::string* error);
};

}  // namespace kovlib
