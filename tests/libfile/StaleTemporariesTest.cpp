// A writer killed while its temporary exists leaves it behind; the next writer
// of that library removes it, by its lock and not by its age: a temporary whose
// writer still holds it stays, and no other file of the folder is touched.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <functional>

#include "LibTestUtil.h"
#include "kernel/store/ReplaceFile.h"
#include "kernel/store/StaleTemporaries.h"

// Kill point: a writer dies when it flushes a file whose name holds the armed
// text, that is with the temporary written in full, just before the rename.
namespace {
const char* gKillAtFlushOf = nullptr;
}  // namespace

extern "C" int fsync(int fd) {
  if (gKillAtFlushOf != nullptr) {
    char target[4096];
    const std::string link = "/proc/self/fd/" + std::to_string(fd);
    const ssize_t n = readlink(link.c_str(), target, sizeof target - 1);
    if (n > 0) {
      target[n] = '\0';
      if (std::strstr(target, gKillAtFlushOf) != nullptr) raise(SIGKILL);
    }
  }
  return int(syscall(SYS_fsync, fd));
}

namespace kov::kernel {
namespace {

namespace fs = std::filesystem;
using Mode = LibraryFile::Mode;

std::vector<std::string> namesIn(const fs::path& dir) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// The names in `dir` that are temporaries of `library`.
std::vector<std::string> temporariesOf(const fs::path& dir, const std::string& library) {
  std::vector<std::string> found;
  for (const std::string& n : namesIn(dir))
    if (temporaryOwner(n) == library) found.push_back(n);
  return found;
}

bool present(const fs::path& p) {
  std::error_code ec;
  return fs::symlink_status(p, ec).type() != fs::file_type::not_found;
}

using StaleTemporariesTest = TempDirTest;

// The writer is killed with its temporary complete: a rewrite of a library
// (a batch into an empty one) and the creation of a new one.
TEST_F(StaleTemporariesTest, KilledWritersTemporaryGoesAtTheNextWriteOpen) {
  struct Case {
    const char* what;
    const char* library;
    const char* killAt;
    bool existing;  // the library is there before the killed writer
  };
  const Case cases[] = {
      {"rewrite", "LIB.PART", ".tmp", true},
      {"creation", "NEW.PART", ".kovnew.", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string path = file(c.library);
    if (c.existing) {
      ASSERT_TRUE(LibraryFile::open(path, LibType::Element, Mode::Write));
    }
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      gKillAtFlushOf = c.killAt;
      auto lib = LibraryFile::open(path, LibType::Element, Mode::Write);
      std::vector<LibObject> batch;
      for (int i = 0; i < 70; ++i) batch.push_back(elementFor("E" + std::to_string(i), 1));
      _exit(lib && lib->saveMany(batch) ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
    const std::vector<std::string> left = temporariesOf(dir_.path(), c.library);
    ASSERT_EQ(left.size(), 1u) << "the killed writer left no temporary";
    const auto leftover = leftoverTemporaries(dir_.path().string());
    ASSERT_EQ(leftover.size(), 1u);
    EXPECT_EQ(leftover[0].fileName, left[0]);
    EXPECT_EQ(leftover[0].library, c.library);

    auto next = LibraryFile::open(path, LibType::Element, Mode::Write);
    ASSERT_TRUE(next);
    EXPECT_EQ(temporariesOf(dir_.path(), c.library), std::vector<std::string>{});
    EXPECT_EQ(next->count(), 0u);
    EXPECT_TRUE(next->save("E1", elementFor("E1", 2))) << next->lastError();
  }
}

// Temporaries whose writers hold them stay, whatever their age; once their
// writer lets go of one, the next write open removes it.
TEST_F(StaleTemporariesTest, ALiveWritersTemporaryStays) {
  const std::string path = file("LIB.PART");
  ASSERT_TRUE(LibraryFile::open(path, LibType::Element, Mode::Write));
  FileReplacement rewrite;
  std::string why;
  ASSERT_TRUE(rewrite.begin(path, &why)) << why;
  const std::string creation = path + ".kovnew.1.1";
  const int creating = openLockedTemporary(creation, O_EXCL, 0600);
  ASSERT_GE(creating, 0);
  // Older than any writer could take: age does not count.
  const auto old = fs::file_time_type::clock::now() - std::chrono::hours(24 * 365);
  fs::last_write_time(rewrite.temporary(), old);
  fs::last_write_time(creation, old);

  ASSERT_TRUE(LibraryFile::open(path, LibType::Element, Mode::Write));
  EXPECT_TRUE(present(rewrite.temporary()));
  EXPECT_TRUE(present(creation));
  EXPECT_EQ(leftoverTemporaries(dir_.path().string()).size(), 0u);

  ::close(creating);
  ASSERT_EQ(leftoverTemporaries(dir_.path().string()).size(), 1u);
  ASSERT_TRUE(LibraryFile::open(path, LibType::Element, Mode::Write));
  EXPECT_FALSE(present(creation));
  EXPECT_TRUE(present(rewrite.temporary()));
}

// Files of other libraries and files that only look like temporaries stay;
// the library's own stale temporaries of both forms go.
TEST_F(StaleTemporariesTest, OnlyTheLibrarysOwnTemporariesGo) {
  const fs::path dir = dir_.path();
  const std::string path = file("LIB.PART");
  ASSERT_TRUE(LibraryFile::open(path, LibType::Element, Mode::Write));
  const std::vector<std::string> others = {
      ".OTHER.PART.1-0.tmp", ".XLIB.PART.1-0.tmp",   ".lib.part.1-0.tmp",   ".LIB.PART.tmp",
      ".LIB.PART.1-0.tmp.bak", ".LIB.PART.1-x.tmp",  ".LIB.PART.-0.tmp",    "LIB.PART.1-0.tmp",
      "LIB.PART.kovnew.1",   "LIB.PART.kovnew.1.x", "LIB.PARTkovnew.1.2",  "OTHER.PART.kovnew.1.2",
      "XLIB.PART.kovnew.1.2", "target"};
  for (const std::string& n : others) std::ofstream(dir / n) << "keep";
  ASSERT_EQ(::mkfifo((dir / ".LIB.PART.2-0.tmp").c_str(), 0600), 0);
  fs::create_directory(dir / "LIB.PART.kovnew.3.3");
  fs::create_symlink("target", dir / ".LIB.PART.4-0.tmp");
  const std::vector<std::string> stale = {".LIB.PART.5-0.tmp", "LIB.PART.kovnew.6.0"};
  for (const std::string& n : stale) std::ofstream(dir / n) << "stale";

  ASSERT_TRUE(LibraryFile::open(path, LibType::Element, Mode::Write));
  for (const std::string& n : others) EXPECT_TRUE(present(dir / n)) << n;
  for (const char* n : {".LIB.PART.2-0.tmp", "LIB.PART.kovnew.3.3", ".LIB.PART.4-0.tmp"})
    EXPECT_TRUE(present(dir / n)) << n;
  for (const std::string& n : stale) EXPECT_FALSE(present(dir / n)) << n;
}

// A library that is a link: the rewrite's temporary lies beside the file the
// link names, and goes from there.
TEST_F(StaleTemporariesTest, ALinkedLibrarysTemporaryGoesBesideItsFile) {
  fs::create_directory(dir_.path() / "real");
  ASSERT_TRUE(LibraryFile::open(file("real/LIB.PART"), LibType::Element, Mode::Write));
  fs::create_symlink("real/LIB.PART", dir_.path() / "LIB.PART");
  const fs::path stale = dir_.path() / "real/.LIB.PART.5-0.tmp";
  std::ofstream(stale) << "stale";
  ASSERT_TRUE(LibraryFile::open(file("LIB.PART"), LibType::Element, Mode::Write));
  EXPECT_FALSE(present(stale));
}

// Deleting or renaming a library takes what killed writers left of it along:
// no writer comes back under the old name.
TEST_F(StaleTemporariesTest, ADeletedOrRenamedLibrarysTemporariesGo) {
  const std::pair<const char*, std::function<bool(const std::string&, std::string*)>> moves[] = {
      {"delete", [](const std::string& p, std::string* e) { return LibraryFile::removeFile(p, e); }},
      {"rename", [this](const std::string& p, std::string* e) { return LibraryFile::renameFile(p, file("NEW.PART"), e); }},
  };
  for (const auto& [what, move] : moves) {
    SCOPED_TRACE(what);
    const std::string path = file("OLD.PART");
    ASSERT_TRUE(LibraryFile::open(path, LibType::Element, Mode::Write));
    for (const char* n : {".OLD.PART.5-0.tmp", "OLD.PART.kovnew.6.0"}) std::ofstream(file(n)) << "stale";
    std::string why;
    ASSERT_TRUE(move(path, &why)) << why;
    EXPECT_EQ(temporariesOf(dir_.path(), "OLD.PART"), std::vector<std::string>{});
    fs::remove(file("NEW.PART"));
  }
}

TEST_F(StaleTemporariesTest, NamesOfTemporariesAndTheirLibraries) {
  const std::pair<const char*, const char*> cases[] = {
      {".CAPACITOR.PART.594-0.tmp", "CAPACITOR.PART"},
      {".Device.SYMBOL.585-12.tmp", "Device.SYMBOL"},
      {".A.B-1.PACKAGE.7-3.tmp", "A.B-1.PACKAGE"},
      {"CAPACITOR.PART.kovnew.594.0", "CAPACITOR.PART"},
      {"x.kovnew.PADSTACK.kovnew.1.22", "x.kovnew.PADSTACK"},
      {"CAPACITOR.PART", nullptr},
      {".CAPACITOR.PART.594.tmp", nullptr},
      {".CAPACITOR.PART.594-.tmp", nullptr},
      {"..594-0.tmp", nullptr},
      {".kovnew.1.2", nullptr},
      {"CAPACITOR.PART.kovnew.594", nullptr},
  };
  for (const auto& [name, owner] : cases) {
    SCOPED_TRACE(name);
    const auto got = temporaryOwner(name);
    if (owner == nullptr)
      EXPECT_FALSE(got) << *got;
    else
      EXPECT_EQ(got.value_or("(none)"), owner);
  }
  // The rewrite's own temporaries are known as such.
  for (const char* target : {"LIB.PART", "A.B-1.SYMBOL"}) {
    FileReplacement r;
    std::string why;
    ASSERT_TRUE(r.begin(file(target), &why)) << why;
    EXPECT_EQ(temporaryOwner(fs::path(r.temporary()).filename().string()).value_or("(none)"), target);
  }
}

}  // namespace
}  // namespace kov::kernel
