#pragma once
// The windows of the small forms: the four-button message box, the splash
// window, and a generic window that shows any other form's controls where the
// models place them.
#include <array>
#include <memory>

#include "ui/BoundControls.h"
#include "ui/FormView.h"

class QLabel;
class QPushButton;

namespace kov::dialogs {
class frmSplash;
}
namespace kov::host {
class frmTVRMsgBox;
}

namespace kov::ui {

class PictureWidget;

// frmTVRMsgBox: icon, prompt and the four buttons; Enter presses the default
// button, Esc the cancel button, a letter the button it underlines (the form).
class MessageBoxWindow : public FormView {
  Q_OBJECT
 public:
  MessageBoxWindow(host::frmTVRMsgBox& form, TwipsScale scale);
  ~MessageBoxWindow() override;

  QPushButton& button(int index) const { return *buttons_[static_cast<std::size_t>(index)]; }
  QLabel& prompt() const { return *prompt_; }
  void detach() override;

  void controlChanged(const controls::Control& control, controls::ControlChange change) override;

 protected:
  bool keyNotTaken(QKeyEvent& event) override;

 private:
  void showIcon();

  host::frmTVRMsgBox& box_;
  BoundControls controls_;
  std::array<QPushButton*, 4> buttons_{};
  QLabel* prompt_ = nullptr;
  PictureWidget* icon_ = nullptr;
};

// frmSplash: the product picture, the system name and the message.
class SplashWindow : public FormView {
  Q_OBJECT
 public:
  SplashWindow(dialogs::frmSplash& form, TwipsScale scale);
  ~SplashWindow() override;

  QLabel& systemName() const { return *systemName_; }
  QLabel& message() const { return *message_; }
  void detach() override;

 private:
  BoundControls controls_;
  QLabel* systemName_ = nullptr;
  QLabel* message_ = nullptr;
};

// Any other form: every control of a kind the binders know, placed by its model.
class GenericFormWindow : public FormView {
  Q_OBJECT
 public:
  GenericFormWindow(controls::Form& form, TwipsScale scale);
  ~GenericFormWindow() override;
  void detach() override;

 private:
  BoundControls controls_;
};

}  // namespace kov::ui
