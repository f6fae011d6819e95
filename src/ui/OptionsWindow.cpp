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
#include "ui/SimpleBinders.h"

namespace kov::ui {

namespace {

struct SyncGuard {
  explicit SyncGuard(int& depth) : depth_(depth) { ++depth_; }
  ~SyncGuard() { --depth_; }
  int& depth_;
};

QString qt(const std::string& text) { return QString::fromStdString(text); }

// The tab control as a QTabWidget over the view's pages, one per tab.
class TabBinder : public ControlBinder {
 public:
  TabBinder(controls::TabStrip& model, QTabWidget& widget, std::vector<QWidget*> pages, TwipsScale scale)
      : ControlBinder(model, widget, scale, false), model_(model), tabs_(widget), pages_(std::move(pages)) {
    QObject::connect(&tabs_, &QTabWidget::currentChanged, this, [this](int index) {
      if (syncing_ == 0 && !detached() && index >= 0) model_.userSelectTab(index);
    });
    applyAll();
  }

 protected:
  void changed(controls::ControlChange change) override {
    if (change != controls::ControlChange::Content && change != controls::ControlChange::Selection) return;
    SyncGuard guard(syncing_);
    const int count = std::min(model_.count(), static_cast<int>(pages_.size()));
    if (tabs_.count() != count) {
      tabs_.clear();
      for (int i = 0; i < count; ++i) tabs_.addTab(pages_[static_cast<std::size_t>(i)], QString());
    }
    for (int i = 0; i < count; ++i) tabs_.setTabText(i, qt(model_.tabCaption(i)));
    if (model_.selectedIndex() >= 0 && model_.selectedIndex() < count) tabs_.setCurrentIndex(model_.selectedIndex());
  }

 private:
  controls::TabStrip& model_;
  QTabWidget& tabs_;
  std::vector<QWidget*> pages_;
  int syncing_ = 0;
};

// A check list as a QListWidget with checkable items.
class CheckListBinder : public ControlBinder {
 public:
  CheckListBinder(controls::CheckList& model, QListWidget& widget, TwipsScale scale)
      : ControlBinder(model, widget, scale, false), model_(model), list_(widget) {
    list_.viewport()->installEventFilter(this);
    QObject::connect(&list_, &QListWidget::itemChanged, this, [this](QListWidgetItem* item) {
      if (syncing_ != 0 || detached()) return;
      const int row = list_.row(item);
      if (model_.checked(row) != (item->checkState() == Qt::Checked)) model_.userToggleCheck(row);
    });
    QObject::connect(&list_, &QListWidget::currentRowChanged, this, [this](int row) {
      if (syncing_ == 0 && !detached() && row >= 0) model_.userClickEntry(row);
    });
    applyAll();
  }

 protected:
  void changed(controls::ControlChange change) override {
    SyncGuard guard(syncing_);
    if (change == controls::ControlChange::Content) {
      if (list_.count() != model_.count()) {
        list_.clear();
        for (int i = 0; i < model_.count(); ++i) {
          auto* item = new QListWidgetItem(&list_);
          item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        }
      }
      for (int i = 0; i < model_.count(); ++i) {
        QListWidgetItem* item = list_.item(i);
        const QString text = qt(model_.text(i));
        if (item->text() != text) item->setText(text);
        // An item without a check state reads as unchecked but shows no box
        // and ignores clicks: an unchecked entry must set its state too.
        const Qt::CheckState state = model_.checked(i) ? Qt::Checked : Qt::Unchecked;
        const QVariant shown = item->data(Qt::CheckStateRole);
        if (!shown.isValid() || item->checkState() != state) item->setCheckState(state);
      }
    }
    if (change == controls::ControlChange::Content || change == controls::ControlChange::Selection) {
      if (list_.currentRow() != model_.listIndex()) list_.setCurrentRow(model_.listIndex());
    }
  }

  bool eventFilter(QObject* watched, QEvent* event) override {
    // Mouse events of an item view arrive at its viewport.
    if (!detached() && watched == list_.viewport() && event->type() == QEvent::MouseButtonRelease) {
      model_.userMouseUp(mouseEventFor(*static_cast<QMouseEvent*>(event), scale()));
      return false;
    }
    return ControlBinder::eventFilter(watched, event);
  }

 private:
  controls::CheckList& model_;
  QListWidget& list_;
  int syncing_ = 0;
};

// The general settings: captions read-only, values editable, a choice box
// where the model offers choices.
class GridBinder : public ControlBinder {
 public:
  GridBinder(controls::Grid& model, QTableWidget& widget, TwipsScale scale)
      : ControlBinder(model, widget, scale, false), model_(model), table_(widget) {
    table_.horizontalHeader()->setVisible(false);
    table_.verticalHeader()->setVisible(false);
    table_.horizontalHeader()->setStretchLastSection(true);
    table_.setSelectionMode(QAbstractItemView::SingleSelection);
    table_.setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::SelectedClicked |
                           QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed);
    QObject::connect(&table_, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) {
      if (syncing_ != 0 || detached() || inEdit_) return;
      inEdit_ = true;
      model_.userEditCell(item->row(), item->column(), item->text().toStdString());
      inEdit_ = false;
      // A refused or rewritten edit shows once the view has closed its editor.
      QMetaObject::invokeMethod(
          this,
          [this] {
            if (!detached()) changed(controls::ControlChange::Content);
          },
          Qt::QueuedConnection);
    });
    QObject::connect(&table_, &QTableWidget::currentCellChanged, this, [this](int row, int column, int, int) {
      if (syncing_ == 0 && !detached()) model_.userSelectCell(row, column);
    });
    applyAll();
  }

