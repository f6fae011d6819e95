// A writer process killed at random instants, many times: every library must
// stay readable, with each object in its last completed state or, for the
// operation in flight, in its new state; nothing torn, lost or revived.
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <map>
#include <optional>
#include <random>
#include <set>

#include "LibTestUtil.h"

namespace kov::test {
namespace {

using Mode = LibraryFile::Mode;

constexpr int kLibs = 3;
constexpr int kPool = 300;      // names per library
constexpr int kBatch = 70;      // a batch this large is written as one rewrite
constexpr int kRounds = 150;

enum class Op : uint32_t { Save = 1, Remove = 2, Batch = 3 };
enum class Phase : uint32_t { Begin = 1, Done = 2, Failed = 3 };

// One report from the writer; small enough for an atomic pipe write.
struct Msg {
  Phase phase;
  Op op;
  uint32_t lib;
  uint32_t name;     // first name of a batch
  uint32_t version;  // new version (save, batch)
  uint32_t unused = 0;
};

std::string nameOfIndex(uint32_t i) { return "N" + std::to_string(i); }
LibType typeOf(int lib) { return lib == 1 ? LibType::Symbol : LibType::Element; }

// The content of (name, version): every field depends on both, and the
// description is padded so that overwrites pile up dead space for compaction.
LibObject contentFor(int lib, uint32_t index, uint32_t version) {
  std::string name = nameOfIndex(index);
  std::string pad(200 + (version * 37 + index) % 2500, char('a' + version % 26));
  LibObject obj;
  if (lib != 1)
    obj = elementFor(name, version);
  else if (index % 3 == 0)
    obj = symbolFor(name, version);
  else if (index % 3 == 1)
    obj = packageFor(name, version);
  else
    obj = padstackFor(name, version);
  std::visit([&](auto& o) { o.description += pad; }, obj);
  return obj;
}

// Live objects: name index -> version, per library.
using Model = std::array<std::map<uint32_t, uint32_t>, kLibs>;

class CrashTest : public TempDirTest {
 protected:
  std::string libPath(int lib) const { return file("C" + std::to_string(lib) + (lib == 1 ? ".SYMBOL" : ".PART")); }

  static std::vector<uint32_t> batchNames(uint32_t first) {
    std::vector<uint32_t> out;
    for (int k = 0; k < kBatch; ++k) out.push_back((first + uint32_t(k) * 7) % kPool);
    return out;
  }

  static void apply(Model& m, const Msg& msg) {
    auto& lib = m[msg.lib];
    if (msg.op == Op::Save) lib[msg.name] = msg.version;
    if (msg.op == Op::Remove) lib.erase(msg.name);
    if (msg.op == Op::Batch)
      for (uint32_t n : batchNames(msg.name)) lib[n] = msg.version;
  }

  // The writer: runs operations until it is killed, reporting each one before
  // it starts and after it returns.
  [[noreturn]] void runWriter(Model model, uint32_t seed, int out) {
    std::mt19937 rng(seed);
    std::array<uint32_t, kLibs> version{};
    for (int l = 0; l < kLibs; ++l)
      for (auto& [n, v] : model[l]) version[l] = std::max(version[l], v);
    auto send = [&](Msg m) {
      if (write(out, &m, sizeof m) != ssize_t(sizeof m)) _exit(4);
    };
    while (true) {
      Msg msg{};
      msg.lib = rng() % kLibs;
      auto& live = model[msg.lib];
      uint32_t r = rng() % 100;
      if (r < 3) {
        msg.op = Op::Batch;
        msg.name = rng() % kPool;
      } else if (r < 25 && !live.empty()) {
        msg.op = Op::Remove;
        msg.name = std::next(live.begin(), long(rng() % live.size()))->first;
      } else {
        msg.op = Op::Save;
        msg.name = rng() % 2 ? rng() % 40 : rng() % kPool;  // a hot set for many overwrites
      }
      msg.version = ++version[msg.lib];
      msg.phase = Phase::Begin;
      send(msg);
      bool ok = false;
      if (auto lib = LibraryFile::open(libPath(int(msg.lib)), typeOf(int(msg.lib)), Mode::Write)) {
        if (msg.op == Op::Save) {
          ok = lib->save(nameOfIndex(msg.name), contentFor(int(msg.lib), msg.name, msg.version));
        } else if (msg.op == Op::Remove) {
          std::string n = nameOfIndex(msg.name);
          n[0] = 'n';  // lookups ignore case
          ok = lib->remove(n);
        } else {
          std::vector<LibObject> objs;
          for (uint32_t n : batchNames(msg.name)) objs.push_back(contentFor(int(msg.lib), n, msg.version));
          ok = lib->saveMany(objs);
        }
      }
      msg.phase = ok ? Phase::Done : Phase::Failed;
      send(msg);
      if (!ok) _exit(3);
      apply(model, msg);
    }
  }

