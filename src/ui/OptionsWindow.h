#pragma once
// The window of the options dialog: the tabs with each kind's check list, the
// general settings as a two-column table with a choice box for the display
// mode, Accept and Cancel, and the Select All / UnSelect All popup.
#include <array>
#include <memory>
#include <vector>

#include "ui/BoundControls.h"
#include "ui/FormView.h"
#include "ui/SimpleBinders.h"

class QListWidget;
class QTabWidget;
class QTableWidget;

namespace kov::dialogs {
class frmOptions;
}

namespace kov::ui {

class DialogPopup;

class OptionsWindow : public FormView {
  Q_OBJECT
 public:
  OptionsWindow(dialogs::frmOptions& form, TwipsScale scale);
  ~OptionsWindow() override;

  QTabWidget& tabs() const { return *tabs_; }
  QListWidget& list(int kind) const { return *lists_[static_cast<std::size_t>(kind)]; }
  QTableWidget& grid() const { return *grid_; }
  void detach() override;

 protected:
  bool keyNotTaken(QKeyEvent& event) override;

 private:
  dialogs::frmOptions& options_;
  BoundControls controls_;
  std::vector<std::unique_ptr<ControlBinder>> binders_;
  std::unique_ptr<DialogPopup> popup_;
  QTabWidget* tabs_ = nullptr;
  std::array<QListWidget*, 4> lists_{};
  QTableWidget* grid_ = nullptr;
};

// The window of a form when it is the options dialog, else nullptr.
std::unique_ptr<FormView> createOptionsWindow(controls::Form& form, TwipsScale scale);

}  // namespace kov::ui
