// kovlib list and check of a library another process saves into without
// pause (saves, deletes and batches that rewrite the file): each sees one
// committed state, so the count it prints is the count of the entries it
// lists, and check reports no fault for a sound library.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>

#include "KovlibTestSupport.h"
#include "kernel/LibraryFile.h"

namespace kovlib_test {
namespace {

namespace fs = std::filesystem;
using kov::kernel::LibraryFile;
using kov::kernel::LibType;
using Clock = std::chrono::steady_clock;

kov::kernel::Element element(const std::string& name, uint32_t version) {
  return testElement(name, {"v" + std::to_string(version), name});
}

// Saves and deletes without pause; every few hundred operations a batch
// large enough to rewrite the file and rename it over the library.
[[noreturn]] void writeForever(const fs::path& lib) {
  LibraryFile::setSyncWrites(false);
  auto w = LibraryFile::open(lib.string(), LibType::Element, LibraryFile::Mode::Write);
  if (!w) _exit(2);
  for (uint32_t i = 0;; ++i) {
    const std::string name = "W" + std::to_string(i % 301);  // 301: every name is saved and deleted in turn
    if (i % 4 == 3)
      w->remove(name);  // may be missing: a clean refusal
    else if (!w->save(name, element(name, i)))
      _exit(3);
    if (i % 300 == 299) {
      std::vector<kov::kernel::LibObject> batch;
      for (uint32_t k = 0; k < 100; ++k) batch.push_back(element("B" + std::to_string(k), i));
      if (!w->saveMany(batch)) _exit(4);
    }
  }
}

struct Writer {
  pid_t pid = -1;
  ~Writer() {
    if (pid > 0) {
      kill(pid, SIGKILL);
      waitFor(pid);
    }
  }
};

TEST_F(KovlibTest, ListAndCheckWhileAnotherProcessSavesSeeOneCommit) {
  const fs::path ws = sample("ws");
  const fs::path lib = ws / "LIB/BULK.PART";
  Writer writer;
  writer.pid = fork();
  ASSERT_GE(writer.pid, 0);
  if (writer.pid == 0) writeForever(lib);

  // Rounds, and a cap on the time they take (the loop stops there; nothing is timed).
  const auto stopAt = Clock::now() + std::chrono::seconds(5);
  int rounds = 0;
  for (; rounds < 200 && Clock::now() < stopAt && !HasFailure(); ++rounds) {
    SCOPED_TRACE("round " + std::to_string(rounds));
    const RunResult listed = run({"list", lib.string(), "--all"});
    EXPECT_EQ(listed.exitCode, 0) << listed.err;
    const std::vector<std::string> lines = listed.lines();
    if (listed.exitCode == 0) {
      ASSERT_FALSE(lines.empty());
      EXPECT_EQ(lines[0], std::to_string(lines.size() - 1)) << "the count printed is not the count listed";
    }
    if (rounds % 2 == 0) {
      const RunResult checked = run({"check", lib.string()});
      EXPECT_EQ(checked.exitCode, 0) << checked.out;
      EXPECT_EQ(checked.out.rfind("OK " + lib.string(), 0), 0u) << checked.out;
    }
  }
  int status = 0;
  EXPECT_EQ(waitpid(writer.pid, &status, WNOHANG), 0) << "the writer stopped: status " << status;
  EXPECT_GT(rounds, 0);
}

}  // namespace
}  // namespace kovlib_test
