// A writer process killed at random instants, many times, and killed before
// each single file write of a scripted run: every library must stay readable,
// with each object in its last completed state or, for the operation in
// flight, in its new state; nothing torn, lost or revived.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <map>
#include <optional>
#include <random>
#include <set>

#include "LibTestUtil.h"
#include "kernel/store/LibName.h"

// Kill points. The library code of this test program writes files only through
// pwrite() and replaces them through rename(); these definitions take the place
// of the C library's and let a writer die right before its n-th such call.
namespace {
long gKillBefore = 0;  // 0: never
long gCalls = 0;
void killPoint() {
  if (gKillBefore > 0 && ++gCalls == gKillBefore) raise(SIGKILL);
}
}  // namespace

extern "C" ssize_t pwrite(int fd, const void* buf, size_t n, off_t off) {
  killPoint();
  return syscall(SYS_pwrite64, fd, buf, n, off);
}

extern "C" int rename(const char* from, const char* to) noexcept {
  killPoint();
  return int(syscall(SYS_renameat, AT_FDCWD, from, AT_FDCWD, to));
}

namespace kov::kernel {
namespace {

using Mode = LibraryFile::Mode;

constexpr int kLibs = 3;
constexpr uint32_t kPool = 300;  // names per library
constexpr int kBatch = 70;       // a batch this large is written as one rewrite
constexpr int kRounds = 150;
constexpr int kMaxRounds = 1500;
constexpr uint32_t kHuge = 1000000;  // versions from here on carry more than 1 MiB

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
  size_t padSize = version >= kHuge ? (size_t(1) << 20) + 400000 : 200 + (version * 37 + index) % 2500;
  LibObject obj;
  if (lib != 1)
    obj = elementFor(name, version);
  else if (index % 3 == 0)
    obj = symbolFor(name, version);
  else if (index % 3 == 1)
    obj = packageFor(name, version);
  else
    obj = padstackFor(name, version);
  std::visit([&](auto& o) { o.description += std::string(padSize, char('a' + version % 26)); }, obj);
  return obj;
}

std::vector<uint32_t> batchNames(uint32_t first) {
  std::vector<uint32_t> out;
  for (int k = 0; k < kBatch; ++k) out.push_back((first + uint32_t(k) * 7) % kPool);
  return out;
}

// Live objects: name index -> version, per library.
using Model = std::array<std::map<uint32_t, uint32_t>, kLibs>;

void applyOp(Model& m, const Msg& msg) {
  auto& lib = m[msg.lib];
  if (msg.op == Op::Save) lib[msg.name] = msg.version;
  if (msg.op == Op::Remove) lib.erase(msg.name);
  if (msg.op == Op::Batch)
    for (uint32_t n : batchNames(msg.name)) lib[n] = msg.version;
}

int threadCount() {
  int n = 0;
  for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator("/proc/self/task")) ++n;
  return n;
}

class CrashTest : public TempDirTest {
 protected:
  std::string libPath(int lib) const { return file("C" + std::to_string(lib) + (lib == 1 ? ".SYMBOL" : ".PART")); }

  // Opens, changes and closes one library, as the kernel does per operation.
  bool runOp(const Msg& msg) {
    auto lib = LibraryFile::open(libPath(int(msg.lib)), typeOf(int(msg.lib)), Mode::Write);
    if (!lib) return false;
    if (msg.op == Op::Save) return lib->save(nameOfIndex(msg.name), contentFor(int(msg.lib), msg.name, msg.version));
    if (msg.op == Op::Remove) {
      std::string n = nameOfIndex(msg.name);
      n[0] = 'n';  // lookups ignore case
      return lib->remove(n);
    }
    std::vector<LibObject> objs;
    for (uint32_t n : batchNames(msg.name)) objs.push_back(contentFor(int(msg.lib), n, msg.version));
    return lib->saveMany(objs);
  }

