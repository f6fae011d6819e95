// Listing speed and memory of the explorer's catalogue on the sample
// workspace's BULK.PART at 10,000, 100,000 and 1,000,000 elements
// (KOV_BENCH_SIZES="10000,100000" to choose; the workspaces are written once
// by kovlib sample under ${TMPDIR:-/tmp}/kov-bench-<N> and kept).
//
// Every ratio is the median of per-repetition ratios; each iteration times the
// baseline and the candidate back to back, and the repetitions are interleaved.
// - click: a click on the library node (from another library) until page 1
//   is in the list model, against a plain sequential read() of the file;
// - page change in the view: next page and back, laid out and painted, against
//   a plain QTreeView over a minimal table model showing the same texts;
// - page change in the model alone, in absolute time (the same at every size);
// - Show All: the first paint of every object against the first paint of page 1.
// Before the benchmarks, the memory a listing keeps (and its peak) is printed
// for every size: resident memory after the click minus before it.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <QAbstractTableModel>
#include <QApplication>
#include <QTreeView>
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
#include "catalogue/PagingBar.h"
#include "host/BatchDesktop.h"
#include "host/ExplorerOptions.h"
#include "host/ExplorerSettings.h"
#include "host/HostLink.h"
#include "host/Presentation.h"
#include "host/Services.h"
#include "host/Settings.h"
#include "kernel/RealKernel.h"
#include "ui/ListBinder.h"

namespace {

namespace fs = std::filesystem;
using namespace kov::catalogue;
using Clock = std::chrono::steady_clock;

constexpr const char* kBulk = "BULK.PART";
constexpr int kPerPage = 50;

double seconds(Clock::time_point from) { return std::chrono::duration<double>(Clock::now() - from).count(); }

std::vector<int> benchSizes() {
  std::vector<int> sizes;
  const char* env = getenv("KOV_BENCH_SIZES");
  std::stringstream in(env && *env ? env : "10000,100000,1000000");
  for (std::string item; std::getline(in, item, ',');)
    if (!item.empty()) sizes.push_back(std::stoi(item));
  return sizes;
}

fs::path binDir() { return fs::canonical("/proc/self/exe").parent_path(); }

// The sample workspace of n elements, written by kovlib once.
fs::path sampleWorkspace(int n) {
  const char* tmp = getenv("TMPDIR");
  const fs::path dir = fs::path(tmp && *tmp ? tmp : "/tmp") / ("kov-bench-" + std::to_string(n));
  if (fs::exists(dir / "suite.ini") && fs::exists(dir / "LIB" / kBulk)) return dir;
  fs::remove_all(dir);
  const std::string command = (binDir() / "kovlib").string() + " sample '" + dir.string() + "' --elements " +
                              std::to_string(n) + " > /dev/null";
  std::fprintf(stderr, "writing the sample workspace of %d elements in %s\n", n, dir.c_str());
  if (std::system(command.c_str()) != 0) std::abort();
  return dir;
}

// The plain read of a file, front to back, into one reused buffer.
void plainRead(const std::string& path) {
  static std::vector<char> buffer(size_t(1) << 20);
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) std::abort();
  while (::read(fd, buffer.data(), buffer.size()) > 0) {
  }
  ::close(fd);
  benchmark::DoNotOptimize(buffer.data());
}

// kB of a line of /proc/self/status ("VmRSS", "VmHWM").
long statusKb(const char* field) {
  std::ifstream in("/proc/self/status");
  for (std::string line; std::getline(in, line);)
    if (line.rfind(field, 0) == 0) return std::stol(line.substr(line.find(':') + 1));
  return -1;
}

// The explorer's catalogue on one sample workspace.
class Workspace {
 public:
  static Workspace& get(int n) {
    static std::map<int, std::unique_ptr<Workspace>> all;
    auto& w = all[n];
    if (!w) w.reset(new Workspace(n));
    return *w;
  }

  int objects;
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
  std::string bulkKey, otherKey;

  void setShowAll(bool all) {
    auto& general = catalogue->options.general;
    general[0].value = all ? kov::host::kDisplayModeAll : kov::host::kDisplayModePages;
  }
  // A click on another library, so that the next click on BULK.PART lists it anew.
  void clickOther() { controls.treLibTree.userClickNode(*controls.treLibTree.find(otherKey)); }
  void clickBulk() {
    catalogue->view.currentPage = 1;
    controls.treLibTree.userClickNode(*controls.treLibTree.find(bulkKey));
  }
  // Whether the list holds exactly page `page` (or, with Show All, everything).
  bool shows(int page, bool all = false) const {
    const kov::controls::ListModel& list = controls.lvwLibList;
    const size_t want = all ? size_t(objects) : size_t(kPerPage);
    return list.count() == want && list.item(0).key() == objectKey(kElementKind, (page - 1) * kPerPage + 1) &&
           (all || catalogue->view.currentPage == page) && desktop.answered() == 0;
  }

