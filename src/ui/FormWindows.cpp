/*
 * Builds the windows of three small forms on FormView. Each constructor creates the widgets for
 * the form's controls through a BoundControls and adjusts them, then calls attach() last so the
 * form's state lands on finished widgets. Each detach() detaches the bound controls before the
 * base view. Each destructor calls its own class's detach() explicitly, because a virtual call
 * made from the base destructor would not reach the override. The message box also derives its
 * icon from the form's flags and handles Enter and Escape.
 */
#include "ui/FormWindows.h"

#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QStyle>

#include "dialogs/frmSplash.h"
#include "host/frmTVRMsgBox.h"
#include "ui/Icons.h"
#include "ui/SimpleBinders.h"

namespace kov::ui {

namespace {

std::unique_ptr<QWidget> dialogWindow() {
  // A dialog without the context-help button or a size grip.
  auto dialog = std::make_unique<QDialog>();
  dialog->setWindowFlag(Qt::WindowContextHelpButtonHint, false);
  dialog->setSizeGripEnabled(false);
  return dialog;
}

}  // namespace

// ---- MessageBoxWindow ----

MessageBoxWindow::MessageBoxWindow(host::frmTVRMsgBox& form, TwipsScale scale)
    : FormView(form, dialogWindow(), scale), box_(form), controls_(*this, scale) {
  // Controls sit directly on the window, which is also the client area.
  QWidget& area = window();
  icon_ = controls_.picture(form.imgIcon, &area);
  prompt_ = controls_.label(form.lblPrompt, &area);
  prompt_->setWordWrap(true);
  prompt_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  for (std::size_t i = 0; i < buttons_.size(); ++i) buttons_[i] = controls_.button(form.cmdBut[i], &area);
  // The icon is set once before attach(), and again each time the box is shown.
  showIcon();
  attach();
}

MessageBoxWindow::~MessageBoxWindow() { MessageBoxWindow::detach(); }

void MessageBoxWindow::detach() {
  controls_.detachAll();
  FormView::detach();
}

void MessageBoxWindow::showIcon() {
  QStyle::StandardPixmap kind;
  // The bits under mask 0x70 select the icon. For example, flags 0x24 mask to 32, the question
  // icon. Any other value, 0 included, clears the picture.
  switch (box_.flags & 0x70) {
    case 16: kind = QStyle::SP_MessageBoxCritical; break;
    case 32: kind = QStyle::SP_MessageBoxQuestion; break;
    case 48: kind = QStyle::SP_MessageBoxWarning; break;
    case 64: kind = QStyle::SP_MessageBoxInformation; break;
    default: icon_->setPicture(QPixmap()); return;
  }
  const int size = window().style()->pixelMetric(QStyle::PM_MessageBoxIconSize);
  icon_->setPicture(window().style()->standardIcon(kind).pixmap(size, size));
}

void MessageBoxWindow::controlChanged(const controls::Control& control, controls::ControlChange change) {
  // The flags are set before the box is shown: take their icon then.
  if (change == controls::ControlChange::Visible && box_.visible() && !detached()) showIcon();
  FormView::controlChanged(control, change);
}

bool MessageBoxWindow::keyNotTaken(QKeyEvent& event) {
  const bool enter = event.key() == Qt::Key_Return || event.key() == Qt::Key_Enter;
  const bool escape = event.key() == Qt::Key_Escape;
  if (!enter && !escape) return false;
  // The first button that matches, in array order, is clicked.
  for (controls::Button& button : box_.cmdBut) {
    if ((enter && button.isDefault()) || (escape && button.isCancel())) {
      button.userClick();
      return true;
    }
  }
  // No such button: Esc closes the box without one.
  if (escape) requestClose();
  // Enter or Escape counts as handled even when no button took it.
  return true;
}

// ---- SplashWindow ----

SplashWindow::SplashWindow(dialogs::frmSplash& form, TwipsScale scale)
    : FormView(form, std::make_unique<QWidget>(nullptr, Qt::SplashScreen), scale), controls_(*this, scale) {
  QWidget& area = window();
  PictureWidget* picture = controls_.picture(form.imgPicture, &area);
  picture->setPicture(productPicture());
  systemName_ = controls_.label(form.lblSystemName, &area);
  message_ = controls_.label(form.lblMsg, &area);
  // The bold font is derived from the label's current font, keeping its family and size.
  QFont bold = systemName_->font();
  bold.setBold(true);
  systemName_->setFont(bold);
  controls_.button(form.cmdOk, &area);
  attach();
}

SplashWindow::~SplashWindow() { SplashWindow::detach(); }

void SplashWindow::detach() {
  controls_.detachAll();
  FormView::detach();
}

// ---- GenericFormWindow ----

GenericFormWindow::GenericFormWindow(controls::Form& form, TwipsScale scale)
    : FormView(form, dialogWindow(), scale), controls_(*this, scale) {
  // The widget each control gets, if any, is chosen by controls_.any().
  for (controls::Control* control : form.controls()) controls_.any(*control, &window());
  attach();
}

GenericFormWindow::~GenericFormWindow() { GenericFormWindow::detach(); }

void GenericFormWindow::detach() {
  controls_.detachAll();
  FormView::detach();
}

}  // namespace kov::ui
