// The symbol viewer's window on the Qt desktop: what it shows of the symbol
// and its library, and the lines it keeps for a script run to report.
#include <gtest/gtest.h>
#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QTreeWidget>

#include <memory>
#include <string>
#include <vector>

#include "ui/QtDesktop.h"
#include "ui/SymbolViewerWindow.h"

namespace kov::ui {
namespace {

kernel::Symbol gate() {
  kernel::Symbol symbol;
  symbol.name = "NAND2";
  symbol.items.resize(3);
  kernel::Pin a;
  a.name = "A";
  a.number = "1";
  a.electrical = 1;
  kernel::Pin y;
  y.name = "Y";
  y.number = "3";
  y.electrical = 2;
  symbol.pins = {a, y};
  return symbol;
}

TEST(SymbolViewerWindowTest, ShowsTheSymbolItsLibraryAndPinsAndKeepsWhatItReceived) {
  QtDesktop desktop;
  std::unique_ptr<host::SymbolViewer> created = desktop.createSymbolViewer();
  auto* viewer = dynamic_cast<SymbolViewerWindow*>(created.get());
  ASSERT_NE(viewer, nullptr);
  EXPECT_FALSE(viewer->window().isVisible());

  // The order "view symbol" uses: the symbol, then its library.
  created->setSymbol(gate());
  created->command("KOVSMBVIEWER,LIB,/work/libs/Logic, old.SYMBOL");
  created->command("KOVSMBVIEWER,XY,1");  // kept, shown nowhere
  created->refresh();

  EXPECT_TRUE(viewer->window().isVisible());
  EXPECT_EQ(viewer->nameLabel().text(), "NAND2");
  EXPECT_TRUE(viewer->window().windowTitle().contains("NAND2"));
  EXPECT_EQ(viewer->libraryPath(), "/work/libs/Logic, old.SYMBOL");
  EXPECT_EQ(viewer->libraryLabel().text(), "/work/libs/Logic, old.SYMBOL");
  EXPECT_EQ(viewer->itemsLabel().text(), "3");
  QTreeWidget& pins = viewer->pinList();
  ASSERT_EQ(pins.topLevelItemCount(), 2);
  const char* const rows[][3] = {{"1", "A", "Input"}, {"3", "Y", "Output"}};
  for (int row = 0; row < 2; ++row) {
    for (int column = 0; column < 3; ++column)
      EXPECT_EQ(pins.topLevelItem(row)->text(column).toStdString(), rows[row][column]);
  }
  // The recording viewer's lines, for the script mode.
  auto* recording = dynamic_cast<host::RecordingSymbolViewer*>(created.get());
  ASSERT_NE(recording, nullptr);
  EXPECT_EQ(recording->received,
            (std::vector<std::string>{"symbol NAND2", "command KOVSMBVIEWER,LIB,/work/libs/Logic, old.SYMBOL",
                                      "command KOVSMBVIEWER,XY,1", "refresh"}));
  EXPECT_EQ(recording->symbol().pins.size(), 2u);

  // A new viewer replaces the old one: its window goes with it.
  QPointer<QWidget> window(&viewer->window());
  created.reset();
  EXPECT_TRUE(window.isNull());
}

}  // namespace
}  // namespace kov::ui
