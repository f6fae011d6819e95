#include "ui/ExplorerWindow.h"

#include <QFontMetrics>
#include <QLineEdit>
#include <QMainWindow>
#include <QMouseEvent>
#include <QPushButton>
#include <QStatusBar>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QTreeWidget>
#include <algorithm>
#include <vector>

#include "catalogue/ExplorerCatalogue.h"
#include "catalogue/LibraryKinds.h"
#include "catalogue/PagingBar.h"
#include "catalogue/PaneLayout.h"
#include "explorer/frmLibexplr.h"
#include "ui/BandsBinder.h"
#include "ui/Icons.h"
#include "ui/ListBinder.h"
#include "ui/SimpleBinders.h"

namespace kov::ui {

namespace {

// Pixels of the window's own layout: the splitter, and the page-number box
// (the form's 720 twips at 15 twips per pixel).
constexpr int kSplitterWidth = 5;
constexpr int kPageNumberWidth = 48;

QRectF modelRect(const controls::Control& control) {
  return QRectF(control.left(), control.top(), control.width(), control.height());
}

// The width a line edit needs to show the whole text.
int lineEditWidthFor(const QLineEdit& edit, const QString& text) {
  QStyleOptionFrame option;
  option.initFrom(&edit);
  option.lineWidth = edit.style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, &edit);
  option.midLineWidth = 0;
  option.state |= QStyle::State_Sunken;
  const QMargins margins = edit.textMargins() + edit.contentsMargins();
  // The edit's own margin of two pixels a side and one for the cursor.
  const int inner = edit.fontMetrics().horizontalAdvance(text) + 2 * 2 + 1 + margins.left() + margins.right();
  return edit.style()->sizeFromContents(QStyle::CT_LineEdit, &option, QSize(inner, edit.height()), &edit).width();
}

// A character's width for the measure of many names; non-ASCII text is
// measured whole.
class NameMeasure {
 public:
  explicit NameMeasure(const QFontMetrics& metrics) : metrics_(metrics) {
    for (int c = 0; c < 128; ++c) ascii_[static_cast<std::size_t>(c)] = metrics.horizontalAdvance(QChar(c));
  }
  int width(const std::string& name) const {
    int width = 0;
    for (const char c : name) {
      const auto byte = static_cast<unsigned char>(c);
      if (byte >= 128) return metrics_.horizontalAdvance(QString::fromStdString(name));
      width += ascii_[byte];
    }
    return width;
  }

 private:
  const QFontMetrics& metrics_;
  std::array<int, 128> ascii_{};
};

}  // namespace

ExplorerWindow::ExplorerWindow(explorer::frmLibexplr& form, TwipsScale scale)
    : FormView(form, std::make_unique<QMainWindow>(), scale),
      explorer_(form),
      controls_(std::make_unique<BoundControls>(*this, scale)) {
  QMainWindow& main = mainWindow();
  main.setWindowIcon(iconForKey("FOLDERPART"));
  paneArea_ = new QWidget(&main);
  paneArea_->setObjectName(QStringLiteral("paneArea"));
  main.setCentralWidget(paneArea_);
  setClientArea(*paneArea_);

  tree_ = controls_->tree(form.treLibTree, paneArea_);
  splitter_ = controls_->picture(form.picSep, paneArea_);
  splitter_->setCursor(Qt::SplitHCursor);
  splitter_->setAutoFillBackground(true);
  splitter_->installEventFilter(this);
  list_ = controls_->list(form.lvwLibList, paneArea_);
  pagingBar_ = controls_->picture(form.picBrwse, paneArea_);
  pagingBar_->installEventFilter(this);
  const QStyle::StandardPixmap arrows[] = {QStyle::SP_MediaSkipBackward, QStyle::SP_MediaSeekBackward,
                                           QStyle::SP_MediaSeekForward, QStyle::SP_MediaSkipForward};
  // The bar's controls are placed by the window: the caption keeps room for
  // its whole text however narrow the bar gets.
  for (std::size_t i = 0; i < pagingButtons_.size(); ++i) {
    pagingButtons_[i] = controls_->button(form.cmdBrwse[i], pagingBar_, false);
    if (i < 4) pagingButtons_[i]->setIcon(main.style()->standardIcon(arrows[i]));
  }
  pageNumber_ = controls_->textBox(form.txtBrwse, pagingBar_, false);
  pageNumber_->setAlignment(Qt::AlignCenter);
  pageCaption_ = controls_->textBox(form.txtPage, pagingBar_, false);
  pageCaption_->setReadOnly(true);
  pageCaption_->setAlignment(Qt::AlignCenter);
  pageCaption_->setFocusPolicy(Qt::NoFocus);
  connect(pageCaption_, &QLineEdit::textChanged, this, [this] {
    updateMinimumSize();
    layoutPagingBar();
  });
  statusBar_ = controls_->statusBar(form.staMessage, paneArea_);
  bands_ = std::make_unique<BandsBinder>(form.atvExplorer, main, scale);
  // The form ignores keys while the explorer is busy; so do the tools' keys,
  // which the toolbar control takes before the form.
  bands_->acceptsKeys = [this] {
    const catalogue::ExplorerCatalogue* catalogue = explorer_.catalogue();
    return catalogue == nullptr || !catalogue->Busy();
  };
  dragLine_ = new QRubberBand(QRubberBand::Line, paneArea_);
  if (ListBinder* binder = controls_->listBinder(form.lvwLibList))
    binder->setListingTextWidth([this](const QFont& font) { return listingTextWidth(font); });
  updateMinimumSize();
  attach();
}

