/*
 * Creates the widget for each control model under a parent, binds them with the matching binder,
 * and registers the pair with the FormView. The binders are owned here as QObjects in creation
 * order; detachAll and the typed lookups find them again by dynamic_cast. Destruction removes
 * binders newest first.
 */
#include "ui/BoundControls.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTreeWidget>

#include "ui/FormView.h"
#include "ui/ListBinder.h"
#include "ui/SimpleBinders.h"
#include "ui/TreeBinder.h"

namespace kov::ui {

BoundControls::BoundControls(FormView& view, TwipsScale scale) : view_(view), scale_(scale) {}

// pop_back destroys the binders in reverse order of creation.
BoundControls::~BoundControls() {
  // Binders go first, while their widgets still exist.
  while (!binders_.empty()) binders_.pop_back();
}

template <typename Binder>
Binder* BoundControls::keep(std::unique_ptr<Binder> binder) {
  Binder* raw = binder.get();
  binders_.push_back(std::move(binder));
  return raw;
}

QPushButton* BoundControls::button(controls::Button& model, QWidget* parent, bool placeByModel) {
  auto* widget = new QPushButton(parent);
  widget->setObjectName(QString::fromStdString(model.name()));
  // The button does not become the default button on focus, so Enter does not press it.
  widget->setAutoDefault(false);
  keep(std::make_unique<ButtonBinder>(model, *widget, scale_, placeByModel));
  // Each factory binds before registering, and names the widget after its model.
  view_.registerControl(model, *widget);
  return widget;
}

QLabel* BoundControls::label(controls::Label& model, QWidget* parent, bool placeByModel) {
  auto* widget = new QLabel(parent);
  widget->setObjectName(QString::fromStdString(model.name()));
  keep(std::make_unique<LabelBinder>(model, *widget, scale_, placeByModel));
  view_.registerControl(model, *widget);
  return widget;
}

QLineEdit* BoundControls::textBox(controls::TextBox& model, QWidget* parent, bool placeByModel) {
  auto* widget = new QLineEdit(parent);
  widget->setObjectName(QString::fromStdString(model.name()));
  keep(std::make_unique<TextBoxBinder>(model, *widget, scale_, placeByModel));
  view_.registerControl(model, *widget);
  return widget;
}

PictureWidget* BoundControls::picture(controls::PictureBox& model, QWidget* parent, bool placeByModel) {
  auto* widget = new PictureWidget(parent);
  widget->setObjectName(QString::fromStdString(model.name()));
  keep(std::make_unique<PictureBoxBinder>(model, *widget, scale_, placeByModel));
  view_.registerControl(model, *widget);
  return widget;
}

QTreeWidget* BoundControls::tree(controls::TreeModel& model, QWidget* parent, bool placeByModel) {
  auto* widget = new QTreeWidget(parent);
  widget->setObjectName(QString::fromStdString(model.name()));
  keep(std::make_unique<TreeBinder>(model, *widget, scale_, placeByModel));
  view_.registerControl(model, *widget);
  return widget;
}

ListViewWidget* BoundControls::list(controls::ListModel& model, QWidget* parent, bool placeByModel) {
  auto* widget = new ListViewWidget(parent);
  widget->setObjectName(QString::fromStdString(model.name()));
  keep(std::make_unique<ListBinder>(model, *widget, scale_, placeByModel));
  view_.registerControl(model, *widget);
  return widget;
}

QStatusBar* BoundControls::statusBar(controls::StatusBar& model, QWidget* parent, bool placeByModel) {
  auto* widget = new QStatusBar(parent);
  widget->setObjectName(QString::fromStdString(model.name()));
  keep(std::make_unique<StatusBarBinder>(model, *widget, scale_, placeByModel));
  view_.registerControl(model, *widget);
  return widget;
}

// The first cast that matches decides the widget kind; any always places the widget by the model.
QWidget* BoundControls::any(controls::Control& model, QWidget* parent) {
  if (auto* m = dynamic_cast<controls::Button*>(&model)) return button(*m, parent);
  if (auto* m = dynamic_cast<controls::Label*>(&model)) return label(*m, parent);
  if (auto* m = dynamic_cast<controls::TextBox*>(&model)) return textBox(*m, parent);
  if (auto* m = dynamic_cast<controls::PictureBox*>(&model)) return picture(*m, parent);
  if (auto* m = dynamic_cast<controls::TreeModel*>(&model)) return tree(*m, parent);
  if (auto* m = dynamic_cast<controls::ListModel*>(&model)) return list(*m, parent);
  if (auto* m = dynamic_cast<controls::StatusBar*>(&model)) return statusBar(*m, parent);
  return nullptr;
}

// The first matching cast decides which detach runs; a binder of none of these kinds is left as it
// is.
void BoundControls::detachAll() {
  for (const auto& binder : binders_) {
    if (auto* tree = dynamic_cast<TreeBinder*>(binder.get()))
      tree->detach();
    else if (auto* list = dynamic_cast<ListBinder*>(binder.get()))
      list->detach();
    else if (auto* control = dynamic_cast<ControlBinder*>(binder.get()))
      control->detach();
  }
}

// Linear search by model identity; the first match wins, nullptr when the model has no tree binder
// here.
TreeBinder* BoundControls::treeBinder(const controls::TreeModel& model) const {
  for (const auto& binder : binders_) {
    auto* tree = dynamic_cast<TreeBinder*>(binder.get());
    if (tree != nullptr && &tree->model() == &model) return tree;
  }
  return nullptr;
}

ListBinder* BoundControls::listBinder(const controls::ListModel& model) const {
  for (const auto& binder : binders_) {
    auto* list = dynamic_cast<ListBinder*>(binder.get());
    if (list != nullptr && &list->model() == &model) return list;
  }
  return nullptr;
}

// Matches on the binder's control rather than a model accessor; nullptr when none is bound.
StatusBarBinder* BoundControls::statusBarBinder(const controls::StatusBar& model) const {
  for (const auto& binder : binders_) {
    auto* status = dynamic_cast<StatusBarBinder*>(binder.get());
    if (status != nullptr && &status->control() == &model) return status;
  }
  return nullptr;
}

}  // namespace kov::ui
