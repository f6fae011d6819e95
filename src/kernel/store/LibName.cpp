/*
 * Case-insensitive name helpers built on fold(), which uppercases ASCII letters and leaves every
 * other byte alone. Folding, hashing, equality and both orderings see the same folded bytes, so
 * names that are same() hash alike and compare 0 under compareFolded.
 */
#include "kernel/store/LibName.h"

namespace kov::kernel {

std::string LibName::folded(std::string_view name) {
  std::string s(name);
  for (char& c : s) c = fold(c);
  return s;
}

uint32_t LibName::hash(std::string_view name) {
  uint32_t h = 2166136261u;
  for (char c : name) {
    h ^= uint8_t(fold(c));
    h *= 16777619u;
  }
  return h;
}

bool LibName::same(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (fold(a[i]) != fold(b[i])) return false;
  return true;
}

int LibName::compareFolded(std::string_view a, std::string_view b) {
  size_t n = a.size() < b.size() ? a.size() : b.size();
  for (size_t i = 0; i < n; ++i) {
    uint8_t x = uint8_t(fold(a[i])), y = uint8_t(fold(b[i]));
    if (x != y) return x < y ? -1 : 1;
  }
  // When the names match up to the shorter length, the shorter one sorts first, so "ab" comes
  // before "ABC".
  return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

int LibName::compare(std::string_view a, std::string_view b) {
  size_t n = a.size() < b.size() ? a.size() : b.size();
  for (size_t i = 0; i < n; ++i) {
    uint8_t x = uint8_t(fold(a[i])), y = uint8_t(fold(b[i]));
    if (x != y) return x < y ? -1 : 1;
  }
  if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
  // Same without case and of equal length: the raw bytes decide, so "AB" sorts before "ab" because
  // 'A' (65) is below 'a' (97).
  int c = a.compare(b);
  return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

uint64_t LibName::sortPrefix(std::string_view name, size_t from) {
  uint64_t k = 0;
  // Positions past the end give zero bytes, so "ab" packs as 0x4142000000000000, and integer order
  // matches the folded byte order.
  for (size_t i = from; i < from + 8; ++i) k = (k << 8) | (i < name.size() ? uint8_t(fold(name[i])) : 0);
  return k;
}

}  // namespace kov::kernel
