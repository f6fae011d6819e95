/*
 * Builds the options dialog's Qt window from the frmOptions form and ties each widget to its form
 * control through binders. The constructor lays out one tab page per lists_ entry with a label and
 * a check list, then a final page with the settings grid. It then adds the tab binder, the OK and
 * Cancel buttons and the popup, and calls attach last. GridBinder mirrors a controls::Grid into a
 * QTableWidget both ways: user edits and cell moves go to the model, and model changes come back
 * through changed(). The syncing_ counter stops each direction from feeding the other. detach
 * unwinds popup, binders, controls and then the base, and the destructor calls it.
 */
#include "ui/OptionsWindow.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QCursor>
#include <QDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

#include "dialogs/frmOptions.h"
#include "ui/ControlSync.h"
#include "ui/DialogBinders.h"
#include "ui/SimpleBinders.h"

namespace kov::ui {

namespace {

using detail::qt;
using detail::SyncGuard;

// The general settings: captions read-only, values editable, a choice box
// where the model offers choices.
class GridBinder : public ControlBinder {
 public:
  // Headers are hidden because the table is a plain caption and value list; any key typed into a
  // selected cell starts editing it.
  GridBinder(controls::Grid& model, QTableWidget& widget, TwipsScale scale)
      : ControlBinder(model, widget, scale, false), model_(model), table_(widget) {
    table_.horizontalHeader()->setVisible(false);
    table_.verticalHeader()->setVisible(false);
    table_.horizontalHeader()->setStretchLastSection(true);
    table_.setSelectionMode(QAbstractItemView::SingleSelection);
    table_.setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::SelectedClicked |
                           QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed);
    // Only user edits reach the model: syncing_ is nonzero while changed() writes cells, and
    // inEdit_ stops a reentrant itemChanged raised during the model's handling.
    QObject::connect(&table_, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) {
      if (syncing_ != 0 || detached() || inEdit_) return;
      // While inEdit_ is set, changed() ignores notifications raised from inside userEditCell, so
      // the table is not rewritten under the open editor.
      inEdit_ = true;
      model_.userEditCell(item->row(), item->column(), item->text().toStdString());
      inEdit_ = false;
      // A refused or rewritten edit shows once the view has closed its editor.
      QMetaObject::invokeMethod(
          this,
          [this] {
            // detached() is checked again because the binder may be detached before the queued
            // call runs.
            if (!detached()) changed(controls::ControlChange::Content);
          },
          Qt::QueuedConnection);
    });
    // Moves of the current cell reach the model only when the user made them, not while changed()
    // sets the current cell.
    QObject::connect(&table_, &QTableWidget::currentCellChanged, this, [this](int row, int column, int, int) {
      if (syncing_ == 0 && !detached()) model_.userSelectCell(row, column);
    });
    applyAll();
  }

 protected:
  void changed(controls::ControlChange change) override {
    if (inEdit_) return;  // the item is being committed by the view
    // syncing_ is handed to SyncGuard for this call; the signal handlers above ignore everything
    // while syncing_ is nonzero.
    SyncGuard guard(syncing_);
    if (change == controls::ControlChange::Content) refresh();
    if (change == controls::ControlChange::Content || change == controls::ControlChange::Selection) {
      // The current cell is set only when it differs, which avoids a redundant currentCellChanged.
      if (table_.currentRow() != model_.currentRow() || table_.currentColumn() != model_.currentColumn()) {
        table_.setCurrentCell(model_.currentRow(), model_.currentColumn());
      }
    }
  }

 private:
  void refresh() {
    // A change of shape clears the contents and resizes; otherwise cells are updated in place so
    // an unchanged table is not disturbed.
    if (table_.rowCount() != model_.rows() || table_.columnCount() != model_.columns()) {
      table_.clearContents();
      table_.setRowCount(model_.rows());
      table_.setColumnCount(model_.columns());
    }
    for (int row = 0; row < model_.rows(); ++row) {
      for (int column = 0; column < model_.columns(); ++column) refreshCell(row, column);
    }
    // The caption column is fitted to its text, and the last section stretches over the rest.
    table_.resizeColumnToContents(dialogs::frmOptions::kCaptionColumn);
  }

  void refreshCell(int row, int column) {
    const std::vector<std::string>& choices = model_.choices(row, column);
    // A cell with choices is shown as a combo box, created on its first refresh and reused
    // afterwards.
    if (!choices.empty()) {
      auto* combo = qobject_cast<QComboBox*>(table_.cellWidget(row, column));
      if (combo == nullptr) {
        combo = new QComboBox();
        table_.setCellWidget(row, column, combo);
        // Only a user activation reaches the model. The index is checked against the current
        // choices because they may have changed since the combo was filled. The model selects the
        // cell before it receives the edit, in that order.
        QObject::connect(combo, &QComboBox::activated, this, [this, row, column](int index) {
          if (syncing_ != 0 || detached()) return;
          const std::vector<std::string>& offered = model_.choices(row, column);
          if (index >= 0 && index < static_cast<int>(offered.size())) {
            model_.userSelectCell(row, column);
            model_.userEditCell(row, column, offered[static_cast<std::size_t>(index)]);
          }
        });
      }
      QStringList items;
      for (const std::string& choice : choices) items << qt(choice);
      QStringList shown;
      for (int i = 0; i < combo->count(); ++i) shown << combo->itemText(i);
      // The list is rebuilt only when the offered texts differ, because clear() would also reset
      // the current index.
      if (shown != items) {
        combo->clear();
        combo->addItems(items);
      }
      combo->setCurrentIndex(model_.choiceIndex(row, column));
      return;
    }
    // A cell that lost its choices drops its combo and goes back to a plain item.
    if (table_.cellWidget(row, column) != nullptr) table_.removeCellWidget(row, column);
    QTableWidgetItem* item = table_.item(row, column);
    if (item == nullptr) {
      item = new QTableWidgetItem();
      Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
      // The caption column stays read-only; every other plain cell can be edited.
      if (column != dialogs::frmOptions::kCaptionColumn) flags |= Qt::ItemIsEditable;
      item->setFlags(flags);
      table_.setItem(row, column, item);
    }
    const QString text = qt(model_.cell(row, column));
    // Text is set only when it differs, which avoids needless itemChanged signals and repaints.
    if (item->text() != text) item->setText(text);
  }

