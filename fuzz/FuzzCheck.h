#pragma once
// What the harnesses share: a property that must hold aborts with its text, so
// that libFuzzer keeps the input and the replay test fails; a private folder.
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <string>

#define KOV_FUZZ_CHECK(condition)                                                              \
  do {                                                                                          \
    if (!(condition)) {                                                                         \
      std::fprintf(stderr, "%s:%d: property failed: %s\n", __FILE__, __LINE__, #condition);     \
      std::abort();                                                                             \
    }                                                                                           \
  } while (false)

namespace kov::fuzz {

// A folder of this process, made once and kept for the whole run.
inline const std::filesystem::path& scratchFolder() {
  static const std::filesystem::path folder = [] {
    std::string pattern = (std::filesystem::temp_directory_path() / "kovfuzz.XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) std::abort();
    return std::filesystem::path(pattern);
  }();
  return folder;
}

}  // namespace kov::fuzz
