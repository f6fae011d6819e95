#include "ui/ListBinder.h"

#include <QAbstractItemDelegate>
#include <QApplication>
#include <QDir>
#include <QDrag>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QFocusEvent>
#include <QFontMetrics>
#include <QHeaderView>
#include <QItemSelection>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QStyle>
#include <algorithm>
#include <utility>

#include "ui/ControlSync.h"
#include "ui/DragMime.h"
#include "ui/KeyMapping.h"

namespace kov::ui {

namespace {

struct SyncGuard {
  explicit SyncGuard(int& depth) : depth_(depth) { ++depth_; }
  ~SyncGuard() { --depth_; }
  int& depth_;
};

void prepareView(QAbstractItemView& view) {
  view.setEditTriggers(QAbstractItemView::NoEditTriggers);
  view.setSelectionMode(QAbstractItemView::ExtendedSelection);
  view.setSelectionBehavior(QAbstractItemView::SelectRows);
  view.setDragEnabled(false);
  view.setAcceptDrops(true);
  view.viewport()->setAcceptDrops(true);
}

// Rows measured when a column is sized to its content.
constexpr int kMeasuredRows = 2000;
// Rows of a virtual listing measured for the grid: about a page of it.
constexpr int kMeasuredVirtualRows = 1000;

}  // namespace

void ReportItemDelegate::initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const {
  QStyledItemDelegate::initStyleOption(option, index);
  if (QDir::isAbsolutePath(option->text)) option->textElideMode = Qt::ElideMiddle;
}

ListViewWidget::ListViewWidget(QWidget* parent)
    : QStackedWidget(parent), list_(new QListView(this)), report_(new QTreeView(this)) {
  list_->setItemDelegate(new LabelEditDelegate(list_));
  prepareView(*list_);
  prepareView(*report_);
  // Every style draws its items in a grid of one cell size (the small-icon
  // and list styles fit it to the widest name), so that a long listing is
  // laid out without measuring each item.
  list_->setUniformItemSizes(true);
  list_->setLayoutMode(QListView::Batched);
  list_->setBatchSize(2000);
  list_->setResizeMode(QListView::Adjust);
  list_->setMovement(QListView::Static);
  report_->setRootIsDecorated(false);
  report_->setItemsExpandable(false);
  report_->setUniformRowHeights(true);
  report_->setAllColumnsShowFocus(true);
  report_->header()->setSectionsClickable(true);
  report_->header()->setSortIndicatorShown(false);
  report_->header()->setStretchLastSection(false);
  report_->setItemDelegate(new ReportItemDelegate(report_));
  addWidget(list_);
  addWidget(report_);
  // The focus given to the list (by the form, or when its window is active
  // again) goes to the view that shows it, which walks the items with the keys.
  setFocusProxy(list_);
  connect(this, &QStackedWidget::currentChanged, this, [this] { setFocusProxy(&currentView()); });
}

QAbstractItemView& ListViewWidget::currentView() const {
  return currentWidget() == report_ ? static_cast<QAbstractItemView&>(*report_) : *list_;
}

ListBinder::ListBinder(controls::ListModel& model, ListViewWidget& widget, TwipsScale scale, bool placeByModel)
    : QObject(nullptr),
      model_(model),
      widget_(&widget),
      scale_(scale),
      placeByModel_(placeByModel),
      itemModel_(new ListItemModel(model, this)) {
  widget.listView().setModel(itemModel_);
  // Both views share one selection.
  QItemSelectionModel* selection = widget.listView().selectionModel();
  widget.reportView().setModel(itemModel_);
  QItemSelectionModel* unused = widget.reportView().selectionModel();
  widget.reportView().setSelectionModel(selection);
  delete unused;

  connect(selection, &QItemSelectionModel::selectionChanged, this, [this] { onQtSelectionChanged(); });
  connect(selection, &QItemSelectionModel::currentChanged, this, [this] { onQtSelectionChanged(); });
  for (QAbstractItemView* view :
       {static_cast<QAbstractItemView*>(&widget.listView()), static_cast<QAbstractItemView*>(&widget.reportView())}) {
    connect(view, &QAbstractItemView::clicked, this, [this](const QModelIndex& index) { onClicked(index); });
    if (auto* delegate = qobject_cast<LabelEditDelegate*>(view->itemDelegate())) {
      delegate->onCommit = [this](const QString& text) { committedText_ = text; };
      delegate->onEditorGone = [this] {
        editorGone_ = true;
        // The view may close the editor in the middle of its own work (its
        // current item moving): the model hears of it once that is over.
        QMetaObject::invokeMethod(
            this, [this] { finishEditor(); }, Qt::QueuedConnection);
      };
      // Enter and Escape: the view has let the editor go before this runs.
      connect(delegate, &QAbstractItemDelegate::closeEditor, this, [this] { finishEditor(); });
    }
    view->viewport()->installEventFilter(this);
    view->installEventFilter(this);
  }
  QHeaderView* header = widget.reportView().header();
  connect(header, &QHeaderView::sectionClicked, this, [this](int section) {
    if (detached_) return;
    model_.userColumnClick(section + 1);
    // The header turns its arrow by itself; the model's sort decides it.
    if (!detached_) applySortIndicator();
  });
  connect(header, &QHeaderView::sectionResized, this,
          [this](int section, int, int newSize) { onSectionResized(section, newSize); });
  header->viewport()->installEventFilter(this);
  widget.installEventFilter(this);
  slowClick_.setSingleShot(true);
  connect(&slowClick_, &QTimer::timeout, this, [this] { startSlowClickEdit(); });

  model_.setObserver(this);
  applyControlState(widget, model_, placeByModel_ ? &scale_ : nullptr);
  applyStyle();
  applyColumns();
  applySelection();
  applySortIndicator();
}

ListBinder::~ListBinder() { detach(); }

void ListBinder::detach() {
  if (detached_) return;
  detached_ = true;
  model_.setObserver(nullptr);
  stopSlowClick();
  if (widget_) {
    for (QAbstractItemView* view : {static_cast<QAbstractItemView*>(&widget_->listView()),
                                    static_cast<QAbstractItemView*>(&widget_->reportView())}) {
      if (auto* delegate = qobject_cast<LabelEditDelegate*>(view->itemDelegate())) {
        delegate->onCommit = nullptr;
        delegate->onEditorGone = nullptr;
      }
    }
  }
  // The table must not read the model's items any more.
  itemModel_->detachFromList();
}

void ListBinder::controlChanged(const controls::Control& control, controls::ControlChange change) {
  if (widget_) applyControlChange(*widget_, control, change, placeByModel_ ? &scale_ : nullptr);
}

// ---- model to widget ----

void ListBinder::listReset() {
  SyncGuard guard(syncing_);
  stopSlowClick();
  itemModel_->resetFromList();
  fitGrid();
  applyColumns();
  applySelection();
  applySortIndicator();
}

void ListBinder::columnsChanged() {
  SyncGuard guard(syncing_);
  itemModel_->resetFromList();
  fitGrid();
  applyColumns();
  applySelection();
  applySortIndicator();
}

void ListBinder::itemAdded(const controls::ListItem& item) {
  SyncGuard guard(syncing_);
  itemModel_->itemAdded(item);
  growGrid(item);
  if (item.selected()) applySelection();
  // Items added one by one: size the columns once the filling is over.
  const auto& columns = model_.columns();
  const bool autoColumn = std::any_of(columns.begin(), columns.end(), [](const controls::ListColumn& column) {
    return column.width == controls::kAutoColumnWidth;
  });
  if (autoColumn && !autoSizeQueued_) {
    autoSizeQueued_ = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
          autoSizeQueued_ = false;
          if (!detached_) sizeColumnsToContent();
        },
        Qt::QueuedConnection);
  }
}

