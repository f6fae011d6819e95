/*
 * Keeps a QTreeWidget in step with a tree model and passes the user's actions back to it. Model
 * notifications arrive through the observer methods, which create, move, restyle or delete items.
 * items_ maps each node to its item, and each item carries its node's address under kNodeRole.
 * Changes the binder makes run under a SyncGuard, and the widget's signal handlers return while
 * syncing_ is above zero, so those changes never come back as user actions. Mouse, key and drag
 * events reach the model through an event filter on the widget and its viewport, and label edits
 * go through the delegate.
 */
#include "ui/TreeBinder.h"

#include <QAbstractItemDelegate>
#include <QApplication>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QFocusEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPalette>
#include <QPointer>
#include <QTimer>
#include <QTreeWidget>
#include <functional>
#include <utility>

#include "ui/ControlSync.h"
#include "ui/DragMime.h"
#include "ui/KeyMapping.h"
#include "ui/LabelEditDelegate.h"

namespace kov::ui {

namespace {

// The item's node address is stored as a quintptr under this role; nodeFor reads it back and
// checks it against items_.
constexpr int kNodeRole = Qt::UserRole + 1;

// The image a node shows: its selected image while selected, its expanded
// image while expanded, else its image.
const std::string& shownImage(const controls::TreeNode& node) {
  // An empty selected or expanded image falls through to the next choice, so a selected node with
  // no selected image still shows its expanded image while expanded.
  if (node.selected() && !node.selectedImage().empty()) return node.selectedImage();
  if (node.expanded() && !node.expandedImage().empty()) return node.expandedImage();
  return node.image();
}

// A counter rather than a flag lets guards nest: rebuild guards and then calls applySelection,
// which guards again, and syncing_ only returns to zero when the outermost guard ends.
struct SyncGuard {
  explicit SyncGuard(int& depth) : depth_(depth) { ++depth_; }
  ~SyncGuard() { --depth_; }
  int& depth_;
};

}  // namespace

TreeBinder::TreeBinder(controls::TreeModel& model, QTreeWidget& widget, TwipsScale scale, bool placeByModel)
    : QObject(nullptr), model_(model), widget_(&widget), scale_(scale), placeByModel_(placeByModel) {
  widget.setColumnCount(1);
  widget.setHeaderHidden(true);
  widget.setEditTriggers(QAbstractItemView::NoEditTriggers);
  widget.setSelectionMode(QAbstractItemView::SingleSelection);
  widget.setAcceptDrops(true);
  widget.viewport()->setAcceptDrops(true);
  widget.setDragDropMode(QAbstractItemView::DropOnly);
  // The viewport gets the mouse and drag events and the widget itself gets focus and key events;
  // eventFilter tells them apart.
  widget.viewport()->installEventFilter(this);
  widget.installEventFilter(this);

  connect(&widget, &QTreeWidget::currentItemChanged, this,
          [this](QTreeWidgetItem* current, QTreeWidgetItem*) { onCurrentItemChanged(current); });
  connect(&widget, &QTreeWidget::itemExpanded, this, [this](QTreeWidgetItem* item) { onItemExpanded(item); });
  connect(&widget, &QTreeWidget::itemCollapsed, this, [this](QTreeWidgetItem* item) { onItemCollapsed(item); });
  // The delegate is parented to the widget, so it goes when the widget goes.
  delegate_ = new LabelEditDelegate(&widget);
  widget.setItemDelegate(delegate_);
  delegate_->onCommit = [this](const QString& text) { committedText_ = text; };
  delegate_->onEditorGone = [this] {
    // Both this queued call and the closeEditor connection lead to finishEditor; the flag lets
    // only the first call after the editor went do anything.
    editorGone_ = true;
    // The view may close the editor in the middle of its own work (its current
    // item moving): the model hears of it once that is over.
    QMetaObject::invokeMethod(
        this, [this] { finishEditor(); }, Qt::QueuedConnection);
  };
  // Enter and Escape: the view has let the editor go before this runs.
  connect(delegate_, &QAbstractItemDelegate::closeEditor, this, [this] { finishEditor(); });
  slowClick_.setSingleShot(true);
  connect(&slowClick_, &QTimer::timeout, this, [this] { startSlowClickEdit(); });

  // Model coordinates in twips become viewport pixels; at 15 twips per pixel, (300, 150) looks for
  // the item at pixel (20, 10).
  model_.setHitTester([this](double x, double y) { return nodeAt(QPoint(scale_.toPixelsX(x), scale_.toPixelsY(y))); });
  model_.setObserver(this);
  // The scale is passed only when the widget should follow the control's place; a null pointer
  // leaves placement alone.
  applyControlState(widget, model_, placeByModel_ ? &scale_ : nullptr);
  rebuild();
}

TreeBinder::~TreeBinder() { detach(); }

void TreeBinder::detach() {
  // Idempotent, since the destructor calls it again; the delegate hooks are cleared only while the
  // widget, and with it the delegate, still exists.
  if (detached_) return;
  detached_ = true;
  model_.setObserver(nullptr);
  model_.setHitTester(nullptr);
  slowClick_.stop();
  if (widget_ && delegate_ != nullptr) {
    delegate_->onCommit = nullptr;
    delegate_->onEditorGone = nullptr;
  }
}

QTreeWidgetItem* TreeBinder::itemFor(const controls::TreeNode& node) const {
  auto it = items_.find(&node);
  return it == items_.end() ? nullptr : it->second;
}

controls::TreeNode* TreeBinder::nodeFor(const QTreeWidgetItem* item) const {
  if (item == nullptr) return nullptr;
  // The address is trusted only if items_ still knows it, so an item whose node was forgotten
  // gives null instead of a stale pointer.
  auto* node = reinterpret_cast<controls::TreeNode*>(item->data(0, kNodeRole).value<quintptr>());
  return items_.count(node) != 0 ? node : nullptr;
}

controls::TreeNode* TreeBinder::nodeAt(const QPoint& viewportPos) const {
  if (!widget_) return nullptr;
  return nodeFor(widget_->itemAt(viewportPos));
}

void TreeBinder::controlChanged(const controls::Control& control, controls::ControlChange change) {
  if (widget_) applyControlChange(*widget_, control, change, placeByModel_ ? &scale_ : nullptr);
}

// ---- model to widget ----

QTreeWidgetItem* TreeBinder::createItem(const controls::TreeNode& node) {
  // The item is created without a parent; addSubtree places it.
  auto* item = new QTreeWidgetItem;
  item->setData(0, kNodeRole, QVariant::fromValue(reinterpret_cast<quintptr>(&node)));
  item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable | Qt::ItemIsDropEnabled);
  item->setText(0, QString::fromStdString(node.text()));
  item->setIcon(0, icons_.icon(shownImage(node)));
  items_[&node] = item;
  return item;
}

