// Library file speed: listing 100,000 elements (open + list, the path of the
// kernel's part info call) against a plain sequential read of the same file,
// saving one object into libraries of 100 and of 100,000 objects, and the
// first page of a listing in both.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "kernel/LibraryFile.h"

namespace {

using kov::kernel::LibraryFile;
using kov::kernel::LibType;

// Size of BULK.PART and BIG.PART, and also the modulus of the number in partName.
constexpr int kBig = 100000;
constexpr int kSmall = 100;

const char* const kKinds[] = {"RES", "CAP", "IND", "DIO", "TRN", "IC", "CON", "LED"};
const char* const kPackages[] = {"0603", "0805", "SOT23", "SO8", "DIP14", "TO220", "QFP44", "SMA"};

// With 7 and 100000 coprime, i * 7 % kBig differs for each i below kBig, so all names of the big
// library are distinct; i = 3 gives "DIO-100021" and i = 14286 gives "CON-100002".
std::string partName(int i) { return std::string(kKinds[i % 8]) + "-" + std::to_string(100000 + i * 7 % kBig); }

// A realistic element: package word, blank, ten description fields; one symbol
// and a few pin-to-pad entries.
kov::kernel::Element element(const std::string& name, int i, int version) {
  const char* kind = kKinds[i % 8];
  // The kind follows i % 8 and the package (i / 8) % 8, so the 64 kind-package pairs repeat every
  // 64 elements.
  const char* pkg = kPackages[(i / 8) % 8];
  kov::kernel::Element e;
  e.name = name;
  // Only the last field depends on version, so each save with a new version writes a changed
  // element.
  e.description = kov::kernel::elementDescription(
      pkg, {std::string(kind) + " " + std::to_string(i % 1000) + " part " + pkg, "EXT" + std::to_string(i),
            "ZS-" + std::to_string(i % 97), "Acme Components", kind, i % 3 ? "SMD" : "THT", pkg,
            "MM" + std::to_string(i % 5000), "Z" + std::to_string(i * 13), kind + std::to_string(version % 3)});
  e.symbols = {kind};
  e.package = pkg;
  // Between 2 and 8 pin-to-pad entries, by i % 7.
  for (int p = 0; p < 2 + i % 7; ++p) e.pinPads.push_back({0, std::to_string(p + 1), std::to_string(p + 1)});
  return e;
}

// Temporary folder with the libraries, built once per run and removed at exit.
class Libraries {
 public:
  // Built on the first get() by any benchmark; its destructor runs at program exit.
  static Libraries& get() {
    static Libraries libs;
    return libs;
  }
  std::string listLib, saveBig, saveSmall;

 private:
  Libraries() {
    const char* tmp = getenv("TMPDIR");
    std::string tmpl = std::string(tmp && *tmp ? tmp : "/tmp") + "/kovbenchXXXXXX";
    // mkdtemp fills in the XXXXXX in place and the run aborts if no folder can be made.
    if (!mkdtemp(tmpl.data())) std::abort();
    dir_ = tmpl;
    listLib = dir_ + "/BULK.PART";
    saveBig = dir_ + "/BIG.PART";
    saveSmall = dir_ + "/SMALL.PART";

    auto t0 = std::chrono::steady_clock::now();
    std::vector<kov::kernel::LibObject> objs;
    objs.reserve(kBig);
    // All 100,000 elements are held in memory and written by one saveMany; the inner block closes
    // the file before its size is read and it is copied.
    for (int i = 0; i < kBig; ++i) objs.push_back(element(partName(i), i, 0));
    {
      auto lib =
          kov::kernel::LibraryFile::open(listLib, kov::kernel::LibType::Element, kov::kernel::LibraryFile::Mode::Write);
      if (!lib || !lib->saveMany(objs)) std::abort();
    }
    double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    std::fprintf(stderr, "built %d-element library (%.1f MB) with one saveMany in %.2f s\n", kBig,
                 double(std::filesystem::file_size(listLib)) / 1e6, secs);
    // BIG.PART starts as a copy, so the saves into it never change the library that is listed and
    // paged.
    std::filesystem::copy_file(listLib, saveBig);
    auto small =
        kov::kernel::LibraryFile::open(saveSmall, kov::kernel::LibType::Element, kov::kernel::LibraryFile::Mode::Write);
    if (!small) std::abort();
    // The small library is written with one save per element, 100 in all.
    for (int i = 0; i < kSmall; ++i)
      if (!small->save(partName(i), element(partName(i), i, 0))) std::abort();
  }
  ~Libraries() { std::filesystem::remove_all(dir_); }
  std::string dir_;
};

void BM_ListLibrary(benchmark::State& state) {
  const std::string& path = Libraries::get().listLib;
  size_t n = 0;
  for (auto _ : state) {
    // Each iteration opens and lists the whole library; a failed open or list skips the benchmark.
    auto lib =
        kov::kernel::LibraryFile::open(path, kov::kernel::LibType::Element, kov::kernel::LibraryFile::Mode::Read);
    auto entries = lib ? lib->list() : std::nullopt;
    if (!entries) {
      state.SkipWithError("list failed");
      break;
    }
    n = entries->size();
    benchmark::DoNotOptimize(entries->data());
  }
  state.counters["objects"] = double(n);
  // Bytes per iteration equal the file size, so the throughput compares directly with
  // BM_SequentialRead.
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(std::filesystem::file_size(path)));
}
BENCHMARK(BM_ListLibrary)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