void ListBinder::itemAboutToBeRemoved(const controls::ListItem& item) {
  SyncGuard guard(syncing_);
  if (slowClickItem_ == &item) stopSlowClick();
  if (pressedSelected_ == &item) pressedSelected_ = nullptr;
  itemModel_->itemAboutToBeRemoved(item);
}

void ListBinder::itemRemoved(std::size_t index) {
  SyncGuard guard(syncing_);
  itemModel_->itemRemoved(index);
}

void ListBinder::itemChanged(const controls::ListItem& item) {
  itemModel_->itemChanged(item);
  growGrid(item);
}

void ListBinder::itemsReordered() {
  SyncGuard guard(syncing_);
  itemModel_->resetFromList();
  applySelection();
  applySortIndicator();
}

void ListBinder::selectionChanged() { applySelection(); }

void ListBinder::viewStyleChanged(controls::ListViewStyle) { applyStyle(); }

void ListBinder::applyStyle() {
  if (!widget_) return;
  SyncGuard guard(syncing_);
  QListView& list = widget_->listView();
  switch (model_.viewStyle()) {
    case controls::ListViewStyle::Icon:
      list.setViewMode(QListView::IconMode);
      list.setFlow(QListView::LeftToRight);
      list.setWrapping(true);
      list.setIconSize(QSize(32, 32));
      list.setGridSize(QSize(96, 64));
      itemModel_->setLargeIcons(true);
      widget_->setCurrentWidget(&list);
      break;
    case controls::ListViewStyle::SmallIcon:
      list.setViewMode(QListView::ListMode);
      list.setFlow(QListView::LeftToRight);
      list.setWrapping(true);
      list.setIconSize(QSize(16, 16));
      itemModel_->setLargeIcons(false);
      widget_->setCurrentWidget(&list);
      break;
    case controls::ListViewStyle::List:
      list.setViewMode(QListView::ListMode);
      list.setFlow(QListView::TopToBottom);
      list.setWrapping(true);
      list.setIconSize(QSize(16, 16));
      itemModel_->setLargeIcons(false);
      widget_->setCurrentWidget(&list);
      break;
    case controls::ListViewStyle::Report:
      itemModel_->setLargeIcons(false);
      widget_->setCurrentWidget(&widget_->reportView());
      break;
  }
  fitGrid();
  // A new flow lays the items out again at once, not on the next pass.
  if (model_.viewStyle() != controls::ListViewStyle::Report) list.doItemsLayout();
}

