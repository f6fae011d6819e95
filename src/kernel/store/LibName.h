#pragma once
// Object names in a library: matched without case (ASCII folding), stored as spelled.
#include <cstdint>
#include <string>
#include <string_view>

namespace kov::kernel {

class LibName {
 public:
  static constexpr size_t kMaxLength = 65535;  // the record head keeps a u16 length

  static char fold(char c) { return (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c; }
  static std::string folded(std::string_view name);
  // FNV-1a over the folded bytes: the hash table key.
  static uint32_t hash(std::string_view name);
  static bool same(std::string_view a, std::string_view b);
  // Order of listings: without case, ties by the stored bytes.
  static int compare(std::string_view a, std::string_view b);
  // The same order without the tie-break: 0 for names that are the same().
  static int compareFolded(std::string_view a, std::string_view b);
  // Eight folded bytes from `from` on, big-endian and zero-padded: sorting
  // compares these before the full names.
  static uint64_t sortPrefix(std::string_view name, size_t from = 0);
  static bool valid(std::string_view name) { return !name.empty() && name.size() <= kMaxLength; }
};

}  // namespace kov::kernel
