#pragma once
// What the explorer's dialog windows share: the tab control over pages, check
// lists with a box on every entry, the popup menus of the dialog's toolbar
// control and the window itself.
#include <QAbstractItemView>
#include <QCursor>
#include <QDialog>
#include <QKeySequence>
#include <QListWidget>
#include <QMenu>
#include <QMouseEvent>
#include <QPointer>
#include <QTabWidget>
#include <QWidget>
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "controls/Bands.h"
#include "controls/CheckList.h"
#include "controls/TabStrip.h"
#include "ui/ControlSync.h"

namespace kov::ui {

namespace detail {

// Model changes made while the view itself is updating are not echoed back.
struct SyncGuard {
  explicit SyncGuard(int& depth) : depth_(depth) { ++depth_; }
  ~SyncGuard() { --depth_; }
  int& depth_;
};

inline QString qt(const std::string& text) { return QString::fromStdString(text); }

}  // namespace detail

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
    detail::SyncGuard guard(syncing_);
    const int count = std::min(model_.count(), static_cast<int>(pages_.size()));
    if (tabs_.count() != count) {
      tabs_.clear();
      for (int i = 0; i < count; ++i) tabs_.addTab(pages_[static_cast<std::size_t>(i)], QString());
    }
    for (int i = 0; i < count; ++i) tabs_.setTabText(i, detail::qt(model_.tabCaption(i)));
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
    detail::SyncGuard guard(syncing_);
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
        const QString text = detail::qt(model_.text(i));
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

// The window of a dialog: no context help button in its title bar.
inline std::unique_ptr<QWidget> dialogWindow() {
  auto dialog = std::make_unique<QDialog>();
  dialog->setWindowFlag(Qt::WindowContextHelpButtonHint, false);
  return dialog;
}

// A dialog's popup menus, built from its toolbar control when that asks for one.
class DialogPopup : public controls::BandsObserver {
 public:
  DialogPopup(controls::Bands& model, QWidget& window) : model_(model), window_(&window) { model_.setObserver(this); }
  ~DialogPopup() override { detach(); }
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
      QAction* action = menu.addAction(detail::qt(tool->caption()));
      action->setEnabled(tool->enabled());
      if (!tool->shortcutText().empty()) {
        action->setShortcut(QKeySequence(detail::qt(tool->shortcutText())));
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

}  // namespace kov::ui