int ListBinder::textWidth(const controls::ListItem& item) const {
  return QFontMetrics(widget_->listView().font()).horizontalAdvance(QString::fromStdString(item.text()));
}

void ListBinder::fitGrid() {
  if (!widget_) return;
  const controls::ListViewStyle style = model_.viewStyle();
  if (style != controls::ListViewStyle::SmallIcon && style != controls::ListViewStyle::List) {
    itemModel_->setCellSize(QSize());
    return;
  }
  widestText_ = 0;
  const QFontMetrics metrics(widget_->listView().font());
  // The whole listing when known: every page of it gets the same cells.
  if (listingTextWidth_) widestText_ = std::max(0, listingTextWidth_(widget_->listView().font()));
  // Every row of a virtual listing would be made an item: a page of it stands for all.
  const int rows =
      model_.virtualRows() ? std::min(itemModel_->rowCount(), kMeasuredVirtualRows) : itemModel_->rowCount();
  for (int row = 0; row < rows; ++row) {
    const controls::ListItem* item = itemModel_->itemAt(row);
    widestText_ = std::max(widestText_, metrics.horizontalAdvance(QString::fromStdString(item->text())));
  }
  applyGrid();
}

void ListBinder::setListingTextWidth(std::function<int(const QFont&)> provider) {
  listingTextWidth_ = std::move(provider);
  fitGrid();
}

