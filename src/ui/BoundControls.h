#pragma once
// The widgets of a form's controls with their binders, placed where the models
// say (twips of the form, or of the containing picture box). A view keeps one
// set and drops it before its window.
#include <QObject>
#include <memory>
#include <vector>

#include "controls/Button.h"
#include "controls/Label.h"
#include "controls/ListModel.h"
#include "controls/PictureBox.h"
#include "controls/StatusBar.h"
#include "controls/TextBox.h"
#include "controls/TreeModel.h"
#include "ui/Twips.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QStatusBar;
class QTreeWidget;
class QWidget;

namespace kov::ui {

class FormView;
class ListBinder;
class ListViewWidget;
class PictureWidget;
class StatusBarBinder;
class TreeBinder;

class BoundControls {
 public:
  BoundControls(FormView& view, TwipsScale scale);
  ~BoundControls();
  BoundControls(const BoundControls&) = delete;
  BoundControls& operator=(const BoundControls&) = delete;

  // Each creates the widget under parent, binds it and registers it with the
  // view. placeByModel false leaves the placement to the caller.
  QPushButton* button(controls::Button& model, QWidget* parent, bool placeByModel = true);
  QLabel* label(controls::Label& model, QWidget* parent, bool placeByModel = true);
  QLineEdit* textBox(controls::TextBox& model, QWidget* parent, bool placeByModel = true);
  PictureWidget* picture(controls::PictureBox& model, QWidget* parent, bool placeByModel = true);
  QTreeWidget* tree(controls::TreeModel& model, QWidget* parent, bool placeByModel = true);
  ListViewWidget* list(controls::ListModel& model, QWidget* parent, bool placeByModel = true);
  QStatusBar* statusBar(controls::StatusBar& model, QWidget* parent, bool placeByModel = true);
  // By the control's kind; nullptr for a kind without a widget here.
  QWidget* any(controls::Control& model, QWidget* parent);

  TreeBinder* treeBinder(const controls::TreeModel& model) const;
  ListBinder* listBinder(const controls::ListModel& model) const;
  StatusBarBinder* statusBarBinder(const controls::StatusBar& model) const;

  // Every binder stops mirroring and forwarding at once.
  void detachAll();

 private:
  template <typename Binder>
  Binder* keep(std::unique_ptr<Binder> binder);

  FormView& view_;
  TwipsScale scale_;
  std::vector<std::unique_ptr<QObject>> binders_;
};

}  // namespace kov::ui
