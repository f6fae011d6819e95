// "Show All" of a million objects as virtual rows against a page of 1,000
// ordinary items: from the listing being set to the view's first paint (the
// Qt model's reset, the view's layout and the painted rows' fill), in the
// report style (a tree view) and in the list style (a list view laid out in
// batches). Both are timed in each repetition; the median of the
// per-repetition ratios is printed (target <= 2).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <chrono>
#include <string>

#include "BenchRatios.h"
#include "controls/ListModel.h"
#include "ui/ListBinder.h"

namespace {

using kov::controls::ListItem;
using kov::controls::ListModel;

constexpr std::size_t kAllObjects = 1'000'000;
constexpr std::size_t kPage = 1000;
constexpr int kRepetitions = 15;

std::string objectName(std::size_t index) { return "R" + std::to_string(100000 + index) + "_0603_1%"; }

// Seconds from setting the listing to the painted view; -1 when the view does not show it.
double firstPaint(kov::controls::ListViewStyle style, bool virtualRows) {
  ListModel list("lvwLibList");
  list.addColumn("Name");
  list.addColumn("Description");
  list.setViewStyle(style);
  kov::ui::ListViewWidget widget;
  widget.resize(800, 600);
  kov::ui::ListBinder binder(list, widget, {15, 15});
  widget.show();
  QApplication::processEvents();
  std::size_t filled = 0;

  widget.currentView().viewport()->repaint();
  QApplication::processEvents();
  const auto t0 = std::chrono::steady_clock::now();
  if (virtualRows) {
    kov::controls::VirtualRows rows;
    rows.count = kAllObjects;
    rows.fill = [&filled](std::size_t index, ListItem& item) {
      ++filled;
      item.setKey("PART|3|" + std::to_string(index + 1));
      item.setText(objectName(index));
      item.setSmallIcon("PART");
      item.setSubItem(1, "Resistor " + std::to_string(index));
    };
    list.setVirtualRows(std::move(rows));
  } else {
    list.beginUpdate();
    list.clear();
    for (std::size_t index = 0; index < kPage; ++index) {
      ListItem* item = list.add("PART|3|" + std::to_string(index + 1), objectName(index), "PART");
      item->setSubItem(1, "Resistor " + std::to_string(index));
    }
    list.endUpdate();
    filled = kPage;
  }
  widget.currentView().viewport()->repaint();
  QApplication::processEvents();
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();

  const int expected = static_cast<int>(virtualRows ? kAllObjects : kPage);
  const bool shown = widget.currentView().model()->rowCount() == expected && filled > 0;
  binder.detach();
  return shown ? seconds : -1;
}

void compare(benchmark::State& state, kov::controls::ListViewStyle style) {
  double pageSum = 0, allSum = 0;
  for (auto _ : state) {
    const double page = firstPaint(style, false);
    const double all = firstPaint(style, true);
    if (page < 0 || all < 0) {
      state.SkipWithError("the listing was not shown");
      return;
    }
    state.SetIterationTime(all);
    pageSum += page;
    allSum += all;
  }
  state.counters["page_ms"] = 1e3 * pageSum / double(state.iterations());
  state.counters["ratio"] = allSum / pageSum;
}

void BM_ShowAllVirtualVsPage(benchmark::State& state) { compare(state, kov::controls::ListViewStyle::Report); }
void BM_ShowAllVirtualVsPageListStyle(benchmark::State& state) { compare(state, kov::controls::ListViewStyle::List); }
BENCHMARK(BM_ShowAllVirtualVsPage)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(1)
    ->Repetitions(kRepetitions);
BENCHMARK(BM_ShowAllVirtualVsPageListStyle)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(1)
    ->Repetitions(kRepetitions);

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  int qtArgc = 1;
  QApplication app(qtArgc, argv);
  if (!kov::bench::initializeInterleaved(argc, argv)) return 1;
  // The first view made pays for the style and the fonts: not part of either.
  (void)firstPaint(kov::controls::ListViewStyle::Report, false);
  (void)firstPaint(kov::controls::ListViewStyle::List, false);
  kov::bench::RatioCounterReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.printRatio("Show All of 1,000,000 virtual rows / a page of 1,000 items, first paint (target <= 2)",
                      "BM_ShowAllVirtualVsPage");
  reporter.printRatio("The same in the list style (target <= 2)", "BM_ShowAllVirtualVsPageListStyle");
  benchmark::Shutdown();
  return 0;
}
