#pragma once
// The search sequence dialog marks the libraries that entered or left the
// element sequence through the explorer's part-fields database.
#include <string>
#include <vector>

#include "dialogs/frmSearchSeq.h"
#include "partsdb/PartsDatabase.h"

namespace kov::explorer {

class SearchSeqPartsDatabase : public dialogs::SearchSeqDatabase {
 public:
  explicit SearchSeqPartsDatabase(partsdb::PartsDatabase& database) : database_(database) {}
  bool MarkSearchSequence(const std::vector<std::string>& on, const std::vector<std::string>& off) override {
    bool present = false;
    database_.MarkSearchSequence(on, off, present);
    return present;
  }

 private:
  partsdb::PartsDatabase& database_;
};

}  // namespace kov::explorer