  // Reports the operation before it starts and after it returns.
  void runReported(Msg msg, int out) {
    auto send = [&](const Msg& m) {
      if (write(out, &m, sizeof m) != ssize_t(sizeof m)) _exit(4);
    };
    msg.phase = Phase::Begin;
    send(msg);
    bool ok = runOp(msg);
    msg.phase = ok ? Phase::Done : Phase::Failed;
    send(msg);
    if (!ok) _exit(3);
  }

  // The random writer: runs operations until it is killed.
  [[noreturn]] void runRandomWriter(Model model, uint32_t seed, int out) {
    std::mt19937 rng(seed);
    std::array<uint32_t, kLibs> version{};
    for (int l = 0; l < kLibs; ++l)
      for (auto& [n, v] : model[l]) version[l] = std::max(version[l], v);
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
      runReported(msg, out);
      applyOp(model, msg);
    }
  }

  // Forks a writer running `body`, lets it run until it ends or `runFor` has
  // passed (then kills it) and returns its reports.
  template <class Body>
  std::vector<Msg> runChild(Body body, std::optional<std::chrono::microseconds> runFor, int* status) {
    std::vector<Msg> msgs;
    EXPECT_EQ(threadCount(), 1) << "fork needs a single-threaded process";
    int fds[2];
    if (pipe(fds) != 0) {
      ADD_FAILURE() << "pipe";
      return msgs;
    }
    pid_t child = fork();
    if (child < 0) {
      ADD_FAILURE() << "fork";
      return msgs;
    }
    if (child == 0) {
      close(fds[0]);
      body(fds[1]);
      _exit(0);
    }
    close(fds[1]);
    std::string buf;
    auto drain = [&](int timeoutMs) {
      pollfd p{fds[0], POLLIN, 0};
      if (poll(&p, 1, timeoutMs) <= 0) return false;
      char chunk[4096];
      ssize_t n = read(fds[0], chunk, sizeof chunk);
      if (n <= 0) return false;
      buf.append(chunk, size_t(n));
      for (; buf.size() >= sizeof(Msg); buf.erase(0, sizeof(Msg))) {
        Msg m;
        std::memcpy(&m, buf.data(), sizeof m);
        msgs.push_back(m);
      }
      return true;
    };
    if (runFor) {
      auto deadline = std::chrono::steady_clock::now() + *runFor;
      for (auto now = deadline - *runFor; now < deadline; now = std::chrono::steady_clock::now())
        drain(int(std::chrono::duration_cast<std::chrono::milliseconds>(deadline - now).count()));
      kill(child, SIGKILL);
    }
    while (drain(60000)) {
    }
    close(fds[0]);
    EXPECT_EQ(waitpid(child, status, 0), child);
    return msgs;
  }

  // Applies the completed operations to the model; returns the one in flight.
  static std::optional<Msg> settle(Model& model, const std::vector<Msg>& msgs) {
    std::optional<Msg> inFlight;
    for (const Msg& m : msgs) {
      EXPECT_NE(int(m.phase), int(Phase::Failed)) << "an operation failed in the writer";
      if (m.phase == Phase::Begin) {
        inFlight = m;
      } else {
        applyOp(model, m);
        inFlight.reset();
      }
    }
    return inFlight;
  }

  // Checks one library against the model; the in-flight operation may show
  // its old or its new state (a batch all old or all new). Returns whether the
  // in-flight operation took effect.
  bool verifyLibrary(int l, const Model& model, const std::optional<Msg>& inFlight) {
    SCOPED_TRACE("library " + std::to_string(l));
    std::string path = libPath(l);
    EXPECT_EQ(LibraryFile::check(path), "");
    std::string err;
    auto lib = LibraryFile::open(path, typeOf(l), Mode::Read, &err);
    if (!lib) {
      ADD_FAILURE() << err;
      return false;
    }
    // The explorer reads the count at offset 16 by itself and lists only when
    // the library holds that many objects.
    EXPECT_EQ(readU32At(path, 16), lib->count()) << "the count at offset 16 is not the one in effect";
    bool mine = inFlight && int(inFlight->lib) == l;
    Model after = model;
    std::set<uint32_t> touched;
    if (mine) {
      applyOp(after, *inFlight);
      if (inFlight->op == Op::Batch) {
        auto names = batchNames(inFlight->name);
        touched.insert(names.begin(), names.end());
      } else {
        touched.insert(inFlight->name);
      }
    }
    using Live = std::map<uint32_t, uint32_t>;
    std::set<bool> outcomes;  // for touched names that differ: showed the new state?
    std::set<uint32_t> present;
    for (uint32_t n = 0; n < kPool; ++n) {
      auto got = lib->load(nameOfIndex(n));
      auto is = [&](const Live& m) {
        auto it = m.find(n);
        if (it == m.end()) return !got.has_value();
        return got.has_value() && *got == contentFor(l, n, it->second);
      };
      bool old = is(model[l]), fresh = is(after[l]);
      if (!touched.count(n)) {
        EXPECT_TRUE(old) << nameOfIndex(n) << (got ? " has the wrong content" : " is missing")
                         << (model[l].count(n) ? "" : " (was deleted)");
      } else {
        EXPECT_TRUE(old || fresh) << nameOfIndex(n) << " is neither old nor new (torn)";
        if (old != fresh) outcomes.insert(fresh);
      }
      if (got) present.insert(n);
    }
    EXPECT_LE(outcomes.size(), 1u) << "an in-flight batch is partly applied";
    auto entries = lib->list();
    EXPECT_TRUE(entries) << lib->lastError();
    EXPECT_EQ(lib->count(), present.size());
    if (entries) {
      std::set<uint32_t> listed;
      for (const auto& e : *entries) listed.insert(uint32_t(std::stoul(e.name.substr(1))));
      EXPECT_EQ(listed, present);
      // In the order of a full sort, also when read in pages.
      std::vector<std::string> sorted, names, paged;
      for (uint32_t n : present) sorted.push_back(nameOfIndex(n));
      std::sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) { return LibName::compare(a, b) < 0; });
      for (const auto& e : *entries) names.push_back(e.name);
      EXPECT_EQ(names, sorted);
      for (uint64_t first = 0; first <= sorted.size(); first += 17) {
        auto page = lib->listRange(first, 17);
        EXPECT_TRUE(page) << lib->lastError();
        if (!page) break;
        for (const auto& e : *page) paged.push_back(e.name);
      }
      EXPECT_EQ(paged, sorted);
    }
    lib.reset();
    // A writer brings both header copies up to date: the count at 16 is right.
    EXPECT_TRUE(LibraryFile::open(path, typeOf(l), Mode::Write));
    EXPECT_EQ(readU32At(path, 16), present.size());
    return outcomes.count(true) > 0;
  }

  bool verifyAll(Model& model, const std::optional<Msg>& inFlight) {
    bool applied = false;
    for (int l = 0; l < kLibs; ++l) applied = verifyLibrary(l, model, inFlight) || applied;
    if (applied) applyOp(model, *inFlight);
    return applied;
  }

  void createLibraries() {
    for (int l = 0; l < kLibs; ++l) ASSERT_TRUE(LibraryFile::open(libPath(l), typeOf(l), Mode::Write));
  }

  // A killed process leaves its writes in the page cache: without fdatasync the
  // ordering of the writes is what is tested, at many more operations per round.
  UnsyncedWrites unsynced_;
};

