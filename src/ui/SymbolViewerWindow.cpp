/*
 * Shows the symbol the host hands this viewer in a plain Qt window, alongside the recording that
 * the base viewer keeps. Each override first passes the call to RecordingSymbolViewer and then
 * updates the window. setSymbol and refresh redraw through showSymbol, which reads back the base's
 * stored symbol. command reacts only to the library command, whose remainder becomes the shown
 * path. SymbolDrawing renders the symbol into an offscreen image with the kernel's drawing
 * routines and copies that image onto the widget.
 */
#include "ui/SymbolViewerWindow.h"

#include <QFormLayout>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <QWidget>

#include "kernel/ObjectDrawing.h"
#include "ui/ControlSync.h"
#include "ui/PainterSurface.h"

namespace kov::ui {

// The symbol fitted into the area on the preview's background, with the
// layers a design shows by default.
class SymbolDrawing : public QWidget {
 public:
  explicit SymbolDrawing(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("symbolDrawing"));
    setMinimumSize(160, 120);
    // paintEvent draws an image the size of the whole widget, so Qt need not clear the background
    // first.
    setAttribute(Qt::WA_OpaquePaintEvent);
  }

  void setSymbol(const kernel::Symbol& symbol) {
    object_ = symbol;
    update();
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    // A zero-sized widget returns before an empty image would be made.
    if (width() <= 0 || height() <= 0) return;
    // The image is allocated in device pixels and tagged with the ratio, so it is drawn at widget
    // size: a 200×100 widget at ratio 2 gets a 400×200 image.
    QImage picture(size() * devicePixelRatioF(), QImage::Format_ARGB32_Premultiplied);
    picture.setDevicePixelRatio(devicePixelRatioF());
    const kernel::Placement place;
    // Every padstack name resolves to nullptr, so entries are framed and drawn without any
    // padstack.
    const kernel::PadstackLookup none = [](const std::string&) -> const kernel::Padstack* { return nullptr; };
    const kernel::Frame frame =
        kernel::unite(kernel::frameItems(object_, place), kernel::frameEntries(object_, place, none));
    // The united frame of items and entries is fitted to the current widget size on each paint.
    const kernel::ViewTransform view = kernel::fitView(frame, width(), height());
    PainterSurface surface(picture);
    surface.begin(view, kernel::kernelColour(kernel::kColourPreviewBackground));
    kernel::drawObject(surface, object_, place, none, kernel::defaultLayerTable(), kernel::kDrawNotTrueSize, view);
    surface.end();
    painter.drawImage(0, 0, picture);
  }

 private:
  kernel::LibObject object_{kernel::Symbol{}};
};

namespace {

// "KOVSMBVIEWER,LIB,<path>": the path may hold commas of its own.
const QString kLibraryCommand = QStringLiteral("KOVSMBVIEWER,LIB,");

// Codes 1 to 4 have names; any other value, including 0 or a negative one, shows as Passive.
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
  drawing_ = new SymbolDrawing(window_.get());
  layout->addWidget(drawing_, 2);
  window_->resize(360, 480);
  // Fills the fields from whatever symbol the base holds at construction.
  showSymbol();
}

SymbolViewerWindow::~SymbolViewerWindow() = default;

QWidget& SymbolViewerWindow::drawing() const { return *drawing_; }

void SymbolViewerWindow::setSymbol(const kernel::Symbol& symbol) {
  RecordingSymbolViewer::setSymbol(symbol);
  showSymbol();
  // setSymbol also shows and raises the window, which refresh does not do.
  window_->show();
  raiseWindow(*window_);
}

void SymbolViewerWindow::command(const std::string& command) {
  RecordingSymbolViewer::command(command);
  const QString text = QString::fromStdString(command);
  // The prefix matches in any letter case; any other command is only recorded by the base.
  if (!text.startsWith(kLibraryCommand, Qt::CaseInsensitive)) return;
  // Everything after the prefix is kept, commas included: "kovsmbviewer,lib,/libs/a,b.lib" gives
  // "/libs/a,b.lib".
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
  // Without a name, the title falls back to the plain caption.
  window_->setWindowTitle(name.isEmpty() ? QStringLiteral("Symbol Viewer") : QStringLiteral("Symbol Viewer - ") + name);
  items_->setText(QString::number(shown.items.size()));
  drawing_->setSymbol(shown);
  // Rows are cleared before one row per pin is added, so repeated refreshes do not duplicate them.
  pins_->clear();
  for (const kernel::Pin& pin : shown.pins) {
    auto* row = new QTreeWidgetItem(pins_);
    row->setText(0, QString::fromStdString(pin.number));
    row->setText(1, QString::fromStdString(pin.name));
    row->setText(2, electricalName(pin.electrical));
  }
}

}  // namespace kov::ui
