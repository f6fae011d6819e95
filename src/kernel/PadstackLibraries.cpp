/*
 * Finds padstacks by name in a newline-separated list of library paths, searching the paths in
 * order and passing only the names not yet found on to the next path. Each path keeps a cache
 * keyed by upper-cased name that holds both hits and misses (an empty optional). A path's cache is
 * dropped when its stat stamp changes, and all caches are dropped when the list string changes. A
 * library is opened only when a wanted name is missing from its cache, at most once per list entry
 * per call, and the unique_ptr closes it when the loop moves to the next path.
 */
#include "kernel/PadstackLibraries.h"

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <memory>

#include "kernel/LibraryFile.h"

namespace kov::kernel {
namespace {

// Casting to unsigned char keeps bytes above 0x7F, such as UTF-8 lead bytes, from reaching toupper
// as negative values.
std::string upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

// Lines are trimmed at both ends and blank lines are skipped; with <= a last line without '\n' is
// still read, so "a\n\n b " gives {"a", "b"}.
std::vector<std::string> paths(const std::string& list) {
  std::vector<std::string> out;
  size_t start = 0;
  while (start <= list.size()) {
    size_t end = list.find('\n', start);
    if (end == std::string::npos) end = list.size();
    std::string line = list.substr(start, end - start);
    while (!line.empty() && std::isspace(static_cast<unsigned char>(line.back()))) line.pop_back();
    size_t first = 0;
    while (first < line.size() && std::isspace(static_cast<unsigned char>(line[first]))) ++first;
    if (first < line.size()) out.push_back(line.substr(first));
    start = end + 1;
  }
  return out;
}

}  // namespace

std::map<std::string, Padstack> PadstackLibraries::find(const std::string& list,
                                                        const std::vector<std::string>& names) {
  // A different list invalidates every per-path cache, even for paths it still holds.
  if (list != list_) {
    paths_.clear();
    list_ = list;
  }
  std::map<std::string, Padstack> found;  // by upper-cased name
  std::vector<std::string> wanted;
  // Empty names are dropped and duplicates that differ only in case are searched once; found is
  // keyed by the upper-cased form.
  for (const std::string& n : names) {
    std::string u = upper(n);
    if (!n.empty() && std::find(wanted.begin(), wanted.end(), u) == wanted.end()) wanted.push_back(u);
  }
  for (const std::string& path : paths(list)) {
    if (wanted.empty()) break;
    Stamp stamp;
    struct stat st {};
    // If stat fails, the stamp stays not present, so nothing is opened or cached and the names go
    // on to the next path.
    if (::stat(path.c_str(), &st) == 0) {
      stamp = {true, static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino),
               static_cast<uint64_t>(st.st_size),
               static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec};
    }
    PathCache& cache = paths_[path];
    // A changed device, inode, size or nanosecond mtime discards that path's cached hits and
    // misses.
    if (!(cache.stamp == stamp)) cache = PathCache{stamp, {}};
    std::unique_ptr<LibraryFile> lib;  // opened at the first name not cached, closed on leaving
    bool openFailed = !stamp.present;
    std::vector<std::string> still;
    for (const std::string& name : wanted) {
      auto it = cache.byName.find(name);
      if (it == cache.byName.end()) {
        std::optional<Padstack> loaded;
        if (!lib && !openFailed) {
          ++opens_;
          lib = LibraryFile::open(path, LibType::Symbol, LibraryFile::Mode::Read);
          openFailed = !lib;
        }
        if (lib) {
          auto obj = lib->load(name);
          // A missing name, or an object of another kind under that name, is cached as a miss.
          if (obj && kindOf(*obj) == ObjectKind::Padstack) loaded = std::get<Padstack>(std::move(*obj));
        }
        // A library that cannot be read is tried again at the next call.
        if (!openFailed) it = cache.byName.emplace(name, std::move(loaded)).first;
        // This is reached only when the open failed, so the miss is not cached.
        if (it == cache.byName.end()) {
          still.push_back(name);
          continue;
        }
      }
      // A cached miss sends the name on to the next path.
      if (it->second)
        found.emplace(name, *it->second);
      else
        still.push_back(name);
    }
    wanted = std::move(still);
  }
  return found;
}

}  // namespace kov::kernel