ExplorerWindow::~ExplorerWindow() { ExplorerWindow::detach(); }

void ExplorerWindow::detach() {
  if (bands_) bands_->detach();
  if (controls_) controls_->detachAll();
  FormView::detach();
}

QMainWindow& ExplorerWindow::mainWindow() const { return static_cast<QMainWindow&>(window()); }

void ExplorerWindow::placeModel(controls::Control& control, const QRect& rect) {
  const TwipsScale& s = scale();
  control.move(s.toTwipsX(rect.x()), s.toTwipsY(rect.y()), s.toTwipsX(rect.width()), s.toTwipsY(rect.height()));
}

void ExplorerWindow::clientResized() {
  // The status bar keeps to the bottom edge by itself; the form reads its height.
  const QSize size = paneArea_->size();
  const int height = statusBar_->sizeHint().height();
  placeModel(explorer_.staMessage, QRect(0, size.height() - height, size.width(), height));
  lastTreeModel_ = modelRect(explorer_.treLibTree).toRect();
}

void ExplorerWindow::clientArranged() {
  if (!formLaysOut_ && modelRect(explorer_.treLibTree).toRect() != lastTreeModel_) formLaysOut_ = true;
  if (!formLaysOut_) layoutPanes();
}

void ExplorerWindow::layoutPanes() {
  const TwipsScale& s = scale();
  const int width = paneArea_->width();
  const int statusTop = s.toPixelsY(explorer_.staMessage.top());
  const int paneHeight = std::max(0, std::min(paneArea_->height(), statusTop));
  const int minTree = s.toPixelsX(catalogue::kMinTreeWidth);
  if (splitterX_ < 0) splitterX_ = std::max(minTree, width / 3);
  // The list keeps room for the widest control of the paging bar.
  const std::array<int, 7> paging = pagingWidths();
  const int listMinimum = *std::max_element(paging.begin(), paging.end()) + s.toPixelsX(catalogue::kPagingBarRightGap);
  splitterX_ = std::max(minTree, std::min(splitterX_, width - kSplitterWidth - listMinimum));

  const int listLeft = splitterX_ + kSplitterWidth;
  const int listWidth = std::max(0, width - listLeft);
  const int pagingHeight = pagingRows_ * pagingRowHeight();
  const int gap = s.toPixelsY(catalogue::kListGap);
  const int listHeight = std::max(0, paneHeight - pagingHeight - gap);

  placeModel(explorer_.treLibTree, QRect(0, 0, splitterX_, paneHeight));
  placeModel(explorer_.picSep, QRect(splitterX_, 0, kSplitterWidth, paneHeight));
  placeModel(explorer_.lvwLibList, QRect(listLeft, 0, listWidth, listHeight));
  placeModel(explorer_.picBrwse,
             QRect(listLeft, listHeight + gap, std::max(0, listWidth - s.toPixelsX(catalogue::kPagingBarRightGap)),
                   pagingHeight));
  layoutPagingBar();
}

