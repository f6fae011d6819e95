#pragma once
// The delegate of a view whose labels belong to a control's model: the text
// the user commits is handed to the binder instead of being written into the
// view's items (the model decides whether the label changes), and the binder
// hears when the editor goes, whichever way it was closed (Enter, Escape, the
// focus leaving it, the view moving its current item, a reset).
#include <QStyledItemDelegate>
#include <functional>

namespace kov::ui {

class LabelEditDelegate : public QStyledItemDelegate {
  Q_OBJECT
 public:
  using QStyledItemDelegate::QStyledItemDelegate;

  std::function<void(const QString& text)> onCommit;
  std::function<void()> onEditorGone;

  // The editor starts with the label; a later change of the item (its image
  // follows the selection) leaves what the user typed alone.
  void setEditorData(QWidget* editor, const QModelIndex& index) const override;
  void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;
  void destroyEditor(QWidget* editor, const QModelIndex& index) const override;
};

}  // namespace kov::ui
