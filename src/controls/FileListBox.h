#pragma once
// A hidden file-list box: the files of one directory that match a pattern
// ("*.PART"; the extension matched without case), sorted by name without case.
#include <string>
#include <vector>

namespace kov::controls {

class FileListBox {
 public:
  FileListBox() = default;
  FileListBox(std::string path, std::string pattern) : path_(std::move(path)), pattern_(std::move(pattern)) {}

  const std::string& path() const { return path_; }
  const std::string& pattern() const { return pattern_; }
  void setPath(std::string path) { path_ = std::move(path); }
  void setPattern(std::string pattern) { pattern_ = std::move(pattern); }

  // Reads the directory again. False (the box empty, the reason in error())
  // when the directory cannot be read.
  bool Refresh();

  int ListCount() const { return static_cast<int>(entries_.size()); }
  // File name of entry i (from 0).
  const std::string& List(int i) const { return entries_[static_cast<std::size_t>(i)]; }
  const std::vector<std::string>& entries() const { return entries_; }
  const std::string& error() const { return error_; }

  // Whether a file name matches a pattern "*" + suffix (suffix without case)
  // or an exact name (without case).
  static bool Matches(const std::string& fileName, const std::string& pattern);

 private:
  std::string path_;
  std::string pattern_;
  std::vector<std::string> entries_;
  std::string error_;
};

}  // namespace kov::controls