void ExplorerWindow::updateMinimumSize() {
  // The form's smallest size belongs to the window too, so that neither the
  // user nor the window manager goes below it; and beside the smallest tree
  // the page caption still shows whole.
  const double splitter = explorer_.picSep.width() > 0 ? explorer_.picSep.width() : catalogue::kSplitterWidth;
  const double paging = catalogue::kMinTreeWidth + splitter + catalogue::kPagingBarRightGap +
                        scale().toTwipsX(lineEditWidthFor(*pageCaption_, pageCaption_->text()));
  setClientMinimumSize(std::max(catalogue::kMinFormWidth, paging), catalogue::kMinFormHeight);
}

int ExplorerWindow::pagingRowHeight() const {
  // The form's bar height, or what the controls need when that is less.
  const int controls = std::max(pageNumber_->sizeHint().height(), pagingButtons_[0]->sizeHint().height()) + 2;
  return std::max(scale().toPixelsY(catalogue::kPagingBarHeight), controls);
}

void ExplorerWindow::setPagingBarHeight(int pixels) {
  if (arrangingPaging_) return;
  arrangingPaging_ = true;
  if (formLaysOut_) {
    explorer_.picBrwse.setHeight(scale().toTwipsY(pixels));
    explorer_.ArrangePanes();
  } else {
    layoutPanes();
  }
  arrangingPaging_ = false;
}

std::array<int, 7> ExplorerWindow::pagingWidths() const {
  const int square = pagingRowHeight();
  const QPushButton& toggle = *pagingButtons_[catalogue::kShowAllButton];
  const int toggleWidth = std::max(square, toggle.fontMetrics().horizontalAdvance(toggle.text()) + 16);
  const int captionWidth = lineEditWidthFor(*pageCaption_, pageCaption_->text());
  return {square, square, kPageNumberWidth, captionWidth, square, square, toggleWidth};
}

void ExplorerWindow::layoutPagingBar() {
  if (detached()) return;
  const int width = pagingBar_->width();
  if (width <= 0) return;
  const int rowHeight = pagingRowHeight();
  const std::array<int, 7> widths = pagingWidths();

  // In the bar's order: first, previous, page number, caption, next, last,
  // toggle. A control that does not fit beside the others starts a new row;
  // in each row the caption (else the page number) takes what is left.
  struct Piece {
    QWidget* widget;
    controls::Control* model;
    int width;
  };
  const Piece pieces[] = {
      {pagingButtons_[0], &explorer_.cmdBrwse[0], widths[0]}, {pagingButtons_[1], &explorer_.cmdBrwse[1], widths[1]},
      {pageNumber_, &explorer_.txtBrwse, widths[2]},          {pageCaption_, &explorer_.txtPage, widths[3]},
      {pagingButtons_[2], &explorer_.cmdBrwse[2], widths[4]}, {pagingButtons_[3], &explorer_.cmdBrwse[3], widths[5]},
      {pagingButtons_[4], &explorer_.cmdBrwse[4], widths[6]},
  };
  std::vector<std::vector<const Piece*>> rows(1);
  int x = 0;
  for (const Piece& piece : pieces) {
    if (x > 0 && x + piece.width > width) {
      rows.emplace_back();
      x = 0;
    }
    rows.back().push_back(&piece);
    x += piece.width;
  }
  const int rowCount = static_cast<int>(rows.size());
  if (rowCount != pagingRows_ || pagingBar_->height() != rowCount * rowHeight) {
    pagingRows_ = rowCount;
    // The bar grows or shrinks; the panes are laid out again around it.
    if (!arrangingPaging_) setPagingBarHeight(rowCount * rowHeight);
  }
  for (int row = 0; row < rowCount; ++row) {
    int used = 0;
    const Piece* grows = nullptr;
    for (const Piece* piece : rows[static_cast<std::size_t>(row)]) {
      used += piece->width;
      if (piece->widget == pageCaption_ || (grows == nullptr && piece->widget == pageNumber_)) grows = piece;
    }
    int left = 0;
    for (const Piece* piece : rows[static_cast<std::size_t>(row)]) {
      const int w = piece->width + (piece == grows ? std::max(0, width - used) : 0);
      const QRect rect(left, row * rowHeight, w, rowHeight);
      piece->widget->setGeometry(rect);
      if (!formLaysOut_) placeModel(*piece->model, rect);
      left += w;
    }
  }
}