void TreeBinder::addSubtree(const controls::TreeNode& node) {
  QTreeWidgetItem* item = createItem(node);
  const int row = node.indexInParent();
  if (node.parent() == nullptr) {
    widget_->insertTopLevelItem(row, item);
  } else if (QTreeWidgetItem* parent = itemFor(*node.parent())) {
    parent->insertChild(row, item);
  }
  // Depth first: each node's item is registered before its children look their parent item up.
  for (const controls::TreeNode* child : node.children()) addSubtree(*child);
}

// Run after the items are in the widget, since an item's expanded state only takes effect once it
// belongs to a view.
void TreeBinder::applyExpansion(const controls::TreeNode& node) {
  if (QTreeWidgetItem* item = itemFor(node)) {
    item->setExpanded(node.expanded());
    item->setIcon(0, icons_.icon(shownImage(node)));
  }
  for (const controls::TreeNode* child : node.children()) applyExpansion(*child);
}

void TreeBinder::rebuild() {
  if (!widget_) return;
  SyncGuard guard(syncing_);
  widget_->clear();
  items_.clear();
  // All cached node pointers are dropped here, because every item they referred to is about to be
  // deleted.
  slowClickNode_ = nullptr;
  slowClick_.stop();
  shownSelected_ = nullptr;
  shownHighlight_ = nullptr;
  for (const controls::TreeNode* root : model_.roots()) addSubtree(*root);
  for (const controls::TreeNode* root : model_.roots()) applyExpansion(*root);
  applySelection();
  // The recreated items have no background, and shownHighlight_ is already null, so the highlight
  // is drawn afresh without touching a deleted item.
  if (model_.dropHighlight() != nullptr) dropHighlightChanged(model_.dropHighlight());
}

void TreeBinder::treeReset() { rebuild(); }

void TreeBinder::nodeAdded(const controls::TreeNode& node) {
  if (!widget_) return;
  SyncGuard guard(syncing_);
  // A node whose parent has no item cannot be inserted alone, so the whole tree is rebuilt
  // instead.
  if (node.parent() != nullptr && itemFor(*node.parent()) == nullptr) {
    rebuild();
    return;
  }
  addSubtree(node);
  applyExpansion(node);
  // The parent may only now have a child to show expanded, and its icon may follow its expanded
  // state.
  if (node.parent() != nullptr) applyExpansion(*node.parent());
}

