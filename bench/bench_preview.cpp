// Drawing speed of the preview, each against a floor measured in the same run:
// (a) a BGA package of 1,000 pads drawn through the kernel (S_DrawSymbol via
//     paintObject, onto QPainter through PainterSurface) into an 800 x 600
//     picture, against QPainter drawing the same circles and lines directly
//     with the same colours and anti-aliasing (target: within 2x);
// (b) the whole selection change of an element with 3 symbols and a 100-pad
//     package in the explorer (list item clicked: objects loaded, frames,
//     both panes painted), against painting both panes of objects already
//     loaded (target: within 3x).
// Each iteration runs the floor and the candidate back to back; the ratio of
// a repetition is the ratio of their sums, and the median over the
// interleaved repetitions is printed at the end.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "BenchRatios.h"
#include "catalogue/ExplorerCatalogue.h"
#include "catalogue/ExplorerCommands.h"
#include "catalogue/ProjectUsage.h"
#include "explorer/ExplorerComponent.h"
#include "explorer/frmLibexplr.h"
#include "host/BatchDesktop.h"
#include "kernel/LibraryFile.h"
#include "kernel/ObjectDrawing.h"
#include "kernel/RealKernel.h"
#include "preview/PreviewPainting.h"
#include "preview/frmPreview.h"
#include "ui/PainterSurface.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using namespace kov;

constexpr int kRepetitions = 15;
constexpr int kWidth = 800, kHeight = 600;
constexpr int32_t kMillimetre = 10000;
constexpr int32_t kTopCopper = 1;
constexpr int32_t kSilkscreen = 21;