  controls::Grid& model_;
  QTableWidget& table_;
  int syncing_ = 0;
  bool inEdit_ = false;
};

}  // namespace

OptionsWindow::OptionsWindow(dialogs::frmOptions& form, TwipsScale scale)
    : FormView(form, dialogWindow(), scale), options_(form), controls_(*this, scale) {
  QWidget& area = window();
  auto* layout = new QVBoxLayout(&area);
  tabs_ = new QTabWidget(&area);
  tabs_->setObjectName("tabOptions");
  // Whole captions, all in view: without scroll arrows the strip's full width
  // is the dialog's smallest width.
  tabs_->setElideMode(Qt::ElideNone);
  tabs_->setUsesScrollButtons(false);
  layout->addWidget(tabs_, 1);

  std::vector<QWidget*> pages;
  // One page per lists_ entry, each paired by index with form.lblDisp and form.lstOptions.
  for (std::size_t kind = 0; kind < lists_.size(); ++kind) {
    auto* page = new QWidget(tabs_);
    page->setObjectName("picOptions");
    auto* pageLayout = new QVBoxLayout(page);
    pageLayout->addWidget(controls_.label(form.lblDisp[kind], page, false));
    lists_[kind] = new QListWidget(page);
    lists_[kind]->setObjectName("lstOptions");
    pageLayout->addWidget(lists_[kind], 1);
    binders_.push_back(std::make_unique<CheckListBinder>(form.lstOptions[kind], *lists_[kind], scale));
    registerControl(form.lstOptions[kind], *lists_[kind]);
    pages.push_back(page);
  }
  auto* generalPage = new QWidget(tabs_);
  generalPage->setObjectName("picOptions");
  auto* generalLayout = new QVBoxLayout(generalPage);
  grid_ = new QTableWidget(generalPage);
  grid_->setObjectName("TvrOptions");
  generalLayout->addWidget(grid_, 1);
  // The settings page comes after all check-list pages, so it is the last tab.
  binders_.push_back(std::make_unique<GridBinder>(form.TvrOptions, *grid_, scale));
  registerControl(form.TvrOptions, *grid_);
  pages.push_back(generalPage);
  // The pages exist before the tabs are mirrored.
  binders_.push_back(std::make_unique<TabBinder>(form.tabOptions, *tabs_, pages, scale));
  registerControl(form.tabOptions, *tabs_);

  auto* buttons = new QHBoxLayout();
  buttons->addStretch(1);
  buttons->addWidget(controls_.button(form.cmdOk, &area, false));
  buttons->addWidget(controls_.button(form.cmdCancel, &area, false));
  layout->addLayout(buttons);

  popup_ = std::make_unique<DialogPopup>(form.atvOptions, area);
  // attach runs only after every widget and binder exists.
  attach();
}

// Qualified so that this class's detach is the one that runs.
OptionsWindow::~OptionsWindow() { OptionsWindow::detach(); }

void OptionsWindow::detach() {
  // Tears down in reverse order of construction: popup, then binders, then controls, then the
  // base.
  if (popup_) popup_->detach();
  for (const auto& binder : binders_) binder->detach();
  controls_.detachAll();
  FormView::detach();
}

bool OptionsWindow::keyNotTaken(QKeyEvent& event) {
  // Returns true only when Esc is turned into a Cancel click.
  if (event.key() != Qt::Key_Escape) return false;
  // Esc while a cell is edited belongs to the editor.
  QWidget* focus = QApplication::focusWidget();
  // A focus widget inside the grid, other than the grid itself, counts as an open cell editor. A
  // combo box is excluded, so Esc on a choice cell still cancels the dialog.
  const bool editing =
      focus != nullptr && focus != grid_ && grid_->isAncestorOf(focus) && qobject_cast<QComboBox*>(focus) == nullptr;
  if (editing) return false;
  options_.cmdCancel.userClick();
  return true;
}

std::unique_ptr<FormView> createOptionsWindow(controls::Form& form, TwipsScale scale) {
  auto* options = dynamic_cast<dialogs::frmOptions*>(&form);
  // Any other form type yields nullptr.
  if (options == nullptr) return nullptr;
  return std::make_unique<OptionsWindow>(*options, scale);
}

}  // namespace kov::ui
