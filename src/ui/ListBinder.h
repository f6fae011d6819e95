#pragma once
// Mirrors a list model into one Qt widget with its four view styles (icons,
// small icons, list, report with columns and sub-items) and forwards what the
// user does (clicks, selection, double click, column clicks, label edits,
// mouse, keys, drag over and drop) to the model's user... methods. A drag that
// the form starts runs as a QDrag.
#include <QListView>
#include <QObject>
#include <QPointer>
#include <QStackedWidget>
#include <QTimer>
#include <QTreeView>
#include <functional>
#include <optional>

#include "controls/ListModel.h"
#include "ui/LabelEditDelegate.h"
#include "ui/ListItemModel.h"
#include "ui/Twips.h"

class QDragMoveEvent;
class QFont;
class QItemSelection;
class QMouseEvent;

namespace kov::ui {

// Report cells: a full path loses its middle, so that the file name stays
// in view; other texts are cut at their end.
class ReportItemDelegate : public LabelEditDelegate {
  Q_OBJECT
 public:
  using LabelEditDelegate::LabelEditDelegate;
  void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;
};

// The list control's widget: a list view for styles 0 to 2 and a tree view with
// a header for the report style, over one item model and one selection.
class ListViewWidget : public QStackedWidget {
  Q_OBJECT
 public:
  explicit ListViewWidget(QWidget* parent = nullptr);
  QListView& listView() const { return *list_; }
  QTreeView& reportView() const { return *report_; }
  // The view of the current style.
  QAbstractItemView& currentView() const;

 private:
  QListView* list_;
  QTreeView* report_;
};

class ListBinder : public QObject, public controls::ListObserver {
  Q_OBJECT
 public:
  ListBinder(controls::ListModel& model, ListViewWidget& widget, TwipsScale scale, bool placeByModel = false);
  ~ListBinder() override;

  controls::ListModel& model() const { return model_; }
  ListViewWidget& widget() const { return *widget_; }
  ListItemModel& itemModel() const { return *itemModel_; }
  // Stops mirroring and forwarding at once; the binder may be deleted later.
  void detach();
  bool detached() const { return detached_; }

  void controlChanged(const controls::Control& control, controls::ControlChange change) override;
  void listReset() override;
  void columnsChanged() override;
  void itemAdded(const controls::ListItem& item) override;
  void itemAboutToBeRemoved(const controls::ListItem& item) override;
  void itemRemoved(std::size_t index) override;
  void itemChanged(const controls::ListItem& item) override;
  void itemsReordered() override;
  void selectionChanged() override;
  void viewStyleChanged(controls::ListViewStyle style) override;
  void ensureVisibleRequested(const controls::ListItem& item) override;
  void labelEditStarted(const controls::ListItem& item) override;
  void labelEditEnded(const controls::ListItem& item) override;
  void dragRequested(const controls::DragData& data, int allowedEffects) override;

  // The widest name of the whole listing in pixels (-1: unknown), so that the
  // small-icon and list cells keep one size from page to page; the names the
  // list holds count too.
  void setListingTextWidth(std::function<int(const QFont&)> provider);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void applyStyle();
  // The small-icon and list styles: one cell size, as wide as the widest name.
  void fitGrid();
  void growGrid(const controls::ListItem& item);
  void applyGrid();
  int textWidth(const controls::ListItem& item) const;
  void applyColumns();
  // Columns of kAutoColumnWidth take the width of their content, once the
  // list has rows and is shown.
  void sizeColumnsToContent();
  int contentWidth(int column) const;
  void applySortIndicator();
  void onSectionResized(int section, int newSize);
  void applySelection();
  void scrollTo(const QModelIndex& index);
  void onQtSelectionChanged();
  void onClicked(const QModelIndex& index);
  // The label editor went: the model's edit ends with the committed text, or
  // without a change when nothing was committed (Escape).
  void finishEditor();
  void closeEditor(const controls::ListItem& item);
  void startSlowClickEdit();
  void stopSlowClick();
  bool handleDrag(QDragMoveEvent& event, bool drop);
  // A mouse event of a view's viewport in the list control's coordinates.
  controls::MouseEvent controlMouseEvent(const QMouseEvent& event, const QAbstractItemView& view) const;

  controls::ListModel& model_;
  QPointer<ListViewWidget> widget_;
  TwipsScale scale_;
  bool placeByModel_;
  ListItemModel* itemModel_;
  int syncing_ = 0;
  bool detached_ = false;
  int widestText_ = 0;  // pixels, of the names the list shows
  std::function<int(const QFont&)> listingTextWidth_;
  bool autoSizeQueued_ = false;
  // The user holds a mouse button on the header: its resizes are the user's.
  bool headerPressed_ = false;
  // A double click replaced the listing: the rest of that gesture (release,
  // moves) must not select in the new one.
  bool swallowGesture_ = false;
  // A key the view goes on to handle: the current item it moves to is clicked.
  bool keyNavigating_ = false;
  std::optional<QString> committedText_;
  bool editorGone_ = false;
  // A click on the item that was focused and selected already starts an edit
  // once the double-click time has passed without a second click.
  const controls::ListItem* pressedSelected_ = nullptr;
  bool focusByMouse_ = false;
  QTimer slowClick_;
  const controls::ListItem* slowClickItem_ = nullptr;
};

}  // namespace kov::ui