TEST_F(CrashTest, RandomlyKilledWriterLeavesEveryObjectOldOrNew) {
  createLibraries();
  Model model;
  int completedOps = 0, inFlightApplied = 0, compactions = 0;
  std::array<uint32_t, kLibs> maxCapacity{}, capacity{};
  std::array<uint64_t, kLibs> size{};
  // A slow build (sanitizers, a loaded machine) gets through fewer operations
  // per round: it runs further rounds until growth and compaction were seen.
  auto covered = [&] {
    bool grew = std::all_of(maxCapacity.begin(), maxCapacity.end(), [](uint32_t c) { return c >= 512u; });
    return completedOps > 1000 && compactions > 0 && grew;
  };
  for (int round = 0; round < kRounds || (round < kMaxRounds && !covered()); ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    uint32_t seed = 1000 + uint32_t(round);
    std::mt19937 rng(seed ^ 0xA5A5A5A5u);
    // Mostly a few tens of milliseconds; sometimes very early, inside the first operation.
    auto runFor = std::chrono::microseconds(rng() % 10 == 0 ? rng() % 1500 : 1000 + rng() % 45000);
    int status = 0;
    auto msgs = runChild([&](int out) { runRandomWriter(model, seed, out); }, runFor, &status);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the writer stopped by itself: " << status;
    auto inFlight = settle(model, msgs);
    completedOps += int(msgs.size() / 2);
    if (verifyAll(model, inFlight)) ++inFlightApplied;
    if (HasFailure()) return;  // one broken round is enough to read
    for (int l = 0; l < kLibs; ++l) {
      uint32_t cap = readU32At(libPath(l), 24);
      uint64_t bytes = std::filesystem::file_size(libPath(l));
      if (cap == capacity[l] && bytes < size[l]) ++compactions;  // shrank with the table unchanged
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

// The same checks, with the writer killed before each of its file writes and
// renames in turn, over a script that grows the table, overwrites, deletes,
// rewrites for a batch and compacts.
TEST_F(CrashTest, WriterKilledBeforeEachWriteLeavesEveryObjectOldOrNew) {
  createLibraries();
  Model start;
  {
    auto lib = LibraryFile::open(libPath(0), LibType::Element, Mode::Write);
    ASSERT_TRUE(lib);
    for (uint32_t n = 0; n < 38; ++n) {  // the next new name grows the 64-slot table
      ASSERT_TRUE(lib->save(nameOfIndex(n), contentFor(0, n, 1)));
      start[0][n] = 1;
    }
  }
  const std::string startBytes = readBytes(libPath(0));
  auto op = [](Op o, uint32_t name, uint32_t version) { return Msg{Phase::Begin, o, 0, name, version}; };
  const std::vector<Msg> script = {
      op(Op::Save, 100, 2),        // growth
      op(Op::Save, 1, 3),          // overwrite
      op(Op::Remove, 2, 0),        // delete
      op(Op::Batch, 200, 4),       // batch: one rewrite
      op(Op::Save, 4, kHuge + 5),  // a record larger than 1 MiB
      op(Op::Save, 4, 6),          // its overwrite makes the dead bytes exceed the live ones: compaction
      op(Op::Remove, 5, 0),       op(Op::Save, 5, 7), op(Op::Remove, 100, 0),
  };
  int boundaries = 0;
  for (long k = 1;; ++k) {
    SCOPED_TRACE("killed before write " + std::to_string(k));
    ASSERT_LT(k, 1000) << "the script never finished";
    writeBytes(libPath(0), startBytes);
    Model model = start;
    int status = 0;
    auto msgs = runChild(
        [&](int out) {
          gKillBefore = k;
          for (const Msg& m : script) runReported(m, out);
        },
        std::nullopt, &status);
    auto inFlight = settle(model, msgs);
    verifyAll(model, inFlight);
    if (HasFailure()) return;
    if (WIFEXITED(status)) {  // ran to the end: every write boundary was visited
      EXPECT_EQ(WEXITSTATUS(status), 0);
      EXPECT_FALSE(inFlight);
      EXPECT_EQ(msgs.size(), script.size() * 2);
      EXPECT_LT(std::filesystem::file_size(libPath(0)), uint64_t(1) << 20) << "the large record was not compacted away";
      break;
    }
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
    ++boundaries;
  }
  EXPECT_GT(boundaries, int(script.size()) * 3);
  RecordProperty("boundaries", boundaries);
}

}  // namespace
}  // namespace kov::kernel
