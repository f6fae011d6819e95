// Speed of the part-fields database on a library of 100,000 elements, all with
// simulation data, in a temporary workspace: (a) "Update in Search" of the
// library (its 100,000 rows replaced; unchanged, and all changed) against a
// bare SQLite insert of the same rows in one transaction into the same schema,
// with the kernel's listing alone beside them; (b) saving
// one element (UpdateLibDB) into a table of 100,000 rows against one of 100.
// Repetitions run interleaved; the ratios printed are medians of the ratios of
// each repetition.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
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
#include "host/BatchDesktop.h"
#include "host/ExplorerSettings.h"
#include "host/HostLink.h"
#include "host/Presentation.h"
#include "host/Services.h"
#include "kernel/LibraryFile.h"
#include "kernel/RealKernel.h"
#include "partsdb/PartsDatabase.h"

namespace {

namespace fs = std::filesystem;

constexpr int kObjects = 100000;
constexpr int kSmallTable = 100;
constexpr const char* kLibrary = "BULK.PART";

const char* const kKinds[] = {"RES", "CAP", "IND", "DIO", "TRN", "IC", "CON", "LED"};
const char* const kPackages[] = {"0603", "0805", "SOT23", "SO8", "DIP14", "TO220", "QFP44", "SMA"};

// A realistic element with both codes: package word, blank, ten fields.
kov::kernel::Element element(int i) {
  const char* kind = kKinds[i % 8];
  const char* pkg = kPackages[(i / 8) % 8];
  kov::kernel::Element e;
  e.name = std::string(kind) + "-" + std::to_string(100000 + i);
  e.description = kov::kernel::elementDescription(
      pkg, {std::string(kind) + " " + std::to_string(i % 1000) + " part " + pkg, "EXT" + std::to_string(i),
            "ZS-" + std::to_string(i % 97), "Acme Components", kind, i % 3 ? "SMD" : "THT", pkg,
            "MM" + std::to_string(i % 5000), "Z" + std::to_string(i * 13), kind});
  e.symbols = {kind};
  e.package = pkg;
  return e;
}

void check(int rc, sqlite3* db, const char* what) {
  if (rc == SQLITE_OK || rc == SQLITE_DONE || rc == SQLITE_ROW) return;
  std::fprintf(stderr, "%s: %s\n", what, db ? sqlite3_errmsg(db) : "?");
  std::abort();
}

// A Parts.abd from the schema holding the rows.
void createDatabase(const std::string& path, const std::vector<kov::partsdb::PartFieldsRow>& rows) {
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

// The workspace, built once: the library, a database of 100,000 rows and one of
// 100 (each in its own library folder), and one for the bare insert.
class Workspace {
 public:
  static Workspace& get() {
    static Workspace workspace;
    return workspace;
  }

  kov::kernel::RealKernel kernel;
  std::ostringstream messages;  // nobody answers; an operation that showed one has failed
  kov::host::BatchDesktop desktop{messages, "bench_partsdb"};
  std::unique_ptr<kov::host::Services> services;
  kov::host::Presentation presentation;
  kov::host::HostLink link;
  kov::host::ExplorerSettings bigSettings, smallSettings;
  std::unique_ptr<kov::partsdb::PartsDatabase> big, small;
  std::vector<kov::partsdb::PartFieldsRow> rows;  // the library's rows as the bulk add makes them
  std::string barePath;
  int32_t device = 0;  // element 0 in the design, saved into the library by (b)

 private:
  Workspace() {
    const char* tmp = getenv("TMPDIR");
    std::string tmpl = std::string(tmp && *tmp ? tmp : "/tmp") + "/kovbenchpdbXXXXXX";
    if (!mkdtemp(tmpl.data())) std::abort();
    dir_ = tmpl;
    const fs::path bigDir = fs::path(dir_) / "LIB", smallDir = fs::path(dir_) / "LIB100";
    fs::create_directories(bigDir);
    fs::create_directories(smallDir);

    const auto t0 = std::chrono::steady_clock::now();
    std::vector<kov::kernel::LibObject> objects;
    objects.reserve(kObjects);
    for (int i = 0; i < kObjects; ++i) objects.push_back(element(i));
    {
      auto lib = kov::kernel::LibraryFile::open((bigDir / kLibrary).string(), kov::kernel::LibType::Element,
                                                kov::kernel::LibraryFile::Mode::Write);
      if (!lib || !lib->saveMany(objects)) std::abort();
    }
    for (const auto& o : objects) {
      const auto& e = std::get<kov::kernel::Element>(o);
      auto row = kov::partsdb::PartFieldsRowFor(e.name, e.description, kLibrary, {1, 0});
      if (!row) std::abort();
      rows.push_back(std::move(*row));
    }
    createDatabase((bigDir / "Parts.abd").string(), rows);
    createDatabase((smallDir / "Parts.abd").string(), {rows.begin(), rows.begin() + kSmallTable});
    barePath = (fs::path(dir_) / "bare.abd").string();
    createDatabase(barePath, {});
    std::fprintf(stderr, "built %d-element library and databases in %.2f s\n", kObjects,
                 std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());

    services = std::make_unique<kov::host::Services>(kernel, desktop, kov::support::UserSettings(dir_ + "/user"));
    bigSettings.dirs.LibDir = bigDir.string();
    smallSettings.dirs.LibDir = smallDir.string();
    big = std::make_unique<kov::partsdb::PartsDatabase>(*services, presentation, link, bigSettings);
    small = std::make_unique<kov::partsdb::PartsDatabase>(*services, presentation, link, smallSettings);

    kov::kernel::DesignData design;
    design.name = "board";
    design.sheets = {kov::kernel::Sheet{"TOP", -1, {"Page1"}, {}}};
    design.elements = {element(0)};
    if (kernel.openDesign(design) <= 0) std::abort();
    const int32_t map = kernel.DB_DeviceMap();
    int32_t position = kernel.OM_GetFirst(map);
    device = kernel.OM_SearchName(map, position, element(0).name);
    if (device <= 0) std::abort();
  }
  ~Workspace() {
    big.reset();
    small.reset();
    services.reset();
    fs::remove_all(dir_);
  }
  std::string dir_;
};

void BM_UpdateInSearch(benchmark::State& state) {
  Workspace& w = Workspace::get();
  for (auto _ : state) {
    if (!w.big->UpdateInSearch(kLibrary) || !w.messages.str().empty()) {
      state.SkipWithError(("UpdateInSearch failed: " + w.messages.str()).c_str());
      break;
    }
  }
  state.counters["rows"] = kObjects;
}

// Update in Search of the 100,000-element library, the stored rows first
// prepared by `prepare` before each iteration, outside the timing.
void timeUpdateInSearch(benchmark::State& state, const char* prepare) {
  Workspace& w = Workspace::get();
  const std::string path = w.bigSettings.dirs.LibDir + "/Parts.abd";
  for (auto _ : state) {
    state.PauseTiming();
    {
      kov::partsdb::Database db;
      kov::partsdb::DbResult r = db.open(path);
      if (r) r = db.exec(prepare);
      if (!r) {
        state.SkipWithError(r.message.c_str());
        break;
      }
    }
    state.ResumeTiming();
    if (!w.big->UpdateInSearch(kLibrary) || !w.messages.str().empty()) {
      state.SkipWithError(("UpdateInSearch failed: " + w.messages.str()).c_str());
      break;
    }
  }
  state.counters["rows"] = kObjects;
}

// The same refresh when every stored row differs from the library (other
// search-sequence marks): all 100,000 rows are rewritten.
void BM_UpdateInSearchAllChanged(benchmark::State& state) {
  timeUpdateInSearch(state, "UPDATE PartFields SET SSQOn = 0");
}

// The first Update in Search of the library: none of its rows is stored yet,
// all 100,000 are added.
void BM_UpdateInSearchRowsAbsent(benchmark::State& state) { timeUpdateInSearch(state, "DELETE FROM PartFields"); }

// The same rows into the same schema and indexes, one prepared insert, one
// transaction, texts bound without copies.
void BM_BareSqliteInsert(benchmark::State& state) {
  Workspace& w = Workspace::get();
  sqlite3* db = nullptr;
  check(sqlite3_open_v2(w.barePath.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr), db, "open");
  sqlite3_stmt* insert = nullptr;
  check(sqlite3_prepare_v2(db,
                           "INSERT INTO PartFields (Name, Library, FullName, Symbol, Package, PackageType, "
                           "Manufacturer, Technology, Type, ExtIndexCode, MMSimCode, ZelSimRef, ZelElementCode, "
                           "ZelModel, SSQOn, SSQNum) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, "
                           "?14, ?15, ?16)",
                           -1, &insert, nullptr),
        db, "prepare");
  auto text = [&](int i, const std::string& s) {
    sqlite3_bind_text(insert, i, s.data(), static_cast<int>(s.size()), SQLITE_STATIC);
  };
  for (auto _ : state) {
    state.PauseTiming();
    check(sqlite3_exec(db, "DELETE FROM PartFields", nullptr, nullptr, nullptr), db, "empty");
    state.ResumeTiming();
    check(sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), db, "begin");
    for (const kov::partsdb::PartFieldsRow& r : w.rows) {
      text(1, r.name), text(2, r.library), text(3, r.fullName), text(4, r.symbol), text(5, r.package);
      text(6, r.packageType), text(7, r.manufacturer), text(8, r.technology), text(9, r.type);
      text(10, r.extIndexCode), text(11, r.mmSimCode), text(12, r.zelSimRef), text(13, r.zelElementCode);
      text(14, *r.zelModel);
      sqlite3_bind_int(insert, 15, r.ssqOn);
      sqlite3_bind_int(insert, 16, r.ssqNum);
      check(sqlite3_step(insert), db, "insert");
      sqlite3_reset(insert);
    }
    check(sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr), db, "commit");
  }
  sqlite3_finalize(insert);
  sqlite3_close(db);
  state.counters["rows"] = kObjects;
}

