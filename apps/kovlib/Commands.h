#pragma once
// The kovlib commands. Each returns the process exit code: 0 success, 1 a library
// or file fault, 2 a refused request.
#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include "kernel/LibraryFile.h"

namespace kovlib {

struct SampleOptions {
  std::string dir;
  int elements = 120;
  uint64_t seed = 1;
  bool force = false;  // write into a folder that is not empty
};
int runSample(const SampleOptions& options, std::ostream& out, std::ostream& err);

struct ListOptions {
  std::string file;
  int64_t page = 1;      // clamped to 1 .. last page
  int64_t perPage = 50;  // 0 lists all
  bool all = false;
};
int runList(const ListOptions& options, std::ostream& out, std::ostream& err);

int runCheck(const std::vector<std::string>& files, std::ostream& out, std::ostream& err);

// Library type from the file name's extension (.PART element; .SYMBOL, .PACKAGE,
// .PADSTACK symbol library), without regard to case.
std::optional<kov::kernel::LibType> libraryTypeOf(const std::string& path);

// The live object count from the library file header (little-endian u32 at byte 16).
std::optional<uint32_t> headerObjectCount(const std::string& path);

}  // namespace kovlib
