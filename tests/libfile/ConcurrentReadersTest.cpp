// Readers while another process saves into the library without pause (saves,
// deletes, batches that rewrite the file and rename it over the library): a
// reader sees one committed state, the count of the header copy in effect
// goes with the listing of the same commit, and check never reports a
// commit that lands during it as a fault.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <utility>

#include "LibTestUtil.h"
#include "kernel/store/LibHeader.h"
#include "kernel/store/LibName.h"

namespace kov::kernel {
namespace {

using Mode = LibraryFile::Mode;
using Clock = std::chrono::steady_clock;

struct WriterProcess {
  pid_t pid = -1;
  ~WriterProcess() { stop(); }
  // The writer's wait status when it ended by itself (it never should).
  std::optional<int> endedEarly() {
    int status = 0;
    if (pid > 0 && waitpid(pid, &status, WNOHANG) == pid) return pid = -1, status;
    return std::nullopt;
  }
  void stop() {
    if (pid <= 0) return;
    kill(pid, SIGKILL);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    pid = -1;
  }
};

// Saves, replaces and deletes without pause, and every few hundred
// operations saves a batch large enough to rewrite the file (a rename over
// the library, the table sized anew). Exits non-zero when a write fails.
void writeForever(const std::string& path) {
  auto lib = LibraryFile::open(path, LibType::Element, Mode::Write);
  if (!lib) _exit(2);
  for (uint32_t i = 0;; ++i) {
    const std::string name = "W" + std::to_string(i % 701);  // 701: every name is saved and deleted in turn
    if (i % 5 == 4) {
      lib->remove(name);  // may be missing: a clean refusal
    } else if (!lib->save(name, elementFor(name, i))) {
      _exit(3);
    }
    if (i % 400 == 399) {
      std::vector<LibObject> batch;
      for (uint32_t k = 0; k < 120; ++k) batch.push_back(elementFor("B" + std::to_string(k), i));
      if (!lib->saveMany(batch)) _exit(4);
    }
  }
}

// The header copy in effect as a reader by itself sees it (the explorer's way).
std::optional<LibHeader> headerInEffect(const std::string& path) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  unsigned char bytes[2 * libfmt::kHeaderSize];
  struct stat st {};
  bool ok = pread(fd, bytes, sizeof bytes, 0) == ssize_t(sizeof bytes) && fstat(fd, &st) == 0;
  ::close(fd);
  if (!ok) return std::nullopt;
  return LibHeader::inEffect(bytes, uint64_t(st.st_size));
}

bool sortedAndUnique(const std::vector<LibEntryInfo>& entries) {
  for (size_t i = 1; i < entries.size(); ++i)
    if (LibName::compare(entries[i - 1].name, entries[i].name) >= 0) return false;
  return true;
}

using ConcurrentReadersTest = TempDirTest;

TEST_F(ConcurrentReadersTest, ReadersAndCheckSeeOneCommittedStateWhileAWriterSaves) {
  UnsyncedWrites unsynced;
  const std::string path = file("BUSY.PART");
  {
    auto lib = LibraryFile::open(path, LibType::Element, Mode::Write);
    std::vector<LibObject> start;
    for (int i = 0; i < 300; ++i) start.push_back(elementFor("S" + std::to_string(i), 1));
    ASSERT_TRUE(lib && lib->saveMany(start));
  }
  WriterProcess writer;
  writer.pid = fork();
  ASSERT_GE(writer.pid, 0);
  if (writer.pid == 0) writeForever(path);

  // Rounds, and a cap on the time they take (the loop stops there; nothing is timed).
  const auto stopAt = Clock::now() + std::chrono::seconds(4);
  int rounds = 0, paired = 0, failures = 0;
  std::unique_ptr<LibraryFile> kept;  // a reader that stays open across rewrites
  for (; rounds < 3000 && Clock::now() < stopAt && failures < 5; ++rounds) {
    SCOPED_TRACE("round " + std::to_string(rounds));
    std::string why;
    auto fresh = LibraryFile::open(path, LibType::Element, Mode::Read, &why);
    if (!kept) kept = LibraryFile::open(path, LibType::Element, Mode::Read, &why);
    ASSERT_TRUE(fresh && kept) << why;
    LibraryFile& lib = rounds % 2 ? *kept : *fresh;

    // The header count and a listing of the same commit agree.
    const auto header = headerInEffect(path);
    ASSERT_TRUE(header);
    uint32_t sequence = 0;
    const auto all = lib.listRange(0, UINT64_MAX, &sequence);
    if (!all) {
      ++failures;
      ADD_FAILURE() << "listRange: " << lib.lastError();
    } else if (!sortedAndUnique(*all)) {
      ++failures;
      ADD_FAILURE() << "listing out of order";
    } else if (sequence == header->sequence) {
      ++paired;
      if (all->size() != header->count) {
        ++failures;
        ADD_FAILURE() << "header counts " << header->count << ", listing of the same commit has " << all->size();
      }
    }
    // A page of the listing is complete for its commit.
    const uint64_t first = uint64_t(rounds * 37) % 300;
    const auto page = lib.listRange(first, 50, &sequence);
    if (!page || page->size() > 50 || !sortedAndUnique(*page)) {
      ++failures;
      ADD_FAILURE() << "page at " << first << ": " << lib.lastError();
    }
    const auto listed = lib.list();
    if (!listed || !sortedAndUnique(*listed)) {
      ++failures;
      ADD_FAILURE() << "list: " << lib.lastError();
    }
    if (!lib.load("S" + std::to_string(rounds % 300))) {
      ++failures;
      ADD_FAILURE() << "load: " << lib.lastError();
    }
    if (rounds % 2 == 0) {
      const std::string problems = LibraryFile::check(path);
      if (!problems.empty()) {
        ++failures;
        ADD_FAILURE() << "check: " << problems;
      }
    }
  }
  const auto ended = writer.endedEarly();
  EXPECT_FALSE(ended) << "the writer stopped: status " << ended.value_or(0);
  writer.stop();
  EXPECT_EQ(failures, 0) << "in " << rounds << " rounds";
  EXPECT_GT(paired, 0) << "no listing met the header of its commit";
  EXPECT_EQ(LibraryFile::check(path), "");
}

}  // namespace
}  // namespace kov::kernel
