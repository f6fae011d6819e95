// Speed of the explorer's copy and move between element libraries
// (Transfer::OLESaveToLib, headless as kovlib runs it, with Parts.abd present
// so that every saved or deleted element's row is kept in step), 1,000
// elements a run: (a) a copy into an empty library and (b) a move, each
// against 1,000 bare kernel saves of the same elements (already loaded) into
// an empty library; (c) a copy into an empty library against a copy into one
// that already holds 100,000 elements. Each repetition runs the baseline and
// the candidate back to back on fresh copies of the files; the ratios printed
// at the end are medians of the per-repetition ratios. The files live in
// /dev/shm unless TMPDIR names another folder.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "BenchRatios.h"
#include "catalogue/CatalogueControls.h"
#include "catalogue/ExplorerCatalogue.h"
#include "catalogue/LibraryKinds.h"
#include "host/BatchDesktop.h"
#include "host/ExplorerSettings.h"
#include "host/HostLink.h"
#include "host/MessageBox.h"
#include "host/Presentation.h"
#include "host/Services.h"
#include "host/Settings.h"
#include "kernel/LibraryFile.h"
#include "kernel/RealKernel.h"
#include "maintenance/LibraryOperations.h"
#include "maintenance/Transfer.h"
#include "partsdb/PartsDatabase.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using kov::maintenance::Transfer;

constexpr int kMoved = 1000;
constexpr int kBig = 100000;
constexpr int kRepetitions = 15;

const char* const kKinds[] = {"RES", "CAP", "IND", "DIO", "TRN", "IC", "CON", "LED"};
const char* const kPackages[] = {"0603", "0805", "SOT23", "SO8", "DIP14", "TO220", "QFP44", "SMA"};

// A realistic element with simulation data: package word, blank, ten fields.
kov::kernel::Element element(const std::string& prefix, int i) {
  const char* kind = kKinds[i % 8];
  const char* pkg = kPackages[(i / 8) % 8];
  kov::kernel::Element e;
  e.name = prefix + kind + "-" + std::to_string(100000 + i);
  e.description = kov::kernel::elementDescription(
      pkg, {std::string(kind) + " " + std::to_string(i % 1000) + " part " + pkg, "EXT" + std::to_string(i),
            "ZS-" + std::to_string(i % 97), "Acme Components", kind, i % 3 ? "SMD" : "THT", pkg,
            "MM" + std::to_string(i % 5000), "Z" + std::to_string(i * 13), kind});
  e.symbols = {kind};
  e.package = pkg;
  for (int p = 0; p < 2 + i % 7; ++p) e.pinPads.push_back({0, std::to_string(p + 1), std::to_string(p + 1)});
  return e;
}

void writeLibrary(const fs::path& path, const std::vector<kov::kernel::LibObject>& objects) {
  auto lib = kov::kernel::LibraryFile::open(path.string(), kov::kernel::LibType::Element,
                                            kov::kernel::LibraryFile::Mode::Write);
  if (!lib || (!objects.empty() && !lib->saveMany(objects))) std::abort();
}

// The workspace and the explorer's transfer on it, built once: the pristine
// files (the source library of 1,000 elements, an empty library, one of
// 100,000 other elements, Parts.abd with the source's rows) and the library
// folder the runs work in, refilled from them before each run.
class Workspace {
 public:
  static Workspace& get() {
    static Workspace workspace;
    return workspace;
  }

  kov::kernel::RealKernel kernel;
  std::ostringstream messages;  // nobody answers; a run that showed one has failed
  kov::host::BatchDesktop desktop{messages, "bench_transfer"};
  std::unique_ptr<kov::host::Services> services;
  kov::host::ExplorerSettings settings;
  kov::host::Presentation presentation;
  kov::host::HostLink link;
  kov::catalogue::OwnedCatalogueControls controls;
  std::unique_ptr<kov::catalogue::ExplorerCatalogue> catalogue;
  std::unique_ptr<kov::maintenance::LibraryOperations> operations;
  std::unique_ptr<kov::partsdb::PartsDatabase> database;
  std::unique_ptr<Transfer> transfer;
  std::vector<std::string> names;  // of the source's elements
  std::vector<int32_t> devices;    // the same elements, loaded into the design for the bare saves
  fs::path libDir, pristine;

  std::string path(const char* file) const { return (libDir / file).string(); }
  // The library folder as it was built, with `target` a copy of the pristine `from`.
  void refill(const char* target, const char* from) {
    for (const char* file : {"SOURCE.PART", "Parts.abd"})
      fs::copy_file(pristine / file, libDir / file, fs::copy_options::overwrite_existing);
    fs::copy_file(pristine / from, libDir / target, fs::copy_options::overwrite_existing);
  }

