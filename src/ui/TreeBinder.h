#pragma once
// Mirrors a tree model into a QTreeWidget, change by change, and forwards what
// the user does in the widget (clicks, expand and collapse, label edits, mouse,
// keys, drag over and drop) to the model's user... methods.
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <optional>
#include <unordered_map>

#include "controls/TreeModel.h"
#include "ui/Icons.h"
#include "ui/Twips.h"

#include <QTreeWidget>

class QDropEvent;
class QDragMoveEvent;

namespace kov::ui {

class LabelEditDelegate;

class TreeBinder : public QObject, public controls::TreeObserver {
  Q_OBJECT
 public:
  // With a placement scale the widget also follows the control's place.
  TreeBinder(controls::TreeModel& model, QTreeWidget& widget, TwipsScale scale, bool placeByModel = false);
  ~TreeBinder() override;

  controls::TreeModel& model() const { return model_; }
  // Stops mirroring and forwarding at once (the form is going away); the
  // binder itself may be deleted later.
  void detach();
  bool detached() const { return detached_; }
  QTreeWidget& widget() const { return *widget_; }
  QTreeWidgetItem* itemFor(const controls::TreeNode& node) const;
  controls::TreeNode* nodeFor(const QTreeWidgetItem* item) const;

  // ControlObserver and TreeObserver.
  void controlChanged(const controls::Control& control, controls::ControlChange change) override;
  void treeReset() override;
  void nodeAdded(const controls::TreeNode& node) override;
  void nodeAboutToBeRemoved(const controls::TreeNode& node) override;
  void nodeChanged(const controls::TreeNode& node) override;
  void nodeExpandedChanged(const controls::TreeNode& node) override;
  void childrenReordered(const controls::TreeNode* parent) override;
  void selectionChanged(const controls::TreeNode* selected) override;
  void dropHighlightChanged(const controls::TreeNode* node) override;
  void ensureVisibleRequested(const controls::TreeNode& node) override;
  void labelEditStarted(const controls::TreeNode& node) override;
  void labelEditEnded(const controls::TreeNode& node) override;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void rebuild();
  QTreeWidgetItem* createItem(const controls::TreeNode& node);
  void addSubtree(const controls::TreeNode& node);
  void forgetSubtree(const controls::TreeNode& node);
  void updateItem(const controls::TreeNode& node);
  void reorderChildren(const controls::TreeNode* parent);
  void applyExpansion(const controls::TreeNode& node);
  void applySelection();
  controls::TreeNode* nodeAt(const QPoint& viewportPos) const;
  bool handleDrag(QDragMoveEvent& event, bool drop);

  void onCurrentItemChanged(QTreeWidgetItem* current);
  void onItemExpanded(QTreeWidgetItem* item);
  void onItemCollapsed(QTreeWidgetItem* item);
  // The label editor went: the model's edit ends with the committed text, or
  // without a change when nothing was committed (Escape).
  void finishEditor();
  void closeEditor(const controls::TreeNode& node);
  void startSlowClickEdit();

  controls::TreeModel& model_;
  QPointer<QTreeWidget> widget_;
  TwipsScale scale_;
  bool placeByModel_;
  IconCache icons_;
  std::unordered_map<const controls::TreeNode*, QTreeWidgetItem*> items_;
  const controls::TreeNode* shownSelected_ = nullptr;
  const controls::TreeNode* shownHighlight_ = nullptr;
  // Set while the binder itself changes the widget, so that its signals are not
  // taken for the user's.
  int syncing_ = 0;
  // A mouse press is being handled: the click is reported on release.
  bool pressing_ = false;
  bool detached_ = false;
  controls::TreeNode* pressedNode_ = nullptr;
  LabelEditDelegate* delegate_ = nullptr;
  std::optional<QString> committedText_;
  bool editorGone_ = false;
  // A click on the node that was selected already starts an edit once the
  // double-click time has passed without a second click.
  bool pressOnSelected_ = false;
  // The focus came with this press: no edit.
  bool focusByMouse_ = false;
  QTimer slowClick_;
  controls::TreeNode* slowClickNode_ = nullptr;
};

}  // namespace kov::ui
