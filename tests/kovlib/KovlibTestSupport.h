#pragma once
// Runs the built kovlib as a child process and reads what a sample workspace holds.
#include <gtest/gtest.h>
#include <sys/types.h>

#include <filesystem>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "kernel/Objects.h"
#include "testsupport/TempFolder.h"

struct sqlite3;

namespace kovlib_test {

struct RunResult {
  int exitCode = -1;
  std::string out;
  std::string err;
  std::vector<std::string> lines() const;  // stdout split at '\n', without the last empty piece
};

// One private-profile file: sections (upper-cased names) of key/value pairs in order.
using IniSections = std::map<std::string, std::vector<std::pair<std::string, std::string>>>;
IniSections readIni(const std::filesystem::path& file);
// Value of a key, or nullptr.
const std::string* iniValue(const IniSections& ini, const std::string& section, const std::string& key);
// The entries of a numbered list section ("1", "2", ... up to the first gap).
std::vector<std::string> iniList(const IniSections& ini, const std::string& section);

std::string readBytes(const std::filesystem::path& file);
// Every file of a folder (not its subfolders) with its bytes, by file name.
std::map<std::string, std::string> folderBytes(const std::filesystem::path& folder);
// The names of the files that differ between two such snapshots (added, removed or changed).
std::vector<std::string> changedFiles(const std::map<std::string, std::string>& before,
                                      const std::map<std::string, std::string>& after);
std::vector<std::string> splitTabs(const std::string& line);
std::vector<std::string> splitAt(const std::string& text, const std::string& sep);

// Starts the built kovlib with stdin from /dev/null and stdout and stderr into
// `output`, for a caller that waits for it or kills it; -1 when it cannot start.
pid_t startKovlib(const std::vector<std::string>& args, const std::filesystem::path& output);
// Waits for a started child (also through signals); its wait status.
int waitFor(pid_t pid);

// Another connection holding a parts database in an exclusive transaction
// for as long as it lives, as another module writing it would.
class DatabaseLock {
 public:
  explicit DatabaseLock(const std::filesystem::path& database);
  ~DatabaseLock();
  DatabaseLock(const DatabaseLock&) = delete;
  DatabaseLock& operator=(const DatabaseLock&) = delete;
  bool held() const { return held_; }

 private:
  sqlite3* db_ = nullptr;
  bool held_ = false;
};

// A small element of package 0805 (two pins on pads 1 and 2) with these description fields.
kov::kernel::Element testElement(const std::string& name, const std::vector<std::string>& fields);

// Fixture: a fresh temporary folder per test and a way to run kovlib.
class KovlibTest : public ::testing::Test {
 protected:
  RunResult run(const std::vector<std::string>& args);
  // Runs the requests at the same time (each its own kovlib); results in request order.
  std::vector<RunResult> runTogether(const std::vector<std::vector<std::string>>& requests);
  // Runs each request ("WS" standing for the workspace) and expects it refused with exit code 2.
  void expectRefused(const std::vector<std::vector<std::string>>& requests, const std::filesystem::path& workspace);
  // The object names the explorer lists for a library of a workspace (kovlib list --workspace).
  std::vector<std::string> listedNames(const std::filesystem::path& workspace, const std::string& library);
  // Writes a sample workspace into tmp/<name> and expects success.
  std::filesystem::path sample(const std::string& name, const std::vector<std::string>& extra = {});

  kov::test::TempFolder tmp_;
};

}  // namespace kovlib_test
