#pragma once
// The explorer window (frmLibexplr): the menu bar and toolbars of the menu and
// toolbar control, and in the client area the library tree on the left, the
// splitter bar, the list on the right with the paging bar under it, and the
// status bar along the bottom. Panes go where the form's models place them;
// while the form leaves them unplaced the window lays them out the same way
// itself. The splitter is a bar the user drags; its drop goes to the control
// it lands on.
#include <QRubberBand>
#include <array>
#include <memory>
#include <string>

#include "ui/BoundControls.h"
#include "ui/FormView.h"

class QFont;
class QLineEdit;
class QMainWindow;
class QPushButton;
class QStatusBar;
class QTreeWidget;

namespace kov::explorer {
class frmLibexplr;
}

namespace kov::ui {

class BandsBinder;
class ListViewWidget;
class PictureWidget;

class ExplorerWindow : public FormView {
  Q_OBJECT
 public:
  ExplorerWindow(explorer::frmLibexplr& form, TwipsScale scale);
  ~ExplorerWindow() override;

  QMainWindow& mainWindow() const;
  QWidget& paneArea() const { return *paneArea_; }
  QTreeWidget& tree() const { return *tree_; }
  ListViewWidget& list() const { return *list_; }
  PictureWidget& splitter() const { return *splitter_; }
  PictureWidget& pagingBar() const { return *pagingBar_; }
  QPushButton& pagingButton(int index) const { return *pagingButtons_[static_cast<std::size_t>(index)]; }
  QLineEdit& pageNumber() const { return *pageNumber_; }
  QLineEdit& pageCaption() const { return *pageCaption_; }
  QStatusBar& statusBar() const { return *statusBar_; }
  BandsBinder& bands() const { return *bands_; }

  // Drops the splitter bar at a point of the client area (pixels): the
  // control under the point hears of it, as when the user drags the bar there.
  void dropSplitterAt(const QPoint& clientPos);

  void detach() override;

 protected:
  void clientResized() override;
  void clientArranged() override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void layoutPanes();
  // The paging controls in the bar's order, wrapped into as many rows as the
  // bar's width needs so that none is cut; the bar gets the height of them.
  void layoutPagingBar();
  int pagingRowHeight() const;
  // The widths the paging controls need, in the bar's order.
  std::array<int, 7> pagingWidths() const;
  void updateMinimumSize();
  // The bar gets a new height: the panes are laid out again around it.
  void setPagingBarHeight(int pixels);
  // The widest name of the objects of the listing shown (-1 for a listing
  // of library files, which the list holds whole).
  int listingTextWidth(const QFont& font);
  // Places a control's model where the window's own layout puts it (pixels of
  // its container).
  void placeModel(controls::Control& control, const QRect& rect);

  explorer::frmLibexplr& explorer_;
  std::unique_ptr<BoundControls> controls_;
  std::unique_ptr<BandsBinder> bands_;
  QWidget* paneArea_ = nullptr;
  QTreeWidget* tree_ = nullptr;
  ListViewWidget* list_ = nullptr;
  PictureWidget* splitter_ = nullptr;
  PictureWidget* pagingBar_ = nullptr;
  std::array<QPushButton*, 5> pagingButtons_{};
  QLineEdit* pageNumber_ = nullptr;
  QLineEdit* pageCaption_ = nullptr;
  QStatusBar* statusBar_ = nullptr;
  QRubberBand* dragLine_ = nullptr;
  bool draggingSplitter_ = false;
  // The window lays the panes out until the form does it.
  bool formLaysOut_ = false;
  QRect lastTreeModel_;
  int splitterX_ = -1;  // pixels, own layout
  int pagingRows_ = 1;
  bool arrangingPaging_ = false;
  // The listing whose widest name was measured last, and that width.
  std::string measuredListing_;
  int measuredWidth_ = -1;
};

}  // namespace kov::ui