void TreeBinder::forgetSubtree(const controls::TreeNode& node) {
  // Children are forgotten first; every cached pointer into the removed subtree is cleared so
  // later events do not use a node that is going away.
  for (const controls::TreeNode* child : node.children()) forgetSubtree(*child);
  items_.erase(&node);
  if (shownSelected_ == &node) shownSelected_ = nullptr;
  if (shownHighlight_ == &node) shownHighlight_ = nullptr;
  if (pressedNode_ == &node) pressedNode_ = nullptr;
  if (slowClickNode_ == &node) {
    slowClickNode_ = nullptr;
    slowClick_.stop();
  }
}

void TreeBinder::nodeAboutToBeRemoved(const controls::TreeNode& node) {
  if (!widget_) return;
  SyncGuard guard(syncing_);
  // The item is looked up before forgetSubtree erases the mapping.
  QTreeWidgetItem* item = itemFor(node);
  forgetSubtree(node);
  delete item;  // takes its child items along
}

void TreeBinder::updateItem(const controls::TreeNode& node) {
  QTreeWidgetItem* item = itemFor(node);
  if (item == nullptr) return;
  SyncGuard guard(syncing_);
  const QString text = QString::fromStdString(node.text());
  if (item->text(0) != text) item->setText(0, text);
  item->setIcon(0, icons_.icon(shownImage(node)));
}

void TreeBinder::nodeChanged(const controls::TreeNode& node) {
  if (widget_) updateItem(node);
}

void TreeBinder::nodeExpandedChanged(const controls::TreeNode& node) {
  if (!widget_) return;
  SyncGuard guard(syncing_);
  if (QTreeWidgetItem* item = itemFor(node)) {
    item->setExpanded(node.expanded());
    item->setIcon(0, icons_.icon(shownImage(node)));
  }
}

// Items are taken out and added back in the model's order.
void TreeBinder::reorderChildren(const controls::TreeNode* parent) {
  QList<QTreeWidgetItem*> taken;
  if (parent == nullptr) {
    while (widget_->topLevelItemCount() > 0) taken.append(widget_->takeTopLevelItem(0));
    for (const controls::TreeNode* node : model_.roots()) {
      if (QTreeWidgetItem* item = itemFor(*node)) widget_->addTopLevelItem(item);
    }
    // Taking items out of the view loses their expanded state, so it is applied again with the
    // icons.
    for (const controls::TreeNode* node : model_.roots()) applyExpansion(*node);
  } else if (QTreeWidgetItem* parentItem = itemFor(*parent)) {
    taken = parentItem->takeChildren();
    for (const controls::TreeNode* node : parent->children()) {
      if (QTreeWidgetItem* item = itemFor(*node)) parentItem->addChild(item);
    }
    applyExpansion(*parent);
  }
}

void TreeBinder::childrenReordered(const controls::TreeNode* parent) {
  if (!widget_) return;
  SyncGuard guard(syncing_);
  reorderChildren(parent);
  // The current item may have been taken out during the reorder, so the selection is shown again.
  applySelection();
}

void TreeBinder::applySelection() {
  if (!widget_) return;
  SyncGuard guard(syncing_);
  const controls::TreeNode* selected = model_.selectedNode();
  const controls::TreeNode* before = shownSelected_;
  shownSelected_ = selected;
  // Icons depend on selection: when B is selected after A, A is redrawn with its plain image and B
  // with its selected image.
  if (before != nullptr && before != selected) updateItem(*before);
  if (selected != nullptr) {
    if (QTreeWidgetItem* item = itemFor(*selected)) {
      widget_->setCurrentItem(item);
      item->setSelected(true);
    }
    updateItem(*selected);
  } else {
    widget_->clearSelection();
    widget_->setCurrentItem(nullptr);
  }
}

void TreeBinder::selectionChanged(const controls::TreeNode*) { applySelection(); }

// The old highlight is cleared only while its item still exists; the new one is the palette's
// highlight colour at alpha 110.
void TreeBinder::dropHighlightChanged(const controls::TreeNode* node) {
  if (!widget_) return;
  SyncGuard guard(syncing_);
  if (shownHighlight_ != nullptr) {
    if (QTreeWidgetItem* item = itemFor(*shownHighlight_)) item->setBackground(0, QBrush());
  }
  shownHighlight_ = node;
  if (node != nullptr) {
    if (QTreeWidgetItem* item = itemFor(*node)) {
      QColor colour = widget_->palette().color(QPalette::Highlight);
      colour.setAlpha(110);
      item->setBackground(0, colour);
    }
  }
}