 protected:
  void changed(controls::ControlChange change) override {
    if (inEdit_) return;  // the item is being committed by the view
    SyncGuard guard(syncing_);
    if (change == controls::ControlChange::Content) refresh();
    if (change == controls::ControlChange::Content || change == controls::ControlChange::Selection) {
      if (table_.currentRow() != model_.currentRow() || table_.currentColumn() != model_.currentColumn()) {
        table_.setCurrentCell(model_.currentRow(), model_.currentColumn());
      }
    }
  }

 private:
  void refresh() {
    if (table_.rowCount() != model_.rows() || table_.columnCount() != model_.columns()) {
      table_.clearContents();
      table_.setRowCount(model_.rows());
      table_.setColumnCount(model_.columns());
    }
    for (int row = 0; row < model_.rows(); ++row) {
      for (int column = 0; column < model_.columns(); ++column) refreshCell(row, column);
    }
    table_.resizeColumnToContents(dialogs::frmOptions::kCaptionColumn);
  }

  void refreshCell(int row, int column) {
    const std::vector<std::string>& choices = model_.choices(row, column);
    if (!choices.empty()) {
      auto* combo = qobject_cast<QComboBox*>(table_.cellWidget(row, column));
      if (combo == nullptr) {
        combo = new QComboBox();
        table_.setCellWidget(row, column, combo);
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
      if (shown != items) {
        combo->clear();
        combo->addItems(items);
      }
      combo->setCurrentIndex(model_.choiceIndex(row, column));
      return;
    }
    if (table_.cellWidget(row, column) != nullptr) table_.removeCellWidget(row, column);
    QTableWidgetItem* item = table_.item(row, column);
    if (item == nullptr) {
      item = new QTableWidgetItem();
      Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
      if (column != dialogs::frmOptions::kCaptionColumn) flags |= Qt::ItemIsEditable;
      item->setFlags(flags);
      table_.setItem(row, column, item);
    }
    const QString text = qt(model_.cell(row, column));
    if (item->text() != text) item->setText(text);
  }

  controls::Grid& model_;
  QTableWidget& table_;
  int syncing_ = 0;
  bool inEdit_ = false;
};

std::unique_ptr<QWidget> dialogWindow() {
  auto dialog = std::make_unique<QDialog>();
  dialog->setWindowFlag(Qt::WindowContextHelpButtonHint, false);
  return dialog;
}

}  // namespace

// The popup menus of atvOptions, built from the model when it asks for one.
class OptionsWindow::PopupMirror : public controls::BandsObserver {
 public:
  PopupMirror(controls::Bands& model, QWidget& window) : model_(model), window_(&window) { model_.setObserver(this); }
  ~PopupMirror() override { detach(); }
  void detach() {
    if (detached_) return;
    detached_ = true;
    model_.setObserver(nullptr);
  }

  void popupRequested(const controls::Band& band, double /*x*/, double /*y*/) override {
    if (detached_ || !window_) return;
    const std::string bandName = band.name();
    QMenu menu(window_);
    for (const controls::Tool* tool : band.tools()) {
      if (!tool->visible()) continue;
      if (tool->type() == controls::ToolType::Separator) {
        menu.addSeparator();
        continue;
      }
      QAction* action = menu.addAction(qt(tool->caption()));
      action->setEnabled(tool->enabled());
      if (!tool->shortcutText().empty()) {
        action->setShortcut(QKeySequence(qt(tool->shortcutText())));
        action->setShortcutVisibleInContextMenu(true);
      }
      action->setData(tool->id());
    }
    // Shown where the user released the mouse button.
    QAction* chosen = menu.exec(QCursor::pos());
    if (chosen == nullptr || detached_) return;
    const int id = chosen->data().toInt();
    const controls::Band* current = model_.band(bandName);
    if (current == nullptr) return;
    for (controls::Tool* tool : current->tools()) {
      if (tool->id() == id) {
        model_.userClickTool(*tool);
        return;
      }
    }
  }

 private:
  controls::Bands& model_;
  QPointer<QWidget> window_;
  bool detached_ = false;
};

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

  popup_ = std::make_unique<PopupMirror>(form.atvOptions, area);
  attach();
}

OptionsWindow::~OptionsWindow() { OptionsWindow::detach(); }

void OptionsWindow::detach() {
  if (popup_) popup_->detach();
  for (const auto& binder : binders_) binder->detach();
  controls_.detachAll();
  FormView::detach();
}

bool OptionsWindow::keyNotTaken(QKeyEvent& event) {
  if (event.key() != Qt::Key_Escape) return false;
  // Esc while a cell is edited belongs to the editor.
  QWidget* focus = QApplication::focusWidget();
  const bool editing =
      focus != nullptr && focus != grid_ && grid_->isAncestorOf(focus) && qobject_cast<QComboBox*>(focus) == nullptr;
  if (editing) return false;
  options_.cmdCancel.userClick();
  return true;
}

std::unique_ptr<FormView> createOptionsWindow(controls::Form& form, TwipsScale scale) {
  auto* options = dynamic_cast<dialogs::frmOptions*>(&form);
  if (options == nullptr) return nullptr;
  return std::make_unique<OptionsWindow>(*options, scale);
}

}  // namespace kov::ui
