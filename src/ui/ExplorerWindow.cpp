#include "ui/ExplorerWindow.h"

#include <QLineEdit>
#include <QMainWindow>
#include <QMouseEvent>
#include <QPushButton>
#include <QStatusBar>
#include <QStyle>
#include <QTreeWidget>
#include <algorithm>

#include "explorer/frmLibexplr.h"
#include "ui/BandsBinder.h"
#include "ui/Icons.h"
#include "ui/ListBinder.h"
#include "ui/SimpleBinders.h"

namespace kov::ui {

namespace {

// Sizes of the window's own layout, in twips as the form measures them.
constexpr double kMinTreeWidth = 1300;
constexpr double kPaneGap = 50;
constexpr double kPagingRightGap = 20;
constexpr int kSplitterWidth = 5;

QRectF modelRect(const controls::Control& control) {
  return QRectF(control.left(), control.top(), control.width(), control.height());
}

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
  for (std::size_t i = 0; i < pagingButtons_.size(); ++i) {
    pagingButtons_[i] = controls_->button(form.cmdBrwse[i], pagingBar_);
    if (i < 4) pagingButtons_[i]->setIcon(main.style()->standardIcon(arrows[i]));
  }
  pageNumber_ = controls_->textBox(form.txtBrwse, pagingBar_);
  pageNumber_->setAlignment(Qt::AlignCenter);
  pageCaption_ = controls_->textBox(form.txtPage, pagingBar_);
  pageCaption_->setReadOnly(true);
  pageCaption_->setAlignment(Qt::AlignCenter);
  pageCaption_->setFocusPolicy(Qt::NoFocus);
  statusBar_ = controls_->statusBar(form.staMessage, paneArea_);
  bands_ = std::make_unique<BandsBinder>(form.atvExplorer, main, scale);
  dragLine_ = new QRubberBand(QRubberBand::Line, paneArea_);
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
  const int minTree = s.toPixelsX(kMinTreeWidth);
  if (splitterX_ < 0) splitterX_ = std::max(minTree, width / 3);
  splitterX_ = std::max(minTree, std::min(splitterX_, std::max(minTree, width - 4 * kSplitterWidth)));

  const int listLeft = splitterX_ + kSplitterWidth;
  const int listWidth = std::max(0, width - listLeft);
  const int pagingHeight = std::max(pageNumber_->sizeHint().height(), pagingButtons_[0]->sizeHint().height()) + 2;
  const int gap = s.toPixelsY(kPaneGap);
  const int listHeight = std::max(0, paneHeight - pagingHeight - gap);

  placeModel(explorer_.treLibTree, QRect(0, 0, splitterX_, paneHeight));
  placeModel(explorer_.picSep, QRect(splitterX_, 0, kSplitterWidth, paneHeight));
  placeModel(explorer_.lvwLibList, QRect(listLeft, 0, listWidth, listHeight));
  placeModel(explorer_.picBrwse,
             QRect(listLeft, listHeight + gap, std::max(0, listWidth - s.toPixelsX(kPagingRightGap)), pagingHeight));
  layoutPagingBar();
}

void ExplorerWindow::layoutPagingBar() {
  if (formLaysOut_) return;
  // First and previous, page number, page caption taking the rest, next, last, paging toggle.
  const int height = pagingBar_->height();
  const int width = pagingBar_->width();
  if (height <= 0 || width <= 0) return;
  const int square = height;
  const int toggleWidth = std::max(56, pagingButtons_[4]->sizeHint().width());
  const int numberWidth = 48;
  const int captionWidth = std::max(0, width - 4 * square - numberWidth - toggleWidth);
  int x = 0;
  auto place = [&](controls::Control& control, int w) {
    placeModel(control, QRect(x, 0, w, height));
    x += w;
  };
  place(explorer_.cmdBrwse[0], square);
  place(explorer_.cmdBrwse[1], square);
  place(explorer_.txtBrwse, numberWidth);
  place(explorer_.txtPage, captionWidth);
  place(explorer_.cmdBrwse[2], square);
  place(explorer_.cmdBrwse[3], square);
  place(explorer_.cmdBrwse[4], toggleWidth);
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