 private:
  explicit Workspace(int n) : objects(n) {
    const fs::path dir = sampleWorkspace(n);
    const fs::path libDir = dir / "LIB";
    libraryPath = (libDir / kBulk).string();
    kernel.E_SetString("IniFile", (dir / "suite.ini").string());
    services =
        std::make_unique<kov::host::Services>(kernel, desktop, kov::support::UserSettings((dir / "user").string()));
    kov::host::setProfileFile(*services);
    kov::host::ReadDirectories(*services, settings);
    kov::host::ReadLibraryLists(*services, settings);
    catalogue = std::make_unique<ExplorerCatalogue>(*services, settings, presentation, link, controls.refs());
    catalogue->WireEvents();
    catalogue->FillSyslibs();
    catalogue->LoadExplorerOptions();
    auto& general = catalogue->options.general;
    general.resize(std::max<size_t>(general.size(), 2));
    general[0].value = kov::host::kDisplayModePages;
    general[1].value = kPerPage;
    catalogue->InitExplorer();
    // The report view: the page's items get their sub-items too.
    catalogue->SetListStyle(3);
    bulkKey = libraryKey(kElementKind, kBulk);
    uintmax_t smallest = UINTMAX_MAX;
    for (const auto& entry : fs::directory_iterator(libDir)) {
      const std::string name = entry.path().filename().string();
      if (entry.path().extension() != ".PART" || name == kBulk || entry.file_size() >= smallest) continue;
      smallest = entry.file_size();
      otherKey = libraryKey(kElementKind, name);
    }
    if (otherKey.empty() || !controls.treLibTree.find(bulkKey) || !controls.treLibTree.find(otherKey)) std::abort();
  }
};

// Time of a click on BULK.PART (after one on another library) against a plain
// read of its file.
void BM_Click(benchmark::State& state) {
  Workspace& w = Workspace::get(int(state.range(0)));
  w.setShowAll(false);
  double clicks = 0, reads = 0;
  for (auto _ : state) {
    w.clickOther();
    auto t0 = Clock::now();
    plainRead(w.libraryPath);
    const double read = seconds(t0);
    t0 = Clock::now();
    w.clickBulk();
    const double click = seconds(t0);
    if (!w.shows(1)) {
      state.SkipWithError("page 1 not listed");
      break;
    }
    clicks += click;
    reads += read;
    state.SetIterationTime(click);
  }
  if (reads > 0) state.counters["ratio"] = clicks / reads;
  state.counters["read_ms"] = benchmark::Counter(reads * 1e3, benchmark::Counter::kAvgIterations);
}

// Next page and back in the list model alone.
void BM_PageChange(benchmark::State& state) {
  Workspace& w = Workspace::get(int(state.range(0)));
  w.setShowAll(false);
  w.clickBulk();
  auto& buttons = w.controls.cmdBrwse;
  for (auto _ : state) {
    buttons[kNextPageButton].userClick();
    const bool second = w.shows(2);
    buttons[kPreviousPageButton].userClick();
    if (!second || !w.shows(1)) {
      state.SkipWithError("page change not listed");
      break;
    }
  }
}

// The floor of a page change in a Qt view: a minimal table model whose rows
// switch between two pages of texts.
class PageTexts : public QAbstractTableModel {
 public:
  std::vector<std::vector<QString>> pages[2];
  int shown = 0;
  int rowCount(const QModelIndex& parent = {}) const override {
    return parent.isValid() ? 0 : int(pages[shown].size());
  }
  int columnCount(const QModelIndex& parent = {}) const override {
    return parent.isValid() || pages[0].empty() ? 0 : int(pages[0][0].size());
  }
  QVariant data(const QModelIndex& index, int role) const override {
    if (role != Qt::DisplayRole) return {};
    return pages[shown][size_t(index.row())][size_t(index.column())];
  }
  void show(int page) {
    beginResetModel();
    shown = page;
    endResetModel();
  }
};

std::vector<std::vector<QString>> listTexts(const kov::controls::ListModel& list) {
  std::vector<std::vector<QString>> rows;
  for (size_t r = 0; r < list.count(); ++r) {
    std::vector<QString> row;
    for (int c = 0; c < list.columnCount(); ++c) row.push_back(QString::fromStdString(list.item(r).columnText(c)));
    rows.push_back(std::move(row));
  }
  return rows;
}

