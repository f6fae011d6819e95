#pragma once
// Padstacks of pads that the open design does not hold, found in the padstack
// libraries the host lists (shared string kPadstackLibrariesKey).
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "kernel/Objects.h"

namespace kov::kernel {

class PadstackLibraries {
 public:
  // The padstacks of `names` (without case) found in the libraries of `list`
  // (paths, one per line), each from the first library that holds it. Loaded
  // padstacks (and misses) are kept per path and name until the list or that
  // library file changes; every library opened is closed before the return.
  std::map<std::string, Padstack> find(const std::string& list, const std::vector<std::string>& names);
  // How many library opens find() has made so far.
  int32_t opens() const { return opens_; }

 private:
  struct Stamp {
    bool present = false;
    uint64_t device = 0, inode = 0, size = 0;
    int64_t modified = 0;
    bool operator==(const Stamp&) const = default;
  };
  struct PathCache {
    Stamp stamp;
    std::map<std::string, std::optional<Padstack>> byName;  // upper-cased names
  };
  std::string list_;
  std::map<std::string, PathCache> paths_;
  int32_t opens_ = 0;
};

}  // namespace kov::kernel
