#include "ui/SearchSeqWindow.h"

#include <QCursor>
#include <QDialog>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QKeySequence>
#include <QListWidget>
#include <QMenu>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include "dialogs/frmSearchSeq.h"
#include "ui/ControlSync.h"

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

// A check list as a QListWidget whose every item carries a check box. A
// click on an entry is a click for the model even when the entry was current
// already: the Up and Down buttons follow the first click.
class CheckListBinder : public ControlBinder {
 public:
  CheckListBinder(controls::CheckList& model, QListWidget& widget, TwipsScale scale)
      : ControlBinder(model, widget, scale, false), model_(model), list_(widget) {
    list_.setSelectionMode(QAbstractItemView::SingleSelection);
    list_.viewport()->installEventFilter(this);
    QObject::connect(&list_, &QListWidget::itemChanged, this, [this](QListWidgetItem* item) {
      if (syncing_ != 0 || detached()) return;
      const int row = list_.row(item);
      if (model_.checked(row) != (item->checkState() == Qt::Checked)) model_.userToggleCheck(row);
    });
    QObject::connect(&list_, &QListWidget::currentRowChanged, this, [this](int row) {
      if (syncing_ != 0 || detached() || row < 0) return;
      clickedInPress_ = true;
      model_.userClickEntry(row);
    });
    QObject::connect(&list_, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
      if (syncing_ != 0 || detached() || clickedInPress_) return;
      model_.userClickEntry(list_.row(item));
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
        // An item without a check state shows no box: unchecked entries set theirs too.
        const Qt::CheckState state = model_.checked(i) ? Qt::Checked : Qt::Unchecked;
        if (!item->data(Qt::CheckStateRole).isValid() || item->checkState() != state) item->setCheckState(state);
      }
    }
    if (change == controls::ControlChange::Content || change == controls::ControlChange::Selection) {
      if (list_.currentRow() != model_.listIndex()) list_.setCurrentRow(model_.listIndex());
    }
  }

  bool eventFilter(QObject* watched, QEvent* event) override {
    // Mouse events of an item view arrive at its viewport.
    if (!detached() && watched == list_.viewport()) {
      if (event->type() == QEvent::MouseButtonPress) clickedInPress_ = false;
      if (event->type() == QEvent::MouseButtonRelease) {
        model_.userMouseUp(mouseEventFor(*static_cast<QMouseEvent*>(event), scale()));
        return false;
      }
    }
    return ControlBinder::eventFilter(watched, event);
  }

 private:
  controls::CheckList& model_;
  QListWidget& list_;
  int syncing_ = 0;
  bool clickedInPress_ = false;
};

std::unique_ptr<QWidget> dialogWindow() {
  auto dialog = std::make_unique<QDialog>();
  dialog->setWindowFlag(Qt::WindowContextHelpButtonHint, false);
  return dialog;
}

}  // namespace

// The popup menu of atvSearchSeq, built from the model when it asks for one.
class SearchSeqWindow::PopupMirror : public controls::BandsObserver {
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

SearchSeqWindow::SearchSeqWindow(dialogs::frmSearchSeq& form, TwipsScale scale)
    : FormView(form, dialogWindow(), scale), searchSeq_(form), controls_(*this, scale) {
  QWidget& area = window();
  auto* layout = new QVBoxLayout(&area);
  tabs_ = new QTabWidget(&area);
  tabs_->setObjectName("tabSearchSeq");
  // Whole captions, all in view.
  tabs_->setElideMode(Qt::ElideNone);
  tabs_->setUsesScrollButtons(false);
  layout->addWidget(tabs_, 1);

  std::vector<QWidget*> pages;
  for (std::size_t kind = 0; kind < lists_.size(); ++kind) {
    auto* page = new QWidget(tabs_);
    page->setObjectName("picSearchSeq");
    auto* pageLayout = new QHBoxLayout(page);
    lists_[kind] = new QListWidget(page);
    lists_[kind]->setObjectName("lstSearchSeq");
    // Long library names stay readable: the list scrolls rather than cuts them.
    lists_[kind]->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    lists_[kind]->setMinimumSize(160, 120);
    pageLayout->addWidget(lists_[kind], 1);
    binders_.push_back(std::make_unique<CheckListBinder>(form.lstSearchSeq[kind], *lists_[kind], scale));
    registerControl(form.lstSearchSeq[kind], *lists_[kind]);
    auto* buttons = new QVBoxLayout();
    up_[kind] = controls_.button(form.cmdUp[kind], page, false);
    down_[kind] = controls_.button(form.cmdDown[kind], page, false);
    buttons->addWidget(up_[kind]);
    buttons->addWidget(down_[kind]);
    buttons->addStretch(1);
    pageLayout->addLayout(buttons);
    pages.push_back(page);
  }
  // The pages exist before the tabs are mirrored.
  binders_.push_back(std::make_unique<TabBinder>(form.tabSearchSeq, *tabs_, pages, scale));
  registerControl(form.tabSearchSeq, *tabs_);

  auto* buttons = new QHBoxLayout();
  buttons->addStretch(1);
  ok_ = controls_.button(form.cmdOk, &area, false);
  cancel_ = controls_.button(form.cmdCancel, &area, false);
  buttons->addWidget(ok_);
  buttons->addWidget(cancel_);
  layout->addLayout(buttons);

  popup_ = std::make_unique<PopupMirror>(form.atvSearchSeq, area);
  attach();
}

SearchSeqWindow::~SearchSeqWindow() { SearchSeqWindow::detach(); }

void SearchSeqWindow::detach() {
  if (popup_) popup_->detach();
  for (const auto& binder : binders_) binder->detach();
  controls_.detachAll();
  FormView::detach();
}

bool SearchSeqWindow::keyNotTaken(QKeyEvent& event) {
  if (event.key() != Qt::Key_Escape) return false;
  // Esc is Cancel, and refused with it while Cancel is disabled.
  searchSeq_.cmdCancel.userClick();
  return true;
}

std::unique_ptr<FormView> createSearchSeqWindow(controls::Form& form, TwipsScale scale) {
  auto* searchSeq = dynamic_cast<dialogs::frmSearchSeq*>(&form);
  if (searchSeq == nullptr) return nullptr;
  return std::make_unique<SearchSeqWindow>(*searchSeq, scale);
}

}  // namespace kov::ui