void ListBinder::growGrid(const controls::ListItem& item) {
  const controls::ListViewStyle style = model_.viewStyle();
  if (!widget_ || (style != controls::ListViewStyle::SmallIcon && style != controls::ListViewStyle::List)) return;
  const int width = textWidth(item);
  if (width <= widestText_) return;
  widestText_ = width;
  applyGrid();
}

void ListBinder::applyGrid() {
  // Icon, gap, name and a margin; a very long name is cut short with "...".
  constexpr int kIcon = 16;
  constexpr int kMargins = 14;
  constexpr int kLongest = 360;
  QListView& list = widget_->listView();
  const QFontMetrics metrics(list.font());
  const QSize cell(std::min(kLongest, kIcon + kMargins + widestText_), std::max(kIcon, metrics.height()) + 4);
  // Every item asks for the whole cell, so that none is cut shorter.
  itemModel_->setCellSize(cell);
  if (list.gridSize() != cell) list.setGridSize(cell);
}

void ListBinder::applyColumns() {
  if (!widget_) return;
  SyncGuard guard(syncing_);
  QHeaderView* header = widget_->reportView().header();
  const auto& columns = model_.columns();
  bool autoColumn = false;
  for (std::size_t i = 0; i < columns.size(); ++i) {
    const int section = static_cast<int>(i);
    const double width = columns[i].width;
    if (width == controls::kAutoColumnWidth)
      autoColumn = true;
    else if (width > 0)
      header->resizeSection(section, scale_.toPixelsX(width));
    else
      header->resizeSection(section, header->defaultSectionSize());
  }
  // An empty listing has no content to size to: the next one with rows does it.
  if (autoColumn && itemModel_->rowCount() > 0) sizeColumnsToContent();
}

int ListBinder::contentWidth(int column) const {
  QTreeView& view = widget_->reportView();
  const QFontMetrics metrics(view.font());
  int widest = 0;
  const int rows = std::min(itemModel_->rowCount(), kMeasuredRows);
  for (int row = 0; row < rows; ++row) {
    const controls::ListItem* item = itemModel_->itemAt(row);
    widest = std::max(widest, metrics.horizontalAdvance(QString::fromStdString(item->columnText(column))));
  }
  // The item's text margins as the style draws them, and the icon of the first column.
  const int margin = view.style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, &view) + 1;
  int width = widest + 2 * margin + 2;
  if (column == 0) width += (view.iconSize().isValid() ? view.iconSize().width() : 16) + 2 * margin;
  return std::max(width, view.header()->sectionSizeHint(column));
}

void ListBinder::sizeColumnsToContent() {
  if (!widget_ || detached_) return;
  // Half of a list not shown yet is no measure: it is sized once shown.
  if (!widget_->isVisible()) return;
  SyncGuard guard(syncing_);
  QHeaderView* header = widget_->reportView().header();
  // No column takes more than half the list: the others stay in view.
  const int bound = std::max(header->minimumSectionSize(), widget_->width() / 2);
  const int count = std::min(model_.columnCount(), header->count());
  for (int column = 0; column < count; ++column) {
    if (model_.columns()[static_cast<std::size_t>(column)].width != controls::kAutoColumnWidth) continue;
    const int width = std::min(contentWidth(column), bound);
    header->resizeSection(column, width);
    // The model keeps the width, so that later pages are not sized again.
    model_.columnSizedToContent(column, scale_.toTwipsX(width));
    if (detached_) return;
  }
}

void ListBinder::onSectionResized(int section, int newSize) {
  if (syncing_ > 0 || detached_ || !headerPressed_) return;
  if (section < 0 || section >= model_.columnCount()) return;
  model_.userResizeColumn(section, scale_.toTwipsX(newSize));
}

