#include "ui/DragMime.h"

#include <QDropEvent>

#include <QMimeData>

namespace kov::qtui {

namespace {
const QString kPrefix = QStringLiteral("application/x-kovexplr-format-");
const QString kText = QStringLiteral("text/plain");
}  // namespace

QString mimeTypeForFormat(int format) {
  if (format == ui::kTextFormat) return kText;
  return kPrefix + QString::number(format);
}

int formatForMimeType(const QString& mimeType) {
  if (mimeType == kText) return ui::kTextFormat;
  if (!mimeType.startsWith(kPrefix)) return 0;
  bool ok = false;
  const int format = mimeType.mid(kPrefix.size()).toInt(&ok);
  return ok ? format : 0;
}

QMimeData* toMimeData(const ui::DragData& data) {
  auto* mime = new QMimeData;
  for (int format : data.formats()) {
    const std::string text = data.data(format);
    if (format == ui::kTextFormat) mime->setText(QString::fromStdString(text));
    else mime->setData(mimeTypeForFormat(format), QByteArray(text.data(), static_cast<qsizetype>(text.size())));
  }
  return mime;
}

ui::DragData fromMimeData(const QMimeData& mime) {
  ui::DragData data;
  for (const QString& type : mime.formats()) {
    const int format = formatForMimeType(type);
    if (format == 0) continue;
    if (format == ui::kTextFormat) data.setData(format, mime.text().toStdString());
    else data.setData(format, mime.data(type).toStdString());
  }
  return data;
}

int dropEffectFor(Qt::DropAction action) {
  switch (action) {
    case Qt::CopyAction: return ui::kDropEffectCopy;
    case Qt::MoveAction: return ui::kDropEffectMove;
    default: return ui::kDropEffectNone;
  }
}

Qt::DropAction dropActionFor(int effect) {
  if (effect & ui::kDropEffectMove) return Qt::MoveAction;
  if (effect & ui::kDropEffectCopy) return Qt::CopyAction;
  return Qt::IgnoreAction;
}

Qt::DropActions dropActionsFor(int effects) {
  Qt::DropActions actions = Qt::IgnoreAction;
  if (effects & ui::kDropEffectCopy) actions |= Qt::CopyAction;
  if (effects & ui::kDropEffectMove) actions |= Qt::MoveAction;
  return actions;
}

bool forwardDrop(QDropEvent& drop, const std::function<bool(QDragMoveEvent&, bool drop)>& handleDrag) {
  QDragMoveEvent move(drop.position().toPoint(), drop.possibleActions(), drop.mimeData(), drop.buttons(),
                      drop.modifiers(), QEvent::DragMove);
  move.setDropAction(drop.proposedAction());
  handleDrag(move, true);
  if (move.isAccepted()) {
    drop.setDropAction(move.dropAction());
    drop.accept();
  } else {
    drop.ignore();
  }
  return true;
}

}  // namespace kov::qtui
