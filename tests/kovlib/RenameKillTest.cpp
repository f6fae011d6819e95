// kovlib rename killed at random moments: a rename saves the object under its
// new name before it deletes the old one, so whenever the process dies the
// object is still there under its old or its new name (or both), unchanged,
// and the library stays readable with a correct count. The object is big, so
// that its save under the new name takes long enough for kills to land in it;
// half of the rounds kill at a random moment of the whole run, the other half
// at a random moment after the library file first changed, that is while the
// rename writes.
//
// The test catches the other order: a kovlib built with the delete of the old
// name placed before the save in LibraryMaintenance::RenameObject, swapped in
// for two runs, lost the object under both names in round 2 (the first round
// killed while writing) each time; with the order as it is, every round passes.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <chrono>
#include <iostream>
#include <random>
#include <thread>

#include "KovlibTestSupport.h"
#include "kernel/LibraryFile.h"

namespace kovlib_test {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using kov::kernel::LibraryFile;
using kov::kernel::LibType;
using kov::kernel::Symbol;

#if defined(__SANITIZE_ADDRESS__)
constexpr int kRounds = 10;  // every kovlib run is several times slower
#else
constexpr int kRounds = 30;
#endif
constexpr int kItems = 150000;
constexpr unsigned kSeed = 20261214;
constexpr const char* kLibrary = "BIG.SYMBOL";
constexpr const char* kOld = "BIGSYM";
constexpr const char* kNew = "BIGSYM_RENAMED";

Symbol bigSymbol() {
  Symbol s;
  s.name = kOld;
  s.description = "Big\x80Test\x80" + std::to_string(kItems) + " items\x80Generic";
  s.items.reserve(kItems);
  for (int i = 0; i < kItems; ++i) {
    kov::kernel::GraphicItem g;
    g.type = i % 7 == 0 ? kov::kernel::GraphicItem::Type::Text : kov::kernel::GraphicItem::Type::Line;
    g.layer = 94;
    g.x1 = i;
    g.y1 = -i;
    g.x2 = i * 3;
    g.y2 = i / 2;
    g.width = 254;
    if (g.type == kov::kernel::GraphicItem::Type::Text) {
      g.height = 1780;
      g.text = "T" + std::to_string(i);
    }
    s.items.push_back(std::move(g));
  }
  for (int p = 1; p <= 8; ++p) {
    kov::kernel::Pin pin;
    pin.name = "P" + std::to_string(p);
    pin.number = std::to_string(p);
    s.pins.push_back(pin);
  }
  return s;
}

// What tells a write to a library file: its size, modification time and inode (a rewrite renames a new file over it).
struct FileState {
  off_t size = -1;
  int64_t mtime = 0;
  ino_t inode = 0;
  bool operator==(const FileState&) const = default;
};

FileState stateOf(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return {};
  return {st.st_size, int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec, st.st_ino};
}

// Whether the child has ended, without reaping it (so that its pid stays ours to kill).
bool ended(pid_t pid) {
  siginfo_t info{};
  return ::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == pid;
}

// Waits until the file differs from `before`; false when the child ended first.
bool waitForChange(pid_t pid, const std::string& path, const FileState& before) {
  while (stateOf(path) == before) {
    if (ended(pid)) return false;
    std::this_thread::yield();  // two cores: leave the writer its own
  }
  return true;
}

class RenameKillTest : public KovlibTest {
 protected:
  void SetUp() override {
    ws = sample("ws");
    original = bigSymbol();
    {
      auto file = LibraryFile::open(libraryPath(), LibType::Symbol, LibraryFile::Mode::Write);
      ASSERT_TRUE(file);
      Symbol small;
      small.name = "SMALL";
      small.description = "Small\x80Test";
      ASSERT_TRUE(file->save(small.name, small));
      ASSERT_TRUE(file->save(original.name, original));
    }
    pristine = tmp_ / "pristine-LIB";
    fs::copy(ws / "LIB", pristine, fs::copy_options::recursive);
    renameArgs = {"rename", "--workspace", ws.string(), kLibrary, kOld, kNew};
  }

  std::string libraryPath() const { return (ws / "LIB" / kLibrary).string(); }

  void restore() {
    fs::remove_all(ws / "LIB");
    fs::copy(pristine, ws / "LIB", fs::copy_options::recursive);
  }

