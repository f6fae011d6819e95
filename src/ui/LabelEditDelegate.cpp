/*
 * Fills each label editor from its item only once, passes committed text to onCommit rather than
 * the model, and calls onEditorGone after the base class has destroyed the editor.
 */
#include "ui/LabelEditDelegate.h"

#include <QMetaProperty>
#include <QWidget>

namespace kov::ui {

namespace {
constexpr const char* kFilled = "kovLabelFilled";
}

void LabelEditDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const {
  // The flag lives on the editor itself, so a later refresh of the same item leaves the user's
  // typing alone.
  if (editor->property(kFilled).toBool()) return;
  editor->setProperty(kFilled, true);
  QStyledItemDelegate::setEditorData(editor, index);
}

void LabelEditDelegate::setModelData(QWidget* editor, QAbstractItemModel*, const QModelIndex&) const {
  // The editor's value property, as the default delegate reads it.
  QByteArray property = editor->metaObject()->userProperty().name();
  // An editor without a user property is read through "text".
  if (property.isEmpty()) property = "text";
  if (onCommit) onCommit(editor->property(property.constData()).toString());
}

void LabelEditDelegate::destroyEditor(QWidget* editor, const QModelIndex& index) const {
  QStyledItemDelegate::destroyEditor(editor, index);
  if (onEditorGone) onEditorGone();
}

}  // namespace kov::ui
