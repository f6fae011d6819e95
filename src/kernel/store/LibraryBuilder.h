#pragma once
// Writes a complete library (headers, table sized for a low load, records) into
// a new file: used to create libraries and for growth and compaction. The
// records go out in name order, followed by the name index.
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "kernel/LibraryFile.h"
#include "kernel/store/LibHeader.h"
#include "kernel/store/StoreFile.h"

namespace kov::kernel {

class LibraryBuilder {
 public:
  LibraryBuilder(LibType type, uint32_t sequence) : type_(type), sequence_(sequence) {}

  // Whole records; the bytes must stay valid until writeTo(); names must be unique without case.
  void add(std::string_view record, uint32_t nameHash) { records_.push_back({record, nameHash}); }
  size_t size() const { return records_.size(); }

  // Writes the library into the empty file; the table has room for at least
  // minCount objects at a load of 30% or less. Returns the header written.
  std::optional<LibHeader> writeTo(StoreFile& file, uint64_t minCount = 0) const;

  // Smallest table keeping `count` objects at a load of 30% or less.
  static uint64_t capacityFor(uint64_t count);

 private:
  struct Entry {
    std::string_view record;
    uint32_t hash;
  };
  LibType type_;
  uint32_t sequence_;
  std::vector<Entry> records_;
};

}  // namespace kov::kernel