void ListBinder::applySortIndicator() {
  if (!widget_) return;
  QHeaderView* header = widget_->reportView().header();
  const int key = model_.sortKey();
  const bool shown = model_.sorted() && key >= 0 && key < model_.columnCount();
  if (shown) {
    const Qt::SortOrder order =
        model_.sortOrder() == controls::SortOrder::Ascending ? Qt::AscendingOrder : Qt::DescendingOrder;
    if (header->sortIndicatorSection() != key || header->sortIndicatorOrder() != order)
      header->setSortIndicator(key, order);
  }
  header->setSortIndicatorShown(shown);
}

void ListBinder::applySelection() {
  if (!widget_) return;
  SyncGuard guard(syncing_);
  QItemSelectionModel* selection = widget_->listView().selectionModel();
  QItemSelection ranges;
  const int last = itemModel_->columnCount() - 1;
  const int rows = itemModel_->rowCount();
  // By runs of rows: a selection of a whole virtual listing makes no items.
  for (const controls::IndexRange& range : model_.selectedRanges()) {
    if (range.first >= static_cast<std::size_t>(rows)) break;
    const int bottom = static_cast<int>(std::min(range.last, static_cast<std::size_t>(rows) - 1));
    ranges.select(itemModel_->index(static_cast<int>(range.first), 0), itemModel_->index(bottom, last));
  }
  selection->select(ranges, QItemSelectionModel::ClearAndSelect);
  const controls::ListItem* focused = model_.focusedItem();
  const QModelIndex current = focused != nullptr ? itemModel_->indexOf(*focused) : QModelIndex();
  selection->setCurrentIndex(current, QItemSelectionModel::NoUpdate);
}

void ListBinder::scrollTo(const QModelIndex& index) {
  QAbstractItemView& view = widget_->currentView();
  QListView& list = widget_->listView();
  // A long listing is laid out in batches: a row the batches have not reached
  // yet has no place to scroll to, so the rest is laid out at once.
  if (&view == &list && list.layoutMode() == QListView::Batched && !list.visualRect(index).isValid()) {
    list.setLayoutMode(QListView::SinglePass);
    list.doItemsLayout();
    list.setLayoutMode(QListView::Batched);
  }
  view.scrollTo(index);
}

void ListBinder::ensureVisibleRequested(const controls::ListItem& item) {
  if (!widget_) return;
  const QModelIndex index = itemModel_->indexOf(item);
  if (index.isValid()) scrollTo(index);
}

void ListBinder::labelEditStarted(const controls::ListItem& item) {
  if (!widget_) return;
  stopSlowClick();
  const QModelIndex index = itemModel_->indexOf(item);
  if (!index.isValid()) return;
  QAbstractItemView& view = widget_->currentView();
  {
    // The item becomes current without touching the selection.
    SyncGuard guard(syncing_);
    view.selectionModel()->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
    scrollTo(index);
  }
  committedText_.reset();
  editorGone_ = false;
  view.edit(index);
}

void ListBinder::labelEditEnded(const controls::ListItem& item) {
  // The model ended the edit itself: its editor goes too.
  closeEditor(item);
  itemModel_->itemChanged(item);
  growGrid(item);
}

void ListBinder::closeEditor(const controls::ListItem& item) {
  if (!widget_) return;
  const QModelIndex index = itemModel_->indexOf(item);
  if (!index.isValid()) return;
  for (QAbstractItemView* view : {static_cast<QAbstractItemView*>(&widget_->listView()),
                                  static_cast<QAbstractItemView*>(&widget_->reportView())}) {
    if (QWidget* editor = view->indexWidget(index))
      emit view->itemDelegate()->closeEditor(editor, QAbstractItemDelegate::RevertModelCache);
  }
}

void ListBinder::finishEditor() {
  if (!editorGone_) return;
  editorGone_ = false;
  const std::optional<QString> text = std::exchange(committedText_, std::nullopt);
  if (detached_ || model_.editingItem() == nullptr) return;
  if (text)
    model_.userFinishLabelEdit(text->toStdString());
  else
    model_.cancelLabelEdit();
}

