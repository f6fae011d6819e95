// Listing speed of the explorer's catalogue on a library of 100,000 elements in
// a temporary workspace: a node click on the library until page 1 is in the
// list model, and a page change (next page and back), each against the plain
// kernel call E_GetPartInfo of the same library in the same run; the page
// change also with the Qt list view bound to the list (offscreen), laid out
// and painted.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <QApplication>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "catalogue/CatalogueControls.h"
#include "catalogue/ExplorerCatalogue.h"
#include "catalogue/LibraryKinds.h"
#include "catalogue/PagingBar.h"
#include "host/BatchDesktop.h"
#include "host/ExplorerSettings.h"
#include "host/HostLink.h"
#include "host/Presentation.h"
#include "host/Services.h"
#include "host/Settings.h"
#include "kernel/LibraryFile.h"
#include "kernel/RealKernel.h"
#include "ui/ListBinder.h"

namespace {

namespace fs = std::filesystem;
using namespace kov::catalogue;

constexpr int kObjects = 100000;
constexpr const char* kLibrary = "BULK.PART";

const char* const kKinds[] = {"RES", "CAP", "IND", "DIO", "TRN", "IC", "CON", "LED"};
const char* const kPackages[] = {"0603", "0805", "SOT23", "SO8", "DIP14", "TO220", "QFP44", "SMA"};

// A realistic element: package word, blank, ten description fields.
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
  for (int p = 0; p < 2 + i % 7; ++p) e.pinPads.push_back({0, std::to_string(p + 1), std::to_string(p + 1)});
  return e;
}

// The workspace (profile with the element column table, the library folder
// with the big library) and the explorer's catalogue on it, built once.
class Workspace {
 public:
  static Workspace& get() {
    static Workspace workspace;
    return workspace;
  }

  std::string libraryPath;
  kov::kernel::RealKernel kernel;
  std::ostringstream messages;  // nobody answers; a listing that showed one has failed
  kov::host::BatchDesktop desktop{messages, "bench_catalogue"};
  std::unique_ptr<kov::host::Services> services;
  kov::host::ExplorerSettings settings;
  kov::host::Presentation presentation;
  kov::host::HostLink link;
  OwnedCatalogueControls controls;
  std::unique_ptr<ExplorerCatalogue> catalogue;
  const std::string key = libraryKey(kElementKind, kLibrary);

 private:
  Workspace() {
    const char* tmp = getenv("TMPDIR");
    std::string tmpl = std::string(tmp && *tmp ? tmp : "/tmp") + "/kovbenchcatXXXXXX";
    if (!mkdtemp(tmpl.data())) std::abort();
    dir_ = tmpl;
    const fs::path libDir = fs::path(dir_) / "LIB";
    fs::create_directories(libDir);
    libraryPath = (libDir / kLibrary).string();

    const auto t0 = std::chrono::steady_clock::now();
    std::vector<kov::kernel::LibObject> objects;
    objects.reserve(kObjects);
    for (int i = 0; i < kObjects; ++i) objects.push_back(element(i));
    {
      auto lib = kov::kernel::LibraryFile::open(libraryPath, kov::kernel::LibType::Element,
                                                kov::kernel::LibraryFile::Mode::Write);
      if (!lib || !lib->saveMany(objects)) std::abort();
    }
    std::fprintf(stderr, "built %d-element library (%.1f MB) in %.2f s\n", kObjects,
                 double(fs::file_size(libraryPath)) / 1e6,
                 std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());

    const std::string profile = dir_ + "/suite.ini";
    std::ofstream(profile) << "[Tavro2K]\nLibDir=" << libDir.string()
                           << "\n\n[Explorer General Options]\nNumber= 2\n1=Display Mode,0\n2=Items in Page,50\n"
                              "\n[Explorer Part Options]\nNumber= 12\n1=Library,1\n2=Full Name,1\n3=Symbol,1\n"
                              "4=Package,1\n5=Package Type,1\n6=Manufacturer,1\n7=Technology,1\n8=Type,1\n"
                              "9=Ext. Index Code,0\n10=MM Sim Code,1\n11=Zel Sim Ref,0\n12=Zel Element Code,1\n";
    kernel.E_SetString("IniFile", profile);
    services = std::make_unique<kov::host::Services>(kernel, desktop, kov::support::UserSettings(dir_ + "/user"));
    kov::host::setProfileFile(*services);
    kov::host::ReadDirectories(*services, settings);
    catalogue = std::make_unique<ExplorerCatalogue>(*services, settings, presentation, link, controls.refs());
    catalogue->WireEvents();
    catalogue->FillSyslibs();
    catalogue->LoadExplorerOptions();
    catalogue->InitExplorer();
    // The report view: the page's items get their sub-items too.
    catalogue->SetListStyle(3);
  }
  ~Workspace() {
    catalogue.reset();
    services.reset();
    fs::remove_all(dir_);
  }
  std::string dir_;
};

