/*
 * Converts drag data between the models' numbered formats and Qt MIME data, maps Qt drop actions
 * to model drop effects and back, and turns Qt drag events into model drag events. answerDrag
 * fills a DragEvent from the event's data, twips position, buttons and shift state, asks the
 * callback for an effect and sets the event's action from it; forwardDrop sends a drop through
 * that same path as a drag move.
 */
#include "ui/DragMime.h"

#include <QDropEvent>

#include <QMimeData>

#include "ui/KeyMapping.h"
#include "ui/Twips.h"

namespace kov::ui {

namespace {
// Each non-text format becomes this prefix plus its decimal number; formatForMimeType strips the
// prefix to get the number back.
const QString kPrefix = QStringLiteral("application/x-kovexplr-format-");
const QString kText = QStringLiteral("text/plain");
}  // namespace

QString mimeTypeForFormat(int format) {
  if (format == controls::kTextFormat) return kText;
  return kPrefix + QString::number(format);
}

int formatForMimeType(const QString& mimeType) {
  if (mimeType == kText) return controls::kTextFormat;
  // A type without the prefix, or whose suffix does not parse as an integer, yields 0, which
  // fromMimeData skips.
  if (!mimeType.startsWith(kPrefix)) return 0;
  bool ok = false;
  const int format = mimeType.mid(kPrefix.size()).toInt(&ok);
  return ok ? format : 0;
}

QMimeData* toMimeData(const controls::DragData& data) {
  auto* mime = new QMimeData;
  for (int format : data.formats()) {
    const std::string text = data.data(format);
    // Text goes through setText so it is offered as text/plain; other formats store the string's
    // bytes unchanged.
    if (format == controls::kTextFormat)
      mime->setText(QString::fromStdString(text));
    else
      mime->setData(mimeTypeForFormat(format), QByteArray(text.data(), static_cast<qsizetype>(text.size())));
  }
  return mime;
}

controls::DragData fromMimeData(const QMimeData& mime) {
  controls::DragData data;
  for (const QString& type : mime.formats()) {
    const int format = formatForMimeType(type);
    if (format == 0) continue;
    if (format == controls::kTextFormat)
      data.setData(format, mime.text().toStdString());
    else
      data.setData(format, mime.data(type).toStdString());
  }
  return data;
}

int dropEffectFor(Qt::DropAction action) {
  switch (action) {
    case Qt::CopyAction: return controls::kDropEffectCopy;
    case Qt::MoveAction: return controls::kDropEffectMove;
    default: return controls::kDropEffectNone;
  }
}

Qt::DropAction dropActionFor(int effect) {
  // Move is tested first, so an effect with both the copy and move bits set becomes a move.
  if (effect & controls::kDropEffectMove) return Qt::MoveAction;
  if (effect & controls::kDropEffectCopy) return Qt::CopyAction;
  return Qt::IgnoreAction;
}

Qt::DropActions dropActionsFor(int effects) {
  // IgnoreAction is zero, so this starts with no actions and ORs in each allowed one.
  Qt::DropActions actions = Qt::IgnoreAction;
  if (effects & controls::kDropEffectCopy) actions |= Qt::CopyAction;
  if (effects & controls::kDropEffectMove) actions |= Qt::MoveAction;
  return actions;
}

bool answerDrag(QDragMoveEvent& event, const TwipsScale& scale, bool drop,
                const std::function<int(controls::DragEvent&)>& answer) {
  const controls::DragData data = event.mimeData() != nullptr ? fromMimeData(*event.mimeData()) : controls::DragData();
  controls::DragEvent drag;
  // The DragEvent points at this local, so its data is valid only during the answer call.
  drag.data = &data;
  drag.effect = dropEffectFor(event.proposedAction());
  drag.button = formButtons(event.buttons());
  drag.shift = formShiftState(event.modifiers());
  const QPoint pos = event.position().toPoint();
  drag.x = scale.toTwipsX(pos.x());
  drag.y = scale.toTwipsY(pos.y());
  const bool enter = event.type() == QEvent::DragEnter;
  // State 0 for an enter and 2 for a move or drop; forwardDragLeave sends 1.
  drag.state = enter ? 0 : 2;
  const Qt::DropAction action = dropActionFor(answer(drag));
  if (action != Qt::IgnoreAction) {
    event.setDropAction(action);
    event.accept();
  } else if (enter && !drop) {
    event.acceptProposedAction();  // the move that follows at once refuses
  } else {
    event.ignore();
  }
  return true;
}

bool forwardDrop(QDropEvent& drop, const std::function<bool(QDragMoveEvent&, bool drop)>& handleDrag) {
  // A drag move is rebuilt from the drop so that handleDrag runs with the drop flag set; the
  // move's acceptance and action are then copied to the drop.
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

}  // namespace kov::ui