 private:
  Workspace() {
    // Every save and delete commits with fsync: on a disk shared with other
    // work the runs measure its queue (seconds a run, ratios near 1 and wide),
    // so the files go to memory unless TMPDIR says where.
    const char* tmp = getenv("TMPDIR");
    std::error_code ec;
    const std::string base = tmp && *tmp ? tmp : fs::is_directory("/dev/shm", ec) ? "/dev/shm" : "/tmp";
    std::string tmpl = base + "/kovbenchxferXXXXXX";
    if (!mkdtemp(tmpl.data())) std::abort();
    dir_ = tmpl;
    libDir = fs::path(dir_) / "LIB";
    pristine = fs::path(dir_) / "pristine";
    fs::create_directories(libDir);
    fs::create_directories(pristine);

    const auto t0 = Clock::now();
    std::vector<kov::kernel::LibObject> objects;
    for (int i = 0; i < kMoved; ++i) objects.push_back(element("X", i));
    writeLibrary(pristine / "SOURCE.PART", objects);
    writeLibrary(pristine / "EMPTY.PART", {});
    std::vector<kov::partsdb::PartFieldsRow> rows;
    for (const auto& o : objects) {
      const auto& e = std::get<kov::kernel::Element>(o);
      names.push_back(e.name);
      auto row = kov::partsdb::PartFieldsRowFor(e.name, e.description, "SOURCE.PART", {1, 0});
      if (!row) std::abort();
      rows.push_back(std::move(*row));
    }
    createDatabase((pristine / "Parts.abd").string(), rows);
    objects.clear();
    for (int i = 0; i < kBig; ++i) objects.push_back(element("", i));
    writeLibrary(pristine / "BIG.PART", objects);
    std::fprintf(stderr, "built the libraries in %s (%.1f MB of 100,000 elements) in %.2f s\n", dir_.c_str(),
                 double(fs::file_size(pristine / "BIG.PART")) / 1e6,
                 std::chrono::duration<double>(Clock::now() - t0).count());

    const std::string profile = dir_ + "/suite.ini";
    std::ofstream(profile) << "[Tavro2K]\nLibDir=" << libDir.string() << "\n";
    kernel.E_SetString("IniFile", profile);
    kov::kernel::DesignData design;
    design.name = "board";
    design.sheets = {kov::kernel::Sheet{"TOP", -1, {"Page1"}, {}}};
    if (kernel.openDesign(design) <= 0) std::abort();

    services = std::make_unique<kov::host::Services>(kernel, desktop, kov::support::UserSettings(dir_ + "/user"));
    kov::host::setProfileFile(*services);
    kov::host::ReadDirectories(*services, settings);
    kov::host::ReadLibraryLists(*services, settings);
    // Every target starts empty of these names: a question would be a fault.
    presentation.fourButtonBox = [this](const std::string& prompt, int32_t, const std::string&) {
      messages << "question: " << prompt << "\n";
      return kov::host::kIdCancel;
    };
    catalogue =
        std::make_unique<kov::catalogue::ExplorerCatalogue>(*services, settings, presentation, link, controls.refs());
    operations = std::make_unique<kov::maintenance::LibraryOperations>(*services, presentation);
    database = std::make_unique<kov::partsdb::PartsDatabase>(*services, presentation, link, settings);
    transfer = std::make_unique<Transfer>(*services, presentation, link, settings, *catalogue, *operations, *database);

    // The bare saves' objects, loaded once; the last load stays the kernel's
    // current device, which the transfer releases in place of one of them.
    refill("EMPTY.PART", "EMPTY.PART");
    for (const std::string& name : names) devices.push_back(load(name));
    load(names.front());
  }
  ~Workspace() {
    transfer.reset();
    database.reset();
    operations.reset();
    catalogue.reset();
    services.reset();
    fs::remove_all(dir_);
  }

  int32_t load(const std::string& name) {
    const int32_t handle = kernel.E_OpenLibrary(path("SOURCE.PART"), kov::maintenance::kElementLibraryType, 0);
    const int32_t device = handle > 0 && kernel.E_OpenLibToRead(handle, name) > 0 ? kernel.D_LoadDevice(handle) : 0;
    if (handle > 0) kernel.E_CloseLibrary(handle);
    if (device <= 0) std::abort();
    return device;
  }

  static void createDatabase(const std::string& path, const std::vector<kov::partsdb::PartFieldsRow>& rows) {
    std::ofstream(path, std::ios::trunc).close();
    kov::partsdb::Database db;
    kov::partsdb::DbResult r = db.open(path);
    kov::partsdb::Transaction t(db);
    if (r) r = t.status();
    if (r) r = db.exec(kov::partsdb::PartFieldsSchema());
    kov::partsdb::PartFieldsInserter inserter(db, r);
    for (size_t i = 0; r && i < rows.size(); ++i) r = inserter.insert(rows[i]);
    if (r) r = t.commit();
    if (!r) {
      std::fprintf(stderr, "%s: %s\n", path.c_str(), r.message.c_str());
      std::abort();
    }
  }

