// kovlib move killed at random moments: a move saves each object into the
// target before it deletes it from the source, so whenever the process dies
// every object is still in the source or the target (or both), unchanged, and
// both libraries stay readable with a correct count.
//
// The test catches the other order: a kovlib built with the delete placed
// before the save in Transfer::OLESaveToLib, swapped in for one run, lost the
// object in flight in 16 of 25 rounds (the first already in round 2);
// with the order as it is, every round passes.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <chrono>
#include <map>
#include <random>
#include <thread>

#include "KovlibTestSupport.h"
#include "kernel/LibraryFile.h"

namespace kovlib_test {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

#if defined(__SANITIZE_ADDRESS__)
constexpr int kRounds = 8;  // every kovlib run is several times slower
#else
constexpr int kRounds = 15;
#endif
constexpr int kElements = 300;
constexpr unsigned kSeed = 20261213;

class MoveKillTest : public KovlibTest {
 protected:
  void SetUp() override {
    ws = sample("ws", {"--elements", std::to_string(kElements)});
    // The empty element library the objects move into.
    ASSERT_TRUE(kov::kernel::LibraryFile::open((ws / "LIB/MOVED.PART").string(), kov::kernel::LibType::Element,
                                               kov::kernel::LibraryFile::Mode::Write));
    before = objects("BULK.PART");
    ASSERT_EQ(before.size(), size_t(kElements));
    ASSERT_TRUE(objects("MOVED.PART").empty());
    // suite.ini names the library folder by its full path: the workspace stays
    // where it is and its library folder is restored from this copy.
    pristine = tmp_ / "pristine-LIB";
    fs::copy(ws / "LIB", pristine, fs::copy_options::recursive);
    moveArgs = {"move", "--workspace", ws.string(), "BULK.PART"};
    for (const auto& [name, fields] : before) moveArgs.push_back(name);
    moveArgs.insert(moveArgs.end(), {"--to", "MOVED.PART"});
  }

  // The libraries and Parts.abd as they were before any move.
  void restore() {
    fs::remove_all(ws / "LIB");
    fs::copy(pristine, ws / "LIB", fs::copy_options::recursive);
  }

  // Name -> the list line without its index (name and description fields) of a
  // library of the workspace.
  std::map<std::string, std::string> objects(const std::string& library) {
    const fs::path file = ws / "LIB" / library;
    const RunResult r = run({"list", file.string(), "--all"});
    EXPECT_EQ(r.exitCode, 0) << library << ": " << r.err;
    std::map<std::string, std::string> out;
    const auto lines = r.lines();
    for (size_t i = 1; i < lines.size(); ++i) {  // the count first
      const size_t tab = lines[i].find('\t');
      const std::string rest = tab == std::string::npos ? std::string() : lines[i].substr(tab + 1);
      const std::string name = rest.substr(0, rest.find('\t'));
      EXPECT_TRUE(out.emplace(name, rest).second) << library << " lists " << name << " twice";
    }
    return out;
  }

  // What a move may leave at any moment: nothing lost, nothing changed, nothing
  // new, and both files accepted by check. Returns how many objects had moved.
  size_t expectNothingLost() {
    const auto source = objects("BULK.PART");
    const auto target = objects("MOVED.PART");
    for (const auto& [name, fields] : before) {
      const auto s = source.find(name), t = target.find(name);
      EXPECT_TRUE(s != source.end() || t != target.end()) << "lost " << name;
      if (s != source.end()) {
        EXPECT_EQ(s->second, fields) << "changed in the source: " << name;
      }
      if (t != target.end()) {
        EXPECT_EQ(t->second, fields) << "changed in the target: " << name;
      }
    }
    for (const auto& [name, fields] : source) EXPECT_TRUE(before.count(name)) << "new in the source: " << name;
    for (const auto& [name, fields] : target) EXPECT_TRUE(before.count(name)) << "new in the target: " << name;
    const RunResult checked = run({"check", (ws / "LIB/BULK.PART").string(), (ws / "LIB/MOVED.PART").string()});
    EXPECT_EQ(checked.exitCode, 0) << checked.out << checked.err;
    return target.size();
  }

  fs::path pristine, ws;
  std::map<std::string, std::string> before;
  std::vector<std::string> moveArgs;
};

TEST_F(MoveKillTest, KilledMoveLosesNoObject) {
  // One whole move: it moves everything, and its duration bounds the kill moments.
  const auto start = Clock::now();
  const fs::path output = tmp_ / "move.txt";
  const pid_t full = startKovlib(moveArgs, output);
  ASSERT_GT(full, 0);
  const int fullStatus = waitFor(full);
  const auto duration = std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - start);
  ASSERT_TRUE(WIFEXITED(fullStatus) && WEXITSTATUS(fullStatus) == 0) << fullStatus << "\n" << readBytes(output);
  EXPECT_EQ(expectNothingLost(), size_t(kElements)) << readBytes(output);
  EXPECT_TRUE(objects("BULK.PART").empty());
  if (HasFailure()) return;

  std::mt19937 random(kSeed);
  std::uniform_int_distribution<long> moment(0, duration.count());
  int midway = 0;  // rounds killed with some objects moved and some not
  for (int round = 1; round <= kRounds; ++round) {
    const auto delay = std::chrono::microseconds(moment(random));
    SCOPED_TRACE("seed " + std::to_string(kSeed) + ", round " + std::to_string(round) + ", killed after " +
                 std::to_string(delay.count()) + " us of " + std::to_string(duration.count()));
    restore();
    const pid_t pid = startKovlib(moveArgs, output);
    ASSERT_GT(pid, 0);
    std::this_thread::sleep_for(delay);
    kill(pid, SIGKILL);
    waitFor(pid);
    const size_t moved = expectNothingLost();
    if (moved > 0 && moved < size_t(kElements)) ++midway;
    if (HasFailure()) return;
  }
  EXPECT_GE(midway, 1) << "no kill fell inside the move";
}

}  // namespace
}  // namespace kovlib_test