void ListBinder::stopSlowClick() {
  slowClick_.stop();
  slowClickItem_ = nullptr;
}

void ListBinder::startSlowClickEdit() {
  const controls::ListItem* item = std::exchange(slowClickItem_, nullptr);
  if (detached_ || item == nullptr || model_.editingItem() != nullptr) return;
  if (model_.selectedItem() != item || model_.focusedItem() != item) return;
  model_.startLabelEdit();
}

void ListBinder::dragRequested(const controls::DragData& data, int allowedEffects) {
  if (!widget_) return;
  auto* drag = new QDrag(&widget_->currentView());
  drag->setMimeData(toMimeData(data));
  const Qt::DropAction done = drag->exec(dropActionsFor(allowedEffects), Qt::CopyAction);
  // The rest of the gesture belongs to the drag: the view would take the move
  // that started it for a press-and-drag selection, on the listing the drop
  // may have put in place.
  swallowGesture_ = true;
  if (!detached_) model_.userOLECompleteDrag(dropEffectFor(done));
}

// ---- widget to model ----

void ListBinder::onQtSelectionChanged() {
  if (syncing_ > 0 || !widget_ || detached_) return;
  QItemSelectionModel* selection = widget_->listView().selectionModel();
  // The view's runs of rows as the list's: a virtual listing's rows are the
  // list's; ordinary items are found through the table.
  const bool byRow = model_.virtualRows();
  std::vector<controls::IndexRange> selected;
  for (const QItemSelectionRange& range : selection->selection()) {
    if (byRow) {
      selected.push_back({static_cast<std::size_t>(range.top()), static_cast<std::size_t>(range.bottom())});
      continue;
    }
    for (int row = range.top(); row <= range.bottom(); ++row) {
      if (const controls::ListItem* item = itemModel_->itemAt(row)) selected.push_back({item->index(), item->index()});
    }
  }
  std::optional<std::size_t> current;
  if (const int row = selection->currentIndex().row(); row >= 0 && row < itemModel_->rowCount())
    current = byRow ? static_cast<std::size_t>(row) : itemModel_->itemAt(row)->index();
  const controls::ListItem* before = model_.focusedItem();
  {
    SyncGuard guard(syncing_);
    model_.userSetSelection(selected, current);
  }
  // Moving to another item with the keys is an item click, as with the mouse
  // (the preview and the status text follow it).
  if (keyNavigating_ && current && *current < model_.count() && !detached_) {
    controls::ListItem& item = model_.item(*current);
    if (&item != before) model_.userClickItem(item);
  }
}

void ListBinder::onClicked(const QModelIndex& index) {
  if (detached_) return;
  const controls::ListItem* item = itemModel_->itemAt(index.row());
  if (item == nullptr) return;
  model_.userClickItem(model_.item(item->index()));
}

bool ListBinder::handleDrag(QDragMoveEvent& event, bool drop) {
  return answerDrag(event, scale_, drop, [this, drop](controls::DragEvent& drag) {
    return drop ? model_.userOLEDragDrop(drag) : model_.userOLEDragOver(drag);
  });
}

controls::MouseEvent ListBinder::controlMouseEvent(const QMouseEvent& event, const QAbstractItemView& view) const {
  // The point in the control, header included: the form places the context
  // menu from it and the control's place.
  controls::MouseEvent result = mouseEventFor(event, scale_);
  const QPoint offset = view.viewport()->mapTo(widget_.data(), QPoint(0, 0));
  result.x += scale_.toTwipsX(offset.x());
  result.y += scale_.toTwipsY(offset.y());
  return result;
}