// Whether the list holds exactly page `page` of the library (50 a page).
bool showsPage(const Workspace& w, int page) {
  const kov::controls::ListModel& list = w.controls.lvwLibList;
  return list.count() == 50 && list.item(0).key() == objectKey(kElementKind, (page - 1) * 50 + 1) &&
         w.catalogue->view.currentPage == page && w.desktop.answered() == 0;
}

// The kernel call alone: names and descriptions of every object.
void BM_GetPartInfo(benchmark::State& state) {
  Workspace& w = Workspace::get();
  for (auto _ : state) {
    std::vector<kov::kernel::PartInfoRecord> records(kObjects);
    if (w.kernel.E_GetPartInfo(w.libraryPath, kObjects, records.data()) <= 0) {
      state.SkipWithError("E_GetPartInfo failed");
      break;
    }
    benchmark::DoNotOptimize(records.data());
  }
  state.counters["objects"] = kObjects;
}
BENCHMARK(BM_GetPartInfo)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

// A node click on the library, from another page of it, until page 1 is listed.
void BM_NodeClickLibrary(benchmark::State& state) {
  Workspace& w = Workspace::get();
  for (auto _ : state) {
    w.catalogue->view.currentPage = 1;
    w.controls.treLibTree.userClickNode(*w.controls.treLibTree.find(w.key));
    if (!showsPage(w, 1)) {
      state.SkipWithError("page 1 not listed");
      break;
    }
  }
  state.counters["pages"] = w.catalogue->view.pageCount;
}
BENCHMARK(BM_NodeClickLibrary)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

// Next page and back through the paging buttons, as the user clicks them.
void BM_PageNextAndBack(benchmark::State& state) {
  Workspace& w = Workspace::get();
  w.catalogue->view.currentPage = 1;
  w.controls.treLibTree.userClickNode(*w.controls.treLibTree.find(w.key));
  auto& buttons = w.controls.cmdBrwse;
  for (auto _ : state) {
    buttons[kNextPageButton].userClick();
    const bool second = showsPage(w, 2);
    buttons[kPreviousPageButton].userClick();
    if (!second || !showsPage(w, 1)) {
      state.SkipWithError("page change not listed");
      break;
    }
  }
}
BENCHMARK(BM_PageNextAndBack)->Unit(benchmark::kMicrosecond)->UseRealTime();

// The same with the list view on screen: the binder takes the page and the
// view lays it out and paints it before the next click.
void BM_PageNextAndBackInView(benchmark::State& state) {
  Workspace& w = Workspace::get();
  kov::ui::ListViewWidget widget;
  widget.resize(600, 400);
  kov::ui::ListBinder binder(w.controls.lvwLibList, widget, {15, 15});
  widget.show();
  w.catalogue->view.currentPage = 1;
  w.controls.treLibTree.userClickNode(*w.controls.treLibTree.find(w.key));
  QApplication::processEvents();
  auto& buttons = w.controls.cmdBrwse;
  auto showPage = [&](int button, int page) {
    buttons[static_cast<std::size_t>(button)].userClick();
    widget.currentView().viewport()->repaint();
    QApplication::processEvents();
    return showsPage(w, page) && widget.currentView().model()->rowCount() == 50;
  };
  for (auto _ : state) {
    if (!showPage(kNextPageButton, 2) || !showPage(kPreviousPageButton, 1)) {
      state.SkipWithError("page change not shown");
      break;
    }
  }
  binder.detach();
}
BENCHMARK(BM_PageNextAndBackInView)->Unit(benchmark::kMicrosecond)->UseRealTime();

// Console output plus the ratios against the kernel call, from the same run.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const auto& r : runs)
      if (r.run_type == Run::RT_Iteration && !r.error_occurred && r.iterations > 0)
        seconds_[r.run_name.function_name] = r.real_accumulated_time / double(r.iterations);
  }
  void printRatio(const char* what, const std::string& a, const std::string& b) const {
    auto x = seconds_.find(a), y = seconds_.find(b);
    if (x != seconds_.end() && y != seconds_.end())
      std::printf("%s: %.3f (%s %.3f ms, %s %.3f ms)\n", what, x->second / y->second, a.c_str(), x->second * 1e3,
                  b.c_str(), y->second * 1e3);
  }

 private:
  std::map<std::string, double> seconds_;
};

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  int qtArgc = 1;
  QApplication app(qtArgc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.printRatio("node click to page 1 / E_GetPartInfo", "BM_NodeClickLibrary", "BM_GetPartInfo");
  reporter.printRatio("next page and back / E_GetPartInfo", "BM_PageNextAndBack", "BM_GetPartInfo");
  reporter.printRatio("next page and back in the view / E_GetPartInfo", "BM_PageNextAndBackInView", "BM_GetPartInfo");
  benchmark::Shutdown();
  return 0;
}