int ExplorerWindow::listingTextWidth(const QFont& font) {
  const catalogue::ExplorerCatalogue* catalogue = explorer_.catalogue();
  if (catalogue == nullptr) return -1;
  const catalogue::NodeKey node = catalogue::NodeKey::Parse(catalogue->view.currentNodeKey);
  if (node.level != catalogue::kLibraryLevel && node.level != catalogue::kProjectLevel) return -1;
  const int kind = node.kind();
  if (!catalogue::isKindIndex(kind)) return -1;
  const catalogue::Listing& objects = catalogue->lists.listing(kind);
  const int32_t count = objects.count();
  // A long listing is measured by its first names: measuring them all would
  // read every object of the library. The grid also fits the rows shown, so
  // no name of a later page is cut.
  constexpr int32_t kMeasuredNames = 2000;
  const bool virtualRows = explorer_.lvwLibList.virtualRows();
  const int32_t measured = std::min(count, kMeasuredNames);
  // Measured once per listing: its pages ask again and again.
  const std::string listing = catalogue->view.currentNodeKey + '\n' + std::to_string(count) +
                              (virtualRows ? "\nvirtual\n" : "\n") + font.key().toStdString();
  if (listing == measuredListing_) return measuredWidth_;
  const QFontMetrics metrics(font);
  const NameMeasure measure(metrics);
  int widest = 0;
  for (int32_t index = 1; index <= measured; ++index) widest = std::max(widest, measure.width(objects.nameAt(index)));
  measuredListing_ = listing;
  measuredWidth_ = widest;
  return widest;
}

void ExplorerWindow::dropSplitterAt(const QPoint& clientPos) {
  if (detached()) return;
  // The control under the point: the form when it is none of the panes.
  controls::Control* target = &explorer_;
  QWidget* targetWidget = paneArea_;
  for (QWidget* w = paneArea_->childAt(clientPos); w != nullptr && w != paneArea_; w = w->parentWidget()) {
    if (w == tree_)
      target = &explorer_.treLibTree;
    else if (w == list_)
      target = &explorer_.lvwLibList;
    else if (w == statusBar_)
      target = &explorer_.staMessage;
    else if (w == pagingBar_)
      target = &explorer_.picBrwse;
    else
      continue;
    targetWidget = w;
    break;
  }
  if (target->onDragDrop) {
    const QPoint local = targetWidget->mapFrom(paneArea_, clientPos);
    target->userDragDrop(explorer_.picSep, scale().toTwipsX(local.x()), scale().toTwipsY(local.y()));
    return;
  }
  // No one handles the drop: the window's own layout takes the new place.
  if (!formLaysOut_) {
    splitterX_ = clientPos.x();
    layoutPanes();
  }
}

bool ExplorerWindow::eventFilter(QObject* watched, QEvent* event) {
  if (!detached() && watched == splitter_) {
    switch (event->type()) {
      case QEvent::MouseButtonPress: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() != Qt::LeftButton) return false;
        draggingSplitter_ = true;
        const QPoint at = splitter_->mapTo(paneArea_, mouse->position().toPoint());
        dragLine_->setGeometry(at.x(), 0, 3, paneArea_->height());
        dragLine_->show();
        return true;
      }
      case QEvent::MouseMove: {
        if (!draggingSplitter_) return false;
        auto* mouse = static_cast<QMouseEvent*>(event);
        const QPoint at = splitter_->mapTo(paneArea_, mouse->position().toPoint());
        dragLine_->setGeometry(at.x(), 0, 3, paneArea_->height());
        return true;
      }
      case QEvent::MouseButtonRelease: {
        if (!draggingSplitter_) return false;
        draggingSplitter_ = false;
        dragLine_->hide();
        auto* mouse = static_cast<QMouseEvent*>(event);
        dropSplitterAt(splitter_->mapTo(paneArea_, mouse->position().toPoint()));
        return true;
      }
      default: break;
    }
  }
  if (!detached() && watched == pagingBar_ && event->type() == QEvent::Resize) {
    layoutPagingBar();
    return false;
  }
  return FormView::eventFilter(watched, event);
}

}  // namespace kov::ui