// The kernel's listing alone, which the refresh needs before any row is written.
void BM_GetPartInfo(benchmark::State& state) {
  Workspace& w = Workspace::get();
  const std::string path = w.bigSettings.dirs.LibDir + "/" + kLibrary;
  for (auto _ : state) {
    std::vector<kov::kernel::PartInfoRecord> records(kObjects);
    if (w.kernel.E_GetPartInfo(path, kObjects, records.data()) != kObjects) {
      state.SkipWithError("E_GetPartInfo failed");
      break;
    }
    benchmark::DoNotOptimize(records.data());
  }
}

void updateLibDB(benchmark::State& state, kov::partsdb::PartsDatabase& parts) {
  Workspace& w = Workspace::get();
  for (auto _ : state) parts.UpdateLibDB(w.device, kLibrary);
  if (!w.messages.str().empty()) state.SkipWithError(("UpdateLibDB failed: " + w.messages.str()).c_str());
}
void BM_UpdateLibDB100k(benchmark::State& state) { updateLibDB(state, *Workspace::get().big); }
void BM_UpdateLibDB100(benchmark::State& state) { updateLibDB(state, *Workspace::get().small); }

BENCHMARK(BM_UpdateInSearch)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(10)->MinTime(1.0);
BENCHMARK(BM_UpdateInSearchAllChanged)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(10)->MinTime(1.0);
BENCHMARK(BM_UpdateInSearchRowsAbsent)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(10)->MinTime(1.0);
BENCHMARK(BM_BareSqliteInsert)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(10)->MinTime(1.0);
BENCHMARK(BM_GetPartInfo)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(10)->MinTime(1.0);
BENCHMARK(BM_UpdateLibDB100k)->Unit(benchmark::kMicrosecond)->UseRealTime()->Repetitions(10)->MinTime(0.5);
BENCHMARK(BM_UpdateLibDB100)->Unit(benchmark::kMicrosecond)->UseRealTime()->Repetitions(10)->MinTime(0.5);