double secondsSince(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

// One round shape on top copper, as wide as it is high; with a diameter of kMillimetre / 2 the
// ball is half a millimetre across, which is why direct() draws it with radius kMillimetre / 4.
kernel::Padstack roundPad(const std::string& name, int32_t diameter) {
  kernel::Padstack pad;
  pad.name = name;
  kernel::PadShape top;
  top.layer = kTopCopper;
  top.shape = kernel::PadShape::Shape::Round;
  top.width = top.height = diameter;
  pad.shapes = {top};
  return pad;
}

kernel::GraphicItem silk(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  kernel::GraphicItem item;
  item.type = kernel::GraphicItem::Type::Line;
  item.layer = kSilkscreen;
  item.x1 = x1;
  item.y1 = y1;
  item.x2 = x2;
  item.y2 = y2;
  item.width = 1500;
  return item;
}

// A square grid of pads at 1 mm pitch with a silkscreen outline; the corners
// of a 32 x 32 grid lose a triangle of six pads each, which leaves 1,000.
kernel::Package gridPackage(const std::string& name, int side, int cornerCut) {
  kernel::Package p;
  p.name = name;
  // For side 32, half is 160000 and edge is 170000, so the outline runs one millimetre outside the
  // outermost pad rows.
  const int32_t half = side * kMillimetre / 2;
  const int32_t edge = half + kMillimetre;
  // Four lines forming a closed square around the grid.
  p.items = {silk(-edge, -edge, edge, -edge), silk(edge, -edge, edge, edge), silk(edge, edge, -edge, edge),
             silk(-edge, edge, -edge, -edge)};
  for (int row = 0; row < side; ++row) {
    for (int column = 0; column < side; ++column) {
      // fromCorner counts the row and column steps to the nearest corner; cells under cornerCut
      // are skipped. With cornerCut 3 the distances 0, 1 and 2 remove 1 + 2 + 3 = 6 pads per
      // corner, so 1024 - 24 = 1000 remain; with 0 nothing is cut and a 10 x 10 grid keeps 100.
      const int fromCorner = std::min(row, side - 1 - row) + std::min(column, side - 1 - column);
      if (fromCorner < cornerCut) continue;
      // Row letter taken modulo 26, then the one-based column number.
      const std::string padName = std::string(1, static_cast<char>('A' + row % 26)) + std::to_string(column + 1);
      // Pad centres sit half a pitch inside the grid edge, row 0 at the top (positive y) and
      // columns left to right; for side 32, x runs from -155000 to 155000.
      p.pads.push_back({padName, "BALL", -half + kMillimetre / 2 + column * kMillimetre,
                        half - kMillimetre / 2 - row * kMillimetre, 0});
    }
  }
  return p;
}

kernel::Symbol gateSymbol(const std::string& name, int pins) {
  kernel::Symbol s;
  s.name = name;
  kernel::GraphicItem body;
  body.type = kernel::GraphicItem::Type::Rect;
  body.layer = 94;
  body.x1 = -40000;
  body.y1 = -pins * 12700;
  body.x2 = 40000;
  body.y2 = pins * 12700;
  body.width = 1000;
  s.items.push_back(body);
  for (int i = 0; i < pins; ++i) {
    // Pin heights are symmetric about zero; for 4 pins, i = 0 gives 3 * 12700 and i = 3 gives -3 *
    // 12700. IN pins are numbered 1..pins on the left and OUT pins pins+1..2*pins on the right.
    const int32_t y = (pins - 1 - 2 * i) * 12700;
    s.pins.push_back({"IN" + std::to_string(i), std::to_string(i + 1), -65400, y, 25400, 0, 1});
    s.pins.push_back({"OUT" + std::to_string(i), std::to_string(pins + i + 1), 65400, y, 25400, 1800, 2});
  }
  return s;
}

// QImage pictures of the panes' size.
QImage picture() { return QImage(kWidth, kHeight, QImage::Format_ARGB32_Premultiplied); }

// ---- (a) one BGA package

struct BgaBench {
  // The kernel holds the opened design. view and image are shared by both drawings. pads and items
  // are copies of the package so direct() can draw without the kernel.
  kernel::RealKernel kernel;
  int32_t object = 0;
  kernel::ViewTransform view;
  QImage image = picture();
  std::unique_ptr<ui::PainterSurface> surface;
  int32_t dc = 0;
  kernel::Rgb padColour, silkColour, background;
  std::vector<kernel::Pad> pads;
  std::vector<kernel::GraphicItem> items;

  // Built on first use, so opening the design, fitting the view and looking up colours all happen
  // once, outside every timed call and repetition.
  static BgaBench& get() {
    static BgaBench bench;
    return bench;
  }

  BgaBench() {
    kernel::DesignData design;
    design.name = "bga";
    design.sheets = {kernel::Sheet{"TOP", -1, {"Page1"}, {}}};
    const kernel::Package bga = gridPackage("BGA1000", 32, 3);
    // The 32 x 32 grid with cornerCut 3 must give exactly 1,000 pads, or the comparison would not
    // measure what its name states.
    if (bga.pads.size() != 1000) std::abort();
    pads = bga.pads;
    items = bga.items;
    design.packages = {bga};
    design.padstacks = {roundPad("BALL", kMillimetre / 2)};
    if (kernel.openDesign(design) <= 0) std::abort();
    object = catalogue::findInProject(kernel, 2, "BGA1000");
    // Fitted once to the pane size; direct() reuses its centre and scale, so both pictures cover
    // the same area.
    view = preview::fitObjectView(kernel, object, kWidth, kHeight);
    surface = std::make_unique<ui::PainterSurface>(image);
    // The kernel's drawing handle is bound to the surface wrapping image, so paintObject and
    // direct() draw into the same picture.
    dc = kernel.G_GetDC(surface.get());
    const kernel::LayerTable layers = kernel::defaultLayerTable();
    // Takes the default layer table's colours for top copper and silkscreen so the QPainter floor
    // uses the kernel's colours.
    for (int32_t i = 0; i < layers.count; ++i) {
      const kernel::LayerEntry& entry = layers.entries[static_cast<std::size_t>(i)];
      if (entry.number == kTopCopper) padColour = kernel::kernelColour(entry.colour);
      if (entry.number == kSilkscreen) silkColour = kernel::kernelColour(entry.colour);
    }
    background = kernel::kernelColour(kernel::kColourPreviewBackground);
  }

  // Returns the seconds spent in paintObject, or -1 when nothing was drawn, which makes compare
  // skip the benchmark.
  double throughKernel() {
    const auto start = Clock::now();
    const bool drawn = preview::paintObject(kernel, dc, object, view, kernel::kDrawNotTrueSize,
                                            kernel::kColourPreviewBackground, false);
    const double seconds = secondsSince(start);
    return drawn ? seconds : -1;
  }

  // The same circles and lines straight onto QPainter.
  double direct() {
    const auto start = Clock::now();
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.fillRect(0, 0, kWidth, kHeight, QColor(background.r, background.g, background.b));
    // Kernel to pixel coordinates: the offset from the view centre is scaled, the pane centre is
    // the origin and y is flipped. The view centre itself maps to (400, 300).
    auto at = [this](double x, double y) {
      return QPointF((x - view.centreX) * view.scale + kWidth / 2.0, kHeight / 2.0 - (y - view.centreY) * view.scale);
    };
    // Pen width is the silk width scaled, but never under one pixel.
    painter.setPen(QPen(QColor(silkColour.r, silkColour.g, silkColour.b, silkColour.a),
                        std::max(1.0, 1500 * view.scale), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    for (const kernel::GraphicItem& item : items) painter.drawLine(at(item.x1, item.y1), at(item.x2, item.y2));
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(padColour.r, padColour.g, padColour.b, padColour.a));
    const double radius = kMillimetre / 4.0 * view.scale;
    for (const kernel::Pad& pad : pads) painter.drawEllipse(at(pad.x, pad.y), radius, radius);
    // Ending the painter inside the timed span counts any drawing it still has pending.
    painter.end();
    return secondsSince(start);
  }
};

// ---- (b) a selection change in the explorer

void writeLibrary(const fs::path& file, kernel::LibType type, const std::vector<kernel::LibObject>& objects) {
  auto library = kernel::LibraryFile::open(file.string(), type, kernel::LibraryFile::Mode::Write);
  if (library == nullptr || !library->saveMany(objects)) std::abort();
}

// Three symbols and the GRID100 package; the last description field lists the same three symbol
// names.
kernel::Element tripleElement(const std::string& name) {
  kernel::Element e;
  e.name = name;
  e.symbols = {"GATE_A", "GATE_B", "GATE_C"};
  e.package = "GRID100";
  e.description = kernel::elementDescription(
      e.package, {name + " triple gate", "", "", "Acme", "IC", "SMD", "BGA", "", "", "GATE_A,GATE_B,GATE_C"});
  return e;
}

struct SelectionBench {
  fs::path folder;
  std::ostringstream messages;
  kernel::RealKernel kernel;
  host::BatchDesktop desktop{messages, "bench_preview"};
  std::unique_ptr<explorer::ExplorerComponent> component;
  std::vector<controls::ListItem*> items;
  // Index of the item the next select() clicks; with two items it alternates 0, 1, 0, 1, so each
  // click changes the selection.
  std::size_t next = 0;
  // One picture and surface per preview pane, painted as panes 0 and 1.
  QImage pane0 = picture(), pane1 = picture();
  ui::PainterSurface surface0{pane0}, surface1{pane1};

  static SelectionBench& get() {
    static SelectionBench bench;
    return bench;
  }

  SelectionBench() {
    kernel::LibraryFile::setSyncWrites(false);
    // A folder named by process id, emptied first so files from an earlier run with the same id
    // cannot mix in.
    folder = fs::temp_directory_path() / ("kov_bench_preview_" + std::to_string(::getpid()));
    fs::remove_all(folder);
    const fs::path lib = folder / "LIB";
    fs::create_directories(lib);
    writeLibrary(lib / "BENCH.PART", kernel::LibType::Element, {tripleElement("TRIPLE_A"), tripleElement("TRIPLE_B")});
    writeLibrary(lib / "BENCH.SYMBOL", kernel::LibType::Symbol,
                 {gateSymbol("GATE_A", 4), gateSymbol("GATE_B", 4), gateSymbol("GATE_C", 2)});
    writeLibrary(lib / "BENCH.PACKAGE", kernel::LibType::Symbol, {gridPackage("GRID100", 10, 0)});
    writeLibrary(lib / "BENCH.PADSTACK", kernel::LibType::Symbol, {roundPad("BALL", kMillimetre / 2)});
    // The profile names the library folder and one library per section; the kernel is pointed at
    // it through IniFile below.
    const fs::path profile = folder / "suite.ini";
    std::ofstream(profile) << "[Tavro2K]\nLibDir=" << lib.string()
                           << "\n[DEVLIBS]\n1=BENCH.PART\n[SCHLIBS]\n1=BENCH.SYMBOL\n[LAYLIBS]\n1=BENCH.PACKAGE\n"
                              "[PADLIBS]\n1=BENCH.PADSTACK\n";
    ::setenv("KOV_USER_CONFIG_DIR", (folder / "user").c_str(), 1);
    kernel.E_SetString("IniFile", profile.string());
    kernel.E_SetString("PRODUCT_NAME", "TavroCAD");
    kernel::DesignData design;
    design.name = "board";
    design.sheets = {kernel::Sheet{"TOP", -1, {"Page1"}, {}}};
    if (kernel.openDesign(design) <= 0) std::abort();
    component = std::make_unique<explorer::ExplorerComponent>(kernel, desktop, folder / "user");
    if (!component->Load(0)) std::abort();
    explorer::frmLibexplr& form = component->explorer();
    // Turns the preview on through its command only if toggling it did not already do so.
    if (!form.toggleCommand(explorer::ViewToggle::PreviewOn)) form.commands()->RunCommand("ATB_Prevw");
    // Opening the catalogue node fills lvwLibList with the elements of BENCH.PART, which must be
    // exactly TRIPLE_A and TRIPLE_B.
    form.catalogue()->NodeClick("PART|2|BENCH.PART");
    for (const auto& item : form.lvwLibList.items()) items.push_back(item.get());
    if (items.size() != 2) std::abort();
    // One untimed selection, so the first paintOnly() already finds objects loaded.
    select();
  }

  // The component goes before the folder it uses; removal errors are swallowed through ec.
  ~SelectionBench() {
    component.reset();
    std::error_code ec;
    fs::remove_all(folder, ec);
  }

  preview::frmPreview& preview() { return component->explorer().previewForm(); }

  // The next element clicked: the preview loads its objects and both panes are painted.
  double select() {
    controls::ListItem& item = *items[next];
    next = (next + 1) % items.size();
    const auto start = Clock::now();
    component->explorer().lvwLibList.userClickItem(item);
    // Both panes must paint; the && means pane 1 is not painted if pane 0 fails.
    const bool painted = preview().PaintPane(0, surface0) && preview().PaintPane(1, surface1);
    const double seconds = secondsSince(start);
    // Checked after the clock stops: the selection must leave three object numbers and a nonzero
    // second object, else -1 is returned.
    const bool shown = preview().objectNumbers().size() == 3 && preview().secondObject() != 0;
    return painted && shown ? seconds : -1;
  }

  // Both panes painted again, the objects already loaded.
  double paintOnly() {
    const auto start = Clock::now();
    const bool painted = preview().PaintPane(0, surface0, true) && preview().PaintPane(1, surface1, true);
    const double seconds = secondsSince(start);
    return painted ? seconds : -1;
  }
};

// One iteration: the floor, then the candidate; the candidate's time is the
// iteration's, the ratio of the sums a counter of the repetition.
template <typename Floor, typename Candidate>
void compare(benchmark::State& state, Floor floor, Candidate candidate) {
  // Both sums cover all iterations of one repetition, so its ratio weights each iteration by its
  // time.
  double floorSum = 0, candidateSum = 0;
  for (auto _ : state) {
    // Floor and candidate run back to back in each iteration, so both meet the same machine state.
    const double base = floor(), cand = candidate();
    if (base < 0 || cand < 0) {
      state.SkipWithError("a picture was not painted");
      return;
    }
    // With UseManualTime the reported time per iteration is the candidate's alone; the floor only
    // feeds the counters.
    state.SetIterationTime(cand);
    floorSum += base;
    candidateSum += cand;
  }
  // floor_ms is the mean floor time in milliseconds. ratio is the quotient of the sums: for
  // example 60 ms of candidate over 30 ms of floor gives 2.0.
  state.counters["floor_ms"] = 1e3 * floorSum / double(state.iterations());
  state.counters["ratio"] = candidateSum / floorSum;
}

// The floor is QPainter drawing directly, the candidate the kernel's drawing of the same package.
void BM_Bga1000ThroughKernelVsQPainter(benchmark::State& state) {
  BgaBench& bench = BgaBench::get();
  compare(
      state, [&] { return bench.direct(); }, [&] { return bench.throughKernel(); });
  state.counters["pads"] = static_cast<double>(bench.pads.size());
}

void BM_SelectionChangeVsPaintOnly(benchmark::State& state) {
  SelectionBench& bench = SelectionBench::get();
  compare(
      state, [&] { return bench.paintOnly(); }, [&] { return bench.select(); });
}

// Manual time is required because compare reports its times through SetIterationTime.
BENCHMARK(BM_Bga1000ThroughKernelVsQPainter)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->MinTime(0.5)
    ->Repetitions(kRepetitions);
BENCHMARK(BM_SelectionChangeVsPaintOnly)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->MinTime(0.5)
    ->Repetitions(kRepetitions);

}  // namespace

int main(int argc, char** argv) {
  // Fonts for the pictures' texts, without a display.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  // Qt is given only the program name, so the benchmark flags in argv are not parsed by Qt. The
  // application must exist before any QPainter or font is used.
  int qtArgc = 1;
  QGuiApplication app(qtArgc, argv);
  // Exits with 1 when the interleaved setup rejects the arguments.
  if (!kov::bench::initializeInterleaved(argc, argv)) return 1;
  kov::bench::RatioCounterReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  // Each named benchmark's per-repetition ratio counters are reduced to the median printed here.
  reporter.printRatio("BGA of 1,000 pads through the kernel / QPainter directly (target <= 2)",
                      "BM_Bga1000ThroughKernelVsQPainter");
  reporter.printRatio("selection change, 3 symbols and 100 pads / painting both panes (target <= 3)",
                      "BM_SelectionChangeVsPaintOnly");
  benchmark::Shutdown();
  return 0;
}