  // What a rename may leave at any moment: the object under one name or both,
  // unchanged, the other object untouched and the file accepted by check.
  // Returns whether the new name is there.
  bool expectNothingLost() {
    auto file = LibraryFile::open(libraryPath(), LibType::Symbol, LibraryFile::Mode::Read);
    EXPECT_TRUE(file) << "the library cannot be opened";
    if (!file) return false;
    const auto old = file->load(kOld);
    const auto renamed = file->load(kNew);
    EXPECT_TRUE(old || renamed) << "lost under both names";
    if (old) {
      EXPECT_TRUE(std::get<Symbol>(*old) == original) << "changed under the old name";
    }
    if (renamed) {
      Symbol expected = original;
      expected.name = kNew;
      EXPECT_TRUE(std::get<Symbol>(*renamed) == expected) << "changed under the new name";
    }
    EXPECT_TRUE(file->contains("SMALL"));
    EXPECT_EQ(file->count(), 1u + (old ? 1u : 0u) + (renamed ? 1u : 0u));
    const RunResult checked = run({"check", libraryPath()});
    EXPECT_EQ(checked.exitCode, 0) << checked.out << checked.err;
    return renamed.has_value();
  }

  fs::path pristine, ws;
  Symbol original;
  std::vector<std::string> renameArgs;
};

TEST_F(RenameKillTest, KilledRenameKeepsTheObjectUnderOneNameAtLeast) {
  // One whole rename: it renames, and its times bound the kill moments.
  const fs::path output = tmp_ / "rename.txt";
  const FileState pristineState = stateOf(libraryPath());
  const auto start = Clock::now();
  const pid_t full = startKovlib(renameArgs, output);
  ASSERT_GT(full, 0);
  const bool changed = waitForChange(full, libraryPath(), pristineState);
  const auto firstChange = Clock::now();
  const int fullStatus = waitFor(full);
  const auto end = Clock::now();
  ASSERT_TRUE(WIFEXITED(fullStatus) && WEXITSTATUS(fullStatus) == 0) << fullStatus << "\n" << readBytes(output);
  ASSERT_TRUE(changed) << "the library did not change while kovlib ran";
  using std::chrono::duration_cast;
  using std::chrono::microseconds;
  const auto duration = duration_cast<microseconds>(end - start);
  const auto writing = duration_cast<microseconds>(end - firstChange);
  EXPECT_TRUE(expectNothingLost());
  {
    auto file = LibraryFile::open(libraryPath(), LibType::Symbol, LibraryFile::Mode::Read);
    ASSERT_TRUE(file);
    EXPECT_FALSE(file->contains(kOld)) << "a whole rename leaves only the new name";
  }
  if (HasFailure()) return;

  std::mt19937 random(kSeed);
  std::uniform_int_distribution<long> anyMoment(0, duration.count());
  std::uniform_int_distribution<long> writeMoment(0, writing.count());
  int inside = 0;                // rounds killed while kovlib ran, after the library had changed
  int oldOnly = 0, renamed = 0;  // what the rounds left
  for (int round = 1; round <= kRounds; ++round) {
    const bool whileWriting = round % 2 == 0;
    const auto delay = microseconds(whileWriting ? writeMoment(random) : anyMoment(random));
    SCOPED_TRACE("seed " + std::to_string(kSeed) + ", round " + std::to_string(round) + ", killed " +
                 std::to_string(delay.count()) + " us after " +
                 (whileWriting ? "the first write (of " + std::to_string(writing.count()) + ")"
                               : "the start (of " + std::to_string(duration.count()) + ")"));
    restore();
    const FileState restored = stateOf(libraryPath());
    const pid_t pid = startKovlib(renameArgs, output);
    ASSERT_GT(pid, 0);
    if (whileWriting) waitForChange(pid, libraryPath(), restored);
    std::this_thread::sleep_for(delay);
    const bool running = !ended(pid);
    kill(pid, SIGKILL);
    waitFor(pid);
    if (running && !(stateOf(libraryPath()) == restored)) ++inside;
    ++(expectNothingLost() ? renamed : oldOnly);
    if (HasFailure()) return;
  }
  std::cout << "[ rounds   ] " << inside << " killed while writing; " << oldOnly << " left the old name only, "
            << renamed << " the new name\n";
  EXPECT_GE(inside, 1) << "no kill fell inside the rename";
}

}  // namespace
}  // namespace kovlib_test