// Next page and back with the list view on screen, laid out and painted,
// against the plain Qt table doing the same.
void BM_PageChangeInView(benchmark::State& state) {
  Workspace& w = Workspace::get(int(state.range(0)));
  w.setShowAll(false);
  kov::ui::ListViewWidget widget;
  widget.resize(800, 600);
  kov::ui::ListBinder binder(w.controls.lvwLibList, widget, {15, 15});
  widget.show();
  auto& buttons = w.controls.cmdBrwse;
  w.clickBulk();
  PageTexts texts;
  texts.pages[0] = listTexts(w.controls.lvwLibList);
  buttons[kNextPageButton].userClick();
  texts.pages[1] = listTexts(w.controls.lvwLibList);
  buttons[kPreviousPageButton].userClick();
  QTreeView plain;
  plain.setRootIsDecorated(false);
  plain.setUniformRowHeights(true);
  plain.setModel(&texts);
  plain.resize(800, 600);
  plain.show();
  QApplication::processEvents();

  auto showPage = [&](int button, int page) {
    buttons[size_t(button)].userClick();
    widget.currentView().viewport()->repaint();
    QApplication::processEvents();
    return w.shows(page) && widget.currentView().model()->rowCount() == kPerPage;
  };
  auto showPlain = [&](int page) {
    texts.show(page);
    plain.viewport()->repaint();
    QApplication::processEvents();
  };
  double ours = 0, floor = 0;
  for (auto _ : state) {
    auto t0 = Clock::now();
    showPlain(1);
    showPlain(0);
    const double baseline = seconds(t0);
    t0 = Clock::now();
    if (!showPage(kNextPageButton, 2) || !showPage(kPreviousPageButton, 1)) {
      state.SkipWithError("page change not shown");
      break;
    }
    const double candidate = seconds(t0);
    ours += candidate;
    floor += baseline;
    state.SetIterationTime(candidate);
  }
  if (floor > 0) state.counters["ratio"] = ours / floor;
  binder.detach();
}

// The first paint of Show All against the first paint of page 1, each a
// click on the library from another one.
void BM_ShowAllFirstPaint(benchmark::State& state) {
  Workspace& w = Workspace::get(int(state.range(0)));
  kov::ui::ListViewWidget widget;
  widget.resize(800, 600);
  kov::ui::ListBinder binder(w.controls.lvwLibList, widget, {15, 15});
  widget.show();
  QApplication::processEvents();
  auto firstPaint = [&](bool all) {
    w.setShowAll(all);
    w.clickOther();
    QApplication::processEvents();
    const auto t0 = Clock::now();
    w.clickBulk();
    widget.currentView().viewport()->repaint();
    QApplication::processEvents();
    return seconds(t0);
  };
  double all = 0, page = 0;
  for (auto _ : state) {
    const double onePage = firstPaint(false);
    const bool pageShown = w.shows(1);
    const double everything = firstPaint(true);
    if (!pageShown || !w.shows(1, true)) {
      state.SkipWithError("listing not shown");
      break;
    }
    all += everything;
    page += onePage;
    state.SetIterationTime(everything);
  }
  w.setShowAll(false);
  if (page > 0) state.counters["ratio"] = all / page;
  binder.detach();
}

// What listing BULK.PART keeps in memory, and its peak, in a workspace fresh
// from its first click on another library.
void printMemory(int n) {
  Workspace& w = Workspace::get(n);
  w.setShowAll(false);
  w.clickOther();
  std::ofstream("/proc/self/clear_refs") << "5";  // the peak starts again from here
  const long before = statusKb("VmRSS");
  w.clickBulk();
  const long after = statusKb("VmRSS"), peak = statusKb("VmHWM");
  std::printf("memory of listing %d elements (%.1f MB file): kept %.2f MB, peak %.2f MB above before\n", n,
              double(fs::file_size(w.libraryPath)) / 1e6, double(after - before) / 1024, double(peak - before) / 1024);
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  int qtArgc = 1;
  QApplication app(qtArgc, argv);
  const std::vector<int> sizes = benchSizes();
  for (int n : sizes) {
    // Fixed iterations: the manual time is the candidate's alone, and the
    // baseline beside it (a read of up to 263 MB) would multiply the run.
    benchmark::RegisterBenchmark("BM_Click", BM_Click)
        ->Arg(n)
        ->UseManualTime()
        ->Iterations(20)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BM_PageChange", BM_PageChange)->Arg(n)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("BM_PageChangeInView", BM_PageChangeInView)
        ->Arg(n)
        ->UseManualTime()
        ->Iterations(40)
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("BM_ShowAllFirstPaint", BM_ShowAllFirstPaint)
        ->Arg(n)
        ->UseManualTime()
        ->Iterations(5)
        ->Unit(benchmark::kMillisecond);
  }
  if (!kov::bench::initializeInterleaved(argc, argv)) return 1;
  for (int n : sizes) printMemory(n);
  kov::bench::RatioCounterReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  for (int n : sizes) {
    const std::string arg = "/" + std::to_string(n);
    const std::string at = " at " + std::to_string(n);
    reporter.printRatio(("click to page 1 / plain read of the file" + at).c_str(), "BM_Click" + arg);
    reporter.printRatio(("page change in the view / plain Qt table" + at).c_str(), "BM_PageChangeInView" + arg);
    reporter.printRatio(("Show All first paint / page 1 first paint" + at).c_str(), "BM_ShowAllFirstPaint" + arg);
  }
  benchmark::Shutdown();
  return 0;
}
