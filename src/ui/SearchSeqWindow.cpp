/*
 * Builds the Qt window of the search sequence dialog from its form model and keeps the two linked.
 * The constructor makes one tab page per slot of lists_, each holding a check list bound by a
 * CheckListBinder with Up and Down buttons beside it. It then binds the tab widget over those
 * pages, adds the OK and Cancel buttons and the popup, and calls attach last. detach unhooks the
 * popup, every binder and the bound buttons before the base view, and the destructor runs it. Esc
 * is routed to the model's Cancel click.
 */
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
#include "ui/DialogBinders.h"

namespace kov::ui {

using detail::qt;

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
  // lists_, up_ and down_ each have four slots, so this makes four pages; the same index picks the
  // form's list, Up and Down controls of that kind.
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
    // binders_ owns each binder so that detach can reach every one of them later.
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

  popup_ = std::make_unique<DialogPopup>(form.atvSearchSeq, area);
  // attach runs only after every widget, binder and the popup exist.
  attach();
}

// The qualified call runs this class's detach, which unhooks the popup and binders before the base
// view.
SearchSeqWindow::~SearchSeqWindow() { SearchSeqWindow::detach(); }

// The order is popup, list and tab binders, bound buttons, then the base view last.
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
  // A failed dynamic_cast yields nullptr, so callers can offer any form to this factory.
  auto* searchSeq = dynamic_cast<dialogs::frmSearchSeq*>(&form);
  if (searchSeq == nullptr) return nullptr;
  return std::make_unique<SearchSeqWindow>(*searchSeq, scale);
}

}  // namespace kov::ui
