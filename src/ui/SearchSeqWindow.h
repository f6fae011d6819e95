#pragma once
// The window of the library search sequence dialog: one tab per library kind
// with the check list of its library files and the Up and Down buttons beside
// it, Accept and Cancel, and the Select All / UnSelect All popup.
#include <array>
#include <memory>
#include <vector>

#include "ui/BoundControls.h"
#include "ui/FormView.h"
#include "ui/SimpleBinders.h"

class QListWidget;
class QPushButton;
class QTabWidget;

namespace kov::dialogs {
class frmSearchSeq;
}

namespace kov::ui {

class DialogPopup;

class SearchSeqWindow : public FormView {
  Q_OBJECT
 public:
  SearchSeqWindow(dialogs::frmSearchSeq& form, TwipsScale scale);
  ~SearchSeqWindow() override;

  QTabWidget& tabs() const { return *tabs_; }
  QListWidget& list(int kind) const { return *lists_[static_cast<std::size_t>(kind)]; }
  QPushButton& upButton(int kind) const { return *up_[static_cast<std::size_t>(kind)]; }
  QPushButton& downButton(int kind) const { return *down_[static_cast<std::size_t>(kind)]; }
  QPushButton& okButton() const { return *ok_; }
  QPushButton& cancelButton() const { return *cancel_; }
  void detach() override;

 protected:
  bool keyNotTaken(QKeyEvent& event) override;

 private:
  dialogs::frmSearchSeq& searchSeq_;
  BoundControls controls_;
  std::vector<std::unique_ptr<ControlBinder>> binders_;
  std::unique_ptr<DialogPopup> popup_;
  QTabWidget* tabs_ = nullptr;
  std::array<QListWidget*, 4> lists_{};
  std::array<QPushButton*, 4> up_{};
  std::array<QPushButton*, 4> down_{};
  QPushButton* ok_ = nullptr;
  QPushButton* cancel_ = nullptr;
};

// The window of a form when it is the search sequence dialog, else nullptr.
std::unique_ptr<FormView> createSearchSeqWindow(controls::Form& form, TwipsScale scale);

}  // namespace kov::ui