// Keeps each repetition's time per iteration and prints the median of the
// per-repetition ratios.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const auto& r : runs)
      if (r.run_type == Run::RT_Iteration && !r.error_occurred && r.iterations > 0)
        seconds_[r.run_name.function_name][r.repetition_index] = r.real_accumulated_time / double(r.iterations);
  }
  void printRatio(const char* what, const std::string& a, const std::string& b) const {
    auto x = seconds_.find(a), y = seconds_.find(b);
    if (x == seconds_.end() || y == seconds_.end()) return;
    std::vector<double> ratios;
    for (const auto& [rep, s] : x->second)
      if (auto other = y->second.find(rep); other != y->second.end()) ratios.push_back(s / other->second);
    kov::bench::printMedianRatio(what, std::move(ratios));
  }

 private:
  std::map<std::string, std::map<int64_t, double>> seconds_;
};

}  // namespace

int main(int argc, char** argv) {
  if (!kov::bench::initializeInterleaved(argc, argv)) return 1;
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.printRatio("UpdateInSearch / bare SQLite insert (target <= 1.5)", "BM_UpdateInSearch",
                      "BM_BareSqliteInsert");
  reporter.printRatio("UpdateInSearch, every row changed / bare SQLite insert", "BM_UpdateInSearchAllChanged",
                      "BM_BareSqliteInsert");
  reporter.printRatio("UpdateInSearch, rows absent (first time) / bare SQLite insert", "BM_UpdateInSearchRowsAbsent",
                      "BM_BareSqliteInsert");
  reporter.printRatio("UpdateLibDB in 100,000 rows / in 100 rows (target <= 2)", "BM_UpdateLibDB100k",
                      "BM_UpdateLibDB100");
  benchmark::Shutdown();
  return 0;
}