  std::string dir_;
};

double secondsSince(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

// The baseline: each loaded element saved into an empty library with the
// kernel calls a save is made of, the library opened and closed per save as
// the transfer does. Seconds, or a negative number when a save failed.
double bareSaves(Workspace& w) {
  w.refill("BARE.PART", "EMPTY.PART");
  kov::kernel::Kernel& k = w.kernel;
  const std::string target = w.path("BARE.PART");
  const auto start = Clock::now();
  for (size_t i = 0; i < w.devices.size(); ++i) {
    const int32_t handle = k.E_OpenLibrary(target, kov::maintenance::kElementLibraryType, -1);
    bool saved = false;
    if (handle > 0) {
      if (k.E_OpenLibToWrite(handle, w.names[i]) > 0) {
        saved = k.D_SaveDevice(w.devices[i]) > 0;
        k.E_CloseLibWrite(handle);
      }
      k.E_CloseLibrary(handle);
    }
    if (!saved) return -1;
  }
  return secondsSince(start);
}

// OLESaveToLib of every source element into `target`, a fresh copy of the
// pristine `from`. Seconds, or a negative number when the run did not store
// (and for a move delete) every element or showed a message.
double transferRun(Workspace& w, const char* target, const char* from, int mode) {
  w.refill(target, from);
  w.link.dropData.clear();
  for (const std::string& name : w.names) w.link.dropData.push_back(EXP_SEARCHRESULT{0, name, w.path("SOURCE.PART")});
  const auto start = Clock::now();
  w.transfer->OLESaveToLib(w.path(target), kov::catalogue::kElementKind, mode);
  const double seconds = secondsSince(start);
  const Transfer::RunResult& r = w.transfer->lastRun();
  const int wantDeleted = mode == kov::maintenance::kModeMove ? kMoved : 0;
  if (r.saved != kMoved || r.failed != 0 || r.deleted != wantDeleted || !w.messages.str().empty()) return -1;
  return seconds;
}

// One iteration: baseline, then candidate; the candidate's time is the
// iteration's, the ratio a counter of the repetition.
template <typename Baseline, typename Candidate>
void compare(benchmark::State& state, Baseline baseline, Candidate candidate) {
  Workspace& w = Workspace::get();
  double baseSum = 0, candSum = 0;
  for (auto _ : state) {
    const double base = baseline(w), cand = candidate(w);
    if (base < 0 || cand < 0) {
      state.SkipWithError(("run failed: " + w.messages.str()).c_str());
      return;
    }
    state.SetIterationTime(cand);
    baseSum += base;
    candSum += cand;
  }
  state.counters["baseline_ms"] = 1e3 * baseSum / double(state.iterations());
  state.counters["ratio"] = candSum / baseSum;
}

void BM_CopyVsBareSaves(benchmark::State& state) {
  compare(state, bareSaves,
          [](Workspace& w) { return transferRun(w, "TARGET.PART", "EMPTY.PART", kov::maintenance::kModeCopy); });
}
void BM_MoveVsBareSaves(benchmark::State& state) {
  compare(state, bareSaves,
          [](Workspace& w) { return transferRun(w, "TARGET.PART", "EMPTY.PART", kov::maintenance::kModeMove); });
}
void BM_CopyInto100kVsEmpty(benchmark::State& state) {
  compare(
      state, [](Workspace& w) { return transferRun(w, "TARGET.PART", "EMPTY.PART", kov::maintenance::kModeCopy); },
      [](Workspace& w) { return transferRun(w, "TARGET.PART", "BIG.PART", kov::maintenance::kModeCopy); });
}

BENCHMARK(BM_CopyVsBareSaves)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1)->Repetitions(kRepetitions);
BENCHMARK(BM_MoveVsBareSaves)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1)->Repetitions(kRepetitions);
BENCHMARK(BM_CopyInto100kVsEmpty)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(1)
    ->Repetitions(kRepetitions);

}  // namespace

int main(int argc, char** argv) {
  if (!kov::bench::initializeInterleaved(argc, argv)) return 1;
  kov::bench::RatioCounterReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.printRatio("Copy of 1,000 (OLESaveToLib) / 1,000 bare kernel saves (target <= 2)", "BM_CopyVsBareSaves");
  reporter.printRatio("Move of 1,000 (OLESaveToLib) / 1,000 bare kernel saves (target <= 3)", "BM_MoveVsBareSaves");
  reporter.printRatio("Copy of 1,000 into 100,000 / into an empty library (target <= 1.5)", "BM_CopyInto100kVsEmpty");
  benchmark::Shutdown();
  return 0;
}
