/*
 * Connects each small control model to its Qt widget in both directions. ControlBinder registers
 * itself as the model's observer and as an event filter on the widget. Model changes arrive
 * through controlChanged, which applies the shared state and then the derived binder's changed
 * hook; mouse and key events on the widget are forwarded to the model's user methods. detach
 * clears the observer once, after which neither direction acts. The widget is held through a
 * QPointer, so once it is deleted, updates stop. The text box binder uses a depth counter to keep
 * its own writes from echoing back.
 */
#include "ui/SimpleBinders.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include "ui/ControlSync.h"
#include "ui/KeyMapping.h"

namespace kov::ui {

namespace {

// Raises the counter for its scope and lowers it on exit; a nonzero count means the binder itself
// is changing the widget or model. Because it is a count rather than a flag, nested guards work.
struct SyncGuard {
  explicit SyncGuard(int& depth) : depth_(depth) { ++depth_; }
  ~SyncGuard() { --depth_; }
  int& depth_;
};

// Byte offsets of the model's UTF-8 text as character offsets of Qt's text.
int charOffset(const std::string& text, std::size_t bytes) {
  // For example, "aéb" has four UTF-8 bytes and three QString characters, so byte offset 3 gives
  // "aé" and therefore 2. std::min clamps an offset past the end to the whole text.
  return static_cast<int>(QString::fromStdString(text.substr(0, std::min(bytes, text.size()))).size());
}

// This is the reverse of charOffset: 2 characters of "aéb" are "aé", which is 3 UTF-8 bytes.
std::size_t byteOffset(const QString& text, int chars) {
  return static_cast<std::size_t>(text.left(chars).toStdString().size());
}

}  // namespace

// ---- ControlBinder ----

ControlBinder::ControlBinder(controls::Control& control, QWidget& widget, TwipsScale scale, bool placeByModel)
    : QObject(nullptr), control_(control), widget_(&widget), scale_(scale), placeByModel_(placeByModel) {
  control_.setObserver(this);
  widget.installEventFilter(this);
}

ControlBinder::~ControlBinder() {
  if (!detached_) control_.setObserver(nullptr);
}

void ControlBinder::detach() {
  if (detached_) return;
  detached_ = true;
  control_.setObserver(nullptr);
}

// Each derived constructor calls this method itself, because from the base constructor the virtual
// changed would not yet reach the derived override.
void ControlBinder::applyAll() {
  if (!widget_) return;
  applyControlState(*widget_, control_, placeByModel_ ? &scale_ : nullptr);
  // All three change kinds are replayed, so the derived binder shows its full state once.
  for (controls::ControlChange change :
       {controls::ControlChange::Caption, controls::ControlChange::Content, controls::ControlChange::Selection})
    changed(change);
}

void ControlBinder::controlChanged(const controls::Control& control, controls::ControlChange change) {
  // A deleted widget leaves the QPointer null, and model changes are then ignored.
  if (!widget_) return;
  applyControlChange(*widget_, control, change, placeByModel_ ? &scale_ : nullptr);
  changed(change);
}

bool ControlBinder::eventFilter(QObject* watched, QEvent* event) {
  // Events of other objects, and all events after detach, pass through untouched.
  if (watched != widget_.data() || detached_) return false;
  switch (event->type()) {
    case QEvent::MouseButtonPress:
      control_.userMouseDown(mouseEventFor(*static_cast<QMouseEvent*>(event), scale_));
      // Mouse events go to the model but return false, so the widget still handles them.
      return false;
    case QEvent::MouseButtonRelease:
      control_.userMouseUp(mouseEventFor(*static_cast<QMouseEvent*>(event), scale_));
      return false;
    case QEvent::MouseMove:
      control_.userMouseMove(mouseEventFor(*static_cast<QMouseEvent*>(event), scale_));
      return false;
    case QEvent::KeyPress: {
      auto* key = static_cast<QKeyEvent*>(event);
      const int code = formKeyCode(key->key());
      // A key with a form code that userKeyDown answers with 0 is swallowed. Otherwise the derived
      // binder may handle it, unless the model's handler detached this binder in the meantime.
      if (code != 0 && control_.userKeyDown(code, formShiftState(key->modifiers())) == 0) return true;
      return !detached_ && keyPressed(*key);
    }
    case QEvent::KeyRelease: {
      auto* key = static_cast<QKeyEvent*>(event);
      const int code = formKeyCode(key->key());
      // A key release is swallowed under the same rule: it needs a form code and a result of 0.
      return code != 0 && control_.userKeyUp(code, formShiftState(key->modifiers())) == 0;
    }
    default: return false;
  }
}

// ---- StatusBarBinder ----

StatusBarBinder::StatusBarBinder(controls::StatusBar& model, QStatusBar& widget, TwipsScale scale, bool placeByModel)
    : ControlBinder(model, widget, scale, placeByModel), model_(model), bar_(widget) {
  bar_.setSizeGripEnabled(false);
  applyAll();
}

QLabel* StatusBarBinder::panelLabel(const std::string& key) const {
  for (std::size_t i = 0; i < keys_.size(); ++i) {
    if (keys_[i] == key) return labels_[i];
  }
  return nullptr;
}

// All labels are deleted and remade in the model's order. A positive width is converted from twips
// to a fixed pixel width with stretch 0; any other width gets stretch 1 and shares the free room.
void StatusBarBinder::rebuild() {
  for (QLabel* label : labels_) {
    bar_.removeWidget(label);
    delete label;
  }
  labels_.clear();
  keys_.clear();
  for (const controls::StatusPanel& panel : model_.panels()) {
    auto* label = new QLabel(&bar_);
    label->setObjectName(QString::fromStdString(panel.key));
    if (panel.width > 0) {
      label->setFixedWidth(scale().toPixelsX(panel.width));
      bar_.addWidget(label, 0);
    } else {
      bar_.addWidget(label, 1);
    }
    label->show();
    labels_.push_back(label);
    keys_.push_back(panel.key);
  }
}

void StatusBarBinder::changed(controls::ControlChange change) {
  // Labels are rebuilt only when the panel keys differ in count or order. If only the texts
  // change, the same labels are kept, and afterwards labels_ matches panels index by index.
  if (change != controls::ControlChange::Content) return;
  const auto& panels = model_.panels();
  bool same = panels.size() == keys_.size();
  for (std::size_t i = 0; same && i < panels.size(); ++i) same = panels[i].key == keys_[i];
  if (!same) rebuild();
  for (std::size_t i = 0; i < panels.size(); ++i) {
    labels_[i]->setText(QString::fromStdString(panels[i].text));
    if (panels[i].width > 0) labels_[i]->setFixedWidth(scale().toPixelsX(panels[i].width));
  }
}

// ---- TextBoxBinder ----

TextBoxBinder::TextBoxBinder(controls::TextBox& model, QLineEdit& widget, TwipsScale scale, bool placeByModel)
    : ControlBinder(model, widget, scale, placeByModel), model_(model), edit_(widget) {
  // Qt emits textEdited only for user edits, not for setText, so showText does not echo back into
  // the model.
  connect(&edit_, &QLineEdit::textEdited, this, [this](const QString& text) {
    if (syncing_ > 0 || detached()) return;
    model_.userEdit(text.toStdString());
  });
  // selectionChanged also fires on programmatic changes, which is why syncing_ is checked here.
  connect(&edit_, &QLineEdit::selectionChanged, this, [this] {
    if (syncing_ > 0 || detached()) return;
    const QString text = edit_.text();
    // With no selection, the cursor position is reported as a zero-length selection.
    const int start = edit_.hasSelectedText() ? edit_.selectionStart() : edit_.cursorPosition();
    const int length = edit_.hasSelectedText() ? edit_.selectionLength() : 0;
    SyncGuard guard(syncing_);
    // The length is measured from the start of the selection. For example, selecting "éb" in "aéb"
    // gives characters (1, 2) and bytes (1, 3). The guard ignores any selectionChanged that the
    // model's reply causes through showSelection.
    model_.setSelection(byteOffset(text, start), byteOffset(text.mid(start), length));
  });
  applyAll();
}

void TextBoxBinder::showText() {
  SyncGuard guard(syncing_);
  const QString text = QString::fromStdString(model_.text());
  // setText moves the cursor and drops the selection, so it is skipped when the text is unchanged.
  if (edit_.text() != text) edit_.setText(text);
}

void TextBoxBinder::showSelection() {
  SyncGuard guard(syncing_);
  const std::string& text = model_.text();
  const int start = charOffset(text, model_.selStart());
  // The end is converted from the byte sum, so a multibyte character inside the selection counts
  // as one character.
  const int end = charOffset(text, model_.selStart() + model_.selLength());
  // An empty selection just places the cursor.
  if (end > start)
    edit_.setSelection(start, end - start);
  else
    edit_.setCursorPosition(start);
}

void TextBoxBinder::changed(controls::ControlChange change) {
  if (change == controls::ControlChange::Content) {
    // The text is shown first because the selection's offsets refer to the new text.
    showText();
    showSelection();
  } else if (change == controls::ControlChange::Selection) {
    showSelection();
  }
}

bool TextBoxBinder::keyPressed(QKeyEvent& event) {
  const QString typed = event.text();
  // Only a single printable character without Ctrl or Alt is offered to the model; anything else
  // goes to the line edit as usual.
  if (typed.size() != 1 || !typed.at(0).isPrint() || (event.modifiers() & (Qt::ControlModifier | Qt::AltModifier)))
    return false;
  const int ascii = typed.at(0).unicode();
  const int result = model_.userKeyPress(ascii);
  // If userKeyPress returns the same character, the edit types it itself. A result of 0 drops the
  // key. Any other result is inserted in its place: typed 'a' returned as 'A' inserts 'A'.
  if (result == ascii) return false;
  if (result != 0) edit_.insert(QString(QChar(result)));
  return true;
}

// ---- ButtonBinder ----

ButtonBinder::ButtonBinder(controls::Button& model, QPushButton& widget, TwipsScale scale, bool placeByModel)
    : ControlBinder(model, widget, scale, placeByModel), model_(model), button_(widget) {
  connect(&button_, &QPushButton::clicked, this, [this] {
    if (!detached()) model_.userClick();
  });
  applyAll();
}

void ButtonBinder::changed(controls::ControlChange change) {
  if (change == controls::ControlChange::Caption) button_.setText(QString::fromStdString(model_.caption()));
  // The default flag is refreshed on every change kind, while the caption changes only on Caption.
  button_.setDefault(model_.isDefault());
}

// ---- LabelBinder ----

LabelBinder::LabelBinder(controls::Label& model, QLabel& widget, TwipsScale scale, bool placeByModel)
    : ControlBinder(model, widget, scale, placeByModel), model_(model), label_(widget) {
  // Plain text, so a caption is never interpreted as rich text.
  label_.setTextFormat(Qt::PlainText);
  applyAll();
}

void LabelBinder::changed(controls::ControlChange change) {
  if (change == controls::ControlChange::Caption) label_.setText(QString::fromStdString(model_.caption()));
}

// ---- PictureWidget and PictureBoxBinder ----

PictureWidget::PictureWidget(QWidget* parent) : QWidget(parent) {}

void PictureWidget::setPicture(const QPixmap& picture) {
  picture_ = picture;
  // sizeHint depends on the picture, so the layout is told to ask again.
  updateGeometry();
  update();
}

void PictureWidget::setModel(controls::PictureBox* model, TwipsScale scale) {
  model_ = model;
  scale_ = scale;
}

QSize PictureWidget::sizeHint() const {
  // A 64×64 pixmap with device pixel ratio 2 hints 32×32; with no picture the hint is 16×16.
  return picture_.isNull() ? QSize(16, 16) : picture_.deviceIndependentSize().toSize();
}

void PictureWidget::paintEvent(QPaintEvent*) {
  if (!picture_.isNull()) {
    QPainter painter(this);
    painter.drawPixmap(0, 0, picture_);
  }
  // The model's userPaint runs on every paint, after the picture has been drawn.
  if (model_ != nullptr) model_->userPaint();
}

void PictureWidget::resizeEvent(QResizeEvent*) {
  // The new size reaches the model in twips, converted with the scale given to setModel.
  if (model_ != nullptr) model_->userResize(scale_.toTwipsX(width()), scale_.toTwipsY(height()));
}

PictureBoxBinder::PictureBoxBinder(controls::PictureBox& model, PictureWidget& widget, TwipsScale scale,
                                   bool placeByModel)
    : ControlBinder(model, widget, scale, placeByModel), picture_(widget) {
  picture_.setModel(&model, scale);
  applyAll();
}

void PictureBoxBinder::detach() {
  if (detached()) return;
  // Clearing the model first stops paint and resize from calling into it once detached; this is
  // skipped if the widget is already gone.
  if (widget() != nullptr) picture_.setModel(nullptr, scale());
  ControlBinder::detach();
}

void PictureBoxBinder::changed(controls::ControlChange change) {
  if (change == controls::ControlChange::Content) picture_.update();
}

}  // namespace kov::ui
