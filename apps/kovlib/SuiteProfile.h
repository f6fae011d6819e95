#pragma once
// The suite profile (suite.ini) of a sample workspace, written as plain text in a
// fixed order so that the same workspace always gives the same bytes.
#include <array>
#include <string>
#include <vector>

namespace kovlib {

// Library kinds in profile order: element, symbol, package, padstack.
inline constexpr std::array<const char*, 4> kSearchSequenceSections = {"DEVLIBS", "SCHLIBS", "LAYLIBS", "PADLIBS"};
inline constexpr std::array<const char*, 4> kSystemLibrarySections = {"T2K_DEVLIBS", "T2K_SCHLIBS", "T2K_LAYLIBS",
                                                                      "T2K_PADLIBS"};

struct SuiteProfileContent {
  std::string workspaceDir;                                 // absolute, without trailing separator
  std::string libraryDir;                                   // absolute
  std::array<std::vector<std::string>, 4> searchSequences;  // library file names per kind
  std::array<std::vector<std::string>, 4> systemLibraries;  // entries as written ("NAME,0")
};

std::string suiteProfileText(const SuiteProfileContent& content);

// Minimal ordered writer for private-profile text.
class ProfileTextWriter {
 public:
  void section(const std::string& name);
  void key(const std::string& key, const std::string& value);
  const std::string& text() const { return text_; }

 private:
  std::string text_;
};

}  // namespace kovlib