  // Checks one library against the model; an in-flight operation may show its
  // old or its new state (a batch all old or all new). Returns whether the
  // in-flight operation took effect.
  bool verifyLibrary(int l, const Model& model, const std::optional<Msg>& inFlight, int round) {
    SCOPED_TRACE("round " + std::to_string(round) + " library " + std::to_string(l));
    std::string path = libPath(l);
    EXPECT_EQ(LibraryFile::check(path), "");
    std::string err;
    auto lib = LibraryFile::open(path, typeOf(l), Mode::Read, &err);
    if (!lib) {
      ADD_FAILURE() << err;
      return false;
    }
    bool mine = inFlight && int(inFlight->lib) == l;
    Model after = model;
    if (mine) apply(after, *inFlight);
    std::set<uint32_t> touched;
    if (mine) {
      if (inFlight->op == Op::Batch) {
        auto names = batchNames(inFlight->name);
        touched.insert(names.begin(), names.end());
      } else {
        touched.insert(inFlight->name);
      }
    }
    std::set<bool> outcomes;  // for touched names: showed the new state?
    std::map<uint32_t, uint32_t> actual;
    for (uint32_t n = 0; n < kPool; ++n) {
      auto got = lib->load(nameOfIndex(n));
      std::map<uint32_t, uint32_t>::const_iterator before = model[l].find(n), now = after[l].find(n);
      auto is = [&](const std::map<uint32_t, uint32_t>& m, std::map<uint32_t, uint32_t>::const_iterator it) {
        if (it == m.end()) return !got.has_value();
        return got.has_value() && *got == contentFor(l, n, it->second);
      };
      bool old = is(model[l], before), fresh = is(after[l], now);
      if (!touched.count(n)) {
        EXPECT_TRUE(old) << nameOfIndex(n) << (got ? " has the wrong content" : " is missing")
                         << (before == model[l].end() ? " (was deleted)" : "");
      } else {
        EXPECT_TRUE(old || fresh) << nameOfIndex(n) << " is neither old nor new (torn)";
        if (old != fresh) outcomes.insert(fresh);
      }
      if (got) actual[n] = 0;
    }
    EXPECT_LE(outcomes.size(), 1u) << "an in-flight batch is partly applied";
    auto entries = lib->list();
    EXPECT_TRUE(entries) << lib->lastError();
    EXPECT_EQ(lib->count(), actual.size());
    if (entries) {
      std::set<uint32_t> listed;
      for (const auto& e : *entries) listed.insert(uint32_t(std::stoul(e.name.substr(1))));
      std::set<uint32_t> loaded;
      for (auto& [n, v] : actual) loaded.insert(n);
      EXPECT_EQ(listed, loaded);
    }
    lib.reset();
    // A writer brings both header copies up to date: the count at 16 is right.
    EXPECT_TRUE(LibraryFile::open(path, typeOf(l), Mode::Write));
    EXPECT_EQ(readU32At(path, 16), actual.size());
    return outcomes.count(true) > 0;
  }
};

int threadCount() {
  int n = 0;
  for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator("/proc/self/task")) ++n;
  return n;
}

TEST_F(CrashTest, KilledWriterLeavesEveryObjectOldOrNew) {
  // A killed process leaves its writes in the page cache: without fdatasync the
  // ordering of writes is what is tested, at many more operations per round.
  UnsyncedWrites unsynced;
  Model model;
  for (int l = 0; l < kLibs; ++l) ASSERT_TRUE(LibraryFile::open(libPath(l), typeOf(l), Mode::Write));
  int completedOps = 0, inFlightApplied = 0;
  std::array<uint32_t, kLibs> maxCapacity{}, capacity{};
  std::array<uint64_t, kLibs> size{};
  int compactions = 0;  // the file shrank while its table kept its size
  for (int round = 0; round < kRounds; ++round) {
    uint32_t seed = 1000 + uint32_t(round);
    std::mt19937 rng(seed ^ 0xA5A5A5A5u);
    // Mostly a few tens of milliseconds; sometimes very early, inside the first operation.
    auto runFor = std::chrono::microseconds(rng() % 10 == 0 ? rng() % 1500 : 1000 + rng() % 45000);

    ASSERT_EQ(threadCount(), 1) << "fork needs a single-threaded process";
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      close(fds[0]);
      runWriter(model, seed, fds[1]);
    }
    close(fds[1]);

    std::string buf;
    std::vector<Msg> msgs;
    auto drain = [&](int timeoutMs) {
      pollfd p{fds[0], POLLIN, 0};
      if (poll(&p, 1, timeoutMs) <= 0) return false;
      char chunk[4096];
      ssize_t n = read(fds[0], chunk, sizeof chunk);
      if (n <= 0) return false;
      buf.append(chunk, size_t(n));
      while (buf.size() >= sizeof(Msg)) {
        Msg m;
        std::memcpy(&m, buf.data(), sizeof m);
        msgs.push_back(m);
        buf.erase(0, sizeof m);
      }
      return true;
    };
    auto deadline = std::chrono::steady_clock::now() + runFor;
    while (std::chrono::steady_clock::now() < deadline) {
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
      drain(int(left.count()));
    }
    kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    while (drain(1000)) {
    }
    close(fds[0]);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
        << "round " << round << ": the writer stopped by itself, status " << status;

    std::optional<Msg> inFlight;
    for (const Msg& m : msgs) {
      ASSERT_NE(m.phase, Phase::Failed) << "round " << round << ": an operation failed in the writer";
      if (m.phase == Phase::Begin) {
        inFlight = m;
      } else {
        apply(model, m);
        inFlight.reset();
        ++completedOps;
      }
    }
    bool applied = false;
    for (int l = 0; l < kLibs; ++l) applied = verifyLibrary(l, model, inFlight, round) || applied;
    if (::testing::Test::HasFailure()) return;  // one broken round is enough to read
    if (applied) {
      apply(model, *inFlight);
      ++inFlightApplied;
    }
    for (int l = 0; l < kLibs; ++l) {
      uint32_t cap = readU32At(libPath(l), 24);
      uint64_t bytes = std::filesystem::file_size(libPath(l));
      if (cap == capacity[l] && bytes < size[l]) ++compactions;
      capacity[l] = cap;
      size[l] = bytes;
      maxCapacity[l] = std::max(maxCapacity[l], cap);
    }
  }
  // The run went through many operations, growth and compaction.
  EXPECT_GT(completedOps, 1000);
  EXPECT_GT(compactions, 0);
  for (int l = 0; l < kLibs; ++l) EXPECT_GE(maxCapacity[l], 512u) << "library " << l << " never grew";
  RecordProperty("completed_ops", completedOps);
  RecordProperty("in_flight_applied", inFlightApplied);
}

}  // namespace
}  // namespace kov::test