void TreeBinder::ensureVisibleRequested(const controls::TreeNode& node) {
  if (!widget_) return;
  SyncGuard guard(syncing_);
  for (const controls::TreeNode* p = node.parent(); p != nullptr; p = p->parent()) {
    // Ancestors get the model's own expanded state, not a forced expansion.
    if (QTreeWidgetItem* item = itemFor(*p)) item->setExpanded(p->expanded());
  }
  if (QTreeWidgetItem* item = itemFor(node)) widget_->scrollToItem(item);
}

void TreeBinder::labelEditStarted(const controls::TreeNode& node) {
  if (!widget_) return;
  // A pending slow-click edit would start a second edit.
  slowClick_.stop();
  QTreeWidgetItem* item = itemFor(node);
  if (item == nullptr) return;
  {
    // A node just added and selected may still sit in a closed branch.
    SyncGuard guard(syncing_);
    for (QTreeWidgetItem* parent = item->parent(); parent != nullptr; parent = parent->parent())
      parent->setExpanded(true);
    widget_->setCurrentItem(item);
    widget_->scrollToItem(item);
  }
  // Each edit starts with no committed text and no closed editor.
  committedText_.reset();
  editorGone_ = false;
  // Started from a menu command (New > ... Library), the menu hands the focus
  // back to the control it came from only after the command: the editor,
  // opened now, would lose the focus at once and end the edit. It opens once
  // the events of that hand-over are through.
  QWidget* focus = QApplication::focusWidget();
  // With no focus widget at all the deferred path is taken too, since isAncestorOf(nullptr) is
  // false.
  if (focus != widget_.data() && !widget_->isAncestorOf(focus)) {
    QPointer<QTreeWidget> tree(widget_);
    const controls::TreeNode* editing = &node;
    QTimer::singleShot(0, this, [this, tree, editing] {
      // By the time this runs the tree may be gone, the binder detached, the edit ended or moved
      // to another node, or the node removed.
      if (!tree || detached_ || model_.editingNode() != editing) return;
      QTreeWidgetItem* later = itemFor(*editing);
      if (later == nullptr) return;
      tree->setFocus(Qt::OtherFocusReason);
      tree->editItem(later, 0);
    });
    return;
  }
  widget_->editItem(item, 0);
}

void TreeBinder::labelEditEnded(const controls::TreeNode& node) {
  if (!widget_) return;
  // The model ended the edit itself: its editor goes too.
  closeEditor(node);
  updateItem(node);
}

// Emitting closeEditor with RevertModelCache closes the editor without writing its text into the
// item, and also reaches finishEditor through the connection made in the constructor.
void TreeBinder::closeEditor(const controls::TreeNode& node) {
  QTreeWidgetItem* item = itemFor(node);
  QWidget* editor = item != nullptr ? widget_->itemWidget(item, 0) : nullptr;
  if (editor != nullptr) emit delegate_->closeEditor(editor, QAbstractItemDelegate::RevertModelCache);
}

void TreeBinder::finishEditor() {
  if (!editorGone_) return;
  editorGone_ = false;
  // The committed text is taken and cleared even when the model has no edit open, so it cannot
  // carry over into the next edit.
  const std::optional<QString> text = std::exchange(committedText_, std::nullopt);
  if (detached_ || model_.editingNode() == nullptr) return;
  if (text)
    model_.userFinishLabelEdit(text->toStdString());
  else
    model_.cancelLabelEdit();
}

void TreeBinder::startSlowClickEdit() {
  controls::TreeNode* node = std::exchange(slowClickNode_, nullptr);
  // The edit starts only if the node is still the selected one and no edit is open; a double click
  // clears slowClickNode_ first.
  if (detached_ || node == nullptr || model_.selectedNode() != node || model_.editingNode() != nullptr) return;
  model_.startLabelEdit();
}

// ---- widget to model ----

void TreeBinder::onCurrentItemChanged(QTreeWidgetItem* current) {
  // While a mouse button is down the current item change is not reported; the release reports the
  // click.
  if (syncing_ > 0 || pressing_ || detached_) return;
  // Keyboard navigation: the node under the new current item is clicked.
  if (controls::TreeNode* node = nodeFor(current)) model_.userClickNode(*node);
}

void TreeBinder::onItemExpanded(QTreeWidgetItem* item) {
  if (syncing_ > 0 || detached_) return;
  if (controls::TreeNode* node = nodeFor(item)) {
    model_.userExpand(*node);
    // The model may have removed the node or detached the binder while handling the expansion.
    if (!detached_ && itemFor(*node) != nullptr) updateItem(*node);
  }
}