void BM_SequentialRead(benchmark::State& state) {
  const std::string& path = Libraries::get().listLib;
  std::vector<char> buf(size_t(1) << 20);
  for (auto _ : state) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
      state.SkipWithError("open failed");
      break;
    }
    size_t total = 0;
    // Reads in 1 MiB chunks until read returns 0 or an error.
    for (ssize_t r; (r = ::read(fd, buf.data(), buf.size())) > 0;) total += size_t(r);
    ::close(fd);
    benchmark::DoNotOptimize(total);
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(std::filesystem::file_size(path)));
}
BENCHMARK(BM_SequentialRead)->Unit(benchmark::kMillisecond)->UseRealTime();

// Open for write, overwrite one existing element, close: with the disk flushes
// of a real commit.
void BM_SaveOne(benchmark::State& state) {
  int size = int(state.range(0));
  const std::string& path = size == kBig ? Libraries::get().saveBig : Libraries::get().saveSmall;
  int i = 0;
  for (auto _ : state) {
    // k strides through the existing names; since i is incremented inside the save, with size 100
    // the first k is 0, the next 7919 % 100 = 19.
    int k = (i * 7919) % size;
    auto lib =
        kov::kernel::LibraryFile::open(path, kov::kernel::LibType::Element, kov::kernel::LibraryFile::Mode::Write);
    if (!lib || !lib->save(partName(k), element(partName(k), k, ++i))) {
      state.SkipWithError("save failed");
      break;
    }
  }
}
BENCHMARK(BM_SaveOne)->Arg(kSmall)->Arg(kBig)->Unit(benchmark::kMicrosecond)->UseRealTime();

// The same two saves in turn, timed separately: a paired comparison that disk
// contention from other processes affects alike.
void BM_SavePaired(benchmark::State& state) {
  using Clock = std::chrono::steady_clock;
  Clock::duration small{}, big{};
  int i = 0;
  auto saveInto = [&](const std::string& path, int size) {
    int k = (i * 7919) % size;
    auto t0 = Clock::now();
    auto lib =
        kov::kernel::LibraryFile::open(path, kov::kernel::LibType::Element, kov::kernel::LibraryFile::Mode::Write);
    bool ok = lib && lib->save(partName(k), element(partName(k), k, ++i));
    // Closing inside the timed span puts the close in each measurement.
    lib.reset();
    // duration::min marks a failed save, since no real save takes that long.
    return ok ? Clock::now() - t0 : Clock::duration::min();
  };
  for (auto _ : state) {
    // Both saves share i, so each picks a fresh name and version.
    auto a = saveInto(Libraries::get().saveSmall, kSmall), b = saveInto(Libraries::get().saveBig, kBig);
    if (a == Clock::duration::min() || b == Clock::duration::min()) {
      state.SkipWithError("save failed");
      break;
    }
    small += a;
    big += b;
  }
  double n = double(state.iterations());
  state.counters["us_into_100"] = std::chrono::duration<double, std::micro>(small).count() / n;
  state.counters["us_into_100k"] = std::chrono::duration<double, std::micro>(big).count() / n;
  // A ratio of the summed times, not of per-iteration ratios.
  state.counters["ratio"] = double(big.count()) / double(small.count());
}
BENCHMARK(BM_SavePaired)->Unit(benchmark::kMicrosecond)->UseRealTime();