bool ListBinder::eventFilter(QObject* watched, QEvent* event) {
  if (!widget_ || detached_) return false;
  if (watched == widget_.data()) {
    if (event->type() == QEvent::Show && itemModel_->rowCount() > 0) sizeColumnsToContent();
    return false;
  }
  if (watched == widget_->reportView().header()->viewport()) {
    switch (event->type()) {
      case QEvent::MouseButtonPress:
      case QEvent::MouseButtonDblClick: headerPressed_ = true; break;
      case QEvent::MouseButtonRelease: headerPressed_ = false; break;
      default: break;
    }
    return false;
  }
  QAbstractItemView* views[] = {&widget_->listView(), &widget_->reportView()};
  for (QAbstractItemView* view : views) {
    if (watched == view) {
      if (event->type() == QEvent::FocusIn)
        focusByMouse_ = static_cast<QFocusEvent*>(event)->reason() == Qt::MouseFocusReason;
      keyNavigating_ = false;
      if (event->type() == QEvent::KeyPress) stopSlowClick();
      if (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease) return false;
      auto* key = static_cast<QKeyEvent*>(event);
      const int code = formKeyCode(key->key());
      if (code == 0) return false;
      const int shift = formShiftState(key->modifiers());
      if (event->type() == QEvent::KeyRelease) return model_.userKeyUp(code, shift) == 0;
      if (model_.userKeyDown(code, shift) == 0) return true;
      if (key->key() == Qt::Key_F2 && shift == 0) {
        model_.startLabelEdit();
        return true;
      }
      keyNavigating_ = event->type() == QEvent::KeyPress;
      return false;
    }
    if (watched != view->viewport()) continue;
    switch (event->type()) {
      case QEvent::MouseButtonPress: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        swallowGesture_ = false;
        stopSlowClick();
        const controls::ListItem* item = itemModel_->itemAt(view->indexAt(mouse->position().toPoint()).row());
        const bool plainLeft = mouse->button() == Qt::LeftButton && mouse->modifiers() == Qt::NoModifier;
        pressedSelected_ = plainLeft && item != nullptr && item->selected() && model_.focusedItem() == item &&
                                   !focusByMouse_ && model_.editingItem() == nullptr
                               ? item
                               : nullptr;
        focusByMouse_ = false;
        model_.userMouseDown(controlMouseEvent(*mouse, *view));
        return false;
      }
      case QEvent::MouseButtonRelease: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        const controls::ListItem* pressed = std::exchange(pressedSelected_, nullptr);
        model_.userMouseUp(controlMouseEvent(*mouse, *view));
        // The release of a double click that replaced the listing would click
        // (and select) the new item under the pointer.
        const bool swallow = swallowGesture_;
        swallowGesture_ = false;
        if (!detached_ && !swallow && pressed != nullptr &&
            itemModel_->itemAt(view->indexAt(mouse->position().toPoint()).row()) == pressed) {
          slowClickItem_ = pressed;
          slowClick_.start(QApplication::doubleClickInterval());
        }
        return swallow;
      }
      case QEvent::MouseMove:
        model_.userMouseMove(controlMouseEvent(*static_cast<QMouseEvent*>(event), *view));
        return swallowGesture_;
      case QEvent::MouseButtonDblClick:
        // The second click of a double click: no label edit.
        stopSlowClick();
        pressedSelected_ = nullptr;
        model_.userDoubleClick();
        if (detached_) return true;
        // The view would take the double click on the new listing for a
        // fresh press and select the item under the pointer.
        swallowGesture_ = model_.doubleClickGestureOpen();
        return swallowGesture_;
      case QEvent::DragEnter:
      case QEvent::DragMove: return handleDrag(*static_cast<QDragMoveEvent*>(event), false);

      case QEvent::Drop:
        return forwardDrop(*static_cast<QDropEvent*>(event),
                           [this](QDragMoveEvent& move, bool drop) { return handleDrag(move, drop); });
      case QEvent::DragLeave: return forwardDragLeave(model_);
      default: return false;
    }
  }
  return false;
}

}  // namespace kov::ui
