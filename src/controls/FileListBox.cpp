/*
 * Lists one directory into entries_. Refresh clears the old list and error, keeps the regular
 * files whose names Matches the pattern, and sorts them by name without case.
 */
#include "controls/FileListBox.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "controls/TextNoCase.h"

namespace kov::controls {

namespace fs = std::filesystem;

bool FileListBox::Matches(const std::string& fileName, const std::string& pattern) {
  // "*.PART" gives the suffix ".PART", which matches "a.part" but not "part" (too short). A lone
  // "*" gives an empty suffix and matches every name.
  if (!pattern.empty() && pattern.front() == '*') {
    const std::string suffix = pattern.substr(1);
    return fileName.size() >= suffix.size() &&
           controls::equalsNoCase(std::string_view(fileName).substr(fileName.size() - suffix.size()), suffix);
  }
  return controls::equalsNoCase(fileName, pattern);
}

bool FileListBox::Refresh() {
  entries_.clear();
  error_.clear();
  std::error_code ec;
  // An empty path reads the current directory. The error_code form reports an unreadable directory
  // without throwing.
  fs::directory_iterator it(path_.empty() ? fs::path(".") : fs::path(path_), ec);
  if (ec) {
    error_ = "Path not found";
    return false;
  }
  for (const fs::directory_entry& entry : it) {
    std::error_code typeError;
    // Directories, and entries whose type cannot be read, are skipped.
    if (!entry.is_regular_file(typeError)) continue;
    std::string name = entry.path().filename().string();
    if (Matches(name, pattern_)) entries_.push_back(std::move(name));
  }
  std::stable_sort(entries_.begin(), entries_.end(), [](const std::string& a, const std::string& b) {
    const int c = controls::compareNoCase(a, b);
    // Names equal without case fall back to byte order, so "A.PART" and "a.PART" come out in the
    // same order on every refresh.
    return c != 0 ? c < 0 : a < b;
  });
  return true;
}

}  // namespace kov::controls
