/*
 * Gives each test its own directory, made by mkdtemp under gtest's TempDir and removed recursively
 * in the destructor. It also offers path joining and binary read and write helpers for whole
 * files.
 */
#pragma once
// A fresh temporary folder per test, removed with everything in it afterwards.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>

namespace kov::test {

class TempFolder {
 public:
  TempFolder() {
    // mkdtemp replaces XXXXXX in place, so pattern becomes the real folder name.
    std::string pattern = (std::filesystem::path(testing::TempDir()) / "kov_support_XXXXXX").string();
    // A failure is recorded as a non-fatal test failure, and path_ then keeps the unchanged
    // pattern.
    if (::mkdtemp(pattern.data()) == nullptr) ADD_FAILURE() << "mkdtemp failed for " << pattern;
    path_ = pattern;
  }
  ~TempFolder() {
    std::error_code ec;
    // The error_code overload keeps removal errors from throwing out of the destructor.
    std::filesystem::remove_all(path_, ec);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(std::string_view name) const { return path_ / name; }

  static void writeFile(const std::filesystem::path& file, std::string_view content) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(content.data(), static_cast<std::streamsize>(content.size()));
    // ASSERT in a void helper returns only from writeFile, not from the calling test.
    ASSERT_TRUE(out.good()) << file;
  }
  static std::string readFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    // A file that cannot be opened reads as an empty string.
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }

 private:
  std::filesystem::path path_;
};

}  // namespace kov::test
