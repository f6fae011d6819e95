#include "ui/SymbolViewerWindow.h"

#include <QFormLayout>
#include <QHeaderView>
#include <QLabel>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <QWidget>

#include "ui/ControlSync.h"

namespace kov::ui {

namespace {

// "KOVSMBVIEWER,LIB,<path>": the path may hold commas of its own.
const QString kLibraryCommand = QStringLiteral("KOVSMBVIEWER,LIB,");

QString electricalName(int32_t electrical) {
  switch (electrical) {
    case 1: return QStringLiteral("Input");
    case 2: return QStringLiteral("Output");
    case 3: return QStringLiteral("Bidirectional");
    case 4: return QStringLiteral("Power");
    default: return QStringLiteral("Passive");
  }
}

}  // namespace

SymbolViewerWindow::SymbolViewerWindow() : window_(std::make_unique<QWidget>()) {
  window_->setObjectName(QStringLiteral("SymbolViewer"));
  window_->setWindowTitle(QStringLiteral("Symbol Viewer"));
  auto* layout = new QVBoxLayout(window_.get());
  auto* fields = new QFormLayout();
  name_ = new QLabel(window_.get());
  name_->setObjectName(QStringLiteral("symbolName"));
  library_ = new QLabel(window_.get());
  library_->setObjectName(QStringLiteral("libraryPath"));
  // A long path shows whole in its tooltip; the label may be cut.
  library_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  items_ = new QLabel(window_.get());
  items_->setObjectName(QStringLiteral("itemCount"));
  fields->addRow(QStringLiteral("Symbol:"), name_);
  fields->addRow(QStringLiteral("Library:"), library_);
  fields->addRow(QStringLiteral("Drawing items:"), items_);
  layout->addLayout(fields);
  pins_ = new QTreeWidget(window_.get());
  pins_->setObjectName(QStringLiteral("pins"));
  pins_->setRootIsDecorated(false);
  pins_->setHeaderLabels({QStringLiteral("Pin"), QStringLiteral("Name"), QStringLiteral("Type")});
  pins_->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
  layout->addWidget(pins_, 1);
  window_->resize(320, 280);
  showSymbol();
}

SymbolViewerWindow::~SymbolViewerWindow() = default;

void SymbolViewerWindow::setSymbol(const kernel::Symbol& symbol) {
  RecordingSymbolViewer::setSymbol(symbol);
  showSymbol();
  window_->show();
  raiseWindow(*window_);
}

void SymbolViewerWindow::command(const std::string& command) {
  RecordingSymbolViewer::command(command);
  const QString text = QString::fromStdString(command);
  if (!text.startsWith(kLibraryCommand, Qt::CaseInsensitive)) return;
  libraryPath_ = text.mid(kLibraryCommand.size());
  library_->setText(libraryPath_);
  library_->setToolTip(libraryPath_);
}

void SymbolViewerWindow::refresh() {
  RecordingSymbolViewer::refresh();
  showSymbol();
}

void SymbolViewerWindow::showSymbol() {
  const kernel::Symbol& shown = symbol();
  const QString name = QString::fromStdString(shown.name);
  name_->setText(name);
  window_->setWindowTitle(name.isEmpty() ? QStringLiteral("Symbol Viewer") : QStringLiteral("Symbol Viewer - ") + name);
  items_->setText(QString::number(shown.items.size()));
  pins_->clear();
  for (const kernel::Pin& pin : shown.pins) {
    auto* row = new QTreeWidgetItem(pins_);
    row->setText(0, QString::fromStdString(pin.number));
    row->setText(1, QString::fromStdString(pin.name));
    row->setText(2, electricalName(pin.electrical));
  }
}

}  // namespace kov::ui
