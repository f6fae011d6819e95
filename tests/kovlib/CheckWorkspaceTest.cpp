// kovlib check --workspace: every library of the library folder checked as
// `check FILE...` checks it, each temporary file a killed writer left reported,
// one a live writer holds passed over; and kovlib's next writer of a library
// removes what a killed one left of it.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <set>

#include "KovlibTestSupport.h"

namespace kovlib_test {
namespace {

namespace fs = std::filesystem;

bool isLibraryName(const std::string& name) {
  for (const char* ext : {".PART", ".SYMBOL", ".PACKAGE", ".PADSTACK"}) {
    const std::string e = ext;
    if (name.size() > e.size() && name.compare(name.size() - e.size(), e.size(), e) == 0) return true;
  }
  return false;
}

// A temporary whose writer is alive: it holds the file's lock.
class HeldTemporary {
 public:
  explicit HeldTemporary(const fs::path& path)
      : fd_(::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600)) {}
  ~HeldTemporary() {
    if (fd_ >= 0) ::close(fd_);
  }
  HeldTemporary(const HeldTemporary&) = delete;
  HeldTemporary& operator=(const HeldTemporary&) = delete;
  bool held() const { return fd_ >= 0 && ::flock(fd_, LOCK_EX | LOCK_NB) == 0; }

 private:
  int fd_;
};

TEST_F(KovlibTest, CheckWorkspaceChecksEveryLibraryAndReportsLeftoverTemporaries) {
  const fs::path ws = sample("ws");
  const fs::path lib = ws / "LIB";
  std::set<std::string> libraries;
  for (const auto& e : fs::directory_iterator(lib))
    if (isLibraryName(e.path().filename().string())) libraries.insert(e.path().string());
  ASSERT_FALSE(libraries.empty());

  const RunResult clean = run({"check", "--workspace", ws.string()});
  EXPECT_EQ(clean.exitCode, 0) << clean.out << clean.err;
  std::set<std::string> checked;
  for (const std::string& line : clean.lines()) {
    ASSERT_EQ(line.rfind("OK ", 0), 0u) << line;
    checked.insert(line.substr(3, line.find(" (") - 3));
  }
  EXPECT_EQ(checked, libraries);

  // As killed writers leave them: a rewrite of BULK.PART and the creation of a
  // symbol library that never got its name; a third one's writer is alive.
  const std::vector<std::string> stale = {".BULK.PART.594-0.tmp", "NEW.SYMBOL.kovnew.585.0"};
  for (const std::string& n : stale) std::ofstream(lib / n) << "left";
  HeldTemporary live(lib / ".BULK.PART.1-1.tmp");
  ASSERT_TRUE(live.held());

  const RunResult r = run({"check", "--workspace", ws.string()});
  EXPECT_EQ(r.exitCode, 1) << r.out << r.err;
  std::vector<std::string> lines = r.lines();
  ASSERT_EQ(lines.size(), libraries.size() + 2) << r.out;
  EXPECT_EQ(lines[lines.size() - 2], "FAULT " + (lib / stale[0]).string() + ": leftover temporary file of BULK.PART");
  EXPECT_EQ(lines[lines.size() - 1],
            "FAULT " + (lib / stale[1]).string() + ": leftover temporary file of NEW.SYMBOL");
  lines.resize(libraries.size());
  for (const std::string& line : lines) EXPECT_EQ(line.rfind("OK ", 0), 0u) << line;
  // check only reports.
  for (const std::string& n : stale) EXPECT_TRUE(fs::exists(lib / n)) << n;
}

// The next writer of a library, here a rename in it, removes the temporaries a
// killed writer left of that library and no others.
TEST_F(KovlibTest, NextWriterOfALibraryRemovesItsLeftoverTemporaries) {
  const fs::path ws = sample("ws");
  const fs::path lib = ws / "LIB";
  const std::vector<std::string> names = listedNames(ws, "BULK.PART");
  ASSERT_FALSE(names.empty());
  std::ofstream(lib / ".BULK.PART.594-0.tmp") << "left";
  std::ofstream(lib / ".IC.PART.594-1.tmp") << "left";
  HeldTemporary live(lib / ".BULK.PART.1-1.tmp");
  ASSERT_TRUE(live.held());

  const RunResult renamed = run({"rename", "--workspace", ws.string(), "BULK.PART", names[0], "ZZ-RENAMED"});
  ASSERT_EQ(renamed.exitCode, 0) << renamed.out << renamed.err;
  EXPECT_FALSE(fs::exists(lib / ".BULK.PART.594-0.tmp"));
  EXPECT_TRUE(fs::exists(lib / ".BULK.PART.1-1.tmp"));
  EXPECT_TRUE(fs::exists(lib / ".IC.PART.594-1.tmp"));
  const RunResult r = run({"check", "--workspace", ws.string()});
  EXPECT_EQ(r.exitCode, 1) << r.out;
  EXPECT_EQ(r.lines().back(), "FAULT " + (lib / ".IC.PART.594-1.tmp").string() + ": leftover temporary file of IC.PART");
}

TEST_F(KovlibTest, CheckWantsFilesOrAWorkspace) {
  const fs::path ws = sample("ws");
  expectRefused({{"check"},
                 {"check", "--workspace", "WS", (ws / "LIB/BULK.PART").string()},
                 {"check", "--workspace", (tmp_ / "none").string()}},
                ws);
}

}  // namespace
}  // namespace kovlib_test