// Opening validates the headers only: the same for 100 and 100,000 objects.
void BM_OpenRead(benchmark::State& state) {
  // Argument kBig opens the 100,000-object BULK.PART; any other opens SMALL.PART.
  const std::string& path = state.range(0) == kBig ? Libraries::get().listLib : Libraries::get().saveSmall;
  for (auto _ : state) {
    auto lib =
        kov::kernel::LibraryFile::open(path, kov::kernel::LibType::Element, kov::kernel::LibraryFile::Mode::Read);
    benchmark::DoNotOptimize(lib.get());
  }
}
BENCHMARK(BM_OpenRead)->Arg(kSmall)->Arg(kBig)->Unit(benchmark::kMicrosecond)->UseRealTime();

// Open + the first page of the listing (as the explorer shows it): read
// through the name index, the same for 100 and 100,000 objects.
void BM_FirstPage(benchmark::State& state) {
  const std::string& path = state.range(0) == kBig ? Libraries::get().listLib : Libraries::get().saveSmall;
  for (auto _ : state) {
    auto lib =
        kov::kernel::LibraryFile::open(path, kov::kernel::LibType::Element, kov::kernel::LibraryFile::Mode::Read);
    auto page = lib ? lib->listRange(0, 100) : std::nullopt;
    // SMALL.PART holds exactly 100 objects, so the size check holds for both libraries.
    if (!page || page->size() != 100) {
      state.SkipWithError("first page failed");
      break;
    }
    benchmark::DoNotOptimize(page->data());
  }
}
BENCHMARK(BM_FirstPage)->Arg(kSmall)->Arg(kBig)->Unit(benchmark::kMicrosecond)->UseRealTime();

// Console output plus the ratios that matter, computed from the same run.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const auto& r : runs)
      if (r.run_type == Run::RT_Iteration && !r.error_occurred && r.iterations > 0)
        seconds_[key(r)] = r.real_accumulated_time / double(r.iterations);
  }
  // The benchmark and its argument, without options such as min_time.
  static std::string key(const Run& r) {
    // For example "BM_SaveOne/100000"; a benchmark without arguments keeps its bare name.
    return r.run_name.function_name + (r.run_name.args.empty() ? "" : "/" + r.run_name.args);
  }
  void printRatio(const char* what, const std::string& a, const std::string& b) const {
    auto x = seconds_.find(a), y = seconds_.find(b);
    // Prints nothing when either benchmark did not run, for instance when a filter left it out.
    if (x != seconds_.end() && y != seconds_.end())
      std::printf("%s: %.2f (%s %.3f ms, %s %.3f ms)\n", what, x->second / y->second, a.c_str(), x->second * 1e3,
                  b.c_str(), y->second * 1e3);
  }

 private:
  std::map<std::string, double> seconds_;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  // Unknown arguments are reported and end the run with exit code 1.
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  // Every ratio is computed from this one run.
  reporter.printRatio("list / sequential read", "BM_ListLibrary", "BM_SequentialRead");
  reporter.printRatio("save into 100,000 / save into 100", "BM_SaveOne/100000", "BM_SaveOne/100");
  reporter.printRatio("open 100,000 / open 100", "BM_OpenRead/100000", "BM_OpenRead/100");
  reporter.printRatio("first page of 100,000 / of 100", "BM_FirstPage/100000", "BM_FirstPage/100");
  reporter.printRatio("first page of 100,000 / sequential read", "BM_FirstPage/100000", "BM_SequentialRead");
  benchmark::Shutdown();
  return 0;
}