void TreeBinder::onItemCollapsed(QTreeWidgetItem* item) {
  if (syncing_ > 0 || detached_) return;
  if (controls::TreeNode* node = nodeFor(item)) {
    model_.userCollapse(*node);
    if (!detached_ && itemFor(*node) != nullptr) updateItem(*node);
  }
}

bool TreeBinder::handleDrag(QDragMoveEvent& event, bool drop) {
  return answerDrag(event, scale_, drop, [this, drop](controls::DragEvent& drag) {
    return drop ? model_.userOLEDragDrop(drag) : model_.userOLEDragOver(drag);
  });
}

bool TreeBinder::eventFilter(QObject* watched, QEvent* event) {
  if (!widget_ || detached_) return false;
  if (watched == widget_.data()) {
    if (event->type() == QEvent::FocusIn)
      focusByMouse_ = static_cast<QFocusEvent*>(event)->reason() == Qt::MouseFocusReason;
    if (event->type() == QEvent::KeyPress) slowClick_.stop();
    if (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease) {
      auto* key = static_cast<QKeyEvent*>(event);
      const int code = formKeyCode(key->key());
      // Keys without a form code are left to the widget.
      if (code == 0) return false;
      const int shift = formShiftState(key->modifiers());
      if (event->type() == QEvent::KeyRelease) return model_.userKeyUp(code, shift) == 0;
      // A model answer of 0 swallows the key; otherwise F2 without modifiers opens a label edit.
      if (model_.userKeyDown(code, shift) == 0) return true;
      if (key->key() == Qt::Key_F2 && shift == 0) {
        model_.startLabelEdit();
        return true;
      }
    }
    return false;
  }
  if (watched != widget_->viewport()) return false;
  switch (event->type()) {
    case QEvent::MouseButtonPress: {
      auto* mouse = static_cast<QMouseEvent*>(event);
      pressing_ = true;
      pressedNode_ = nodeAt(mouse->position().toPoint());
      slowClick_.stop();
      slowClickNode_ = nullptr;
      // A slow-click edit is possible only for a plain left press on the already selected node,
      // with the focus already in the tree and no edit open.
      pressOnSelected_ = mouse->button() == Qt::LeftButton && mouse->modifiers() == Qt::NoModifier &&
                         pressedNode_ != nullptr && pressedNode_ == model_.selectedNode() && !focusByMouse_ &&
                         model_.editingNode() == nullptr;
      focusByMouse_ = false;
      model_.userMouseDown(mouseEventFor(*mouse, scale_));
      return false;
    }
    case QEvent::MouseButtonDblClick:
      // The second click of a double click: no label edit.
      slowClick_.stop();
      slowClickNode_ = nullptr;
      pressOnSelected_ = false;
      return false;
    case QEvent::MouseButtonRelease: {
      auto* mouse = static_cast<QMouseEvent*>(event);
      pressing_ = false;
      controls::TreeNode* pressedNode = pressedNode_;
      controls::TreeNode* node = nodeAt(mouse->position().toPoint());
      QTreeWidgetItem* item = node != nullptr ? itemFor(*node) : nullptr;
      // A press on the expand sign is no click on the node.
      const bool onText = item != nullptr && mouse->position().x() >= widget_->visualItemRect(item).left();
      const controls::MouseEvent up = mouseEventFor(*mouse, scale_);
      pressedNode_ = nullptr;
      // The flag is cleared on every release, whether or not this release counts as a slow click.
      const bool slowClick = std::exchange(pressOnSelected_, false) && node != nullptr && node == pressedNode && onText;
      if (node != nullptr && node == pressedNode && onText) model_.userClickNode(*node);
      // userClickNode may have detached the binder, so the model hears no mouse up.
      if (detached_) return false;
      model_.userMouseUp(up);
      if (slowClick && !detached_ && model_.selectedNode() == node) {
        slowClickNode_ = node;
        // A second click within the double-click interval arrives as MouseButtonDblClick and stops
        // the timer.
        slowClick_.start(QApplication::doubleClickInterval());
      }
      return false;
    }
    case QEvent::MouseMove: {
      auto* mouse = static_cast<QMouseEvent*>(event);
      model_.userMouseMove(mouseEventFor(*mouse, scale_));
      return false;
    }
    case QEvent::DragEnter:
    case QEvent::DragMove: return handleDrag(*static_cast<QDragMoveEvent*>(event), false);

    case QEvent::Drop:
      // The drop is answered through the same path as drag over, with the drop flag set.
      return forwardDrop(*static_cast<QDropEvent*>(event),
                         [this](QDragMoveEvent& move, bool drop) { return handleDrag(move, drop); });
    case QEvent::DragLeave: return forwardDragLeave(model_);
    default: return false;
  }
}

}  // namespace kov::ui
